#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class ActionSheet;

namespace detail {
class DialogBox;
}

// What an action sheet's delegate hears, as for alerts: clicked, will-dismiss,
// then did-dismiss once the sheet has slid away.
class ActionSheetDelegate {
  public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, long buttonIndex) {}
    virtual void actionSheetCancel(ActionSheet& actionSheet) {}
    virtual void willPresentActionSheet(ActionSheet& actionSheet) {}
    virtual void didPresentActionSheet(ActionSheet& actionSheet) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {
    }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {}
};

// A choice of actions sliding up from the bottom of the window. Buttons are
// indexed in the platform's order: the destructive button first (0), then
// the others, then the cancel button. A tap on the dimmed backdrop presses
// cancel. Subclasses may show their own content by overriding showInView.
class ActionSheet : public View {
  public:
    static constexpr double kSlideDuration = 0.3;

    ActionSheet();
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle,
                std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }

    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    long destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(long index);
    long firstOtherButtonIndex() const;
    // One title colour for every button; none: the platform's blue (red for
    // the destructive button). Taken when the sheet is shown.
    const std::optional<gfx::Color>& buttonTitleColor() const { return buttonTitleColor_; }
    void setButtonTitleColor(std::optional<gfx::Color> color) { buttonTitleColor_ = color; }

    // Over the window of the view (the key window without one).
    virtual void showInView(const std::shared_ptr<View>& view);
    void dismissWithClickedButtonIndex(long index, bool animated);
    bool isVisible() const { return visible_; }
    void pressButtonAtIndex(long index);
    const std::shared_ptr<detail::DialogBox>& box() const { return box_; }

    void layoutSubviews() override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;

  private:
    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    std::optional<gfx::Color> buttonTitleColor_;
    std::shared_ptr<detail::DialogBox> box_;
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace ui
