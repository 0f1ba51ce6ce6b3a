#pragma once

#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"
#include "settings/ZVResendCountdown.h"

namespace ui {
class Button;
class GestureRecognizer;
class Label;
class TextField;
}  // namespace ui

// Second step of binding the Alipay account ("绑定支付宝-验证码"): has an SMS
// code sent to the signed-in user's own number (unless the countdown handed
// in is still running), counts the resend button down from 60, and submits
// account, name and code. Success returns to the screen that opened the
// first step; going back hands the seconds left to the first step.
// Incoming calls are held while it shows.
class ZVBindAlipayAccountConfirmViewController : public ZVBaseViewController {
  public:
    ZVBindAlipayAccountConfirmViewController();
    ~ZVBindAlipayAccountConfirmViewController() override;

    // Set by the first step before the push.
    const std::string& alipayAccount() const { return alipayAccount_; }
    void setAlipayAccount(std::string account) { alipayAccount_ = std::move(account); }
    const std::string& alipayName() const { return alipayName_; }
    void setAlipayName(std::string name) { alipayName_ = std::move(name); }
    long secondBtnSendEnable() const { return countdown_.seconds(); }
    void setSecondBtnSendEnable(long seconds) { countdown_.setSeconds(seconds); }

    // The signed-in user's mobile number as text; empty without one.
    const std::string& phoneNum() const { return phoneNum_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void back();
    void nextAction();
    void sendVerifyMessage();
    void keyboardHide(ui::GestureRecognizer& tap);

    const std::shared_ptr<ui::Label>& labelMessage() const { return labelMessage_; }
    const std::shared_ptr<ui::TextField>& textFieldCode() const { return textFieldCode_; }
    const std::shared_ptr<ui::Button>& btnSendVerifyMessage() const {
        return btnSendVerifyMessage_;
    }

  private:
    void doSendVerifyMessage();
    void popToOpener();

    std::string alipayAccount_;
    std::string alipayName_;
    std::string phoneNum_;
    bool holdsCallForbid_ = false;
    std::shared_ptr<ui::Label> labelMessage_;
    std::shared_ptr<ui::TextField> textFieldCode_;
    std::shared_ptr<ui::Button> btnSendVerifyMessage_;
    ZVResendCountdown countdown_;
};
