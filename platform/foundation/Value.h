#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Numbers read from text the way the platform's text-to-number accessors do:
// leading blanks skipped, an optional sign, then the digits up to the first
// other character ("12abc" is 12, "abc" is 0); out-of-range values saturate.
long long longLongValue(std::string_view text);
int intValue(std::string_view text);
double doubleValue(std::string_view text);
// A double truncated toward zero, saturating; NaN is 0.
long long longLongValue(double value);
// True for a text starting (after blanks, and after a sign with zeros) with
// Y, y, T, t or a digit 1-9: "1", "true", "YES", "t", "007" are true.
bool boolValue(std::string_view text);

// Numbers as the platform's "%@" prints them: integers in decimal, doubles in
// their shortest round-trip form ("0.1", "3", "1e+20").
std::string formatNumber(long long value);
std::string formatNumber(double value);

// A read-only view of one value in a parsed JSON document (a server reply, a
// stored record), with the platform's conversion rules. It does not own the
// document. Reading an absent value or one of an unexpected kind never throws:
// it gives 0, false, the empty text or an absent value.
class Value {
  public:
    Value() = default;  // absent
    explicit Value(const nlohmann::json& json) : json_(&json) {}

    bool exists() const { return json_ != nullptr; }  // present, null included
    bool isAbsent() const { return json_ == nullptr; }
    bool isNull() const;  // present and JSON null
    bool isBool() const;
    bool isNumber() const;  // booleans are not numbers here
    bool isInteger() const;
    bool isString() const;
    bool isArray() const;
    bool isObject() const;

    // Member of an object, element of an array; absent otherwise.
    Value operator[](std::string_view key) const;
    Value operator[](std::size_t index) const;
    std::size_t size() const;  // elements or members; 0 for anything else
    std::vector<std::string> keys() const;
    std::vector<Value> elements() const;

    // A number, a boolean (1 or 0) or a numeric text; 0 otherwise.
    int intValue() const;
    long long longLongValue() const;
    double doubleValue() const;
    // A number (non-zero) or a text by the text rule above; false otherwise.
    bool boolValue() const;
    // A text as it is, a number as "%@" prints it, a boolean as "1" or "0";
    // the empty text otherwise.
    std::string stringValue() const;
    // The text when the value is a text.
    std::optional<std::string> string() const;
    // What "%@" prints: also "(null)" when absent and "<null>" for null.
    std::string description() const;

    const nlohmann::json* json() const { return json_; }

  private:
    const nlohmann::json* json_ = nullptr;
};

// Absent, JSON null or the empty text: the system-wide emptiness test.
bool isNullOrEmpty(const Value& value);
inline bool isNullOrEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

}  // namespace foundation
