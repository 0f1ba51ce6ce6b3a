#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/ui/Control.h"

namespace ui {

class PickerView;

// Wheels for a date, a time, both, or a count-down duration, labelled in
// the picker's locale (zh_CN by default: "2017年", "5月", "3日"). Turning a
// wheel sets the date, kept within the minimum and maximum, and sends
// value-changed; setting it in code does not.
class DatePicker : public Control {
  public:
    enum class Mode { Time, Date, DateAndTime, CountDownTimer };

    DatePicker();
    explicit DatePicker(const gfx::Rect& frame);
    ~DatePicker() override;

    Mode datePickerMode() const { return mode_; }
    void setDatePickerMode(Mode mode);
    foundation::Date date() const { return date_; }
    void setDate(foundation::Date date, bool animated = false);
    const std::optional<foundation::Date>& minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<foundation::Date> date);
    const std::optional<foundation::Date>& maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<foundation::Date> date);
    // Steps of the minute wheel (1…30, dividing 60).
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int minutes);
    // Seconds, for the count-down mode.
    double countDownDuration() const { return countDown_; }
    void setCountDownDuration(double seconds);
    const std::string& locale() const { return locale_; }
    void setLocale(std::string locale);
    // The device's time zone unless set.
    const std::string& timeZone() const { return timeZone_; }
    void setTimeZone(std::string zone);

    // The wheels (for looking at and turning in tests).
    const std::shared_ptr<PickerView>& pickerView();

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void didMoveToSuperview() override { pickerView(); }

  private:
    class Wheels;
    friend class Wheels;
    enum class Column { Year, Month, Day, DayOfYear, Hour, Minute, Hours, Minutes };

    void rebuild();
    void showDate(bool animated);
    void wheelTurned();
    foundation::Date clamped(foundation::Date d) const;
    std::vector<Column> columns() const;
    long rows(Column column) const;
    std::string title(Column column, long row) const;
    long rowFor(Column column, foundation::Date d) const;
    int firstYear() const;
    int lastYear() const;
    foundation::Date dayZero() const;

    Mode mode_ = Mode::DateAndTime;
    foundation::Date date_;
    std::optional<foundation::Date> minimum_;
    std::optional<foundation::Date> maximum_;
    int minuteInterval_ = 1;
    double countDown_ = 0;
    std::string locale_;
    std::string timeZone_;
    std::shared_ptr<PickerView> picker_;
    std::shared_ptr<Wheels> wheels_;
    // The day wheel of the date-and-time mode spans this many days around
    // the date it was built for.
    static constexpr long kDaySpan = 365;
    foundation::Date dayWheelCentre_;
};

}  // namespace ui
