#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "settings/ZVRegisterTextField.h"

// First step of signing up (and of a password reset): a mobile number and a
// password, checked here and handed to the verification step. It keeps the
// seconds left on that step's resend countdown when the user comes back, so
// the same number gets no second code before they have run out. Incoming
// calls are held from the view's loading to the screen's end.
class RegisterViewController : public ui::ViewController, public ui::TextFieldDelegate {
  public:
    RegisterViewController();
    ~RegisterViewController() override;

    bool isResetPassword() const { return isResetPassword_; }
    // Before the view loads.
    void setIsResetPassword(bool on) { isResetPassword_ = on; }
    const std::optional<std::string>& prePhone() const { return prePhone_; }
    void setPrePhone(std::optional<std::string> phone) { prePhone_ = std::move(phone); }
    long resendInterval() const { return resendInterval_; }
    void setResendInterval(long seconds) { resendInterval_ = seconds; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void next();
    void doUserProtocol();
    void keyboardHide(ui::GestureRecognizer& tap);
    void updateTimer();
    bool textFieldShouldReturn(ui::TextField& textField) override;

    const std::shared_ptr<ZVRegisterTextField>& textFieldPhone() const { return textFieldPhone_; }
    const std::shared_ptr<ZVRegisterTextField>& textFieldPassword() const {
        return textFieldPassword_;
    }
    const std::shared_ptr<ui::Button>& buttonRegister() const { return buttonRegister_; }
    const std::shared_ptr<ui::Label>& labelUserProtocol() const { return labelUserProtocol_; }
    const std::shared_ptr<ui::Button>& btnUserProtocol() const { return btnUserProtocol_; }

  private:
    bool isResetPassword_ = false;
    bool holdsCallForbid_ = false;
    std::optional<std::string> prePhone_;
    long resendInterval_ = 0;
    std::shared_ptr<foundation::Timer> resendIntervalTimer_;
    std::shared_ptr<ZVRegisterTextField> textFieldPhone_;
    std::shared_ptr<ZVRegisterTextField> textFieldPassword_;
    std::shared_ptr<ui::Button> buttonRegister_;
    std::shared_ptr<ui::Label> labelUserProtocol_;
    std::shared_ptr<ui::Button> btnUserProtocol_;
};
