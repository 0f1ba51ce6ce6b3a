#pragma once

#include <limits>

namespace foundation {

// Counts that come from a server can sit at the integer's limit; arithmetic
// on them stops there instead of wrapping to the other sign.
inline long long saturatingAdd(long long a, long long b) {
    long long sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

inline long long saturatingSub(long long a, long long b) {
    long long difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

}  // namespace foundation
