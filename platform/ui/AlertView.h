#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/ui/View.h"

namespace ui {

class AlertView;
class TextField;

namespace detail {
class DialogBox;
}

// What an alert's delegate hears. A pressed button: clicked, then
// will-dismiss, then (after the fade) did-dismiss, each with the index.
// A dismissal in code skips clicked.
class AlertViewDelegate {
  public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alertView, long buttonIndex) {}
    virtual void alertViewCancel(AlertView& alertView) {}
    virtual void willPresentAlertView(AlertView& alertView) {}
    virtual void didPresentAlertView(AlertView& alertView) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView& alertView, long buttonIndex) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alertView, long buttonIndex) {}
    // Asked as the text fields change; false disables the first other button.
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView& alertView) { return true; }
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// A modal message with buttons, shown over the key window on a dimmed
// backdrop. Buttons are indexed in the order they were given: the cancel
// button first (0) when there is one, then the others. Shown alerts are
// listed for ui::testing, which can press their buttons.
class AlertView : public View {
  public:
    static constexpr double kFadeDuration = 0.2;

    AlertView();
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle,
              std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_.string(); }
    void setMessage(std::string message) { message_ = gfx::AttributedString(std::move(message)); }
    const gfx::AttributedString& attributedMessage() const { return message_; }
    void setAttributedMessage(gfx::AttributedString message) { message_ = std::move(message); }

    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }

    // Returns the new button's index.
    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    // -1 when there is none.
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    long firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    // Makes the text fields the style asks for (readable before showing).
    void setAlertViewStyle(AlertViewStyle style);
    // None past the style's fields.
    std::shared_ptr<TextField> textFieldAtIndex(long index) const;

    // Over the key window (kept alive while shown).
    virtual void show();
    // Dismisses as if the button were pressed, without telling clicked.
    void dismissWithClickedButtonIndex(long index, bool animated);
    bool isVisible() const { return visible_; }

    // A person pressing the button: clicked, then the dismissal.
    void pressButtonAtIndex(long index);
    // The box on screen (none until shown).
    const std::shared_ptr<detail::DialogBox>& box() const { return box_; }

    void layoutSubviews() override;

  private:
    void updateFirstOtherButton();

    std::string title_;
    gfx::AttributedString message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::shared_ptr<detail::DialogBox> box_;
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace ui
