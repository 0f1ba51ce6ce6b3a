/*
 * Runs the second step of binding a payout account. It shows the phone number the code goes to,
 * requests an SMS code, and submits the entered code together with the account and name held here.
 * A countdown object backs the resend button: sendVerifyMessage only requests a new code once the
 * count has run out, and back hands the remaining seconds to the first-step screen below. While
 * the screen is visible it asks the message manager to forbid voice, and holdsCallForbid_ pairs
 * each forbid with one release. On success it pops past both steps.
 */
#include "wallet/ZVBindAlipayAccountConfirmViewController.h"

#include <algorithm>

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "account/UserInfo.h"
#include "messaging/ZVMessageManager.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "settings/SMSVerify.h"
#include "settings/SignUpStyle.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"
#include "wallet/ZVBindAlipayAccountViewController.h"

namespace {

constexpr double kMessageTop = 45, kMessageWidth = 250, kMessageLine = 15;
constexpr double kRowGap = 28, kHalfGap = 12, kRowHeight = 45;

}  // namespace

// The counting and idle states use different title colours, and neither state sets a background.
ZVBindAlipayAccountConfirmViewController::ZVBindAlipayAccountConfirmViewController()
    : countdown_({.countingTitle = colorWithHexColorString("7e7e7e", 1),
                  .idleTitle = colorWithHexColorString("9794fb", 1),
                  .countingBackground = std::nullopt,
                  .idleBackground = std::nullopt}) {
    setTitle("绑定支付宝-验证码");
    setHidesBottomBarWhenPushed(true);
}

ZVBindAlipayAccountConfirmViewController::~ZVBindAlipayAccountConfirmViewController() {
    // If the forbid is still held when the screen is destroyed, the matching release call is made
    // here so the manager is not left forbidding.
    if (holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
}

void ZVBindAlipayAccountConfirmViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto& root = view();
    root->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    setEdgesForExtendedLayout(ui::RectEdge::None);
    auto self =
        std::static_pointer_cast<ZVBindAlipayAccountConfirmViewController>(shared_from_this());
    std::weak_ptr<ZVBindAlipayAccountConfirmViewController> weak = self;
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withImage(
        gfx::Image::named("arrowback"), ui::BarButtonItem::Style::Plain, [weak] {
            if (auto s = weak.lock()) s->back();
        }));
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("完成  ", ui::BarButtonItem::Style::Plain, [weak] {
            if (auto s = weak.lock()) s->nextAction();
        }));

    auto me = AccountManager::sharedAccountManager().myInfo();
    // Without account info or a mobile number the phone stays empty, and doSendVerifyMessage then
    // sends nothing.
    phoneNum_ = me && me->mobile ? std::to_string(*me->mobile) : std::string();

    const double midX = root->bounds().width() / 2;
    gfx::TextAttributes plain;
    plain.font = gfx::Font::systemFont(15);
    plain.foregroundColor = gfx::Color::black();
    gfx::TextAttributes number;
    number.font = gfx::Font::systemFont(18);
    number.foregroundColor = gfx::Color::red();
    gfx::AttributedString message("验证码已发送到：", plain);
    message.append(phoneNum_, number);
    labelMessage_ = std::make_shared<ui::Label>();
    labelMessage_->setTextAlignment(gfx::TextAlignment::Center);
    labelMessage_->setAttributedText(message);
    // A 15-point line; the label is as tall as the larger number, centred on it.
    const double textHeight =
        std::max(kMessageLine, labelMessage_->sizeThatFits({kMessageWidth, 100}).height);
    // The label's centre sits at y 52.5, the middle of the 15-point line under the 45-point top. A
    // fitted height of 22 puts its top at 41.5.
    labelMessage_->setFrame({midX - kMessageWidth / 2,
                             kMessageTop + kMessageLine / 2 - textHeight / 2, kMessageWidth,
                             textHeight});
    root->addSubview(labelMessage_);

    const double width = kMessageWidth / 2 - kHalfGap;  // 113
    // Rows start at 88: the 45 top, the 15 line and a 28 gap. The code field ends 12 points left
    // of centre and the button starts 12 points right of it.
    const double rowTop = kMessageTop + kMessageLine + kRowGap;
    textFieldCode_ = std::make_shared<ui::TextField>(
        gfx::Rect{midX - kHalfGap - width, rowTop, width, kRowHeight});
    textFieldCode_->setPlaceholder("验证码");
    textFieldCode_->setKeyboardType(ui::KeyboardType::NumberPad);
    textFieldCode_->setTextAlignment(gfx::TextAlignment::Center);
    textFieldCode_->setBackgroundColor(gfx::Color::whiteColor());
    textFieldCode_->layer()->setBorderColor(colorWithHexColorString("d9d9d9", 1));
    textFieldCode_->layer()->setBorderWidth(0.5);
    textFieldCode_->layer()->setCornerRadius(5);
    root->addSubview(textFieldCode_);

    btnSendVerifyMessage_ =
        std::make_shared<ui::Button>(gfx::Rect{midX + kHalfGap, rowTop, width, kRowHeight});
    btnSendVerifyMessage_->titleLabel()->setFont(gfx::Font::boldSystemFont(17));
    countdown_.setButton(btnSendVerifyMessage_);
    btnSendVerifyMessage_->addTarget(self,
                                     &ZVBindAlipayAccountConfirmViewController::sendVerifyMessage,
                                     ui::ControlEvents::TouchUpInside);
    root->addSubview(btnSendVerifyMessage_);

    // This runs on load, so entering the screen requests a code unless the countdown still has
    // seconds left.
    sendVerifyMessage();

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, &ZVBindAlipayAccountConfirmViewController::keyboardHide);
    // Taps still reach the field and the button, and they also hide the keyboard.
    tap->setCancelsTouchesInView(false);
    root->addGestureRecognizer(tap);
}

void ZVBindAlipayAccountConfirmViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // viewWillAppear can run more than once, so the flag stops the forbid from being asked for
    // twice without a release in between.
    if (!holdsCallForbid_) {
        ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
        holdsCallForbid_ = true;
    }
}

void ZVBindAlipayAccountConfirmViewController::viewDidAppear(bool animated) {
    ZVBaseViewController::viewDidAppear(animated);
    textFieldCode_->becomeFirstResponder();
}

void ZVBindAlipayAccountConfirmViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    // The count stays where it is: going back hands it to the first step.
    countdown_.stop();
    if (holdsCallForbid_) {
        ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
        holdsCallForbid_ = false;
    }
}

void ZVBindAlipayAccountConfirmViewController::sendVerifyMessage() {
    // While the count is running, this only resumes the countdown; no new SMS is requested until
    // the count reaches 0.
    if (countdown_.seconds() <= 0) doSendVerifyMessage();
    countdown_.start();
}

void ZVBindAlipayAccountConfirmViewController::doSendVerifyMessage() {
    if (phoneNum_.empty()) return;
    showProgress(view(), "正在发送验证码");
    std::weak_ptr<ZVBindAlipayAccountConfirmViewController> weak =
        std::static_pointer_cast<ZVBindAlipayAccountConfirmViewController>(shared_from_this());
    SMSVerify::sendVerificationCodeBySMS(
        phoneNum_, SMSVerify::kCodeTypeBindPayoutAccount,
        [weak] {
            // On success only the progress overlay is removed; the countdown started by
            // sendVerifyMessage keeps running.
            if (auto self = weak.lock()) ui::ProgressHUD::hideHUDForView(self->view(), true);
        },
        [weak](const foundation::Error& error) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            ZVTopMessage::showTopMessage("验证码发送失败(" + std::to_string(error.code) + ")", 1);
            // The count keeps its value: " 重发 " resumes it without a new request.
            self->countdown_.showIdle();
            self->textFieldCode_->resignFirstResponder();
        });
}

void ZVBindAlipayAccountConfirmViewController::keyboardHide(ui::GestureRecognizer&) {
    textFieldCode_->resignFirstResponder();
}

void ZVBindAlipayAccountConfirmViewController::back() {
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // The search starts at 1 because the first-step screen must sit directly below this one in the
    // stack.
    for (std::size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].get() != this) continue;
        if (auto first = std::dynamic_pointer_cast<ZVBindAlipayAccountViewController>(stack[i - 1]))
            first->setResendInterval(countdown_.seconds());
    }
    nav->popViewController(true);
}

void ZVBindAlipayAccountConfirmViewController::nextAction() {
    const std::string code = textFieldCode_->text();
    // A code that isNull flags gets an error toast and refocuses the field, and no request is
    // sent.
    if (isNull(code)) {
        ZVTopMessage::showTopMessage("请输入验证码！", 1);
        textFieldCode_->becomeFirstResponder();
        return;
    }
    showProgress(view(), "请稍等");
    std::weak_ptr<ZVBindAlipayAccountConfirmViewController> weak =
        std::static_pointer_cast<ZVBindAlipayAccountConfirmViewController>(shared_from_this());
    const auto me = AccountManager::sharedAccountManager().credentials();
    // The request carries the stored account and name plus the signed-in user's id and token.
    AccountRequestOperator::bindAlipayAccount(
        alipayAccount_, alipayName_, me.uid, me.token, code,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            ZVTopMessage::showTopMessage("支付宝绑定成功", 2);
            self->popToOpener();
        },
        [weak](const foundation::Error& error) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            // The screen stays open with the entered code, so the user can correct it and submit
            // again.
            ZVTopMessage::showTopMessage(error.text, 1);
        });
}

void ZVBindAlipayAccountConfirmViewController::popToOpener() {
    auto nav = navigationController();
    if (!nav) return;
    // The stack is copied by value, so stack[i - 1] stays held while the pop runs.
    const auto stack = nav->viewControllers();
    // Both binding steps leave: back to the screen below the first step.
    for (std::size_t i = stack.size(); i-- > 1;) {
        // The search runs from the top down. For a stack of list, first step and this screen, it
        // pops back to the list. If the first step is at index 0 or is not found, it falls back to
        // a single pop.
        if (std::dynamic_pointer_cast<ZVBindAlipayAccountViewController>(stack[i])) {
            nav->popToViewController(stack[i - 1], true);
            return;
        }
    }
    nav->popViewController(true);
}
