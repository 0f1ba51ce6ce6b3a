/*
 * Converts one reply member into an optional field value; each converter yields nothing unless the
 * member is a number, boolean or text, and leaves the conversion itself to the platform Value's
 * accessors.
 */
#include "net/ZVJsonMapper.h"

namespace ZVJsonMapper {

namespace {

// Arrays, objects, null and missing members are not scalar, so an array where a number is expected
// stays absent instead of reading as 0.
bool scalar(const foundation::Value& v) {
    return v.isNumber() || v.isBool() || v.isString();
}

}  // namespace

std::optional<long long> number(const foundation::Value& value) {
    if (!scalar(value)) return std::nullopt;
    return value.longLongValue();
}

std::optional<double> floating(const foundation::Value& value) {
    if (!scalar(value)) return std::nullopt;
    return value.doubleValue();
}

std::optional<std::string> text(const foundation::Value& value) {
    if (!scalar(value)) return std::nullopt;
    return value.stringValue();
}

std::optional<bool> boolean(const foundation::Value& value) {
    if (!scalar(value)) return std::nullopt;
    return value.boolValue();
}

}  // namespace ZVJsonMapper
