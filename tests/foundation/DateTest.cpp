/*
 * Tests date helpers with TZ pinned to Asia/Shanghai by the fixture. They cover now() read from
 * the test clock, Chinese pattern formatting and strict parsing, the zone taken from TZ, calendar
 * components, day addition across daylight saving, and styled output for a chosen locale.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Date.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

using foundation::Calendar;
using foundation::Date;
using foundation::DateComponents;
using foundation::DateFormatter;

namespace {

// 2026-01-15 (a Thursday) in Shanghai.
constexpr Date kAfternoon(1768461000.0);  // 15:10
// Twelve hours before kAfternoon: 1768461000 − 1768417800 = 43200 seconds.
constexpr Date kNight(1768417800.0);      // 03:10

class DateTest : public zvtest::PlatformTest {
  protected:
    // Restores TZ when each test ends, so the zone changes made in tests do not leak.
    ScopedEnv tz{"TZ", "Asia/Shanghai"};
};

}  // namespace

TEST_F(DateTest, NowComesFromTheRunLoopClock) {
    // Date::now reads this clock from the base fixture rather than the system time.
    time.clock().set(1768461000.1239);
    EXPECT_DOUBLE_EQ(Date::now().timeIntervalSince1970(), 1768461000.1239);
    // 1768461000.1239 seconds becomes 1768461000123 milliseconds; the remaining .9 is dropped, not
    // rounded.
    EXPECT_EQ(foundation::nowMilliseconds(), 1768461000123LL);  // fraction cut off
    time.advance(2.5);
    // Advancing by 2.5 moves .1239 to .6239.
    EXPECT_DOUBLE_EQ(foundation::nowSeconds(), 1768461002.6239);
    EXPECT_EQ(Date::fromMilliseconds(1768461000999LL).timeIntervalSince1970(), 1768461000.999);
}

TEST_F(DateTest, PatternsFormatInChineseInTheDeviceZone) {
    const struct {
        const char* pattern;
        Date date;
        const char* expected;
    } cases[] = {
        {"yyyy-MM-dd HH:mm", kAfternoon, "2026-01-15 15:10"},
        {"yyyy-MM-dd HH:mm", kNight, "2026-01-15 03:10"},
        {"ah:mm", kAfternoon, "下午3:10"},
        {"ah:mm", kNight, "上午3:10"},
        {"K:mm", kAfternoon, "3:10"},
        {"K:mm", Date(1768406400.0), "0:00"},  // midnight
        {"EEEE", kAfternoon, "星期四"},
        {"yyyy年MM月dd日", kAfternoon, "2026年01月15日"},
        {"'今天' HH:mm", kAfternoon, "今天 15:10"},
        {"yyyy-MM-dd", Date(1768406399.0), "2026-01-14"},  // one second before midnight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(DateFormatter(c.pattern).string(c.date), c.expected);
    }
}

TEST_F(DateTest, TheZoneFollowsTz) {
    // An explicit zone wins over TZ: 15:10 in Shanghai minus 8 hours is 07:10 UTC.
    DateFormatter utc("yyyy-MM-dd HH:mm", "zh_CN", "UTC");
    EXPECT_EQ(utc.string(kAfternoon), "2026-01-15 07:10");
    // The leading colon form is accepted; 07:10 UTC is 02:10 in New York in January, at UTC−5.
    ScopedEnv york("TZ", ":America/New_York");
    EXPECT_EQ(foundation::deviceTimeZone(), "America/New_York");
    EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm").string(kAfternoon), "2026-01-15 02:10");
    // A full zoneinfo path is reduced to the zone name.
    ScopedEnv path("TZ", "/usr/share/zoneinfo/Asia/Tokyo");
    EXPECT_EQ(foundation::deviceTimeZone(), "Asia/Tokyo");
}

TEST_F(DateTest, ParsingNeedsTheWholeText) {
    DateFormatter f("yyyy-MM-dd HH:mm");
    auto parsed = f.date("2026-01-15 15:10");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, kAfternoon);
    EXPECT_FALSE(f.date("2026-01-15"));
    EXPECT_FALSE(f.date("2026-01-15 15:10 trailing"));
    EXPECT_FALSE(f.date("not a date"));
    EXPECT_FALSE(f.date(""));
    // Month 13 and hour 99 are rejected rather than rolled into later dates.
    EXPECT_FALSE(f.date("2026-13-45 99:99"));  // strict, no roll-over
}

TEST_F(DateTest, CalendarComponentsInTheDeviceZone) {
    const Calendar cal = Calendar::current();
    EXPECT_EQ(cal.timeZone(), "Asia/Shanghai");
    const DateComponents c = cal.components(kNight);
    // The seventh field, 5, is the weekday of this Thursday, counting Sunday as 1.
    EXPECT_EQ(c, (DateComponents{2026, 1, 15, 3, 10, 0, 5}));
    EXPECT_EQ(cal.date({2026, 1, 15, 15, 10, 0}), kAfternoon);
    EXPECT_EQ(cal.startOfDay(kAfternoon), Date(1768406400.0));
    EXPECT_TRUE(cal.isSameDay(kNight, kAfternoon));
    EXPECT_FALSE(cal.isSameDay(kNight, Date(1768406399.0)));
    EXPECT_EQ(cal.secondsFromGMT(kNight), 8 * 3600);
    // Month 13 rolls over into the next year.
    EXPECT_EQ(cal.components(*cal.date({2025, 13, 15, 0, 0, 0})).year, 2026);
}

TEST_F(DateTest, AddingDaysKeepsTheWallClockAcrossDaylightSaving) {
    const Calendar york("America/New_York");
    // Sunday noon comes 82800 seconds later, 23 hours, because the clock skips an hour that night.
    const Date saturdayNoon(1772902800.0);  // 2026-03-07 12:00, clocks go forward that night
    const Date sundayNoon = york.addingDays(saturdayNoon, 1);
    EXPECT_EQ(sundayNoon, Date(1772985600.0));
    EXPECT_DOUBLE_EQ(sundayNoon.timeIntervalSince(saturdayNoon), 23 * 3600.0);
    EXPECT_EQ(york.addingDays(sundayNoon, -1), saturdayNoon);
    // Shanghai has no daylight saving, so two days are exactly 2 × 86400 seconds.
    EXPECT_EQ(Calendar("Asia/Shanghai").addingDays(Date(1768461000.25), 2),
              Date(1768461000.25 + 2 * 86400));
}

TEST_F(DateTest, StylesAndTheDeviceLocale) {
    ScopedEnv locale("ZORVEL_LOCALE", "en_US");
    const std::string text = DateFormatter::localizedString(kAfternoon, DateFormatter::Style::Short,
                                                            DateFormatter::Style::Short);
    EXPECT_NE(text.find("1/15/26"), std::string::npos) << text;
    EXPECT_NE(text.find("3:10"), std::string::npos) << text;
    // withStyles gives 2026/1/15 for a short date while ZORVEL_LOCALE is still en_US.
    EXPECT_EQ(DateFormatter::withStyles(DateFormatter::Style::Short, DateFormatter::Style::None)
                  .string(kAfternoon),
              "2026/1/15");
}
