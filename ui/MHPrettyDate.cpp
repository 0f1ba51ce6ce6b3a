/*
 * Turns dates into relative labels. A singleton holds a calendar and cached start-of-day dates for
 * today, yesterday, tomorrow and six days back. Each of these accessors calls sanitize first,
 * which rebuilds the cache after midnight or when the device time zone no longer matches the
 * calendar's. Static predicates compare a date with those days, or with now at minute precision.
 * makePrettyDate sends formats 0–2 to day-based labels and 3–5 to relative-time labels, with words
 * taken from the MHPrettyDate localization table.
 */
#include "ui/MHPrettyDate.h"

#include <cmath>

#include "platform/foundation/Bundle.h"

using foundation::Date;
using foundation::DateFormatter;

namespace {

// Keys wrapped in quotes come back as quoted literal text, ready to embed in a DateFormatter
// pattern.
std::string L(const char* key) {
    return foundation::Bundle::main().localizedString(key, "MHPrettyDate");
}

// Joins the number and unit with nothing between them, so any space must be inside the unit
// string.
std::string count(long n, const std::string& unit) {
    return std::to_string(n) + unit;
}

}  // namespace

MHPrettyDate& MHPrettyDate::sharedInstance() {
    static MHPrettyDate instance;
    return instance;
}

const foundation::Calendar& MHPrettyDate::calendar() {
    // Fetched lazily and kept until sanitize resets it.
    if (!calendar_) calendar_ = foundation::Calendar::current();
    return *calendar_;
}

void MHPrettyDate::clearCache() {
    today_ = yesterday_ = tomorrow_ = weekAgo_ = std::nullopt;
}

void MHPrettyDate::sanitize() {
    // A new day, or a new time zone on the device, makes the days stale.
    if (calendar_ && calendar_->timeZone() != foundation::deviceTimeZone()) {
        // Dropping the calendar makes calendar() fetch one in the new zone. The cache is cleared
        // because its days were computed in the old zone.
        calendar_.reset();
        clearCache();
    }
    if (today_ && !calendar().isSameDay(*today_, Date::now())) clearCache();
    if (!today_) {
        today_ = calendar().startOfDay(Date::now());
        yesterday_ = calendar().addingDays(*today_, -1);
        tomorrow_ = calendar().addingDays(*today_, 1);
        // Six days back plus today gives a seven-day window.
        weekAgo_ = calendar().addingDays(*today_, -6);
    }
}

Date MHPrettyDate::today() {
    sanitize();
    return *today_;
}
Date MHPrettyDate::yesterday() {
    sanitize();
    return *yesterday_;
}
Date MHPrettyDate::tomorrow() {
    sanitize();
    return *tomorrow_;
}
Date MHPrettyDate::weekAgo() {
    sanitize();
    return *weekAgo_;
}

Date MHPrettyDate::normalizeDate(Date date) {
    return calendar().startOfDay(date);
}

// Only the seconds are zeroed; if the components cannot be rebuilt, the original date is returned.
Date MHPrettyDate::normalizeTime(Date date) {
    auto c = calendar().components(date);
    c.second = 0;
    return calendar().date(c).value_or(date);
}

bool MHPrettyDate::isSameDay(Date a, Date b) {
    return calendar().isSameDay(a, b);
}

// Truncates toward zero: 90 seconds ago is −1.5 minutes, which becomes −1.
long MHPrettyDate::minutesFromNow(Date date) const {
    return static_cast<long>(date.timeIntervalSince(Date::now()) / 60);
}
long MHPrettyDate::hoursFromNow(Date date) const {
    return static_cast<long>(date.timeIntervalSince(Date::now()) / 3600);
}
long MHPrettyDate::daysFromNow(Date date) const {
    return static_cast<long>(date.timeIntervalSince(Date::now()) / 86400);
}

// Returns −1 when the date is later than now at minute precision and 1 when it is earlier.
int MHPrettyDate::compareTimeFromNow(Date date) {
    const Date now = normalizeTime(Date::now()), then = normalizeTime(date);
    return now < then ? -1 : now > then ? 1 : 0;
}

bool MHPrettyDate::isToday(Date date) {
    auto& s = sharedInstance();
    return s.isSameDay(date, s.today());
}
bool MHPrettyDate::isTomorrow(Date date) {
    auto& s = sharedInstance();
    return s.isSameDay(date, s.tomorrow());
}
bool MHPrettyDate::isYesterday(Date date) {
    auto& s = sharedInstance();
    return s.isSameDay(date, s.yesterday());
}
bool MHPrettyDate::isFutureDate(Date date) {
    auto& s = sharedInstance();
    return s.normalizeDate(date) > s.today();
}
bool MHPrettyDate::isPastDate(Date date) {
    auto& s = sharedInstance();
    return s.normalizeDate(date) < s.today();
}
// Covers today and the six days before it; future days fall outside.
bool MHPrettyDate::isWithinWeek(Date date) {
    auto& s = sharedInstance();
    const Date day = s.normalizeDate(date);
    return day >= s.weekAgo() && day <= s.today();
}
bool MHPrettyDate::willMakePretty(Date date) {
    return isTomorrow(date) || isWithinWeek(date);
}

