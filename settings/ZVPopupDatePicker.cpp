/*
 * Builds the birthday sheet on top of the shared bottom sheet: a date-only wheel under the title
 * bar, limited from 1 January 1900 to the moment the sheet is built. selectedDate_ holds the last
 * picked date. Use create, which binds the value-changed target to the sheet's shared pointer;
 * after that, dateChanged records each new wheel value.
 */
#include "settings/ZVPopupDatePicker.h"

#include "platform/ui/PickerView.h"

std::shared_ptr<ZVPopupDatePicker> ZVPopupDatePicker::create(
    const std::string& title, std::optional<foundation::Date> defaultDate,
    std::weak_ptr<ui::ActionSheetDelegate> delegate) {
    // The sheet has to exist as a shared pointer before the picker can target it, so the target is
    // added here rather than in the constructor.
    auto sheet = std::make_shared<ZVPopupDatePicker>(title, defaultDate, std::move(delegate));
    sheet->datePicker_->addTarget(sheet, &ZVPopupDatePicker::dateChanged,
                                  ui::ControlEvents::ValueChanged);
    return sheet;
}

ZVPopupDatePicker::ZVPopupDatePicker(const std::string& title,
                                     std::optional<foundation::Date> defaultDate,
                                     std::weak_ptr<ui::ActionSheetDelegate> delegate)
    : ZVPopupSheet(title, std::move(delegate), ui::PickerView::kDefaultHeight, "DDLocateView"),
      selectedDate_(defaultDate) {
    // Placed at contentTop (44) and as wide as the sheet's initial 320-point frame; the flexible
    // width lets it follow when showInView widens the sheet.
    datePicker_ = std::make_shared<ui::DatePicker>(
        gfx::Rect{0, contentTop(), frame().width(), ui::PickerView::kDefaultHeight});
    datePicker_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    datePicker_->setLocale(foundation::deviceLocale());
    datePicker_->setDatePickerMode(ui::DatePicker::Mode::Date);
    datePicker_->setMaximumDate(foundation::Date::now());
    datePicker_->setMinimumDate(foundation::Calendar::current().date({1900, 1, 1}));
    // Without a default, the wheel shows its own starting date, but selectedDate_ stays empty
    // until the user turns it.
    if (defaultDate) datePicker_->setDate(*defaultDate);
    addSubview(datePicker_);
}

void ZVPopupDatePicker::dateChanged(ui::DatePicker& picker) {
    selectedDate_ = picker.date();
}
