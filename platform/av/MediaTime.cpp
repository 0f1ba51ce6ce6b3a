/*
 * Implements exact rational time arithmetic on a value over a positive timescale. Validity carries
 * through every operation, and any overflow returns an invalid time. Products and rescaled values
 * are worked out in 128-bit integers and only narrowed after a range check. Comparison multiplies
 * across rather than rescaling, so it never rounds; TimeRange builds on it with half-open ranges.
 */
#include "platform/av/MediaTime.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace av {

namespace {

using Wide = __int128;

bool fitsValue(Wide v) {
    return v >= std::numeric_limits<std::int64_t>::min() &&
           v <= std::numeric_limits<std::int64_t>::max();
}

// value * to / from, rounded half away from zero.
Wide rescale(std::int64_t value, std::int32_t from, std::int32_t to) {
    // Needs from > 0, which make guarantees for every valid time.
    Wide n = Wide(value) * to;
    Wide q = n / from, r = n % from;
    // Rounds the remainder half away from zero; for example, 1 × 2 / 3 gives 1, and −1 × 2 / 3
    // gives −1.
    if (2 * (r < 0 ? -r : r) >= from) q += (n < 0 ? -1 : 1);
    return q;
}

MediaTime combine(const MediaTime& a, const MediaTime& b, int sign) {
    if (!a.valid || !b.valid) return MediaTime::invalid();
    std::int64_t scale;
    if (a.timescale == b.timescale) {
        scale = a.timescale;
    } else {
        // For example, 600 and 44100 share 88200, which expresses both exactly.
        scale = std::lcm<std::int64_t>(a.timescale, b.timescale);
        // No exact common timescale: the finer one, rounded.
        if (scale > std::numeric_limits<std::int32_t>::max())
            scale = std::max(a.timescale, b.timescale);
    }
    Wide va = rescale(a.value, a.timescale, std::int32_t(scale));
    Wide vb = rescale(b.value, b.timescale, std::int32_t(scale));
    Wide sum = va + sign * vb;
    if (!fitsValue(sum)) return MediaTime::invalid();
    return MediaTime::make(std::int64_t(sum), std::int32_t(scale));
}

}  // namespace

MediaTime MediaTime::make(std::int64_t value, std::int32_t timescale) {
    if (timescale <= 0) return invalid();
    return MediaTime{value, timescale, true};
}

MediaTime MediaTime::fromSeconds(double seconds, std::int32_t timescale) {
    if (timescale <= 0 || !std::isfinite(seconds)) return invalid();
    double v = std::round(seconds * timescale);
    // Keeps the rounded value inside int64, whose limit is about 9.22e18.
    if (std::fabs(v) >= 9.2e18) return invalid();
    return make(std::int64_t(v), timescale);
}

double MediaTime::seconds() const {
    if (!valid) return std::numeric_limits<double>::quiet_NaN();
    return double(value) / double(timescale);
}

MediaTime MediaTime::convertScale(std::int32_t newTimescale) const {
    if (!valid || newTimescale <= 0) return invalid();
    Wide v = rescale(value, timescale, newTimescale);
    if (!fitsValue(v)) return invalid();
    return make(std::int64_t(v), newTimescale);
}

MediaTime operator+(const MediaTime& a, const MediaTime& b) {
    return combine(a, b, 1);
}
MediaTime operator-(const MediaTime& a, const MediaTime& b) {
    return combine(a, b, -1);
}

std::strong_ordering operator<=>(const MediaTime& a, const MediaTime& b) {
    if (!a.valid || !b.valid) {
        if (a.valid == b.valid) return std::strong_ordering::equal;
        // Invalid times sort after every valid one and equal each other.
        return a.valid ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // Cross-multiplying compares exactly; for example, 1/2 and 300/600 give 600 and 600, so they
    // are equal. Positive timescales keep the signs right.
    Wide l = Wide(a.value) * b.timescale;
    Wide r = Wide(b.value) * a.timescale;
    if (l < r) return std::strong_ordering::less;
    if (l > r) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

MediaTime minimum(const MediaTime& a, const MediaTime& b) {
    // On a tie the first argument is returned, keeping its timescale.
    return b < a ? b : a;
}
MediaTime maximum(const MediaTime& a, const MediaTime& b) {
    return b > a ? b : a;
}

bool TimeRange::isValid() const {
    return start.valid && duration.valid && duration >= MediaTime::zero();
}

bool TimeRange::isEmpty() const {
    return !isValid() || duration == MediaTime::zero();
}

bool TimeRange::containsTime(const MediaTime& t) const {
    // Half-open: the start is inside, the end is not.
    return isValid() && t.valid && t >= start && t < end();
}

TimeRange TimeRange::intersection(const TimeRange& other) const {
    if (!isValid() || !other.isValid()) return invalid();
    MediaTime s = maximum(start, other.start);
    MediaTime e = minimum(end(), other.end());
    // Disjoint or touching ranges give an empty range at the later start; for example, 0–2 and 3–5
    // give a zero-length range at 3.
    if (e <= s) return {s, MediaTime::make(0, s.timescale)};
    return fromTimeToTime(s, e);
}

}  // namespace av
