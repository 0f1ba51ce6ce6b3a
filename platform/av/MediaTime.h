#pragma once

#include <compare>
#include <cstdint>

namespace av {

// A media time as an exact rational: value / timescale seconds. Arithmetic
// keeps it exact where a common timescale fits; an invalid time absorbs.
struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0;
    bool valid = false;

    static MediaTime make(std::int64_t value, std::int32_t timescale);
    // The nearest time at the given timescale.
    static MediaTime fromSeconds(double seconds, std::int32_t timescale);
    static MediaTime zero() { return make(0, 1); }
    static MediaTime invalid() { return {}; }

    bool isValid() const { return valid; }
    // NaN for an invalid time.
    double seconds() const;
    // The same time at another timescale, rounded half away from zero.
    MediaTime convertScale(std::int32_t newTimescale) const;

    // Invalid when either side is invalid or the result does not fit.
    friend MediaTime operator+(const MediaTime& a, const MediaTime& b);
    friend MediaTime operator-(const MediaTime& a, const MediaTime& b);
    // Exact comparison across timescales; invalid times are equal to each
    // other and later than every valid time.
    friend std::strong_ordering operator<=>(const MediaTime& a, const MediaTime& b);
    friend bool operator==(const MediaTime& a, const MediaTime& b) {
        return (a <=> b) == std::strong_ordering::equal;
    }
};

MediaTime minimum(const MediaTime& a, const MediaTime& b);
MediaTime maximum(const MediaTime& a, const MediaTime& b);

// A span of media time: start and duration.
struct TimeRange {
    MediaTime start;
    MediaTime duration;

    static TimeRange make(MediaTime start, MediaTime duration) { return {start, duration}; }
    static TimeRange fromTimeToTime(MediaTime start, MediaTime end) { return {start, end - start}; }
    static TimeRange invalid() { return {}; }

    MediaTime end() const { return start + duration; }
    bool isValid() const;
    bool isEmpty() const;
    // start <= t < end.
    bool containsTime(const MediaTime& t) const;
    // The overlap of two ranges; an empty range where they do not meet.
    TimeRange intersection(const TimeRange& other) const;

    friend bool operator==(const TimeRange& a, const TimeRange& b) {
        return a.start == b.start && a.duration == b.duration;
    }
};

}  // namespace av
