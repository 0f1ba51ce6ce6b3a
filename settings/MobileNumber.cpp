/*
 * Matches a possibly absent text against a pattern compiled once; absent text or a pattern that
 * fails to build gives false.
 */
#include "settings/MobileNumber.h"

#include "platform/foundation/Regex.h"

bool MobileNumber::isMobileNumber(const std::optional<std::string>& mobileNum) {
    if (!mobileNum) return false;
    static const auto pattern = foundation::Regex::make(R"(^1\d{10}$)");
    return pattern && pattern->test(*mobileNum);
}
