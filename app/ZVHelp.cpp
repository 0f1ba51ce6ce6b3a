/*
 * Stateless helpers that turn timestamps, durations, counts, birthdays and image addresses into
 * display text, and convert JSON between values and stored strings. The date helpers share
 * dateOfMilliseconds, which cuts a millisecond timestamp to whole seconds, and a zh_CN formatter;
 * the constellation and age helpers read month and day from the current calendar. The festival
 * checks decide which list imageNameForLike draws from, with one random engine per thread. JSON
 * text is parsed and written without exceptions: bad input yields none, and invalid UTF-8 is
 * replaced on output.
 */
#include "app/ZVHelp.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ImageView.h"

using foundation::Date;
using foundation::DateFormatter;

namespace {

// Formats into a 64-byte stack buffer; longer output is cut to 63 characters.
std::string format(const char* pattern, auto... values) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

// A millisecond timestamp as a date at whole seconds, the remainder dropped.
Date dateOfMilliseconds(std::int64_t milliseconds) {
    // Integer division truncates toward zero: 1999 gives 1 s, and -1500 gives -1 s, not -2.
    return Date(static_cast<double>(milliseconds / 1000));
}

std::string zhCN(Date date, const std::string& pattern) {
    return DateFormatter(pattern, "zh_CN").string(date);
}

}  // namespace

std::optional<std::string> ZVHelp::imageUrlThumb(const std::optional<std::string>& url,
                                                 const std::string& thumb) {
    if (!url) return std::nullopt;
    // The size style goes just before the first "?": with "@!80-80", "a.jpg?w=1" becomes
    // "a.jpg@!80-80?w=1", and "a.jpg" becomes "a.jpg@!80-80".
    const auto mark = url->find('?');
    if (mark == std::string::npos) return *url + thumb;
    if (url->find('?', mark + 1) != std::string::npos) return url;
    return url->substr(0, mark) + thumb + url->substr(mark);
}

std::optional<std::string> ZVHelp::imageUrl80_80(const std::optional<std::string>& url) {
    return imageUrlThumb(url, "@!80-80");
}

std::optional<std::string> ZVHelp::imageUrl150_150(const std::optional<std::string>& url) {
    return imageUrlThumb(url, "@!thumb-150-150");
}

std::optional<std::string> ZVHelp::imageUrl300_300(const std::optional<std::string>& url) {
    return imageUrlThumb(url, "@!300-300");
}

std::string ZVHelp::dateFormatMillSeconds(std::int64_t milliseconds) {
    return dateFormat(dateOfMilliseconds(milliseconds).timeIntervalSince1970());
}

std::string ZVHelp::dateFormat(double secondsSince1970) {
    // Every date is rendered as a 16-character "yyyy-MM-dd HH:mm" text, and the cases below
    // compare prefixes: 4 characters for the year, 10 for the day.
    const DateFormatter formatter("yyyy-MM-dd HH:mm", "zh_CN");
    const Date now = Date::now();
    const std::string d = formatter.string(Date(secondsSince1970));
    const std::string n = formatter.string(now);
    const std::string y = formatter.string(now.addingTimeInterval(-86400));
    const std::string b = formatter.string(now.addingTimeInterval(-172800));
    // The length check keeps the substr calls below inside the text; a different year returns the
    // full form.
    if (d.size() < 16 || d.compare(0, 4, n, 0, 4) != 0) return d;
    // day is "yyyy-MM-dd"; time is "HH:mm", after the space at index 10.
    const std::string day = d.substr(0, 10), time = d.substr(11);
    if (n.compare(0, 10, day) == 0) return "今天 " + time;
    if (y.compare(0, 10, day) == 0) return "昨天 " + time;
    if (b.compare(0, 10, day) == 0) return "前天 " + time;
    // Same year but more than two days back: dropping "yyyy-" leaves "MM-dd HH:mm".
    return d.substr(5);
}

std::string ZVHelp::dateFormat(std::int64_t milliseconds, const std::string& pattern) {
    return zhCN(dateOfMilliseconds(milliseconds), pattern);
}

std::string ZVHelp::secondFormat(long s) {
    s = std::max(s, 0L);  // a duration from outside may be negative
    // 125 gives "02:05"; 3725 gives "01:02:05".
    if (s < 3600) return format("%02ld:%02ld", s / 60, s % 60);
    return format("%02ld:%02ld:%02ld", s / 3600, (s % 3600) / 60, s % 60);
}

