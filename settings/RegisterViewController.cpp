/*
 * Collects the phone number and password for sign-up or a password reset and hands them to the
 * verify step. next checks the number and the password length, then pushes a verify controller.
 * That controller gets the resend seconds left only when the number matches the one handed back
 * earlier. resendInterval_ receives those seconds from the verify screen's back(), and while this
 * screen shows, a repeating one-second timer counts them down to zero. The protocol link appears
 * only for sign-up. The call hold is taken in viewDidLoad and given back in the destructor.
 */
#include "settings/RegisterViewController.h"

#include "messaging/ZVMessageManager.h"
#include "net/ZVServerSettings.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "settings/MobileNumber.h"
#include "settings/RegisterVerifyViewController.h"
#include "settings/SignUpStyle.h"
#include "ui/StaticHtmlViewController.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {
constexpr double kRowWidth = 250, kRowHeight = 45;
// Inclusive bounds in UTF-16 units: 6 and 12 pass, 5 and 13 fail.
constexpr std::size_t kMinPassword = 6, kMaxPassword = 12;
}  // namespace

RegisterViewController::RegisterViewController() {
    setHidesBottomBarWhenPushed(true);
}

RegisterViewController::~RegisterViewController() {
    // The timer's block holds only a weak pointer, so the timer is stopped here in case it
    // outlives the screen.
    if (resendIntervalTimer_) resendIntervalTimer_->invalidate();
    // Only the hold that viewDidLoad took is given back.
    if (holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
}

void RegisterViewController::viewDidLoad() {
    auto& root = view();
    setEdgesForExtendedLayout(ui::RectEdge::None);
    root->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    // isResetPassword_ must be set before the view loads; the title, the placeholder and the
    // protocol row all depend on it.
    setTitle(isResetPassword_ ? "重置密码" : "注册");
    const double midX = root->bounds().width() / 2;
    auto self = std::static_pointer_cast<RegisterViewController>(shared_from_this());

    textFieldPhone_ = std::make_shared<ZVRegisterTextField>("account_signin_phone", std::nullopt);
    textFieldPhone_->setFrame({midX - kRowWidth / 2, 45, kRowWidth, kRowHeight});
    textFieldPhone_->textField()->setPlaceholder("手机号");
    textFieldPhone_->textField()->setKeyboardType(ui::KeyboardType::NumberPad);
    root->addSubview(textFieldPhone_);

    textFieldPassword_ =
        std::make_shared<ZVRegisterTextField>("account_signin_password", std::nullopt);
    textFieldPassword_->setFrame(
        {midX - kRowWidth / 2, textFieldPhone_->frame().maxY() + 12, kRowWidth, kRowHeight});
    textFieldPassword_->textField()->setPlaceholder(isResetPassword_ ? "新密码" : "设置密码");
    textFieldPassword_->textField()->setSecureTextEntry(true);
    textFieldPassword_->textField()->setReturnKeyType(ui::ReturnKeyType::Done);
    // Only the password field has a delegate, so its return key runs next through
    // textFieldShouldReturn.
    textFieldPassword_->textField()->setDelegate(
        std::static_pointer_cast<ui::TextFieldDelegate>(self));
    root->addSubview(textFieldPassword_);

    buttonRegister_ = makeYellowButton(
        "下一步",
        {midX - kRowWidth / 2, textFieldPassword_->frame().maxY() + 24, kRowWidth, kRowHeight});
    buttonRegister_->addTarget(self, &RegisterViewController::next,
                               ui::ControlEvents::TouchUpInside);
    root->addSubview(buttonRegister_);

    if (!isResetPassword_) {
        labelUserProtocol_ = std::make_shared<ui::Label>();
        labelUserProtocol_->setText("注册表示阅读并同意");
        labelUserProtocol_->setTextColor(colorWithHexColorString("d4d4d4", 1));
        labelUserProtocol_->setFont(gfx::Font::boldSystemFont(12));
        btnUserProtocol_ = std::make_shared<ui::Button>();
        btnUserProtocol_->setTitle("《隐私政策与用户协议》");
        btnUserProtocol_->setTitleColor(colorWithHexColorString("747474", 1));
        btnUserProtocol_->titleLabel()->setFont(gfx::Font::boldSystemFont(12));
        btnUserProtocol_->addTarget(self, &RegisterViewController::doUserProtocol,
                                    ui::ControlEvents::TouchUpInside);
        // Both sized to their text and centred on the 12-point line.
        const gfx::Size label = labelUserProtocol_->sizeThatFits({1000, 100});
        const gfx::Size link = btnUserProtocol_->sizeThatFits({1000, 100});
        // The line's centre is 26 points below the button: a 20-point gap plus half the 12-point
        // text.
        const double line = buttonRegister_->frame().maxY() + 20 + 6;
        // Centres the label and link as one run. Example: a 110-point label and a 130-point link
        // start at midX - 120.
        const double left = midX - (label.width + link.width) / 2;
        labelUserProtocol_->setFrame({left, line - label.height / 2, label.width, label.height});
        btnUserProtocol_->setFrame(
            {left + label.width, line - link.height / 2, link.width, link.height});
        root->addSubview(labelUserProtocol_);
        root->addSubview(btnUserProtocol_);
    }

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, &RegisterViewController::keyboardHide);
    tap->setCancelsTouchesInView(false);
    root->addGestureRecognizer(tap);

    // Taken once per load, not per appearance, and given back only in the destructor.
    ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
    holdsCallForbid_ = true;
}

void RegisterViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Stopping the old timer first means only one ticks, however often the screen reappears.
    if (resendIntervalTimer_) resendIntervalTimer_->invalidate();
    std::weak_ptr<RegisterViewController> weak =
        std::static_pointer_cast<RegisterViewController>(shared_from_this());
    resendIntervalTimer_ = foundation::Timer::scheduled(1, true, [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->updateTimer();
    });
    // Firing at once takes a second off right away. Example: 40 seconds handed back become 39 as
    // the screen reappears.
    resendIntervalTimer_->fire();
}

void RegisterViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    textFieldPhone_->textField()->becomeFirstResponder();
}

void RegisterViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (resendIntervalTimer_) resendIntervalTimer_->invalidate();
}

void RegisterViewController::updateTimer() {
    // The timer counts down to zero and then stops itself. Example: 2 goes to 1, then to 0, and
    // the next tick invalidates it.
    if (resendInterval_ > 0) {
        --resendInterval_;
    } else if (resendIntervalTimer_) {
        resendIntervalTimer_->invalidate();
    }
}

void RegisterViewController::next() {
    const std::string phone = textFieldPhone_->textField()->text();
    const std::string password = textFieldPassword_->textField()->text();
    if (!MobileNumber::isMobileNumber(phone)) {
        std::weak_ptr<ZVRegisterTextField> field = textFieldPhone_;
        // After the message, the phone field takes focus again; the weak pointer makes this a
        // no-op if the screen is gone.
        ZVTopMessage::showTopMessage("请输入正确的手机号码", 1, [field] {
            if (auto f = field.lock()) f->textField()->becomeFirstResponder();
        });
        return;
    }
    const std::size_t length = foundation::utf16Length(password);
    if (length < kMinPassword || length > kMaxPassword) {
        // The alert has no delegate, so it only informs and the user stays on this screen.
        auto alert = std::make_shared<ui::AlertView>(
            "提示", "密码长度需为6~12位", std::weak_ptr<ui::AlertViewDelegate>(), "好的");
        alert->show();
        return;
    }
    auto verify = std::make_shared<RegisterVerifyViewController>();
    verify->setPhoneNum(phone);
    verify->setPassword(password);
    verify->setIsResetPassword(isResetPassword_);
    // Example: the number handed back is the one typed, with 30 seconds left, so verify waits 30
    // seconds before resending. With a different number it gets 0 and sends at once.
    verify->setSecondBtnSendEnable(prePhone_ && *prePhone_ == phone ? resendInterval_ : 0);
    if (auto nav = navigationController()) nav->pushViewController(verify, true);
}

void RegisterViewController::doUserProtocol() {
    // The agreement page is built from the configured web host.
    auto page = std::make_shared<StaticHtmlViewController>(
        "http://" + ZVServerSettings::webHost() + "/static/agreement.html", "用户协议");
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void RegisterViewController::keyboardHide(ui::GestureRecognizer&) {
    textFieldPhone_->textField()->resignFirstResponder();
}

bool RegisterViewController::textFieldShouldReturn(ui::TextField&) {
    // Pressing return on the password acts like the next button; returning false keeps the default
    // return handling from running.
    next();
    return false;
}
