#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ui {
class View;
}

// Small text, date, image-address and JSON rules shared by screens of every
// subsystem. Dates use the "zh_CN" locale and the Gregorian calendar in the
// device's time zone; timestamps are milliseconds since 1970.
class ZVHelp {
  public:
    // Image addresses: the size style goes before the query; an address with
    // more than one "?" is returned unchanged.
    static std::optional<std::string> imageUrlThumb(const std::optional<std::string>& url,
                                                    const std::string& thumb);
    static std::optional<std::string> imageUrl80_80(const std::optional<std::string>& url);
    static std::optional<std::string> imageUrl150_150(const std::optional<std::string>& url);
    static std::optional<std::string> imageUrl300_300(const std::optional<std::string>& url);

    // Relative date of a millisecond timestamp (see dateFormat).
    static std::string dateFormatMillSeconds(std::int64_t milliseconds);
    // "今天 HH:mm", "昨天 HH:mm", "前天 HH:mm", "MM-dd HH:mm" within the year,
    // else "yyyy-MM-dd HH:mm". `secondsSince1970` is a date.
    static std::string dateFormat(double secondsSince1970);
    // A millisecond timestamp formatted with an ICU pattern in "zh_CN".
    static std::string dateFormat(std::int64_t milliseconds, const std::string& pattern);
    // "mm:ss" below an hour, else "hh:mm:ss".
    static std::string secondFormat(long seconds);
    // "mm:ss.hh" (hundredths).
    static std::string millsecondFormat(long milliseconds);
    // Whole days from now, truncated toward zero, plus one.
    static long getDaysFromNow(std::int64_t milliseconds);
    // "999", "1.0k", "12.3k".
    static std::string conventThousandCount(long count);
    // A price or balance as a badge shows it: at most eight digits, a larger
    // amount as "99999999+".
    static std::string badgeAmount(long long amount);
    // The largest age formatUserInfo shows; below 0 shows as 0.
    static constexpr double kOldestAge = 150;

    static std::string getSexString(const std::optional<std::int64_t>& sex);
    // The constellation of a month (1…12) and day; empty for a month out of range.
    static std::string getConstellation(int month, int day);
    static std::string getBirthdayStringWithConstellation(
        const std::optional<std::int64_t>& birthdayMilliseconds);
    // "city 25岁 狮子座", trimmed; the city alone without a birthday.
    static std::string formatUserInfo(const std::optional<std::int64_t>& birthdayMilliseconds,
                                      const std::optional<std::string>& city);

    // Whether the date's month and day lie in the window, both ends included;
    // a window whose end month comes before its start runs over the year's end.
    static bool isDate(double secondsSince1970, int startMonth, int startDay, int endMonth,
                       int endDay);
    static bool isDuringChristmas();
    static bool isDuringValentineDay();
    static std::string imageNameForTabNew(bool selected);
    // The view itself when it is an image view at most 1 point high, else the
    // first such view depth-first among its subviews; none without one.
    static std::shared_ptr<ui::View> findHairlineImageViewUnder(
        const std::shared_ptr<ui::View>& view);
    // One image of the like animation, drawn at random from the festival's list.
    static std::string imageNameForLike();

    static bool isString(const std::optional<std::string>& text,
                         const std::optional<std::string>& part);

    // JSON columns of the stores.
    static nlohmann::json nilToNull(const std::optional<nlohmann::json>& value);
    static std::string ArrayToJson(const std::optional<nlohmann::json>& array);
    // An empty array for none or the empty text; none when the text is not JSON.
    static std::optional<nlohmann::json> jsonToArray(const std::optional<std::string>& text);
    static std::string objToJsonString(const std::optional<nlohmann::json>& value);
    // None for none, the empty text or a text that is not JSON.
    static std::optional<nlohmann::json> jsonStringToObj(const std::optional<std::string>& text);
};
