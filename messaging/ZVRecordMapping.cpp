/*
 * Fills record fields from parsed JSON: numberOf turns a JSON number or boolean into a long long,
 * and each reader looks up one key and writes the caller's field only on null or a value of the
 * fitting kind, so a non-object or a missing key leaves the field untouched.
 */
#include "messaging/ZVRecordMapping.h"

#include <nlohmann/json.hpp>

#include <climits>

#include "platform/foundation/Value.h"

namespace zvrecord {

using json = nlohmann::json;

std::optional<long long> numberOf(const json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    // Tested before is_number_integer, which also holds for unsigned values; anything above
    // LLONG_MAX is clamped, so 18446744073709551615 gives 9223372036854775807.
    if (value.is_number_unsigned()) {
        const auto n = value.get<unsigned long long>();
        return n > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX
                                                              : static_cast<long long>(n);
    }
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) return foundation::longLongValue(value.get<double>());
    return std::nullopt;
}

void readText(const json& object, const char* key, std::optional<std::string>& field) {
    if (!object.is_object()) return;
    auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_null())
        field.reset();
    else if (it->is_string())
        field = it->get<std::string>();
}

void readNumber(const json& object, const char* key, std::optional<long long>& field) {
    if (!object.is_object()) return;
    auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_null())
        field.reset();
    else if (auto n = numberOf(*it))
        field = n;
}

void readFlag(const json& object, const char* key, bool& field) {
    if (!object.is_object()) return;
    auto it = object.find(key);
    if (it == object.end()) return;
    // Null yields no number here, so it leaves the flag as it was.
    if (auto n = numberOf(*it)) field = *n != 0;
}

}  // namespace zvrecord
