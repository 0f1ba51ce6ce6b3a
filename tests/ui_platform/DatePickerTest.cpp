/*
 * Tests a date picker in one fixed time zone and the zh_CN locale by dragging its wheel view on a
 * test screen and reading the date back through a calendar in the same zone. The fixture places
 * the picker and records only its ValueChanged events. Its helpers build dates, split the picker's
 * date into components and turn one column by whole rows. The tests cover Chinese wheel titles,
 * days pulled back to the last valid one, minimum and maximum limits, time wheels with a minute
 * interval, the "today" label and countdown durations.
 */
#include "platform/ui/DatePicker.h"

#include <gtest/gtest.h>

#include "platform/ui/PickerView.h"
#include "tests/ui_platform/ControlTest.h"

using foundation::Calendar;
using foundation::Date;
using foundation::DateComponents;
using ui::DatePicker;
using ui::PickerView;

namespace {

// Dates are built and read in this one zone, so the expected day, hour and minute do not depend on
// the machine's zone.
constexpr const char* kZone = "Asia/Shanghai";

class DatePickerTest : public zvtest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The frame's y of 400 is what turn() adds back when it maps a column rect into window
        // points.
        picker = std::make_shared<DatePicker>(gfx::Rect{0, 400, 320, 216});
        picker->setTimeZone(kZone);
        picker->setLocale("zh_CN");
        place(picker);
        // Only ValueChanged is recorded, so setting the date in code is expected to leave events
        // empty.
        zvtest::recordEvents(*picker, events, ui::ControlEvents::ValueChanged);
    }
    Date at(int y, int m, int d, int h = 12, int min = 0) const {
        // Dereferences the calendar's result, so every date built here must exist in the zone. If
        // no time is given it is 12:00.
        return *Calendar(kZone).date({y, m, d, h, min, 0, 0});
    }
    DateComponents parts() const { return Calendar(kZone).components(picker->date()); }
    // Turns a column by whole rows (up: later rows).
    void turn(long component, long rows) {
        auto wheels = picker->pickerView();
        const auto r = wheels->rectForComponent(component);
        // The column rect is in picker coordinates. Adding the frame's y of 400 puts the drag's
        // start on screen.
        const gfx::Point m{r.midX(), 400 + r.midY()};
        // Dragging up by rows × row height moves the column to later rows, and a negative count
        // drags down. For example, 2 rows is a drag of 2 × kDefaultRowHeight upward.
        window->drag(m, {m.x, m.y - rows * PickerView::kDefaultRowHeight});
    }
    std::vector<std::string> events;
    std::shared_ptr<DatePicker> picker;
};

TEST_F(DatePickerTest, DateWheelsAreLabelledInChinese) {
    picker->setDatePickerMode(DatePicker::Mode::Date);
    picker->setDate(at(2017, 5, 3));
    auto wheels = picker->pickerView();
    ASSERT_EQ(wheels->numberOfComponents(), 3);
    const auto year = wheels->selectedRowInComponent(0);
    EXPECT_EQ(wheels->titleForRow(year, 0), "2017年");
    EXPECT_EQ(wheels->titleForRow(wheels->selectedRowInComponent(1), 1), "5月");
    EXPECT_EQ(wheels->titleForRow(wheels->selectedRowInComponent(2), 2), "3日");
    EXPECT_TRUE(events.empty());  // set in code
}

TEST_F(DatePickerTest, TurningAWheelChangesTheDateAndTells) {
    picker->setDatePickerMode(DatePicker::Mode::Date);
    picker->setDate(at(2017, 5, 3));
    // Day column from the 3rd, two rows later: the 5th.
    turn(2, 2);
    EXPECT_EQ(parts().day, 5);
    turn(1, -1);
    EXPECT_EQ(parts().month, 4);
    // Each of the two user turns sends one event.
    EXPECT_EQ(events.size(), 2u);
    // The 31st of April is the 30th.
    turn(2, 26);
    EXPECT_EQ(parts().month, 4);
    EXPECT_EQ(parts().day, 30);
    EXPECT_EQ(picker->pickerView()->selectedRowInComponent(2), 29);
}

TEST_F(DatePickerTest, LimitsHoldTheDate) {
    picker->setDatePickerMode(DatePicker::Mode::Date);
    picker->setMinimumDate(at(2017, 1, 1, 0));
    picker->setMaximumDate(at(2017, 12, 31, 23, 59));
    picker->setDate(at(2017, 5, 3));
    // Only 2017 on the year wheel.
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(0), 1);
    turn(1, -10);  // to January
    turn(2, -10);  // well before the 1st: stops at the first row
    EXPECT_EQ(parts().month, 1);
    EXPECT_EQ(parts().day, 1);
    picker->setMinimumDate(at(2017, 1, 10, 0));
    // Raising the minimum to January 10 puts the 3rd below it, so the date is expected to snap to
    // the minimum and the day wheel to row 9.
    turn(2, 2);  // the 3rd, before the minimum
    EXPECT_EQ(picker->date(), at(2017, 1, 10, 0));
    EXPECT_EQ(picker->pickerView()->selectedRowInComponent(2), 9);
}

TEST_F(DatePickerTest, TimeAndDateAndTimeWheels) {
    picker->setDatePickerMode(DatePicker::Mode::Time);
    // A 15-minute interval leaves four minute rows (0, 15, 30, 45), which row 1's count checks.
    picker->setMinuteInterval(15);
    picker->setDate(at(2017, 5, 3, 9, 30));
    auto wheels = picker->pickerView();
    EXPECT_EQ(wheels->numberOfRowsInComponent(1), 4);
    EXPECT_EQ(wheels->titleForRow(wheels->selectedRowInComponent(1), 1), "30");
    // Hour 9 plus two rows is 11, and the minute row moves one step from 30 to 45. The day is not
    // expected to change.
    turn(0, 2);
    turn(1, 1);
    EXPECT_EQ(parts().hour, 11);
    EXPECT_EQ(parts().minute, 45);
    EXPECT_EQ(parts().day, 3);

    picker->setDatePickerMode(DatePicker::Mode::DateAndTime);
    picker->setDate(Date::now());
    // In DateAndTime mode the first column lists days, and the current one is titled "今天".
    EXPECT_EQ(wheels->titleForRow(wheels->selectedRowInComponent(0), 0), "今天");
    turn(0, 1);
    // One row later on the day column is expected to be tomorrow. The check compares days only, so
    // the time of day does not matter.
    EXPECT_TRUE(Calendar(kZone).isSameDay(picker->date(), Date::now().addingTimeInterval(86400)));
}

TEST_F(DatePickerTest, CountDownCountsHoursAndMinutes) {
    picker->setDatePickerMode(DatePicker::Mode::CountDownTimer);
    // 3720 seconds is 1 hour 2 minutes, which selects hour row 1 and minute row 2.
    picker->setCountDownDuration(3600 + 120);
    auto wheels = picker->pickerView();
    EXPECT_EQ(wheels->selectedRowInComponent(0), 1);
    EXPECT_EQ(wheels->selectedRowInComponent(1), 2);
    EXPECT_EQ(wheels->titleForRow(1, 0), "1 小时");
    turn(1, 3);
    // Three minute rows from 2 minutes gives 5 minutes, so 3900 seconds. Only this turn counts as
    // an event, because setting the duration in code sends none.
    EXPECT_DOUBLE_EQ(picker->countDownDuration(), 3600 + 300);
    EXPECT_EQ(events.size(), 1u);
}

}  // namespace
