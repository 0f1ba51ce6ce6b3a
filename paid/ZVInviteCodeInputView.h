#pragma once

#include <functional>
#include <memory>

#include "account/AccountModel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}

// A full-screen panel that slides up over the key window, asks for an
// idol's membership invite code and joins that membership with it. The
// callback hears YES when a join succeeded and NO whenever the panel has
// closed (2 s after a success, or on the back button).
class ZVInviteCodeInputView : public ui::View, public ui::TextFieldDelegate {
  public:
    using CompleteBlock = std::function<void(bool)>;
    static constexpr double kSlideDuration = 0.3;
    static constexpr double kCloseAfterJoin = 2;

    // Hidden, the size of the screen. The uid is kept but not sent: the
    // code alone decides the membership.
    static std::shared_ptr<ZVInviteCodeInputView> create(ZVNumberField uid);
    explicit ZVInviteCodeInputView(ZVNumberField uid);

    const ZVNumberField& uid() const { return uid_; }
    const std::shared_ptr<ui::TextField>& textFieldInviteCode() const { return textField_; }
    const std::shared_ptr<ui::Button>& joinButton() const { return joinButton_; }
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }

    void show() { show({}); }
    void show(CompleteBlock completeBlock);
    void joinAction();
    void dismissAction();

    bool textFieldShouldReturn(ui::TextField& textField) override;

  private:
    void setupViews();

    ZVNumberField uid_;
    CompleteBlock completeBlock_;
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<ui::Button> joinButton_;
    std::shared_ptr<ui::Button> backButton_;
};
