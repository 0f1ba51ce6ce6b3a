#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

// Relative date texts for lists and cells, with Chinese clock formats and a
// separate wording for the early-morning hours. Words come from the string
// table "MHPrettyDate". Main thread only.
//
// Format codes: 0 day word or weekday plus clock time (last week and
// tomorrow), else a platform date with time; 1 the day word or weekday alone,
// else a platform date; 2 today the clock time, other days of the last week
// the day word, else a platform date; 3 relative time in long words; 4 in
// short units; 5 long words within 24 hours, else "yyyy-MM-dd".
class MHPrettyDate {
  public:
    using Style = foundation::DateFormatter::Style;
    using Date = foundation::Date;

    static MHPrettyDate& sharedInstance();

    static std::string prettyDateFromDate(Date date, std::int32_t format);
    static std::string prettyDateFromDate(Date date, std::int32_t format, Style dateStyle);
    static std::string prettyDateFromDate(Date date, std::int32_t format, Style dateStyle,
                                          Style timeStyle);
    static std::string makePrettyDate(Date date, std::int32_t format, Style dateStyle,
                                      Style timeStyle);
    // Codes 0, 1 and 2.
    static std::string formattedStringForDate(Date date, std::int32_t format,
                                              Style dateStyle = Style::Short,
                                              Style timeStyle = Style::Short);
    // Codes 3, 4 and 5.
    static std::string formattedStringForTime(Date date, std::int32_t format);

    // Day tests, on dates reduced to their day.
    static bool isToday(Date date);
    static bool isTomorrow(Date date);
    static bool isYesterday(Date date);
    static bool isFutureDate(Date date);
    static bool isPastDate(Date date);
    // Today or one of the six days before.
    static bool isWithinWeek(Date date);
    static bool willMakePretty(Date date);
    // Minute tests, on dates reduced to the minute.
    static bool isNow(Date date);
    static bool isFutureTime(Date date);
    static bool isPastTime(Date date);
    // Span tests.
    static bool isWithin24Hours(Date date);
    static bool isWithinHour(Date date);
    static bool isEarlyMorning(Date date);

    // Distances from now, truncated toward zero (negative for the past).
    long minutesFromNow(Date date) const;
    long hoursFromNow(Date date) const;
    long daysFromNow(Date date) const;
    // The order of now against the date, by minute: -1 earlier, 0 same, 1 later.
    int compareTimeFromNow(Date date);
    Date normalizeDate(Date date);
    Date normalizeTime(Date date);
    bool isSameDay(Date a, Date b);

    // The cached reference days, renewed on the first use after midnight.
    Date today();
    Date yesterday();
    Date tomorrow();
    Date weekAgo();
    void clearCache();
    void sanitize();

  private:
    MHPrettyDate() = default;
    const foundation::Calendar& calendar();

    std::optional<foundation::Calendar> calendar_;
    std::optional<Date> today_, yesterday_, tomorrow_, weekAgo_;
};
