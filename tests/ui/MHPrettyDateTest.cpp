/*
 * Tests MHPrettyDate's relative and day texts against a fixed clock. The fixture pins ManualTime
 * at kNow and sets TZ to Shanghai, so day boundaries fall at that zone's midnight. at() parses
 * local wall-clock text, and ago() gives kNow minus a number of seconds, with negative seconds
 * meaning the future. Each case pairs a date and a format number with the expected text. The last
 * test moves the clock across midnight to check that the shared instance renews its cached
 * reference days.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/Date.h"
#include "tests/support/TestEnvironment.h"
#include "ui/MHPrettyDate.h"

namespace {

using foundation::Date;

// Wednesday 2027-03-10 16:00 in Shanghai.
constexpr double kNow = 1804665600;

class PrettyDateTest : public ::testing::Test {
  protected:
    PrettyDateTest() : time(kNow) {}
    // TZ is set for the process so that day texts and the platform's localized strings use the
    // same zone as at(). It is unset again afterwards.
    void SetUp() override { setenv("TZ", "Asia/Shanghai", 1); }
    void TearDown() override { unsetenv("TZ"); }

    static Date at(const char* text) {
        return *foundation::DateFormatter("yyyy-MM-dd HH:mm:ss", "zh_CN", "Asia/Shanghai")
                    .date(text);
    }
    static Date ago(double seconds) { return Date(kNow - seconds); }

    zvtest::ManualTime time;
};

struct Case {
    Date date;
    int format;
    const char* text;
};

TEST_F(PrettyDateTest, RelativeTimes) {
    // Under a minute every relative format gives 刚刚. Format 3 adds 前, and format 4 drops it.
    // Format 5 follows 3 within a day but gives the date at 30 hours. Future times fall back to
    // day texts, and an unknown format returns a fixed message.
    const Case cases[] = {
        {ago(30), 3, "刚刚"},
        {ago(30), 4, "刚刚"},
        {ago(30), 5, "刚刚"},
        {ago(61), 3, "1分钟前"},
        {ago(61), 4, "1分钟"},
        {ago(125), 3, "2分钟前"},
        {ago(2 * 3600 + 5), 3, "2小时前"},
        {ago(2 * 3600 + 5), 4, "2小时"},
        {ago(2 * 3600 + 5), 5, "2小时前"},
        // Yesterday, 23 hours ago: the 24-hour rule comes first.
        {ago(23 * 3600), 3, "23小时前"},
        // Yesterday, 30 hours ago.
        {ago(30 * 3600), 3, "1天前"},
        {ago(30 * 3600), 4, "1天"},
        {ago(30 * 3600), 5, "2027-03-09"},
        {ago(3 * 86400 + 60), 3, "3天前"},
        {ago(3 * 86400 + 60), 4, "3天"},
        // Later minutes: the day texts.
        {at("2027-03-11 09:05:00"), 3, "明天 上午9:05"},
        {at("2027-03-11 09:05:00"), 4, "明天"},
        {at("2027-03-10 18:30:00"), 4, "下午6:30"},
        {ago(10), 7, "Unsupported date format"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MHPrettyDate::prettyDateFromDate(c.date, c.format), c.text)
            << "format " << c.format << " at " << c.date.timeIntervalSince1970();
    }
}

TEST_F(PrettyDateTest, DayTextsWithChineseClocks) {
    // Format 0 gives a day word (yesterday, tomorrow or a weekday) plus a clock with period words
    // such as 凌晨 and 下午. Format 2 gives the time for today and the day word alone otherwise.
    // Format 1 gives 今天 for today and a weekday name for other days.
    const Case cases[] = {
        {at("2027-03-10 15:10:00"), 0, "下午3:10"},
        {at("2027-03-10 03:10:00"), 0, "凌晨3:10"},
        {at("2027-03-09 20:30:00"), 0, "昨天 下午8:30"},
        {at("2027-03-09 03:10:00"), 0, "昨天 凌晨3:10"},
        {at("2027-03-11 09:05:00"), 0, "明天 上午9:05"},
        {at("2027-03-06 10:00:00"), 0, "星期六 上午10:00"},
        {at("2027-03-04 10:00:00"), 0, "星期四 上午10:00"},  // six days back: still a weekday
        {at("2027-03-10 15:10:00"), 2, "下午3:10"},
        {at("2027-03-10 03:10:00"), 2, "凌晨3:10"},
        {at("2027-03-09 20:30:00"), 2, "昨天"},
        {at("2027-03-07 20:30:00"), 2, "星期日"},
        {at("2027-03-10 15:10:00"), 1, "今天"},
        {at("2027-03-08 15:10:00"), 1, "星期一"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MHPrettyDate::prettyDateFromDate(c.date, c.format), c.text)
            << "format " << c.format << " at " << c.date.timeIntervalSince1970();
    }
}

TEST_F(PrettyDateTest, OlderDatesUseThePlatformText) {
    using Style = foundation::DateFormatter::Style;
    const Date old = at("2027-03-02 10:00:00");  // eight days back
    EXPECT_EQ(MHPrettyDate::prettyDateFromDate(old, 0),
              foundation::DateFormatter::localizedString(old, Style::Short, Style::Short));
    EXPECT_EQ(MHPrettyDate::prettyDateFromDate(old, 2),
              foundation::DateFormatter::localizedString(old, Style::Short, Style::None));
    // For older dates, format 2 uses the date-only platform text, so no weekday name appears.
    EXPECT_EQ(MHPrettyDate::prettyDateFromDate(old, 2).find("星期"), std::string::npos);
}

TEST_F(PrettyDateTest, DayAndMinuteTests) {
    // The week starts at the midnight six days before today: one second earlier is outside it.
    EXPECT_TRUE(MHPrettyDate::isWithinWeek(at("2027-03-04 00:00:00")));
    EXPECT_FALSE(MHPrettyDate::isWithinWeek(at("2027-03-03 23:59:59")));
    EXPECT_TRUE(MHPrettyDate::isFutureDate(at("2027-03-11 00:00:00")));
    EXPECT_TRUE(MHPrettyDate::isPastDate(at("2027-03-09 23:59:59")));
    EXPECT_TRUE(MHPrettyDate::isNow(ago(-20)));
    EXPECT_TRUE(MHPrettyDate::isFutureTime(ago(-60)));
    EXPECT_TRUE(MHPrettyDate::isPastTime(ago(60)));
    // 119 s ago is −1 minute and 2.5 days ahead is 2 days, so partial units are dropped toward
    // zero.
    EXPECT_EQ(MHPrettyDate::sharedInstance().minutesFromNow(ago(119)), -1);
    EXPECT_EQ(MHPrettyDate::sharedInstance().daysFromNow(ago(-86400 * 2.5)), 2);
}

TEST_F(PrettyDateTest, ReferenceDaysRenewAfterMidnight) {
    time.clock().set(1804694340);  // 23:59
    const Date evening = at("2027-03-10 23:00:00");
    EXPECT_TRUE(MHPrettyDate::isToday(evening));
    EXPECT_EQ(MHPrettyDate::sharedInstance().today(), at("2027-03-10 00:00:00"));
    // After midnight the cached days are renewed: the same evening becomes yesterday, today moves
    // forward one day, and weekAgo is six days before the new today.
    time.advance(120);  // past midnight
    EXPECT_FALSE(MHPrettyDate::isToday(evening));
    EXPECT_TRUE(MHPrettyDate::isYesterday(evening));
    EXPECT_EQ(MHPrettyDate::sharedInstance().today(), at("2027-03-11 00:00:00"));
    EXPECT_EQ(MHPrettyDate::sharedInstance().weekAgo(), at("2027-03-05 00:00:00"));
}

}  // namespace