bool MHPrettyDate::isNow(Date date) {
    return sharedInstance().compareTimeFromNow(date) == 0;
}
bool MHPrettyDate::isFutureTime(Date date) {
    return sharedInstance().compareTimeFromNow(date) < 0;
}
bool MHPrettyDate::isPastTime(Date date) {
    return sharedInstance().compareTimeFromNow(date) > 0;
}

// Holds in both directions, past and future.
bool MHPrettyDate::isWithin24Hours(Date date) {
    return std::fabs(date.timeIntervalSince(Date::now())) < 86400;
}
bool MHPrettyDate::isWithinHour(Date date) {
    return std::fabs(date.timeIntervalSince(Date::now())) < 3600;
}
bool MHPrettyDate::isEarlyMorning(Date date) {
    // Uses the current calendar directly rather than the cached one.
    return foundation::Calendar::current().components(date).hour < 6;
}

std::string MHPrettyDate::prettyDateFromDate(Date date, std::int32_t format) {
    return makePrettyDate(date, format, Style::Short, Style::Short);
}
std::string MHPrettyDate::prettyDateFromDate(Date date, std::int32_t format, Style dateStyle) {
    return makePrettyDate(date, format, dateStyle, Style::Short);
}
std::string MHPrettyDate::prettyDateFromDate(Date date, std::int32_t format, Style dateStyle,
                                             Style timeStyle) {
    return makePrettyDate(date, format, dateStyle, timeStyle);
}

std::string MHPrettyDate::makePrettyDate(Date date, std::int32_t format, Style dateStyle,
                                         Style timeStyle) {
    // Any other format returns a fixed English message rather than a date.
    switch (format) {
        case 0:
        case 1:
        case 2:
            return formattedStringForDate(date, format, dateStyle, timeStyle);
        case 3:
        case 4:
        case 5:
            return formattedStringForTime(date, format);
        default:
            return "Unsupported date format";
    }
}

std::string MHPrettyDate::formattedStringForDate(Date date, std::int32_t format, Style dateStyle,
                                                 Style timeStyle) {
    // Outside tomorrow and the past week, the platform style is used, with the time shown only for
    // format 0.
    if (!willMakePretty(date))
        return DateFormatter::localizedString(date, dateStyle,
                                              format == 0 ? timeStyle : Style::None);
    const std::string dayWord = isTomorrow(date)    ? L("'Tomorrow'")
                                : isToday(date)     ? L("'Today'")
                                : isYesterday(date) ? L("'Yesterday'")
                                                    : "EEEE";
    const bool today = isToday(date), early = isEarlyMorning(date);
    std::string pattern;
    // Format 1 gives the day word only. Today under formats 0 and 2 gives the time only, using a
    // localized early-morning prefix and K:mm before 6:00, or ah:mm otherwise. Format 2 on other
    // days gives the day word, and format 0 gives the day word plus the time.
    if (format == 1) {
        pattern = dayWord;
    } else if (today) {
        pattern = early ? L("'early morning'") + "K:mm" : "ah:mm";
    } else if (format == 2) {
        pattern = dayWord;
    } else {
        pattern = early ? dayWord + " " + L("'early morning'") + "K:mm" : dayWord + " ah:mm";
    }
    return DateFormatter(pattern, "zh_CN").string(date);
}

std::string MHPrettyDate::formattedStringForTime(Date date, std::int32_t format) {
    auto& s = sharedInstance();
    // Future dates use format 0 (day plus time, or time only today) when the format is 3 or the
    // date is today; otherwise they use format 1.
    if (isFutureTime(date))
        return formattedStringForDate(date, (format == 3 || isToday(date)) ? 0 : 1);
    if (isWithin24Hours(date)) {
        if (isWithinHour(date)) {
            // Negated because past dates give negative values: 30 minutes ago gives 30, and under
            // a minute gives the word for now.
            const long n = -s.minutesFromNow(date);
            if (n == 0) return L("Now");
            return count(n, format == 4 ? L("m") : n == 1 ? L(" minute ago") : L(" minutes ago"));
        }
        // Truncated to whole hours: 5 h 40 min ago gives 5.
        const long n = -s.hoursFromNow(date);
        return count(n, format == 4 ? L("h") : n == 1 ? L(" hour ago") : L(" hours ago"));
    }
    // Past 24 hours, format 5 switches to an absolute yyyy-MM-dd date.
    if (format == 5) return DateFormatter("yyyy-MM-dd", foundation::deviceLocale()).string(date);
    if (isYesterday(date)) return format == 3 ? L("1 day ago") : L("1d");
    // Days are truncated: 50 hours ago gives 2.
    return count(-s.daysFromNow(date), format == 3 ? L(" days ago") : L("d"));
}
