#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "settings/ZVRegisterTextField.h"
#include "settings/ZVResendCountdown.h"

// Last step of signing up and of a password reset: has an SMS code sent to
// the number (unless one went out less than a countdown ago), counts the
// resend button down from 60, and submits the code with the password.
// Sign-up goes on to the first profile; a reset signs out and returns to the
// root. Incoming calls are held while it shows.
class RegisterVerifyViewController : public ui::ViewController {
  public:
    RegisterVerifyViewController();
    ~RegisterVerifyViewController() override;

    // Set by the opener before the view loads.
    const std::string& phoneNum() const { return phoneNum_; }
    void setPhoneNum(std::string phone) { phoneNum_ = std::move(phone); }
    const std::string& password() const { return password_; }
    void setPassword(std::string password) { password_ = std::move(password); }
    bool isResetPassword() const { return isResetPassword_; }
    void setIsResetPassword(bool on) { isResetPassword_ = on; }
    const std::optional<std::string>& inviteCode() const { return inviteCode_; }
    void setInviteCode(std::optional<std::string> code) { inviteCode_ = std::move(code); }
    long secondBtnSendEnable() const { return countdown_.seconds(); }
    void setSecondBtnSendEnable(long seconds) { countdown_.setSeconds(seconds); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void sendVerifyMessage();
    void next();
    void back();
    void keyboardHide(ui::GestureRecognizer& tap);

    const std::shared_ptr<ZVRegisterTextField>& textFieldCode() const { return textFieldCode_; }
    const std::shared_ptr<ui::Button>& btnSendVerifyMessage() const {
        return btnSendVerifyMessage_;
    }
    const std::shared_ptr<ui::Button>& buttonRegister() const { return buttonRegister_; }
    const std::shared_ptr<ui::Label>& labelMessage() const { return labelMessage_; }

  private:
    void doSendVerifyMessage();
    void initNavigationItem();

    std::string phoneNum_;
    std::string password_;
    bool isResetPassword_ = false;
    std::optional<std::string> inviteCode_;
    bool holdsCallForbid_ = false;
    std::shared_ptr<ui::Label> labelMessage_;
    std::shared_ptr<ZVRegisterTextField> textFieldCode_;
    std::shared_ptr<ui::Button> btnSendVerifyMessage_;
    std::shared_ptr<ui::Button> buttonRegister_;
    ZVResendCountdown countdown_;
};