std::string ZVHelp::millsecondFormat(long t) {
    t = std::max(t, 0L);
    // 61234 gives "01:01.23": minutes are not capped at 59, and hundredths are truncated, not
    // rounded.
    return format("%02ld:%02ld.%02ld", t / 60000, (t % 60000) / 1000, (t % 1000) / 10);
}

long ZVHelp::getDaysFromNow(std::int64_t milliseconds) {
    // In a wider type: an extreme timestamp must not overflow the difference.
    const auto days =
        (static_cast<__int128>(milliseconds) - foundation::nowMilliseconds()) / 86'400'000 + 1;
    // Example: 1.5 days ahead (129,600,000 ms) gives 1 + 1 = 2; 12 hours ago gives 0 + 1 = 1,
    // since truncation toward zero folds a partial day on either side.
    constexpr __int128 kMax = std::numeric_limits<long>::max();
    constexpr __int128 kMin = std::numeric_limits<long>::min();
    return static_cast<long>(std::clamp(days, kMin, kMax));
}

std::string ZVHelp::badgeAmount(long long amount) {
    constexpr long long kLargest = 99'999'999;
    // 100,000,000 shows as "99999999+"; negative amounts pass unchanged.
    return amount > kLargest ? std::to_string(kLargest) + "+" : std::to_string(amount);
}

std::string ZVHelp::conventThousandCount(long count) {
    if (count < 1000) return std::to_string(count);
    // 12345 gives "12.3k"; counts below 1000, negatives included, print as plain integers.
    return format("%.1fk", count / 1000.0);
}

std::string ZVHelp::getSexString(const std::optional<std::int64_t>& sex) {
    // Only a present value of 1 gives "男"; none and every other value give "女".
    return sex && *sex == 1 ? "男" : "女";
}

std::string ZVHelp::getConstellation(int month, int day) {
    // kFirstDays[m-1] is the first day of the sign kNames[m], which starts in month m; earlier
    // days fall in kNames[m-1]. Capricorn sits at both ends, so late December (index 12) and early
    // January (index 0) both reach it.
    static constexpr std::array<int, 12> kFirstDays = {20, 19, 21, 20, 21, 22,
                                                       23, 23, 23, 24, 23, 22};
    static constexpr std::array<const char*, 13> kNames = {
        "摩羯座", "水瓶座", "双鱼座", "白羊座", "金牛座", "双子座", "巨蟹座",
        "狮子座", "处女座", "天秤座", "天蝎座", "射手座", "摩羯座"};
    if (month < 1 || month > 12) return "";
    // Month 8: day 23 meets kFirstDays[7] = 23 and gives kNames[8] "处女座"; day 22 gives kNames[7]
    // "狮子座". The day itself is not range-checked.
    return kNames[day >= kFirstDays[month - 1] ? month : month - 1];
}

std::string ZVHelp::getBirthdayStringWithConstellation(
    const std::optional<std::int64_t>& birthdayMilliseconds) {
    if (!birthdayMilliseconds) return "";
    const Date date = dateOfMilliseconds(*birthdayMilliseconds);
    const auto c = foundation::Calendar::current().components(date);
    return zhCN(date, "yyyy年MM月dd日") + " " + getConstellation(c.month, c.day);
}

std::string ZVHelp::formatUserInfo(const std::optional<std::int64_t>& birthdayMilliseconds,
                                   const std::optional<std::string>& city) {
    if (!birthdayMilliseconds && !city) return "";
    // A city without a birthday comes back as it is, untrimmed.
    if (!birthdayMilliseconds) return *city;
    // Unlike dateOfMilliseconds, this keeps the fraction of a second.
    const Date birthday(*birthdayMilliseconds / 1000.0);
    // A birthday from outside may lie anywhere in time: an age stays an age.
    const double age =
        std::clamp(Date::now().timeIntervalSince(birthday) / 31'536'000, 0.0, kOldestAge);
    const auto c = foundation::Calendar::current().components(birthday);
    // Age counts 365-day years and "%.f" rounds to whole years; without a city the line starts
    // with a space, which the trim removes.
    const std::string line =
        city.value_or("") + " " + format("%.f", age) + "岁 " + getConstellation(c.month, c.day);
    return foundation::trimCharacters(line, " ");
}

