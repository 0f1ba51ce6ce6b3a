#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Button;
class KeyboardWatcher;
class TextField;
}  // namespace ui

class ZVAddLinkView;

class ZVAddLinkViewDelegate {
  public:
    virtual ~ZVAddLinkViewDelegate() = default;
    // The link text as typed and the normalised address; both empty remove the link.
    virtual void addLink(ZVAddLinkView& view, const std::string& linkName,
                         const std::string& linkUrl) = 0;
};

// The full-screen outside-link panel of the video publishing screen: a dimmed backdrop and a
// card with the link text, the address and "确定". It keeps its entries between showings and
// lifts the card above the keyboard. Main thread.
class ZVAddLinkView : public ui::View {
  public:
    // Hidden, screen-sized, watching the keyboard until it goes.
    static std::shared_ptr<ZVAddLinkView> create();
    ZVAddLinkView();
    ~ZVAddLinkView() override;

    // Into the application's first window, shown, with the keyboard on the link text.
    void show();
    // "确定": an empty address removes the link; otherwise the address is normalised (a
    // shopping key, else the first web address, else "http://" before the entry) and a link
    // text is required.
    void finishAction();
    // The backdrop: leaves without telling the delegate.
    void closeAction();
    // The card: takes the keyboard away.
    void resignFocusAction();

    // The address as reported for a non-empty entry.
    static std::string normalizedLink(const std::string& entry);

    std::shared_ptr<ZVAddLinkViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVAddLinkViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<ui::TextField>& textFieldLinkName() const { return textFieldLinkName_; }
    const std::shared_ptr<ui::TextField>& textFieldLinkUrl() const { return textFieldLinkUrl_; }
    const std::shared_ptr<ui::View>& viewContent() const { return viewContent_; }
    const std::shared_ptr<ui::Button>& finishButton() const { return finishButton_; }
    double keyboardHeight() const { return keyboardHeight_; }

  private:
    void setupView();
    void resetViewBottomFrame();

    std::weak_ptr<ZVAddLinkViewDelegate> delegate_;
    std::shared_ptr<ui::TextField> textFieldLinkName_;
    std::shared_ptr<ui::TextField> textFieldLinkUrl_;
    std::shared_ptr<ui::View> viewContent_;
    std::shared_ptr<ui::Button> finishButton_;
    double keyboardHeight_ = 0;
    std::unique_ptr<ui::KeyboardWatcher> keyboard_;
};
