#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace kits::sql {

// One value bound to a statement parameter: NULL, an integer (flags as 0 or
// 1), a floating number or a text. Values are only ever bound, never spliced
// into statement text.
class Value {
  public:
    Value() = default;  // NULL
    Value(std::nullopt_t) {}
    Value(bool flag) : value_(static_cast<long long>(flag ? 1 : 0)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T number) : value_(static_cast<long long>(number)) {}
    Value(double number) : value_(number) {}
    Value(std::string text) : value_(std::move(text)) {}
    Value(const char* text) : value_(std::string(text)) {}
    Value(std::string_view text) : value_(std::string(text)) {}
    template <class T>
    Value(const std::optional<T>& value) {
        if (value) *this = Value(*value);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    const std::variant<std::monostate, long long, double, std::string>& value() const {
        return value_;
    }

  private:
    std::variant<std::monostate, long long, double, std::string> value_;
};

}  // namespace kits::sql
