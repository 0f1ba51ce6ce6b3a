#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "settings/ZVLoginTextField.h"

// The sign-in screen: a mobile number and a password. Screens that find
// nobody signed in push a new one without animation; it leaves only by a
// successful sign-in (to the root of its stack), and its two links push the
// sign-up and reset steps above it. Incoming calls are held while it shows.
class LoginViewController : public ui::ViewController, public ui::TextFieldDelegate {
  public:
    LoginViewController();
    ~LoginViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override {
        return ui::StatusBarStyle::LightContent;
    }

    void doLogin();
    void doRegister();
    void doResetPassword();
    void keyboardHide(ui::GestureRecognizer& tap);
    void finishLogin();
    bool textFieldShouldReturn(ui::TextField& textField) override;

    const std::shared_ptr<ZVLoginTextField>& textFieldUserName() const {
        return textFieldUserName_;
    }
    const std::shared_ptr<ZVLoginTextField>& textFieldPassword() const {
        return textFieldPassword_;
    }
    const std::shared_ptr<ui::Button>& btnLogin() const { return btnLogin_; }
    const std::shared_ptr<ui::Button>& btnFindPassword() const { return btnFindPassword_; }
    const std::shared_ptr<ui::Button>& btnRegister() const { return btnRegister_; }

  private:
    bool holdsCallForbid_ = false;
    std::shared_ptr<ZVLoginTextField> textFieldUserName_;
    std::shared_ptr<ZVLoginTextField> textFieldPassword_;
    std::shared_ptr<ui::Button> btnLogin_;
    std::shared_ptr<ui::Button> btnFindPassword_;
    std::shared_ptr<ui::Button> btnRegister_;
};
