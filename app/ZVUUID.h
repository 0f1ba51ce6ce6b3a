#pragma once

#include <string>

class ZVUUID {
  public:
    // A new random UUID: 36 characters, upper-case hex in 8-4-4-4-12 groups.
    static std::string CreateUUID();
};
