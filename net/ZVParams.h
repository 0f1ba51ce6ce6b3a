#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// One value of a request's parameters: a text or a number (integer, floating or
// boolean). Null exists only as an optional value that ZVParamHelp leaves out.
class ZVParamValue {
  public:
    ZVParamValue() = default;  // null
    ZVParamValue(std::string text) : value_(std::move(text)) {}
    ZVParamValue(const char* text) : value_(std::string(text)) {}
    ZVParamValue(std::string_view text) : value_(std::string(text)) {}
    ZVParamValue(bool flag) : value_(flag) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) ZVParamValue(T number)
        : value_(static_cast<long long>(number)) {}
    ZVParamValue(double number) : value_(number) {}
    // An optional field of a record: absent is null.
    template <class T>
    ZVParamValue(const std::optional<T>& value) {
        if (value) *this = ZVParamValue(*value);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool isText() const { return std::holds_alternative<std::string>(value_); }
    bool isNumber() const { return !isNull() && !isText(); }
    bool isBool() const { return std::holds_alternative<bool>(value_); }

    // The text as given; empty for anything else.
    const std::string& text() const;
    // Integer value: numbers truncated, texts read as the platform reads them.
    long long integerValue() const;

    // The value as the platform's "%@" prints it: texts unchanged, integers in
    // decimal, booleans as 1 or 0, floating numbers in their shortest form,
    // null as "<null>".
    std::string description() const;

    bool operator==(const ZVParamValue&) const = default;

  private:
    std::variant<std::monostate, std::string, long long, double, bool> value_;
};

// Keys in the order the server signs and encodes them: ordinal by UTF-16 code
// unit, case-sensitive.
struct ZVParamKeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// A parameter dictionary, always kept in signing order.
using ZVParams = std::map<std::string, ZVParamValue, ZVParamKeyLess>;
// "None" where the API distinguishes a missing dictionary from an empty one.
using ZVParamsPtr = std::shared_ptr<ZVParams>;
