#pragma once

#include <string>
#include <string_view>

namespace foundation {

// Random (version 4) identifiers as 36 upper-case characters, 8-4-4-4-12.
class UUID {
  public:
    static std::string create();
    static bool isValid(std::string_view text);  // the form above, either letter case
};

}  // namespace foundation
