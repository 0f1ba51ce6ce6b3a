#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/ui/DatePicker.h"
#include "settings/ZVPopupSheet.h"

// The birthday sheet: a date wheel (day, month, year in the device's time
// zone) from 1 January 1900 to the moment the sheet was made. The delegate
// reads `selectedDate` when told index 1; an untouched wheel answers the
// default date.
class ZVPopupDatePicker : public ZVPopupSheet {
  public:
    static std::shared_ptr<ZVPopupDatePicker> create(
        const std::string& title, std::optional<foundation::Date> defaultDate,
        std::weak_ptr<ui::ActionSheetDelegate> delegate);

    ZVPopupDatePicker(const std::string& title, std::optional<foundation::Date> defaultDate,
                      std::weak_ptr<ui::ActionSheetDelegate> delegate);

    const std::shared_ptr<ui::DatePicker>& datePicker() const { return datePicker_; }
    const std::shared_ptr<ui::Button>& buttonDone() const { return doneButton(); }
    const std::optional<foundation::Date>& selectedDate() const { return selectedDate_; }

    void dateChanged(ui::DatePicker& picker);

  private:
    std::shared_ptr<ui::DatePicker> datePicker_;
    std::optional<foundation::Date> selectedDate_;
};
