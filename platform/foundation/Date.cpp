/*
 * Dates, Gregorian calendars and text formatters, all built on ICU's C API. Date::now reads the
 * main run loop's clock, so a manual test clock moves dates as well. Each Calendar call opens a
 * fresh ICU calendar in its zone and converts between moments and wall-clock fields. Because ICU
 * counts whole milliseconds, the sub-millisecond fraction is split off first. A DateFormatter's
 * copies share one ICU formatter behind a mutex, made once by open.
 */
#include "platform/foundation/Date.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"

namespace foundation {

namespace {

const UChar* u(const std::u16string& s) {
    return reinterpret_cast<const UChar*>(s.data());
}
int32_t len(const std::u16string& s) {
    return static_cast<int32_t>(s.size());
}

// A zone counts only when ICU maps it to a system zone; an empty or unrecognised id fails, so
// callers fall back to their next source.
bool isKnownZone(const std::string& id) {
    if (id.empty()) return false;
    const std::u16string wide = toUtf16(id);
    // A canonical id longer than this buffer makes ICU report a failure, so the zone is rejected.
    UChar canonical[128];
    UBool isSystem = false;
    UErrorCode status = U_ZERO_ERROR;
    ucal_getCanonicalTimeZoneID(u(wide), len(wide), canonical, 128, &isSystem, &status);
    return U_SUCCESS(status) && isSystem;
}

// Strips a leading ':' and everything up to "zoneinfo/" (9 characters):
// ":/usr/share/zoneinfo/Asia/Shanghai" becomes "Asia/Shanghai", and ":UTC" becomes "UTC".
std::string zoneFromPath(std::string path) {
    if (!path.empty() && path[0] == ':') path.erase(0, 1);
    if (auto pos = path.find("zoneinfo/"); pos != std::string::npos) path = path.substr(pos + 9);
    return path;
}

// The system's zone: /etc/localtime's link target, else /etc/timezone, else UTC.
std::string hostZone() {
    char target[512];
    // readlink writes no terminating NUL, so n is used as the length; it is -1 when the file is
    // missing or not a link.
    const ssize_t n = ::readlink("/etc/localtime", target, sizeof target - 1);
    if (n > 0) {
        std::string id = zoneFromPath(std::string(target, static_cast<std::size_t>(n)));
        if (isKnownZone(id)) return id;
    }
    if (auto text = FileManager::readFile("/etc/timezone")) {
        // The file's name ends in a newline, which must go before the lookup.
        std::string id = trimWhitespaceAndNewlines(*text);
        if (isKnownZone(id)) return id;
    }
    return "UTC";
}

struct CalendarCloser {
    void operator()(UCalendar* c) const { ucal_close(c); }
};
using CalendarPtr = std::unique_ptr<UCalendar, CalendarCloser>;

CalendarPtr openCalendar(const std::string& zone) {
    const std::u16string wide = toUtf16(zone);
    UErrorCode status = U_ZERO_ERROR;
    CalendarPtr cal(ucal_open(u(wide), len(wide), "en_US_POSIX", UCAL_GREGORIAN, &status));
    // Returning nullptr destroys cal, which closes any calendar ICU handed back along with the
    // failure.
    if (U_FAILURE(status)) return nullptr;
    return cal;
}

// ICU counts whole milliseconds: keep the rest of the fraction aside.
struct Millis {
    UDate whole;
    double restSeconds;
};
// Worked example: 1.2345 s gives 1234.5 ms, so whole is 1234 and rest is 0.0005 s. Flooring keeps
// rest in [0, 0.001) for negative times too: -0.0005 s gives whole -1 and rest 0.0005 s.
Millis splitMillis(Date date) {
    const double ms = date.timeIntervalSince1970() * 1000.0;
    const double whole = std::floor(ms);
    return {whole, (ms - whole) / 1000.0};
}

UDateFormatStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
        case DateFormatter::Style::None:
            return UDAT_NONE;
        case DateFormatter::Style::Short:
            return UDAT_SHORT;
        case DateFormatter::Style::Medium:
            return UDAT_MEDIUM;
        case DateFormatter::Style::Long:
            return UDAT_LONG;
        case DateFormatter::Style::Full:
            return UDAT_FULL;
    }
    // Reached only for a value outside the enum.
    return UDAT_NONE;
}

std::string gregorianLocale(std::string_view locale) {
    std::string id(locale);
    // "zh_CN" becomes "zh_CN@calendar=gregorian". An id that already has keywords after '@' is
    // left as it is.
    if (id.find('@') == std::string::npos) id += "@calendar=gregorian";
    return id;
}

}  // namespace

