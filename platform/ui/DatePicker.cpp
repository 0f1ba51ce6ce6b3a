/*
 * Shows a date, a time, a date and time, or a count-down duration as picker-view wheels, and turns
 * wheel changes back into a value. columns() picks the wheels for the mode; rows, title and rowFor
 * map each wheel's rows to and from calendar components in the picker's time zone. The nested
 * Wheels object feeds the picker its counts and titles and calls wheelTurned when a row is
 * selected; wheelTurned rebuilds the date, clamps it and calls showDate to move the wheels back.
 * Changes of mode, limits, interval, locale or zone go through rebuild, which recentres the day
 * wheel and reloads every component.
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/ui/PickerView.h"

namespace ui {

using foundation::Calendar;
using foundation::Date;
using foundation::DateComponents;
using foundation::DateFormatter;

namespace {

// Seconds in one day, used for day differences and for the count-down limit.
constexpr double kDay = 24 * 3600;

bool isChinese(const std::string& locale) {
    // rfind from position 0 only matches at the start, so this is a prefix test: "zh" and
    // "zh-Hans" match, a locale containing "zh" later does not.
    return locale.rfind("zh", 0) == 0;
}

}  // namespace

// The picker's data source and delegate: columns and titles come from the
// date picker; a turned wheel goes back to it.
class DatePicker::Wheels : public PickerViewDataSource, public PickerViewDelegate {
  public:
    explicit Wheels(DatePicker& owner) : owner_(owner) {}

    long numberOfComponentsInPickerView(PickerView&) override {
        return static_cast<long>(owner_.columns().size());
    }
    long pickerViewNumberOfRowsInComponent(PickerView&, long component) override {
        return owner_.rows(owner_.columns()[static_cast<std::size_t>(component)]);
    }
    std::optional<std::string> pickerViewTitleForRow(PickerView&, long row,
                                                     long component) override {
        return owner_.title(owner_.columns()[static_cast<std::size_t>(component)], row);
    }
    void pickerViewDidSelectRow(PickerView&, long, long) override { owner_.wheelTurned(); }

    // Formatters by pattern, made once per locale and zone.
    const DateFormatter& formatter(const std::string& pattern) {
        // Formatters are cached per pattern; setLocale and setTimeZone clear the cache because
        // each formatter is made with the locale and zone current at that time.
        auto it = formatters_.find(pattern);
        if (it == formatters_.end())
            it = formatters_
                     .emplace(pattern, DateFormatter(pattern, owner_.locale_, owner_.timeZone_))
                     .first;
        return it->second;
    }
    void forgetFormatters() { formatters_.clear(); }

  private:
    DatePicker& owner_;
    std::map<std::string, DateFormatter> formatters_;
};

DatePicker::DatePicker() : DatePicker(gfx::Rect{0, 0, 320, PickerView::kDefaultHeight}) {}

DatePicker::DatePicker(const gfx::Rect& frame)
    : Control(frame),
      date_(Date::now()),
      locale_(foundation::deviceLocale()),
      timeZone_(foundation::deviceTimeZone()) {
    // The picker is created here but added as a subview only in pickerView(), since weak_from_this
    // is empty while the constructor runs.
    wheels_ = std::make_shared<Wheels>(*this);
    picker_ = std::make_shared<PickerView>(gfx::Rect{0, 0, frame.width(), frame.height()});
    picker_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    picker_->setDataSource(wheels_);
    picker_->setDelegate(wheels_);
    // The day wheel is centred on the starting date before showDate selects rows against it.
    dayWheelCentre_ = date_;
    showDate(false);
}

DatePicker::~DatePicker() = default;

const std::shared_ptr<PickerView>& DatePicker::pickerView() {
    // The picker is added only once the control is owned by a shared_ptr, and only if it is not
    // already a subview of this control.
    if (!weak_from_this().expired() && picker_->superview().get() != this) {
        picker_->setFrame(bounds());
        addSubview(picker_);
    }
    return picker_;
}

gfx::Size DatePicker::sizeThatFits(gfx::Size size) const {
    return {size.width > 0 ? size.width : bounds().width(), PickerView::kDefaultHeight};
}

void DatePicker::layoutSubviews() {
    pickerView()->setFrame(bounds());
}

// ---- Settings

void DatePicker::setDatePickerMode(Mode mode) {
    mode_ = mode;
    rebuild();
}

void DatePicker::setDate(Date date, bool animated) {
    date_ = date;
    showDate(animated);
}

void DatePicker::setMinimumDate(std::optional<Date> date) {
    minimum_ = date;
    rebuild();
}

void DatePicker::setMaximumDate(std::optional<Date> date) {
    maximum_ = date;
    rebuild();
}

void DatePicker::setMinuteInterval(int minutes) {
    // Only divisors of 60 from 1 to 30 are kept, so the minute rows cover the hour evenly; 7 or 45
    // fall back to 1. Example: 15 gives 60/15 = 4 rows, 00, 15, 30 and 45.
    minuteInterval_ = minutes >= 1 && minutes <= 30 && 60 % minutes == 0 ? minutes : 1;
    rebuild();
}

void DatePicker::setCountDownDuration(double seconds) {
    // Capped at 86340 seconds, 23 hours 59 minutes, the largest value the 24-row hour wheel and
    // the minute wheel can show.
    countDown_ = std::clamp(seconds, 0.0, kDay - 60);
    showDate(false);
}

void DatePicker::setLocale(std::string locale) {
    locale_ = std::move(locale);
    wheels_->forgetFormatters();
    rebuild();
}

void DatePicker::setTimeZone(std::string zone) {
    timeZone_ = std::move(zone);
    wheels_->forgetFormatters();
    rebuild();
}

void DatePicker::rebuild() {
    // Recentring before the reload makes the day wheel's rows count from the current date.
    dayWheelCentre_ = date_;
    picker_->reloadAllComponents();
    showDate(false);
}

// ---- Columns

std::vector<DatePicker::Column> DatePicker::columns() const {
    switch (mode_) {
        case Mode::Time:
            return {Column::Hour, Column::Minute};
        case Mode::Date:
            return {Column::Year, Column::Month, Column::Day};
        case Mode::DateAndTime:
            return {Column::DayOfYear, Column::Hour, Column::Minute};
        case Mode::CountDownTimer:
            return {Column::Hours, Column::Minutes};
    }
    return {};
}

int DatePicker::firstYear() const {
    // Without a minimum, the year wheel starts at 1900; the year is taken in the picker's time
    // zone.
    return minimum_ ? Calendar(timeZone_).components(*minimum_).year : 1900;
}

int DatePicker::lastYear() const {
    // max keeps at least one year row when the maximum falls in an earlier year than the minimum.
    return std::max(firstYear(), maximum_ ? Calendar(timeZone_).components(*maximum_).year : 2100);
}

Date DatePicker::dayZero() const {
    const Calendar cal(timeZone_);
    // Row 0 of the day wheel is kDaySpan days before the start of the centre day, so the centre
    // day sits at row kDaySpan.
    return cal.addingDays(cal.startOfDay(dayWheelCentre_), static_cast<int>(-kDaySpan));
}

long DatePicker::rows(Column column) const {
    switch (column) {
        case Column::Year:
            return lastYear() - firstYear() + 1;
        case Column::Month:
            return 12;
        case Column::Day:
            // Always 31 rows; wheelTurned trims a day past the month's end to its last day.
            return 31;
        case Column::DayOfYear:
            return 2 * kDaySpan + 1;
        case Column::Hour:
        case Column::Hours:
            return 24;
        case Column::Minute:
        case Column::Minutes:
            return 60 / minuteInterval_;
    }
    return 0;
}

std::string DatePicker::title(Column column, long row) const {
    const bool zh = isChinese(locale_);
    const Calendar cal(timeZone_);
    // Title dates are built at noon; components the calendar cannot turn into a date fall back to
    // the current date.
    auto at = [&](int y, int m, int d) { return cal.date({y, m, d, 12, 0, 0, 0}).value_or(date_); };
    auto format = [&](const char* pattern, Date d) {
        return wheels_->formatter(pattern).string(d);
    };
    switch (column) {
        case Column::Year:
            return format(zh ? "y年" : "y", at(firstYear() + static_cast<int>(row), 6, 1));
        case Column::Month:
            // Month and day titles use a fixed reference year, 2001, whose January has 31 days, so
            // every day row has a date to format.
            return format(zh ? "M月" : "MMMM", at(2001, static_cast<int>(row) + 1, 1));
        case Column::Day:
            return format(zh ? "d日" : "d", at(2001, 1, static_cast<int>(row) + 1));
        case Column::DayOfYear: {
            const Date day = cal.addingDays(dayZero(), static_cast<int>(row));
            // The row for the current day reads Today instead of a date.
            if (cal.isSameDay(day, Date::now())) return zh ? "今天" : "Today";
            return format(zh ? "M月d日 EEE" : "EEE MMM d", day);
        }
        case Column::Hour:
            return std::to_string(row);
        case Column::Minute: {
            const long m = row * minuteInterval_;
            // Minutes are padded to two digits: interval 5, row 1 gives "05".
            return (m < 10 ? "0" : "") + std::to_string(m);
        }
        case Column::Hours:
            return std::to_string(row) + (zh ? " 小时" : " hours");
        case Column::Minutes:
            return std::to_string(row * minuteInterval_) + (zh ? " 分钟" : " min");
    }
    return {};
}

long DatePicker::rowFor(Column column, Date d) const {
    const DateComponents c = Calendar(timeZone_).components(d);
    switch (column) {
        case Column::Year:
            return c.year - firstYear();
        case Column::Month:
            return c.month - 1;
        case Column::Day:
            return c.day - 1;
        case Column::DayOfYear: {
            const Calendar cal(timeZone_);
            const double days =
                (cal.startOfDay(d).timeIntervalSince1970() - dayZero().timeIntervalSince1970()) /
                kDay;
            // Rounded because a day across a daylight-saving change is 23 or 25 hours long: 23/24
            // ≈ 0.96 rounds to 1.
            return std::lround(days);
        }
        case Column::Hour:
            return c.hour;
        case Column::Minute:
            return c.minute / minuteInterval_;
        case Column::Hours:
            return static_cast<long>(countDown_ / 3600);
        case Column::Minutes:
            // Example: 5400 seconds at interval 15 leave fmod 1800, which is 30 minutes, row 2.
            return static_cast<long>(std::fmod(countDown_, 3600) / 60) / minuteInterval_;
    }
    return 0;
}

Date DatePicker::clamped(Date d) const {
    if (minimum_ && d < *minimum_) return *minimum_;
    if (maximum_ && d > *maximum_) return *maximum_;
    return d;
}

// ---- Showing and turning

void DatePicker::showDate(bool animated) {
    const auto cols = columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        long row = rowFor(cols[i], date_);
        // Only the day wheel can fall out of range, since it spans a fixed number of days around
        // its centre.
        if (cols[i] == Column::DayOfYear && (row < 0 || row >= rows(cols[i]))) {
            // Far from the wheel's days: build it around the date again.
            dayWheelCentre_ = date_;
            picker_->reloadComponent(static_cast<long>(i));
            row = rowFor(cols[i], date_);
        }
        // Clamping keeps other wheels in range: a date before the minimum's year gives a negative
        // year row, shown as row 0.
        picker_->selectRow(std::clamp(row, 0L, rows(cols[i]) - 1), static_cast<long>(i), animated);
    }
}

void DatePicker::wheelTurned() {
    const auto cols = columns();
    auto selected = [&](std::size_t i) {
        return picker_->selectedRowInComponent(static_cast<long>(i));
    };
    if (mode_ == Mode::CountDownTimer) {
        // Example: hour row 1 and minute row 2 at interval 15 give 3600 + 2·15·60 = 5400 seconds.
        const double seconds = selected(0) * 3600.0 + selected(1) * minuteInterval_ * 60.0;
        // An unchanged duration sends no event.
        if (seconds == countDown_) return;
        countDown_ = seconds;
        sendActionsForControlEvents(ControlEvents::ValueChanged);
        return;
    }
    const Calendar cal(timeZone_);
    // Starting from the current date's components keeps the parts no wheel sets; in Date mode the
    // time of day stays as it was.
    DateComponents c = cal.components(date_);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int row = static_cast<int>(selected(i));
        switch (cols[i]) {
            case Column::Year:
                c.year = firstYear() + row;
                break;
            case Column::Month:
                c.month = row + 1;
                break;
            case Column::Day:
                c.day = row + 1;
                break;
            case Column::DayOfYear: {
                const DateComponents day = cal.components(cal.addingDays(dayZero(), row));
                c.year = day.year, c.month = day.month, c.day = day.day;
                break;
            }
            case Column::Hour:
                c.hour = row;
                break;
            case Column::Minute:
                c.minute = row * minuteInterval_;
                break;
            default:
                break;
        }
    }
    // A day past the month's end (31 in April) becomes the month's last day.
    DateComponents lastDay{c.year, c.month + 1, 0};
    if (auto end = cal.date(lastDay)) c.day = std::min(c.day, cal.components(*end).day);
    const auto picked = cal.date(c);
    // Components the calendar cannot turn into a date leave both the value and the wheels
    // unchanged.
    if (!picked) return;
    const Date next = clamped(*picked);
    // Compared after clamping, so turning past a limit that clamps back to the same date sends no
    // event.
    const bool changed = next != date_;
    date_ = next;
    // The wheels turn back where the date was cut.
    showDate(true);
    // The event is sent after the wheels are moved back, so actions see the final date.
    if (changed) sendActionsForControlEvents(ControlEvents::ValueChanged);
}

}  // namespace ui
