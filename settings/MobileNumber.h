#pragma once

#include <optional>
#include <string>

// The mainland mobile-number check of the sign-up screens.
class MobileNumber {
  public:
    // Whether the whole text is a 1 followed by exactly ten more digits.
    static bool isMobileNumber(const std::optional<std::string>& mobileNum);
};