Date Date::now() {
    // The wall clock, as set; a manual clock moves timers and dates together.
    const auto clock = RunLoop::main().clock();
    if (clock->isManual()) return Date(clock->now());
    return Date(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
}

long long Date::milliseconds() const {
    return longLongValue(seconds_ * 1000.0);
}

double nowSeconds() {
    return Date::now().timeIntervalSince1970();
}

long long nowMilliseconds() {
    return Date::now().milliseconds();
}

std::string deviceTimeZone() {
    // TZ is read on every call, and an empty value counts as unset.
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string id = zoneFromPath(tz);
        if (isKnownZone(id)) return id;
    }
    // The host zone is looked up once, on the first call that gets here, and is kept for the life
    // of the process.
    static const std::string host = hostZone();
    return host;
}

std::string deviceLocale() {
    const char* locale = std::getenv("ZORVEL_LOCALE");
    // An empty variable falls back to "zh_CN" just as an unset one does.
    return locale && *locale ? locale : "zh_CN";
}

// ---- Calendar

Calendar Calendar::current() {
    return Calendar(deviceTimeZone());
}

Calendar::Calendar(std::string timeZone) : timeZone_(std::move(timeZone)) {}

DateComponents Calendar::components(Date date) const {
    DateComponents c;
    auto cal = openCalendar(timeZone_);
    // ICU failure here or at any get below gives all-zero components. status carries the first
    // failure through every get, so one check covers them all.
    if (!cal) return c;
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(cal.get(), splitMillis(date).whole, &status);
    auto get = [&](UCalendarDateFields field) { return ucal_get(cal.get(), field, &status); };
    // The extended year counts through zero (1 BC is 0) instead of by era.
    c.year = get(UCAL_EXTENDED_YEAR);
    // ICU months run 0..11.
    c.month = get(UCAL_MONTH) + 1;
    c.day = get(UCAL_DATE);
    c.hour = get(UCAL_HOUR_OF_DAY);
    c.minute = get(UCAL_MINUTE);
    c.second = get(UCAL_SECOND);
    c.weekday = get(UCAL_DAY_OF_WEEK);
    if (U_FAILURE(status)) return DateComponents{};
    return c;
}

