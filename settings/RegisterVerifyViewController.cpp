/*
 * Runs the code step of signing up or resetting a password. viewDidLoad builds the message label,
 * the code field, a send button whose look countdown_ drives and a submit button, then calls
 * sendVerifyMessage at once. A code is requested only when the countdown is at zero or below, so
 * an opener that passes in the seconds left for the same number avoids a second SMS. next encrypts
 * the password and either resets it, then signs out and pops to the root, or registers and pushes
 * the profile screen. back hands the phone number and the seconds left to a RegisterViewController
 * directly below before popping. The call hold is taken in viewWillAppear and given back in
 * viewWillDisappear, or in the destructor if it is still held.
 */
#include "settings/RegisterVerifyViewController.h"

#include <algorithm>

#include "account/AccountManager.h"
#include "account/SecurityUtil.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "settings/RegisterForUserInfoViewController.h"
#include "settings/RegisterViewController.h"
#include "settings/SMSVerify.h"
#include "settings/SignUpStyle.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {
// Row sizes in points; kHalfGap is half the space between the code field and the send button.
constexpr double kRowWidth = 250, kRowHeight = 45, kHalfGap = 12;
}  // namespace

// The two pairs of colours are for the counting state and the idle state of the send button.
RegisterVerifyViewController::RegisterVerifyViewController()
    : countdown_({.countingTitle = colorWithHexColorString("7e7e7e", 1),
                  .idleTitle = colorWithHexColorString("191919", 1),
                  .countingBackground = colorWithHexColorString("d8dbdd", 1),
                  .idleBackground = colorWithHexColorString("fff000", 1)}) {
    setHidesBottomBarWhenPushed(true);
}

RegisterVerifyViewController::~RegisterVerifyViewController() {
    // viewWillDisappear usually gives the hold back first; this covers a controller destroyed
    // while still holding it.
    if (holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
}

void RegisterVerifyViewController::initNavigationItem() {
    setTitle(isResetPassword_ ? "重置密码" : "注册");
    std::weak_ptr<RegisterVerifyViewController> weak =
        std::static_pointer_cast<RegisterVerifyViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withImage(
        gfx::Image::named("arrowback"), ui::BarButtonItem::Style::Plain, [weak] {
            if (auto self = weak.lock()) self->back();
        }));
}

void RegisterVerifyViewController::viewDidLoad() {
    auto& root = view();
    setEdgesForExtendedLayout(ui::RectEdge::None);
    root->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    initNavigationItem();
    const double midX = root->bounds().width() / 2;
    auto self = std::static_pointer_cast<RegisterVerifyViewController>(shared_from_this());

    // The number stands out in red and a larger size.
    const std::string prefix = "验证码已发送到：";
    gfx::TextAttributes plain;
    plain.font = gfx::Font::systemFont(15);
    plain.foregroundColor = gfx::Color::black();
    gfx::TextAttributes number;
    number.font = gfx::Font::systemFont(18);
    number.foregroundColor = gfx::Color::red();
    gfx::AttributedString message(prefix, plain);
    // phoneNum_ must be set before the view loads; if it is empty, only the prefix shows.
    message.append(phoneNum_, number);
    labelMessage_ = std::make_shared<ui::Label>();
    labelMessage_->setTextAlignment(gfx::TextAlignment::Center);
    labelMessage_->setAttributedText(message);
    // A 15-point line 45 points down; the label is as tall as the larger number, centred on it.
    const double textHeight = std::max(15.0, labelMessage_->sizeThatFits({kRowWidth, 100}).height);
    labelMessage_->setFrame(
        {midX - (kRowWidth) / 2, 45 + 7.5 - textHeight / 2, kRowWidth, textHeight});
    root->addSubview(labelMessage_);

    const double half = (kRowWidth - 2 * kHalfGap) / 2 + kHalfGap / 2;  // 113 of 250
    // 45 for the message line, plus 15 for its height, plus a 28-point gap: the row starts at 88.
    const double rowTop = 45 + 15 + 28;
    textFieldCode_ = std::make_shared<ZVRegisterTextField>(std::nullopt, std::nullopt);
    // The field ends kHalfGap left of centre and the button starts kHalfGap right of it, so the
    // pair is symmetric about midX.
    textFieldCode_->setFrame({midX - kHalfGap - half, rowTop, half, kRowHeight});
    textFieldCode_->textField()->setPlaceholder("验证码");
    textFieldCode_->textField()->setKeyboardType(ui::KeyboardType::NumberPad);
    textFieldCode_->textField()->setTag(1);
    root->addSubview(textFieldCode_);

    btnSendVerifyMessage_ =
        std::make_shared<ui::Button>(gfx::Rect{midX + kHalfGap, rowTop, half, kRowHeight});
    btnSendVerifyMessage_->titleLabel()->setFont(gfx::Font::boldSystemFont(17));
    // Half the 45-point height, which rounds the button's ends.
    btnSendVerifyMessage_->layer()->setCornerRadius(22.5);
    // countdown_ gets the button here, before the sendVerifyMessage call at the end of viewDidLoad
    // starts it.
    countdown_.setButton(btnSendVerifyMessage_);
    btnSendVerifyMessage_->addTarget(self, &RegisterVerifyViewController::sendVerifyMessage,
                                     ui::ControlEvents::TouchUpInside);
    root->addSubview(btnSendVerifyMessage_);

    // isResetPassword_ must already be set, because it picks both the label here and the request
    // in next.
    buttonRegister_ = makeYellowButton(
        isResetPassword_ ? "完成" : "下一步",
        {midX - kRowWidth / 2, textFieldCode_->frame().maxY() + 24, kRowWidth, kRowHeight});
    buttonRegister_->addTarget(self, &RegisterVerifyViewController::next,
                               ui::ControlEvents::TouchUpInside);
    root->addSubview(buttonRegister_);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, &RegisterVerifyViewController::keyboardHide);
    tap->setCancelsTouchesInView(false);
    root->addGestureRecognizer(tap);

    // The first send happens as soon as the view loads, subject to the countdown check in
    // sendVerifyMessage.
    sendVerifyMessage();
}

void RegisterVerifyViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The flag keeps a second appearance from taking the hold twice.
    if (!holdsCallForbid_) {
        ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
        holdsCallForbid_ = true;
    }
}

void RegisterVerifyViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    textFieldCode_->textField()->becomeFirstResponder();
}

void RegisterVerifyViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // back() reads the seconds before it pops, so the value it hands on is taken before this stop.
    countdown_.stop();
    if (holdsCallForbid_) {
        ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
        holdsCallForbid_ = false;
    }
}

void RegisterVerifyViewController::sendVerifyMessage() {
    // Example: an opener that passes in 40 seconds gets no SMS, only the countdown; 0 or less
    // sends right away. The countdown starts in both cases.
    if (countdown_.seconds() <= 0) doSendVerifyMessage();
    countdown_.start();
}

void RegisterVerifyViewController::doSendVerifyMessage() {
    // With no number there is no request and no progress view, yet the caller still starts the
    // countdown.
    if (isNull(phoneNum_)) return;
    showProgress(view(), "请稍等");
    std::weak_ptr<RegisterVerifyViewController> weak =
        std::static_pointer_cast<RegisterVerifyViewController>(shared_from_this());
    SMSVerify::sendVerificationCodeBySMS(
        phoneNum_,
        isResetPassword_ ? SMSVerify::kCodeTypeResetPassword : SMSVerify::kCodeTypeRegister,
        [weak] {
            if (auto self = weak.lock()) ui::ProgressHUD::hideHUDForView(self->view(), true);
        },
        [weak](const foundation::Error& error) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            // The error code is shown in the message; the countdown is reset below so the button
            // is usable again.
            ZVTopMessage::showTopMessage("验证码发送失败(" + std::to_string(error.code) + ")", 1);
            // No code went out: the next tap asks at once, and going back
            // hands no countdown on.
            self->countdown_.setSeconds(0);
            self->countdown_.showIdle();
            self->textFieldCode_->textField()->resignFirstResponder();
        });
}

void RegisterVerifyViewController::next() {
    const std::string code = textFieldCode_->textField()->text();
    // Only emptiness is checked; the server judges the code.
    if (isNull(code)) {
        ZVTopMessage::showTopMessage("请输入验证码！", 1);
        return;
    }
    // If encryption yields nothing, an empty string is sent in place of the password.
    const auto cipher = SecurityUtil::encryptAESData(password_);
    const std::string encoded = cipher ? SecurityUtil::encodeBase64Data(*cipher) : std::string();
    showProgress(view(), "请稍等");
    // The number arrives as text from the previous screen, where it was checked as a mobile
    // number.
    const long long mobile = foundation::longLongValue(phoneNum_);
    std::weak_ptr<RegisterVerifyViewController> weak =
        std::static_pointer_cast<RegisterVerifyViewController>(shared_from_this());
    // One failure handler serves both requests: it hides the progress view and shows the server's
    // text.
    auto failure = [weak](const foundation::Error& error) {
        auto self = weak.lock();
        if (!self) return;
        ui::ProgressHUD::hideHUDForView(self->view(), true);
        ZVTopMessage::showTopMessage(error.text, 1);
    };
    auto& account = AccountManager::sharedAccountManager();
    if (isResetPassword_) {
        account.resetPasswordWithMobile(
            mobile, encoded, code,
            [weak] {
                auto self = weak.lock();
                if (!self) return;
                ui::ProgressHUD::hideHUDForView(self->view(), true);
                // After a successful reset the account is signed out, and the stack pops only when
                // logout succeeds; a failed logout leaves the screen where it is.
                ZVTopMessage::showTopMessage("密码重置成功，请重新登录", 2);
                AccountManager::sharedAccountManager().logout(
                    [weak] {
                        auto self = weak.lock();
                        if (!self) return;
                        if (auto nav = self->navigationController())
                            nav->popToRootViewController(true);
                    },
                    [](const foundation::Error&) {});
            },
            failure);
        return;
    }
    account.registerWithMobile(
        mobile, encoded, code, inviteCode_,
        [weak](std::shared_ptr<UserInfo>, std::shared_ptr<ZVMembership>) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            if (auto nav = self->navigationController())
                nav->pushViewController(std::make_shared<RegisterForUserInfoViewController>(),
                                        true);
        },
        failure);
}

void RegisterVerifyViewController::back() {
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // Starting at 1 guarantees an entry below. Example: with the stack root, register, verify, i
    // is 2 and the register screen gets the number and the seconds left.
    for (std::size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].get() != this) continue;
        if (auto below = std::dynamic_pointer_cast<RegisterViewController>(stack[i - 1])) {
            below->setPrePhone(phoneNum_);
            below->setResendInterval(countdown_.seconds());
        }
    }
    // The pop happens whether or not a register screen was found below.
    nav->popViewController(true);
}

void RegisterVerifyViewController::keyboardHide(ui::GestureRecognizer&) {
    textFieldCode_->textField()->resignFirstResponder();
}
