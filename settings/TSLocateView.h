#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/PickerView.h"
#include "settings/TSLocation.h"
#include "settings/ZVPopupSheet.h"

// The province and city picker: a two-column wheel over the bundle's list
// "ProvincesAndCities" (an array of {"State", "Cities": [{"city", "lat",
// "lon"}]}). It opens on the first city of the first province; `locate`
// always mirrors the wheel, and the delegate reads it when told index 1.
class TSLocateView : public ZVPopupSheet,
                     public ui::PickerViewDataSource,
                     public ui::PickerViewDelegate {
  public:
    static std::shared_ptr<TSLocateView> create(const std::string& title,
                                                std::weak_ptr<ui::ActionSheetDelegate> delegate);

    const std::shared_ptr<ui::PickerView>& locatePicker() const { return locatePicker_; }
    const std::shared_ptr<ui::Button>& locateDoneBtn() const { return doneButton(); }
    const TSLocation& locate() const { return locate_; }

    long numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
    long pickerViewNumberOfRowsInComponent(ui::PickerView&, long component) override;
    std::optional<std::string> pickerViewTitleForRow(ui::PickerView&, long row,
                                                     long component) override;
    void pickerViewDidSelectRow(ui::PickerView&, long row, long component) override;

    TSLocateView(const std::string& title, std::weak_ptr<ui::ActionSheetDelegate> delegate);

  private:
    void chooseCity(long row);

    std::shared_ptr<const nlohmann::json> provinces_;
    long province_ = 0;
    std::shared_ptr<ui::PickerView> locatePicker_;
    TSLocation locate_;
};