std::optional<Date> Calendar::date(const DateComponents& c) const {
    auto cal = openCalendar(timeZone_);
    if (!cal) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Clearing first leaves unset fields, such as milliseconds, at zero rather than at the
    // calendar's current time.
    ucal_clear(cal.get());
    ucal_set(cal.get(), UCAL_EXTENDED_YEAR, c.year);
    ucal_set(cal.get(), UCAL_MONTH, c.month - 1);
    ucal_set(cal.get(), UCAL_DATE, c.day);
    ucal_set(cal.get(), UCAL_HOUR_OF_DAY, c.hour);
    ucal_set(cal.get(), UCAL_MINUTE, c.minute);
    ucal_set(cal.get(), UCAL_SECOND, c.second);
    // ICU resolves out-of-range fields here, so month 13 becomes January of the next year.
    const UDate ms = ucal_getMillis(cal.get(), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date(ms / 1000.0);
}

Date Calendar::startOfDay(Date date) const {
    DateComponents c = components(date);
    c.hour = c.minute = c.second = 0;
    // The input date comes back unchanged when ICU cannot build the midnight.
    return this->date(c).value_or(date);
}

// ICU adds calendar days, so the wall-clock time is kept even across a daylight-saving change,
// where the step is 23 or 25 hours. Without ICU the fallback steps exactly 86400 seconds per day.
Date Calendar::addingDays(Date date, int days) const {
    auto cal = openCalendar(timeZone_);
    if (!cal) return date.addingTimeInterval(days * 86400.0);
    const Millis m = splitMillis(date);
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(cal.get(), m.whole, &status);
    ucal_add(cal.get(), UCAL_DATE, days, &status);
    const UDate ms = ucal_getMillis(cal.get(), &status);
    if (U_FAILURE(status)) return date.addingTimeInterval(days * 86400.0);
    // The sub-millisecond fraction removed by splitMillis is added back.
    return Date(ms / 1000.0 + m.restSeconds);
}

bool Calendar::isSameDay(Date a, Date b) const {
    const DateComponents x = components(a);
    const DateComponents y = components(b);
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

int Calendar::secondsFromGMT(Date date) const {
    auto cal = openCalendar(timeZone_);
    if (!cal) return 0;
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(cal.get(), splitMillis(date).whole, &status);
    // Standard offset plus daylight offset, in milliseconds: Asia/Shanghai gives 28800000 + 0, so
    // the result is 28800.
    const int32_t offset = ucal_get(cal.get(), UCAL_ZONE_OFFSET, &status) +
                           ucal_get(cal.get(), UCAL_DST_OFFSET, &status);
    return U_SUCCESS(status) ? offset / 1000 : 0;
}

// ---- DateFormatter

struct DateFormatter::Impl {
    std::mutex mutex;  // an ICU formatter is not safe to share between threads
    // Stays null when udat_open failed; string and date then give empty text and none.
    UDateFormat* format = nullptr;
    ~Impl() {
        if (format) udat_close(format);
    }
};

std::shared_ptr<DateFormatter::Impl> DateFormatter::open(int timeStyleNumber, int dateStyleNumber,
                                                         std::string_view locale,
                                                         const std::optional<std::string>& timeZone,
                                                         std::string_view pattern) {
    const auto timeStyle = static_cast<UDateFormatStyle>(timeStyleNumber);
    const auto dateStyle = static_cast<UDateFormatStyle>(dateStyleNumber);
    auto impl = std::make_shared<Impl>();
    // The device zone is fixed here, when the formatter is made.
    const std::u16string zone = toUtf16(timeZone ? *timeZone : deviceTimeZone());
    const std::u16string wide = toUtf16(pattern);
    const std::string localeId = gregorianLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    // In pattern mode ICU gets the pattern with its explicit length. With styles the pattern is
    // empty and null is passed, so the locale's styles decide the text.
    impl->format = udat_open(timeStyle, dateStyle, localeId.c_str(), u(zone), len(zone),
                             pattern.empty() && timeStyle != UDAT_PATTERN ? nullptr : u(wide),
                             timeStyle == UDAT_PATTERN ? len(wide) : -1, &status);
    if (U_FAILURE(status)) {
        if (impl->format) udat_close(impl->format);
        impl->format = nullptr;
        return impl;
    }
    // Strict parsing makes "2024-02-30" fail instead of rolling over into March.
    udat_setLenient(impl->format, false);
    return impl;
}

DateFormatter::DateFormatter(std::string_view pattern, std::string_view locale,
                             std::optional<std::string> timeZone)
    : impl_(open(UDAT_PATTERN, UDAT_PATTERN, locale, timeZone, pattern)) {}

DateFormatter DateFormatter::withStyles(Style dateStyle, Style timeStyle, std::string_view locale,
                                        std::optional<std::string> timeZone) {
    // open takes the time style before the date style.
    return DateFormatter(open(icuStyle(timeStyle), icuStyle(dateStyle), locale, timeZone, {}));
}

std::string DateFormatter::localizedString(Date date, Style dateStyle, Style timeStyle) {
    // Each call builds a new formatter, so the current locale and zone are read every time.
    return withStyles(dateStyle, timeStyle, deviceLocale()).string(date);
}

std::string DateFormatter::string(Date date) const {
    // The mutex serialises every copy of this formatter, since they all share one Impl.
    std::lock_guard lock(impl_->mutex);
    if (!impl_->format) return {};
    const UDate ms = splitMillis(date).whole;
    // ICU starts with 64 UTF-16 units. On overflow it reports the length it needs, so the second
    // pass gets n + 1 units, room for the NUL, and cannot overflow again.
    std::u16string out(64, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = udat_format(impl_->format, ms, reinterpret_cast<UChar*>(out.data()),
                                      len(out), nullptr, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(n) + 1, u'\0');
            continue;
        }
        if (U_FAILURE(status)) return {};
        // Drops the unused tail of the buffer.
        out.resize(static_cast<std::size_t>(n));
        return toUtf8(out);
    }
    return {};
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->format) return std::nullopt;
    const std::u16string wide = toUtf16(text);
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    // position starts at 0 and comes back as the index where parsing stopped. With "yyyy-MM-dd
    // HH:mm", the text "2024-01-05 10:00x" stops before 'x', so the result is none.
    const UDate ms = udat_parse(impl_->format, u(wide), len(wide), &position, &status);
    // The whole text must be the date.
    if (U_FAILURE(status) || position != len(wide)) return std::nullopt;
    return Date(ms / 1000.0);
}

}  // namespace foundation
