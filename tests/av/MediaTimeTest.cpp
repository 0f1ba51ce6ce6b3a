/*
 * Checks the exact rational time type and the time ranges built on it. The tests cover addition
 * and subtraction across mixed timescales, invalid values, ordering by value rather than by
 * representation, and conversion to seconds and to other timescales. Every value is built through
 * the short helper t, and the gtest equality and ordering macros use MediaTime's own operators.
 * The PrintTo overload makes a failing check print each time as value/timescale.
 */
#include "platform/av/MediaTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace av {
// gtest finds PrintTo by argument-dependent lookup, so it has to live in namespace av. It prints
// "value/timescale" and appends " (invalid)" when valid is false.
void PrintTo(const MediaTime& t, std::ostream* os) {
    *os << t.value << "/" << t.timescale << (t.valid ? "" : " (invalid)");
}
}  // namespace av

namespace {

using av::MediaTime;
using av::TimeRange;

// Keeps the case tables on one line each. A timescale of 0 yields an invalid time, as the
// invalid-times test shows.
MediaTime t(std::int64_t v, std::int32_t s) {
    return MediaTime::make(v, s);
}

TEST(MediaTimeTest, ArithmeticIsExactAcrossTimescales) {
    // Each row states the expected results in the timescale the result must carry. In the
    // 44100/48000 row that timescale is their least common multiple, 7056000. 3/44100 becomes
    // 480/7056000 and 1/48000 becomes 147/7056000, so the sum is 627 and the difference is 333.
    struct Case {
        MediaTime a, b, sum, difference;
    };
    const Case cases[] = {
        {t(1, 3), t(1, 6), t(3, 6), t(1, 6)},  // common timescale 6: no rounding of thirds
        {t(900, 600), t(1, 2), t(1200, 600), t(600, 600)},
        {t(3, 44100), t(1, 48000), t(627, 7056000), t(333, 7056000)},
        {t(-5, 10), t(5, 10), t(0, 10), t(-10, 10)},
    };
    // In the second row, 1/2 becomes 300/600, which gives a sum of 1200/600 and a difference of
    // 600/600. In the last row both times are already in tenths, so the timescale stays 10.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a + c.b, c.sum);
        EXPECT_EQ(c.a - c.b, c.difference);
        // EXPECT_EQ compares by value (1/2 equals 300/600), so it cannot catch a wrong timescale.
        // This separate check on the timescale field does.
        EXPECT_EQ((c.a + c.b).timescale, c.sum.timescale);
    }
}

TEST(MediaTimeTest, InvalidTimesAbsorbAndSortLast) {
    const MediaTime bad = MediaTime::invalid();
    // An invalid operand on either side makes the result invalid.
    EXPECT_FALSE((bad + t(1, 1)).isValid());
    EXPECT_FALSE((t(1, 1) - bad).isValid());
    EXPECT_TRUE(std::isnan(bad.seconds()));
    EXPECT_FALSE(MediaTime::make(1, 0).isValid());
    // An invalid time orders after every valid time, even the largest representable one, so
    // sorting puts invalid times last.
    EXPECT_GT(bad, t(std::numeric_limits<std::int64_t>::max(), 1));
    // Unlike NaN, which seconds() returns for an invalid time, two invalid times compare equal.
    EXPECT_EQ(bad, MediaTime::invalid());
    // Overflow is not a wrapped-around value.
    EXPECT_FALSE((t(std::numeric_limits<std::int64_t>::max(), 1) + t(1, 1)).isValid());
}

TEST(MediaTimeTest, ComparesByValueNotRepresentation) {
    EXPECT_EQ(t(1, 2), t(300, 600));
    // 299/600 is one six-hundredth short of 300/600, which equals 1/2.
    EXPECT_LT(t(299, 600), t(1, 2));
    // Products that overflow 64 bits still compare right.
    EXPECT_LT(t(std::numeric_limits<std::int64_t>::max() - 1, 1000000000),
              t(std::numeric_limits<std::int64_t>::max(), 1000000000));
}

TEST(MediaTimeTest, SecondsAndScaleConversion) {
    // 900 / 600 = 1.5 seconds.
    EXPECT_DOUBLE_EQ(t(900, 600).seconds(), 1.5);
    // A still at 1.5 s in a timescale of 600 is value 900.
    EXPECT_EQ(MediaTime::fromSeconds(1.5, 600).value, 900);
    // 1/3 in tenths is 3.33, which rounds down to 3.
    EXPECT_EQ(t(1, 3).convertScale(10).value, 3);
    EXPECT_EQ(t(2, 3).convertScale(10).value, 7);    // 6.67 rounds up
    EXPECT_EQ(t(-2, 3).convertScale(10).value, -7);  // half away from zero, both signs
    // 1/2 in whole seconds is exactly halfway (0.5), and it rounds away from zero to 1.
    EXPECT_EQ(t(1, 2).convertScale(1).value, 1);
}

TEST(TimeRangeTest, IntersectionContainmentAndEnd) {
    // make takes a start and a duration, so a covers [0, 2). fromTimeToTime takes a start and an
    // end, so b covers [1.5, 5).
    const TimeRange a = TimeRange::make(t(0, 1), t(2, 1));
    const TimeRange b = TimeRange::fromTimeToTime(t(1500, 1000), t(5, 1));
    EXPECT_EQ(a.end(), t(2, 1));
    // The intersection runs from the later start (1.5) to the earlier end (2). Because comparison
    // is by value, 1500/1000 and 3/2 count as the same start.
    EXPECT_EQ(a.intersection(b), TimeRange::fromTimeToTime(t(3, 2), t(2, 1)));
    EXPECT_TRUE(a.containsTime(t(0, 1)));
    EXPECT_FALSE(a.containsTime(t(2, 1)));  // the end is outside

    // This range covers [3, 4), which begins after a ends at 2.
    const TimeRange apart = TimeRange::make(t(3, 1), t(1, 1));
    EXPECT_TRUE(a.intersection(apart).isEmpty());
    // Disjoint ranges intersect to an empty range that is still valid. An invalid operand, by
    // contrast, makes the intersection invalid.
    EXPECT_TRUE(a.intersection(apart).isValid());
    EXPECT_FALSE(a.intersection(TimeRange::invalid()).isValid());
    // A negative duration makes the range invalid rather than empty.
    EXPECT_FALSE(TimeRange::make(t(0, 1), t(-1, 1)).isValid());
}

}  // namespace
