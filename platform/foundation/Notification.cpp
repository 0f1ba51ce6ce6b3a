/*
 * Reads UserInfo entries as integers, reals, booleans or text, whatever arithmetic type or text
 * was stored. A stored value first goes through readNumber, which tries a fixed list of arithmetic
 * types in turn and keeps the one that matches as a Number holding both an integer and a real
 * reading. Strings are read separately and converted by the foundation text helpers. set turns
 * character pointers into std::string, so the readers see them as text. Missing keys and
 * unreadable types give zero, false or an empty string.
 */
#include "platform/foundation/Notification.h"

#include <climits>
#include <cstdint>
#include <optional>

#include "platform/foundation/Value.h"

namespace foundation {

namespace {

// Both readings of one stored number; isReal records that a floating-point type was stored, which
// stringValue uses to choose the format.
struct Number {
    long long integer;
    double real;
    bool isReal;
};

// The fold tries each T in order, and the || stops at the first type held exactly; if none
// matches, the result stays empty. Unsigned 64-bit values above LLONG_MAX clamp the integer
// reading: 2^64-1 gives LLONG_MAX, while the real reading keeps about 1.8e19.
template <class... T>
std::optional<Number> readAs(const std::any& v) {
    std::optional<Number> out;
    (void)(([&] {
        const T* p = std::any_cast<T>(&v);
        if (!p) return false;
        if constexpr (std::is_floating_point_v<T>) {
            out = Number{longLongValue(static_cast<double>(*p)), static_cast<double>(*p), true};
        } else if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(long long)) {
            const long long i =
                *p > static_cast<T>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(*p);
            out = Number{i, static_cast<double>(*p), false};
        } else {
            out = Number{static_cast<long long>(*p), static_cast<double>(*p), false};
        }
        return true;
    }() || ...));
    return out;
}

std::optional<Number> readNumber(const std::any& v) {
    return readAs<int, long, long long, unsigned, unsigned long, unsigned long long, short,
                  std::int8_t, std::uint8_t, std::uint16_t, bool, float, double>(v);
}

const std::string* readText(const std::any& v) {
    return std::any_cast<std::string>(&v);
}

}  // namespace

UserInfo::UserInfo(std::initializer_list<std::pair<const std::string, std::any>> entries) {
    for (const auto& [key, value] : entries) set(key, value);
}

UserInfo& UserInfo::set(std::string key, std::any value) {
    // A literal text arrives as a character pointer: keep the text.
    if (const auto* literal = std::any_cast<const char*>(&value)) {
        // A null pointer is stored as an empty text.
        value = std::string(*literal ? *literal : "");
    }
    entries_[std::move(key)] = std::move(value);
    return *this;
}

const std::any* UserInfo::find(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

long long UserInfo::integerValue(const std::string& key) const {
    const std::any* v = find(key);
    if (!v) return 0;
    if (auto n = readNumber(*v)) return n->integer;
    if (const auto* text = readText(*v)) return foundation::longLongValue(*text);
    return 0;
}

double UserInfo::doubleValue(const std::string& key) const {
    const std::any* v = find(key);
    if (!v) return 0;
    if (auto n = readNumber(*v)) return n->real;
    if (const auto* text = readText(*v)) return foundation::doubleValue(*text);
    return 0;
}

bool UserInfo::boolValue(const std::string& key) const {
    const std::any* v = find(key);
    if (!v) return false;
    // Any non-zero number reads as true, so 0.5 and -1 both do.
    if (auto n = readNumber(*v)) return n->real != 0;
    if (const auto* text = readText(*v)) return foundation::boolValue(*text);
    return false;
}

std::string UserInfo::stringValue(const std::string& key) const {
    const std::any* v = find(key);
    if (!v) return {};
    if (const auto* text = readText(*v)) return *text;
    if (auto n = readNumber(*v))
        return n->isReal ? formatNumber(n->real) : formatNumber(n->integer);
    return {};
}

}  // namespace foundation
