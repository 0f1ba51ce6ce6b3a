#pragma once

#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A moment: seconds since 1970-01-01 UTC. Now is the main run loop's clock,
// so tests move it with the manual clock.
class Date {
  public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSince1970) : seconds_(secondsSince1970) {}
    static Date now();
    // Milliseconds since 1970, as the server's timestamps carry them.
    static Date fromMilliseconds(long long milliseconds) { return Date(milliseconds / 1000.0); }

    double timeIntervalSince1970() const { return seconds_; }
    // Seconds times 1000 with the fraction cut off.
    long long milliseconds() const;
    double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
    Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    auto operator<=>(const Date&) const = default;

  private:
    double seconds_ = 0;
};

// Now, from the main run loop's clock.
double nowSeconds();
long long nowMilliseconds();

// The device's time zone: $TZ when it names a zone ("Asia/Shanghai",
// ":UTC", a zoneinfo path), read on every call; otherwise the system's.
std::string deviceTimeZone();
// The device's locale for dates: $ZORVEL_LOCALE, else "zh_CN".
std::string deviceLocale();

struct DateComponents {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 1 Sunday .. 7 Saturday (output only)
    bool operator==(const DateComponents&) const = default;
};

// The Gregorian calendar in one time zone.
class Calendar {
  public:
    // In the device's time zone, as it is at the call.
    static Calendar current();
    explicit Calendar(std::string timeZone);

    const std::string& timeZone() const { return timeZone_; }
    DateComponents components(Date date) const;
    // The moment of those wall-clock fields (weekday ignored); fields out of
    // range roll over (month 13 is next January). None when ICU fails.
    std::optional<Date> date(const DateComponents& components) const;
    Date startOfDay(Date date) const;
    // Whole calendar days later (earlier when negative), same wall-clock time.
    Date addingDays(Date date, int days) const;
    bool isSameDay(Date a, Date b) const;
    // Seconds east of UTC at that moment.
    int secondsFromGMT(Date date) const;

  private:
    std::string timeZone_;
};

// Dates as text with a pattern of the platform's (Unicode) date symbols,
// "yyyy-MM-dd HH:mm", "ah:mm", "EEEE", "yyyy年MM月dd日". Safe from any thread.
class DateFormatter {
  public:
    enum class Style { None, Short, Medium, Long, Full };

    // The device's time zone is read when the formatter is made.
    explicit DateFormatter(std::string_view pattern, std::string_view locale = "zh_CN",
                           std::optional<std::string> timeZone = std::nullopt);
    static DateFormatter withStyles(Style dateStyle, Style timeStyle,
                                    std::string_view locale = "zh_CN",
                                    std::optional<std::string> timeZone = std::nullopt);
    // The platform's localised text in the device's locale and time zone.
    static std::string localizedString(Date date, Style dateStyle, Style timeStyle);

    std::string string(Date date) const;
    // None when the text does not fit the pattern.
    std::optional<Date> date(std::string_view text) const;

  private:
    struct Impl;
    explicit DateFormatter(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    // ICU's style numbers; a pattern when both are ICU's pattern marker.
    static std::shared_ptr<Impl> open(int timeStyle, int dateStyle, std::string_view locale,
                                      const std::optional<std::string>& timeZone,
                                      std::string_view pattern);
    std::shared_ptr<Impl> impl_;
};

}  // namespace foundation
