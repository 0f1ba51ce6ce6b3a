/*
 * Declares the picker sheet, which is at once an action sheet and its own picker's data source and
 * delegate, so a single object holds the layout constants, the controls, the two parallel lists
 * and the selected code.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"

// A one-column picker sheet of codes with descriptions that slides up from
// the bottom of a view. Done reports button index 1 and cancel index 0 to
// the action-sheet delegate.
class QJPickerView : public ui::ActionSheet,
                     public ui::PickerViewDataSource,
                     public ui::PickerViewDelegate {
  public:
    // Shared by the title view, label and buttons, and used as the picker's top offset.
    static constexpr double kTitleBarHeight = 44;
    // In seconds; used both for the slide animations and for the delay before the sheet is
    // removed.
    static constexpr double kTransitionDuration = 0.3;

    // The delegate is held weakly; a dead delegate simply gets no button report.
    static std::shared_ptr<QJPickerView> initWithTitle(
        const std::string& title, std::weak_ptr<ui::ActionSheetDelegate> delegate);
    QJPickerView();

    // Stretches the sheet to the view's width, pins it to the bottom and slides it up.
    void showInView(const std::shared_ptr<ui::View>& view) override;
    // The done action.
    void locate(ui::Control& sender);
    void cancel();
    // Called by both done and cancel; fades and slides the sheet down, then removes it after the
    // transition.
    void quitPickerView();

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::PickerView>& qjPicker() const { return qjPicker_; }
    const std::shared_ptr<ui::View>& titleView() const { return titleView_; }
    const std::shared_ptr<ui::Button>& doneBtn() const { return doneBtn_; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    // Empty until a row is picked, done is tapped or a code is set.
    const std::optional<long long>& selectCode() const { return selectCode_; }
    void setSelectCode(std::optional<long long> code) { selectCode_ = code; }
    const std::vector<std::string>& dataSourceDesc() const { return dataSourceDesc_; }
    void setDataSourceDesc(std::vector<std::string> desc);
    // Defines the picker's row count.
    const std::vector<long long>& dataSourceCode() const { return dataSourceCode_; }
    void setDataSourceCode(std::vector<long long> codes);

    // Picker answers.
    long numberOfComponentsInPickerView(ui::PickerView& pickerView) override { return 1; }
    // The number of codes, not of descriptions.
    long pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, long component) override;
    std::optional<std::string> pickerViewTitleForRow(ui::PickerView& pickerView, long row,
                                                     long component) override;
    void pickerViewDidSelectRow(ui::PickerView& pickerView, long row, long component) override;

  private:
    // Adds a push transition from the given side to the sheet's layer.
    void slide(ui::Transition::Subtype from);

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::PickerView> qjPicker_;
    std::shared_ptr<ui::View> titleView_;
    std::shared_ptr<ui::Button> doneBtn_;
    std::shared_ptr<ui::Button> cancelBtn_;
    std::optional<long long> selectCode_;
    std::vector<std::string> dataSourceDesc_;
    std::vector<long long> dataSourceCode_;
};