bool ZVHelp::isDate(double secondsSince1970, int startMonth, int startDay, int endMonth,
                    int endDay) {
    const auto c = foundation::Calendar::current().components(Date(secondsSince1970));
    // Month and day become one number, m * 100 + d, so comparisons follow calendar order.
    const auto key = [](int m, int d) { return m * 100 + d; };
    const int now = key(c.month, c.day), start = key(startMonth, startDay),
              end = key(endMonth, endDay);
    if (startMonth <= endMonth) return start <= now && now <= end;
    // Wrapping window: with start 1201 and end 107, a key of 1215 passes the first test and 105
    // the second.
    return now >= start || now <= end;
}

bool ZVHelp::isDuringChristmas() {
    return isDate(Date::now().timeIntervalSince1970(), 12, 1, 1, 7);
}

bool ZVHelp::isDuringValentineDay() {
    return isDate(Date::now().timeIntervalSince1970(), 2, 13, 2, 15);
}

// The selected state is ignored; both states use one image.
std::string ZVHelp::imageNameForTabNew(bool) {
    return "tab_add";
}

std::shared_ptr<ui::View> ZVHelp::findHairlineImageViewUnder(
    const std::shared_ptr<ui::View>& view) {
    if (!view) return nullptr;
    // The type test runs first, so bounds are read only from image views.
    if (dynamic_cast<ui::ImageView*>(view.get()) && view->bounds().height() <= 1.0) return view;
    for (const auto& subview : view->subviews())
        if (auto found = findHairlineImageViewUnder(subview)) return found;
    return nullptr;
}

std::string ZVHelp::imageNameForLike() {
    static const std::vector<std::string> christmas = {"colorSnow_01",    "colorSnow_02",
                                                       "colorgift_01",    "colorSnowman_01",
                                                       "colorSnowman_02", "colorheart_01"};
    static const std::vector<std::string> valentine = {
        "hc_1", "hc_3", "hc_4", "colorheart_01", "colorheart_02", "colorheart_03", "colorgift_01"};
    static const std::vector<std::string> plain = {
        "colorheart_01", "colorheart_02", "colorheart_03",   "colorkulo_01",
        "colorkulo_02",  "colorkulo_03",  "colorghost_01",   "colorghost_02",
        "colorghost_03", "colorgift_01",  "colorSnowman_01", "colorSnowman_02"};
    // Christmas is checked before Valentine's, then the plain list is used.
    const auto& list = isDuringChristmas() ? christmas : isDuringValentineDay() ? valentine : plain;
    // One engine per thread, seeded once from random_device, so threads share no generator state.
    thread_local std::mt19937 engine{std::random_device{}()};
    // Every list is non-empty, so size() - 1 is a valid upper bound.
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(engine)];
}

bool ZVHelp::isString(const std::optional<std::string>& text,
                      const std::optional<std::string>& part) {
    // An empty part counts as not found, although find would match it at 0.
    return text && part && !part->empty() && text->find(*part) != std::string::npos;
}

nlohmann::json ZVHelp::nilToNull(const std::optional<nlohmann::json>& value) {
    // None becomes JSON null.
    return value.value_or(nlohmann::json());
}

namespace {
std::string dump(const nlohmann::json& value) {
    // Compact output (indent -1); invalid UTF-8 in strings is replaced instead of throwing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> parse(const std::string& text) {
    // With exceptions off, bad text yields a discarded value, which becomes none here.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}
}  // namespace

std::string ZVHelp::ArrayToJson(const std::optional<nlohmann::json>& array) {
    // None is written as "[]".
    return dump(array.value_or(nlohmann::json::array()));
}

std::optional<nlohmann::json> ZVHelp::jsonToArray(const std::optional<std::string>& text) {
    // Any valid JSON comes back as parsed, array or not.
    if (!text || text->empty()) return nlohmann::json::array();
    return parse(*text);
}

std::string ZVHelp::objToJsonString(const std::optional<nlohmann::json>& value) {
    // None gives the empty text, not "null".
    return value ? dump(*value) : "";
}

std::optional<nlohmann::json> ZVHelp::jsonStringToObj(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return parse(*text);
}
