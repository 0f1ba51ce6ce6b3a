/*
 * Converts between text, numbers and booleans with lenient parsers that read a leading prefix and
 * clamp instead of failing, and formats numbers back to text. Value wraps an nlohmann::json
 * reached through json_. Its kind tests, lookups and converting getters dispatch on the JSON type
 * and fall back to 0, false or an empty result when json_ is unset or holds another kind.
 */
#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace foundation {

using nlohmann::json;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return text.substr(i);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Clamps to int's range, so 3000000000 gives INT_MAX.
int narrow(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

// Skips blanks, takes one sign, then reads digits up to the first other character. "  42abc" gives
// 42, while "abc" and "+-5" give 0.
long long longLongValue(std::string_view text) {
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Accumulate as a negative number so LLONG_MIN fits.
    long long value = 0;
    bool overflow = false;
    for (char c : text) {
        if (!isDigit(c)) break;
        const int digit = c - '0';
        // Checks that value * 10 - digit stays at or above LLONG_MIN before computing it. Division
        // truncating toward zero makes the bound exact.
        if (value < (LLONG_MIN + digit) / 10) {
            overflow = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
    if (negative) return value;
    // "9223372036854775808" accumulates to LLONG_MIN, which cannot be negated, so it becomes
    // LLONG_MAX; with a minus sign it is returned as is.
    return value == LLONG_MIN ? LLONG_MAX : -value;
}

int intValue(std::string_view text) {
    return narrow(longLongValue(text));
}

long long longLongValue(double v) {
    if (std::isnan(v)) return 0;
    // The literal rounds to 2^63, one above LLONG_MAX, so the cast below only sees values that
    // fit.
    if (v >= 9223372036854775807.0) return LLONG_MAX;
    if (v <= -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(v);  // truncates toward zero
}

double doubleValue(std::string_view text) {
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Only the decimal form: digits, a point, digits, an exponent.
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // A lone point or sign has no digits and reads as 0.0, and so do "inf" and "nan".
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // An exponent marker with no digits after it is left out, so "1e+" reads as 1.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + i, value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone: decide between overflow and underflow.
        std::size_t e = text.find_first_of("eE");
        // The sign was already stripped, so a "-" after the exponent marker means the magnitude
        // was too small. "1e-400" gives 0 and "1e400" gives HUGE_VAL before the sign is applied.
        bool tiny = e != std::string_view::npos && e + 1 < i && text[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    (void)ptr;
    // Negating afterwards keeps the sign on zero, so "-0" gives -0.0.
    return negative ? -value : value;
}

// True when the first character after blanks, one sign and any leading zeros is Y, y, T, t or a
// nonzero digit. "007", "-1" and "yes" are true; "0", "no" and "0.5" (stripped to ".5") are false.
bool boolValue(std::string_view text) {
    text = skipBlanks(text);
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    while (!text.empty() && text[0] == '0') text.remove_prefix(1);
    if (text.empty()) return false;
    const char c = text[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string formatNumber(long long value) {
    return std::to_string(value);
}

std::string formatNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Shortest round-trip digits, then laid out the way "%.17g" lays them out.
    char buf[64];
    // Scientific to_chars without a precision gives the shortest digits that read back to the same
    // double, such as "1.2345e+02". These are split into sign, digit string and exponent.
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));
    const std::size_t ePos = sci.find('e');
    std::string_view mantissa = sci.substr(0, ePos);
    const int exponent = std::stoi(std::string(sci.substr(ePos + 1)));
    std::string sign;
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;

    std::string out = sign;
    // Exponents below -4, or from 17 up, stay scientific with at least two exponent digits: 1e-5
    // gives "1e-05" and 1e20 gives "1e+20".
    if (exponent < -4 || exponent >= 17) {
        out += digits[0];
        if (digits.size() > 1) out += '.' + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        // 0.0001 has exponent -4 and gives "0." followed by three zeros and "1".
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        // 123.45 has digits "12345" and exponent 2, so three digits go before the point. 100 has
        // digits "1" and is padded to "100".
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + '.' + digits.substr(intDigits);
        }
    }
    return out;
}

// Every kind test needs json_ set, so a Value without it is none of the kinds, not even null.
bool Value::isNull() const {
    return json_ && json_->is_null();
}
bool Value::isBool() const {
    return json_ && json_->is_boolean();
}
bool Value::isNumber() const {
    return json_ && json_->is_number();
}
bool Value::isInteger() const {
    return json_ && json_->is_number_integer();
}
bool Value::isString() const {
    return json_ && json_->is_string();
}
bool Value::isArray() const {
    return json_ && json_->is_array();
}
bool Value::isObject() const {
    return json_ && json_->is_object();
}

Value Value::operator[](std::string_view key) const {
    if (!isObject()) return {};
    auto it = json_->find(key);
    if (it == json_->end()) return {};
    return Value(*it);
}

Value Value::operator[](std::size_t index) const {
    if (!isArray() || index >= json_->size()) return {};
    return Value((*json_)[index]);
}

std::size_t Value::size() const {
    return (isArray() || isObject()) ? json_->size() : 0;
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    if (!isObject()) return out;
    for (auto it = json_->begin(); it != json_->end(); ++it) out.push_back(it.key());
    return out;
}

std::vector<Value> Value::elements() const {
    std::vector<Value> out;
    if (!isArray()) return out;
    for (const auto& element : *json_) out.emplace_back(element);
    return out;
}

long long Value::longLongValue() const {
    if (!json_) return 0;
    switch (json_->type()) {
        case json::value_t::number_integer:
            return json_->get<json::number_integer_t>();
        case json::value_t::number_unsigned: {
            auto u = json_->get<json::number_unsigned_t>();
            // Unsigned values above LLONG_MAX clamp to it.
            return u > static_cast<json::number_unsigned_t>(LLONG_MAX) ? LLONG_MAX
                                                                       : static_cast<long long>(u);
        }
        case json::value_t::number_float:
            return foundation::longLongValue(json_->get<double>());
        case json::value_t::boolean:
            return json_->get<bool>() ? 1 : 0;
        case json::value_t::string:
            return foundation::longLongValue(json_->get_ref<const std::string&>());
        default:
            return 0;
    }
}

int Value::intValue() const {
    if (json_ && json_->is_string())
        return foundation::intValue(json_->get_ref<const std::string&>());
    // Other kinds go through longLongValue and are clamped, so the number 1e10 gives INT_MAX.
    return narrow(longLongValue());
}

double Value::doubleValue() const {
    if (!json_) return 0.0;
    switch (json_->type()) {
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return json_->get<double>();
        case json::value_t::boolean:
            return json_->get<bool>() ? 1.0 : 0.0;
        case json::value_t::string:
            return foundation::doubleValue(json_->get_ref<const std::string&>());
        default:
            return 0.0;
    }
}

bool Value::boolValue() const {
    if (!json_) return false;
    switch (json_->type()) {
        case json::value_t::boolean:
            return json_->get<bool>();
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            // Any nonzero number is true, 0.5 included, unlike the text "0.5".
            return json_->get<double>() != 0.0;
        case json::value_t::string:
            return foundation::boolValue(json_->get_ref<const std::string&>());
        default:
            return false;
    }
}

std::string Value::stringValue() const {
    if (!json_) return {};
    switch (json_->type()) {
        case json::value_t::string:
            return json_->get<std::string>();
        case json::value_t::number_integer:
            return formatNumber(static_cast<long long>(json_->get<json::number_integer_t>()));
        case json::value_t::number_unsigned:
            return std::to_string(json_->get<json::number_unsigned_t>());
        case json::value_t::number_float:
            return formatNumber(json_->get<double>());
        case json::value_t::boolean:
            // Booleans become "1" and "0", which the text parsers read back as the same boolean.
            return json_->get<bool>() ? "1" : "0";
        default:
            return {};
    }
}

std::optional<std::string> Value::string() const {
    if (!isString()) return std::nullopt;
    return json_->get<std::string>();
}

std::string Value::description() const {
    // Tells a missing value, "(null)", from a JSON null, "<null>". Arrays and objects print as
    // compact JSON.
    if (!json_) return "(null)";
    if (json_->is_null()) return "<null>";
    if (json_->is_array() || json_->is_object()) return json_->dump();
    return stringValue();
}

// True for no value, JSON null or an empty text. An empty array or object does not count.
bool isNullOrEmpty(const Value& value) {
    if (value.isAbsent() || value.isNull()) return true;
    return value.isString() && value.json()->get_ref<const std::string&>().empty();
}

}  // namespace foundation
