/*
 * Reads and prints parameter values and orders keys for signing. text() and integerValue() are
 * lenient accessors over the variant, while description() produces the text used by both the
 * signing string and URL escaping, so changing it changes every signature.
 */
#include "net/ZVParams.h"

#include "platform/foundation/Value.h"
#include "platform/http/FormEncoding.h"

namespace {

// text() returns a reference, so the empty answer for a non-text value must be a static that
// outlives the call.
const std::string kEmpty;

}  // namespace

const std::string& ZVParamValue::text() const {
    if (auto* s = std::get_if<std::string>(&value_)) return *s;
    return kEmpty;
}

long long ZVParamValue::integerValue() const {
    return std::visit(
        [](const auto& v) -> long long {
            using T = std::decay_t<decltype(v)>;
            // Null reads as 0, true as 1, and floating numbers are truncated toward zero, so 2.9
            // gives 2 and -2.9 gives -2.
            if constexpr (std::is_same_v<T, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<T, std::string>)
                return foundation::longLongValue(v);
            else
                return static_cast<long long>(v);
        },
        value_);
}

std::string ZVParamValue::description() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "<null>";
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "1" : "0";
            else
                return foundation::formatNumber(v);
        },
        value_);
}

bool ZVParamKeyLess::operator()(std::string_view a, std::string_view b) const {
    return http::ordinalLess(a, b);
}
