/*
 * The sign-in screen lays out its fields and buttons in a column under the logo. While shown, it
 * hides the navigation bar and the custom tab bar and holds incoming voice calls through the
 * message manager. holdsCallForbid_ pairs each hold with exactly one release, whether that release
 * comes from viewWillDisappear or from the destructor. doLogin checks both fields, then sends the
 * number and the encrypted, Base64-encoded password; success pops to the root, and failure shows
 * the error's text as a top message. The two links push a RegisterViewController, set to reset
 * mode for the forgotten-password one.
 */
#include "settings/LoginViewController.h"

#include "account/AccountManager.h"
#include "account/SecurityUtil.h"
#include "app/ZVBaseViewController.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "settings/RegisterViewController.h"
#include "settings/SignUpStyle.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {
constexpr int kTagUserName = 1;
constexpr int kTagPassword = 2;
// Width and height of each input row; the login button reuses the width, so all three rows share
// the left edge midX - 130.
constexpr double kRowWidth = 260, kRowHeight = 26;
}  // namespace

LoginViewController::LoginViewController() {
    setHidesBottomBarWhenPushed(true);
}

LoginViewController::~LoginViewController() {
    // A screen taken away while shown still gives its hold back.
    if (holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
}

void LoginViewController::viewDidLoad() {
    auto& root = view();
    const gfx::Rect b = root->bounds();
    const double midX = b.width() / 2;
    setEdgesForExtendedLayout(ui::RectEdge::All);

    auto background = std::make_shared<ui::View>(b);
    background->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    background->setBackgroundColor(colorWithHexColorString("484848", 1));
    root->addSubview(background);

    auto logo = std::make_shared<ui::ImageView>(gfx::Image::named("logo_white"));
    const gfx::Size logoSize = logo->sizeThatFits({});
    // The logo is centred horizontally at its natural size, 129 points from the top, and every
    // control below is placed from the frame above it.
    logo->setFrame({midX - logoSize.width / 2, 129, logoSize.width, logoSize.height});
    root->addSubview(logo);

    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    textFieldUserName_ = std::make_shared<ZVLoginTextField>("account_login_phone1");
    textFieldUserName_->setFrame(
        {midX - kRowWidth / 2, logo->frame().maxY() + 50, kRowWidth, kRowHeight});
    textFieldUserName_->setPlaceHolder("输入手机号");
    textFieldUserName_->textField()->setKeyboardType(ui::KeyboardType::NumberPad);
    // Tags let textFieldShouldReturn tell the fields apart; only the password field gets this
    // controller as its delegate.
    textFieldUserName_->textField()->setTag(kTagUserName);
    root->addSubview(textFieldUserName_);

    textFieldPassword_ = std::make_shared<ZVLoginTextField>("account_login_password1");
    textFieldPassword_->setFrame(
        {midX - kRowWidth / 2, textFieldUserName_->frame().maxY() + 25, kRowWidth, kRowHeight});
    textFieldPassword_->setPlaceHolder("输入密码");
    textFieldPassword_->textField()->setSecureTextEntry(true);
    textFieldPassword_->textField()->setReturnKeyType(ui::ReturnKeyType::Go);
    textFieldPassword_->textField()->setTag(kTagPassword);
    textFieldPassword_->textField()->setDelegate(
        std::static_pointer_cast<ui::TextFieldDelegate>(self));
    root->addSubview(textFieldPassword_);

    btnLogin_ = makeYellowButton(
        "登录", {midX - kRowWidth / 2, textFieldPassword_->frame().maxY() + 25, kRowWidth, 45});
    btnLogin_->addTarget(self, &LoginViewController::doLogin, ui::ControlEvents::TouchUpInside);
    root->addSubview(btnLogin_);

    const gfx::Rect login = btnLogin_->frame();
    btnFindPassword_ =
        std::make_shared<ui::Button>(gfx::Rect{login.minX() + 3, login.maxY() + 22, 60, 16});
    btnFindPassword_->setTitle("忘记密码");
    btnFindPassword_->setTitleColor(colorWithHexColorString("FF800F", 1));
    btnFindPassword_->titleLabel()->setFont(gfx::Font::boldSystemFont(14));
    btnFindPassword_->addTarget(self, &LoginViewController::doResetPassword,
                                ui::ControlEvents::TouchUpInside);
    root->addSubview(btnFindPassword_);

    // The sign-up pill's right edge sits 3 points past the login button's, and the pill is centred
    // on the reset link's midline. A login button spanning x 57.5 to 317.5 puts the pill at x =
    // 235.5.
    btnRegister_ = std::make_shared<ui::Button>(
        gfx::Rect{login.maxX() + 3 - 85, btnFindPassword_->frame().midY() - 35.0 / 2, 85, 35});
    btnRegister_->setTitle("立即注册");
    btnRegister_->setTitleColor(gfx::Color::whiteColor());
    btnRegister_->titleLabel()->setFont(gfx::Font::boldSystemFont(14));
    btnRegister_->layer()->setCornerRadius(17.5);
    btnRegister_->addTarget(self, &LoginViewController::doRegister,
                            ui::ControlEvents::TouchUpInside);
    root->addSubview(btnRegister_);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, &LoginViewController::keyboardHide);
    // Touches still reach the buttons and fields, so tapping anywhere hides the keyboard without
    // swallowing the tap.
    tap->setCancelsTouchesInView(false);
    root->addGestureRecognizer(tap);
}

void LoginViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Hidden without animation; viewWillDisappear shows the bar again for the screens beneath.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // Also when pushed before its stack was first shown (the square's gate at start).
    if (auto* footer = dynamic_cast<ZVTabBarFooterController*>(tabBarController().get()))
        footer->setTabBarHidden(true, false);
    // The flag keeps repeated appearances, with no disappearance in between, from taking a second
    // hold.
    if (!holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
    holdsCallForbid_ = true;
}

void LoginViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    textFieldUserName_->textField()->becomeFirstResponder();
}

void LoginViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    // Releases only a hold this screen took; clearing the flag keeps the destructor from releasing
    // it again.
    if (holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
    holdsCallForbid_ = false;
}

void LoginViewController::doLogin() {
    const std::string mobile = textFieldUserName_->textField()->text();
    const std::string password = textFieldPassword_->textField()->text();
    // The number is checked before the password, so with both fields empty only the phone message
    // shows.
    if (isNull(mobile)) {
        ZVTopMessage::showTopMessage("手机号不能为空", 1);
        return;
    }
    if (isNull(password)) {
        ZVTopMessage::showTopMessage("密码不能为空", 1);
        return;
    }
    const auto cipher = SecurityUtil::encryptAESData(password);
    // When encryption yields nothing, an empty string goes out as the password and the login still
    // proceeds.
    const std::string encoded = cipher ? SecurityUtil::encodeBase64Data(*cipher) : std::string();
    showProgress(view(), "正在登录");
    std::weak_ptr<LoginViewController> weak =
        std::static_pointer_cast<LoginViewController>(shared_from_this());
    AccountManager::sharedAccountManager().loginWithMobile(
        foundation::longLongValue(mobile), encoded,
        [weak](std::shared_ptr<UserInfo>) {
            auto self = weak.lock();
            if (!self) return;
            // Both callbacks hide the HUD shown above before acting; a screen already freed skips
            // both.
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            self->finishLogin();
        },
        [weak](const foundation::Error& error) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            ZVTopMessage::showTopMessage(error.text, 1);
        });
}

void LoginViewController::doRegister() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<RegisterViewController>(), true);
}

void LoginViewController::doResetPassword() {
    auto reset = std::make_shared<RegisterViewController>();
    reset->setIsResetPassword(true);
    if (auto nav = navigationController()) nav->pushViewController(reset, true);
}

void LoginViewController::keyboardHide(ui::GestureRecognizer&) {
    textFieldUserName_->textField()->resignFirstResponder();
    textFieldPassword_->textField()->resignFirstResponder();
}

void LoginViewController::finishLogin() {
    // Returns to the stack's root without animation, removing this screen and anything between it
    // and the root.
    if (auto nav = navigationController()) nav->popToRootViewController(false);
}

bool LoginViewController::textFieldShouldReturn(ui::TextField& textField) {
    // Only the password field's Go key drops the keyboard and submits; returning false for every
    // field declines the default return handling.
    if (textField.tag() == kTagPassword) {
        textField.resignFirstResponder();
        doLogin();
    }
    return false;
}
