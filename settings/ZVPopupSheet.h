#pragma once

#include <memory>
#include <string>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

// A bottom sheet with a title bar ("取消", the title, the done control) over
// content of its own. It pushes in from the top, sits on the bottom edge of
// the view it is shown in across its full width, and on closing pushes out,
// leaves its parent 0.3 s later and tells the delegate index 0 (cancel) or
// 1 (done) at once. The city picker and the birthday sheet are such sheets.
class ZVPopupSheet : public ui::ActionSheet {
  public:
    static constexpr double kTitleBarHeight = 44;
    static constexpr double kCloseDuration = 0.3;

    ZVPopupSheet(const std::string& title, std::weak_ptr<ui::ActionSheetDelegate> delegate,
                 double contentHeight, std::string showAnimationKey);

    const std::shared_ptr<ui::View>& titleView() const { return titleView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& doneButton() const { return doneButton_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }

    void showInView(const std::shared_ptr<ui::View>& view) override;
    // Close as a cancel (index 0) or as done (index 1). Closing again
    // repeats the animation and tells the delegate once more.
    void cancel();
    void done();
    void hiddenView() { cancel(); }

  protected:
    // Where subclasses put their content (under the title bar).
    double contentTop() const { return kTitleBarHeight; }

  private:
    void close(long index);
    void wireButtons();

    std::string showAnimationKey_;
    std::shared_ptr<ui::View> titleView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::shared_ptr<ui::Button> doneButton_;
    bool wired_ = false;
};
