/*
 * Checks ZVHelp's formatting helpers against a manual clock fixed at kNow and a fixed time zone:
 * thumbnail URL suffixes, relative date labels, durations, counts, day differences, zodiac signs,
 * age and birthday lines, festival windows and JSON conversions. Date inputs are parsed in the
 * same zone that the environment variable sets, so each case lands on its intended calendar day.
 * Several cases feed integer limits to show that results are clamped rather than overflowed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "app/ZVHelp.h"
#include "platform/foundation/Date.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Wednesday 2027-03-10 16:00 in Shanghai.
constexpr double kNow = 1804665600;

class HelpTest : public ::testing::Test {
  protected:
    // ManualTime starts at kNow, which every relative label and day count below is measured from.
    HelpTest() : time(kNow) {}
    // Setting TZ makes the code under test use the same zone as at(); it is removed afterwards so
    // other tests run without it.
    void SetUp() override { setenv("TZ", "Asia/Shanghai", 1); }
    void TearDown() override { unsetenv("TZ"); }

    // Turns local wall-clock text into seconds since the epoch; the dereference relies on every
    // text in these tests parsing.
    static double at(const char* text) {
        return foundation::DateFormatter("yyyy-MM-dd HH:mm", "zh_CN", "Asia/Shanghai")
            .date(text)
            ->timeIntervalSince1970();
    }

    zvtest::ManualTime time;
};

TEST_F(HelpTest, ThumbnailSuffixes) {
    const struct {
        std::optional<std::string> in;
        std::optional<std::string> out;
    } cases[] = {
        {"http://img/a.jpg", "http://img/a.jpg@!80-80"},
        {"http://img/a.jpg?v=1", "http://img/a.jpg@!80-80?v=1"},
        {"http://img/a.jpg?v=1?w=2", "http://img/a.jpg?v=1?w=2"},
        {"", "@!80-80"},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ZVHelp::imageUrl80_80(c.in), c.out);
    // Each size has its own suffix text, as the 150 variant shows with its thumb prefix.
    EXPECT_EQ(ZVHelp::imageUrl150_150(std::string("u")), "u@!thumb-150-150");
    EXPECT_EQ(ZVHelp::imageUrl300_300(std::string("u?q")), "u@!300-300?q");
}

TEST_F(HelpTest, RelativeDates) {
    const struct {
        const char* date;
        const char* text;
    } cases[] = {
        {"2027-03-10 09:05", "今天 09:05"},
        {"2027-03-09 23:59", "昨天 23:59"},
        {"2027-03-08 00:00", "前天 00:00"},
        {"2027-03-01 10:00", "03-01 10:00"},
        {"2026-12-31 10:00", "2026-12-31 10:00"},
        {"2027-04-01 10:00", "04-01 10:00"},  // later than today
    };
    for (const auto& c : cases) EXPECT_EQ(ZVHelp::dateFormat(at(c.date)), c.text) << c.date;
    // Millisecond input is reduced to seconds, so the extra 999 ms still give the same minute.
    EXPECT_EQ(ZVHelp::dateFormatMillSeconds(
                  static_cast<std::int64_t>(at("2027-03-10 09:05")) * 1000 + 999),
              "今天 09:05");
    // The overload that takes a pattern formats the millisecond timestamp with that pattern
    // instead of a relative label.
    EXPECT_EQ(ZVHelp::dateFormat(static_cast<std::int64_t>(at("2027-03-10 09:05")) * 1000,
                                 "yyyy年MM月dd日"),
              "2027年03月10日");
}

TEST_F(HelpTest, DurationsAndCounts) {
    // Under one hour the result is mm:ss, and from 3600 on an hours field is added.
    // millsecondFormat keeps hundredths, so 61234 ms is 01:01.23.
    EXPECT_EQ(ZVHelp::secondFormat(3599), "59:59");
    EXPECT_EQ(ZVHelp::secondFormat(3600), "01:00:00");
    EXPECT_EQ(ZVHelp::secondFormat(5), "00:05");
    EXPECT_EQ(ZVHelp::millsecondFormat(61234), "01:01.23");
    EXPECT_EQ(ZVHelp::conventThousandCount(999), "999");
    // Thousands show one decimal, so 12345 becomes 12.3k.
    EXPECT_EQ(ZVHelp::conventThousandCount(1000), "1.0k");
    EXPECT_EQ(ZVHelp::conventThousandCount(12345), "12.3k");
    const std::int64_t nowMs = static_cast<std::int64_t>(kNow) * 1000;
    // These cases pin the mapping: 1.5 days ahead gives 2, half a day back gives 1, and two days
    // back gives -1. Any change to how the count is derived must keep all three.
    EXPECT_EQ(ZVHelp::getDaysFromNow(nowMs + 86'400'000 * 3 / 2), 2);
    EXPECT_EQ(ZVHelp::getDaysFromNow(nowMs - 86'400'000 / 2), 1);
    EXPECT_EQ(ZVHelp::getDaysFromNow(nowMs - 86'400'000 * 2), -1);
    // Extreme timestamps give extreme counts, never an overflow.
    const std::int64_t far = std::numeric_limits<std::int64_t>::max();
    EXPECT_GT(ZVHelp::getDaysFromNow(far), 100'000'000'000L);
    EXPECT_LT(ZVHelp::getDaysFromNow(std::numeric_limits<std::int64_t>::min()), -100'000'000'000L);
}

TEST_F(HelpTest, ConstellationsChangeOnTheirFirstDay) {
    // Each month's first day of the next sign, and the day before it.
    struct Case {
        int month, day;
        const char* before;
        const char* from;
    };
    // Each case is the first day of the sign that starts in that month. Day minus one must still
    // give the previous sign, so the table fixes every boundary.
    const Case cases[] = {
        {1, 20, "摩羯座", "水瓶座"},  {2, 19, "水瓶座", "双鱼座"},  {3, 21, "双鱼座", "白羊座"},
        {4, 20, "白羊座", "金牛座"},  {5, 21, "金牛座", "双子座"},  {6, 22, "双子座", "巨蟹座"},
        {7, 23, "巨蟹座", "狮子座"},  {8, 23, "狮子座", "处女座"},  {9, 23, "处女座", "天秤座"},
        {10, 24, "天秤座", "天蝎座"}, {11, 23, "天蝎座", "射手座"}, {12, 22, "射手座", "摩羯座"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZVHelp::getConstellation(c.month, c.day - 1), c.before) << c.month;
        EXPECT_EQ(ZVHelp::getConstellation(c.month, c.day), c.from) << c.month;
    }
}

TEST_F(HelpTest, PeopleLines) {
    EXPECT_EQ(ZVHelp::getSexString(1), "男");
    EXPECT_EQ(ZVHelp::getSexString(2), "女");
    // A missing value shows the same label as 2.
    EXPECT_EQ(ZVHelp::getSexString(std::nullopt), "女");
    EXPECT_EQ(ZVHelp::getConstellation(1, 19), "摩羯座");
    EXPECT_EQ(ZVHelp::getConstellation(1, 20), "水瓶座");
    EXPECT_EQ(ZVHelp::getConstellation(12, 22), "摩羯座");
    EXPECT_EQ(ZVHelp::getConstellation(8, 1), "狮子座");
    // A month outside 1 to 12 yields an empty string.
    EXPECT_EQ(ZVHelp::getConstellation(13, 1), "");

    // The birthday is parsed at noon so it stays on its calendar day; at kNow the age is 26.
    const std::int64_t birthday = static_cast<std::int64_t>(at("2001-08-01 12:00")) * 1000;
    EXPECT_EQ(ZVHelp::getBirthdayStringWithConstellation(birthday), "2001年08月01日 狮子座");
    EXPECT_EQ(ZVHelp::getBirthdayStringWithConstellation(std::nullopt), "");
    // Present parts are joined with spaces in the order place, age, sign. A missing birthday drops
    // both age and sign.
    EXPECT_EQ(ZVHelp::formatUserInfo(birthday, std::string("北京")), "北京 26岁 狮子座");
    EXPECT_EQ(ZVHelp::formatUserInfo(birthday, std::nullopt), "26岁 狮子座");
    EXPECT_EQ(ZVHelp::formatUserInfo(std::nullopt, std::string("北京")), "北京");
    EXPECT_EQ(ZVHelp::formatUserInfo(std::nullopt, std::nullopt), "");
}

TEST_F(HelpTest, ExtremeValuesShowBounded) {
    // Negative durations, even the type's minimum, show as zero instead of a negative or
    // overflowed time.
    EXPECT_EQ(ZVHelp::secondFormat(-5), "00:00");
    EXPECT_EQ(ZVHelp::secondFormat(std::numeric_limits<long>::min()), "00:00");
    EXPECT_EQ(ZVHelp::millsecondFormat(-1), "00:00.00");
    // Amounts above 99999999 are capped and shown with a plus sign.
    const std::pair<long long, const char*> amounts[] = {
        {0, "0"},
        {99'999'999, "99999999"},
        {100'000'000, "99999999+"},
        {std::numeric_limits<long long>::max(), "99999999+"},
    };
    for (const auto& [amount, shown] : amounts) EXPECT_EQ(ZVHelp::badgeAmount(amount), shown);
    // A birthday far in the future or the past: the age stays between 0 and the oldest.
    const std::pair<std::int64_t, std::string> birthdays[] = {
        {std::numeric_limits<std::int64_t>::max(), " 0岁"},
        {std::numeric_limits<std::int64_t>::min(), " 150岁"},
    };
    for (const auto& [birthday, age] : birthdays)
        EXPECT_NE(ZVHelp::formatUserInfo(birthday, std::string("北京")).find("北京" + age),
                  std::string::npos)
            << ZVHelp::formatUserInfo(birthday, std::string("北京"));
}

TEST_F(HelpTest, FestivalWindows) {
    const struct {
        const char* day;
        bool christmas;
        bool valentine;
    } cases[] = {
        {"2026-11-30 12:00", false, false}, {"2026-12-01 00:00", true, false},
        {"2027-01-07 23:59", true, false},  {"2027-01-08 00:00", false, false},
        {"2027-02-13 08:00", false, true},  {"2027-02-16 08:00", false, false},
    };
    for (const auto& c : cases) {
        // The festival checks read the manual clock, so moving it is enough to enter or leave a
        // window.
        time.clock().set(at(c.day));
        EXPECT_EQ(ZVHelp::isDuringChristmas(), c.christmas) << c.day;
        EXPECT_EQ(ZVHelp::isDuringValentineDay(), c.valentine) << c.day;
    }
    time.clock().set(at("2026-12-24 12:00"));
    const std::set<std::string> christmas = {"colorSnow_01",    "colorSnow_02",    "colorgift_01",
                                             "colorSnowman_01", "colorSnowman_02", "colorheart_01"};
    // Inside the Christmas window, the like image is drawn from the festive set, and 20 draws
    // check that every pick stays inside it.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(christmas.count(ZVHelp::imageNameForLike()));
}

TEST_F(HelpTest, TextsAndJson) {
    EXPECT_TRUE(ZVHelp::isString(std::string("abc"), std::string("b")));
    // An empty needle counts as not contained, and a missing haystack gives false.
    EXPECT_FALSE(ZVHelp::isString(std::string("abc"), std::string("")));
    EXPECT_FALSE(ZVHelp::isString(std::nullopt, std::string("a")));

    EXPECT_EQ(ZVHelp::ArrayToJson(std::nullopt), "[]");
    EXPECT_EQ(ZVHelp::ArrayToJson(nlohmann::json{1, "二"}), "[1,\"二\"]");
    // Empty or missing text gives an empty array, but malformed JSON gives nullopt, so callers can
    // tell the two apart.
    EXPECT_EQ(ZVHelp::jsonToArray(std::string("")), nlohmann::json::array());
    EXPECT_EQ(ZVHelp::jsonToArray(std::nullopt), nlohmann::json::array());
    EXPECT_EQ(ZVHelp::jsonToArray(std::string("[1,2]")), (nlohmann::json{1, 2}));
    EXPECT_FALSE(ZVHelp::jsonToArray(std::string("[1,")));
    EXPECT_FALSE(ZVHelp::jsonStringToObj(std::string("")));
    EXPECT_EQ(ZVHelp::jsonStringToObj(std::string("{\"a\":1}")), (nlohmann::json{{"a", 1}}));
    EXPECT_EQ(ZVHelp::objToJsonString(std::nullopt), "");
    EXPECT_TRUE(ZVHelp::nilToNull(std::nullopt).is_null());
}

}  // namespace
