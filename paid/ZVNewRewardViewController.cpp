/*
 * Builds, checks and sends the form that publishes a reward. viewDidLoad lays out the title and
 * description inputs with live counters, three prize buttons and the submit button from top to
 * bottom on a running y. selectMoneyAction keeps money_ and the highlight in step. submitAction
 * checks the trimmed texts, shows a progress HUD and calls the request operator. Its success opens
 * the new reward's detail, and its balance failure offers the purchase screen through an alert.
 * Every callback holds the screen weakly, so a reply that comes after the screen is gone is
 * dropped.
 */
#include "paid/ZVNewRewardViewController.h"

#include <nlohmann/json.hpp>

#include "account/AccountManager.h"
#include "app/ZVBaseNavigationController.h"
#include "messaging/ZVMessageTextView.h"
#include "paid/ZVMyRewardViewController.h"
#include "paid/ZVRewardDetailViewController.h"
#include "paid/ZVRewardRequestOperator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

// The server's refusal when the balance cannot pay the prize.
constexpr long long kBalanceTooLow = -5000;
// Margin on both sides; W in viewDidLoad is the width left between them.
constexpr double kSide = 20;
constexpr double kInputHeight = 65;
constexpr gfx::Size kMoneyButton{84.5, 31};

// Counts UTF-16 units, so "ab" with limit 20 gives "2/20" and a character outside the BMP counts
// as 2.
std::string countText(const std::string& text, std::size_t limit) {
    return std::to_string(foundation::utf16Length(text)) + "/" + std::to_string(limit);
}

// The size fits the first text only; when the text changes later the label must be refitted, as
// textViewDidChange does.
std::shared_ptr<ui::Label> makeLabel(const std::string& text, double size, const char* colour) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(colorWithHexColorString(colour, 1));
    label->sizeToFit();
    return label;
}

}  // namespace

ZVNewRewardViewController::ZVNewRewardViewController() {
    setHidesBottomBarWhenPushed(true);
}

void ZVNewRewardViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setTitle("发起悬赏");
    view()->setBackgroundColor(colorWithHexColorString("f7f7f7", 1));
    // The bar item and tap handlers capture only a weak pointer, so they don't keep the screen
    // alive.
    auto self = std::static_pointer_cast<ZVNewRewardViewController>(shared_from_this());
    std::weak_ptr<ZVNewRewardViewController> weak = self;
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withImage(
        gfx::Image::named("reward_history"), ui::BarButtonItem::Style::Plain, [weak] {
            if (auto screen = weak.lock()) screen->myRewardAction();
        }));
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->keyboardHide();
    });
    // Taps still reach the inputs and buttons beneath, so a tap on a prize button both hides the
    // keyboard and selects.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);

    // E.g. bounds 375 wide give W = 335.
    const double W = view()->bounds().width() - 2 * kSide;
    double y = 20;
    // A caption with its counter (or note) at the right on the same line.
    auto caption = [&](const std::string& text, std::shared_ptr<ui::Label> right) {
        auto label = makeLabel(text, 11, "9d9d9d");
        // The caption sits at the current y; the right-hand label is centred on it vertically and
        // ends at kSide + W; y moves to the caption's bottom.
        label->setFrame({kSide, y, label->frame().size.width, label->frame().size.height});
        view()->addSubview(label);
        const auto size = right->frame().size;
        right->setFrame({kSide + W - size.width, label->frame().midY() - size.height / 2,
                         size.width, size.height});
        right->setTextAlignment(gfx::TextAlignment::Right);
        view()->addSubview(right);
        y = label->frame().maxY();
    };
    auto input = [&](const gfx::Font& font, const std::string& placeholder) {
        // Text view 5 below y, then a 0.5 rule under it, then y moves 10 past the rule; e.g. y 34
        // gives the view 39–104, the rule 104–104.5 and y 114.5.
        auto text = std::make_shared<ZVMessageTextView>(gfx::Rect{kSide, y + 5, W, kInputHeight});
        text->setFont(font);
        text->setTextColor(colorWithHexColorString("535353", 1));
        text->setBackgroundColor(gfx::Color::clear());
        text->setPlaceHolder(placeholder);
        // The screen is each input's delegate, which is how textViewDidChange keeps the counters
        // current.
        text->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
        view()->addSubview(text);
        auto rule = std::make_shared<ui::View>(gfx::Rect{kSide, y + 5 + kInputHeight, W, 0.5});
        rule->setBackgroundColor(colorWithHexColorString("dcdcdc", 1));
        view()->addSubview(rule);
        y = rule->frame().maxY() + 10;
        return text;
    };

    labelTitleCount_ = makeLabel(countText("", kTitleLimit), 10, "434343");
    caption("标题", labelTitleCount_);
    textViewTitle_ = input(gfx::Font::boldSystemFont(13), "请输入标题");
    labelDescCount_ = makeLabel(countText("", kDescLimit), 10, "434343");
    caption("详细描述", labelDescCount_);
    textViewDesc_ = input(gfx::Font::systemFont(13), "请输入详细描述");
    caption("悬赏金额", makeLabel("100Mibble=1元", 10, "434343"));

    y += 27;
    // Left, centred and right; with W 335 the buttons start at 20, 145.25 and 270.5.
    const double xs[] = {kSide, kSide + (W - kMoneyButton.width) / 2,
                         kSide + W - kMoneyButton.width};
    const long long amounts[] = {10, 50, 100};
    for (int i = 0; i < 3; ++i) {
        auto button = customButtonWithTag(amounts[i]);
        button->setFrame({xs[i], y, kMoneyButton.width, kMoneyButton.height});
        view()->addSubview(button);
        arrayButtonMoney_.push_back(button);
    }
    y += kMoneyButton.height + 43;

    buttonSubmit_ = std::make_shared<ui::Button>(gfx::Rect{kSide, y, W, 50});
    buttonSubmit_->setTitle("提交");
    buttonSubmit_->setTitleColor(colorWithHexColorString("504f3f", 1));
    buttonSubmit_->titleLabel()->setFont(gfx::Font::systemFont(15));
    buttonSubmit_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    buttonSubmit_->layer()->setCornerRadius(6);
    buttonSubmit_->addTarget(self, &ZVNewRewardViewController::submitAction,
                             ui::ControlEvents::TouchUpInside);
    view()->addSubview(buttonSubmit_);

    // Selecting the middle button, 50, agrees with money_'s initial value and paints the
    // highlight; it relies on the loop above having pushed three buttons.
    selectMoneyAction(*arrayButtonMoney_[1]);
}

std::shared_ptr<ui::Button> ZVNewRewardViewController::customButtonWithTag(long long amount) {
    auto button = std::make_shared<ui::Button>();
    // The tag carries the amount, which selectMoneyAction reads back into money_.
    button->setTag(static_cast<int>(amount));
    button->setTitle(std::to_string(amount) + "元");
    button->titleLabel()->setFont(gfx::Font::systemFont(13));
    button->setTitleColor(colorWithHexColorString("434343", 1));
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(colorWithHexColorString("a0a0a0", 1));
    button->layer()->setCornerRadius(3);
    button->addTarget(std::static_pointer_cast<ZVNewRewardViewController>(shared_from_this()),
                      &ZVNewRewardViewController::selectMoneyAction,
                      ui::ControlEvents::TouchUpInside);
    return button;
}

void ZVNewRewardViewController::selectMoneyAction(ui::Button& pressed) {
    money_ = pressed.tag();
    for (const auto& button : arrayButtonMoney_) {
        // Buttons are matched by address, so only the pressed one is highlighted and every other
        // one is cleared.
        const bool on = button.get() == &pressed;
        button->layer()->setBorderColor(colorWithHexColorString(on ? "848484" : "a0a0a0", 1));
        button->setBackgroundColor(on ? colorWithHexColorString("fff000", 1) : gfx::Color::clear());
    }
}

void ZVNewRewardViewController::textViewDidChange(ui::TextView& textView) {
    // A text view other than the two inputs changes nothing, and neither counter is refitted.
    if (&textView == textViewTitle_.get())
        labelTitleCount_->setText(countText(textView.text(), kTitleLimit));
    else if (&textView == textViewDesc_.get())
        labelDescCount_->setText(countText(textView.text(), kDescLimit));
    else
        return;
    // Both counters refit to their text and keep their right edge; e.g. a label ending at 355 that
    // grows from 30 to 36 wide moves its x from 325 to 319.
    for (auto* label : {labelTitleCount_.get(), labelDescCount_.get()}) {
        const auto frame = label->frame();
        const auto size = label->sizeThatFits({0, 0});
        label->setFrame({frame.maxX() - size.width, frame.origin.y, size.width, frame.height()});
    }
}

void ZVNewRewardViewController::keyboardHide() {
    // Both inputs resign, because either one may hold the keyboard.
    textViewTitle_->resignFirstResponder();
    textViewDesc_->resignFirstResponder();
}

void ZVNewRewardViewController::myRewardAction() {
    // Without a navigation controller the button does nothing.
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<ZVMyRewardViewController>(), true);
}

void ZVNewRewardViewController::submitAction() {
    // A text made only of spaces and newlines trims to empty, so it fails the empty check.
    const auto title = foundation::trimWhitespaceAndNewlines(textViewTitle_->text());
    const auto desc = foundation::trimWhitespaceAndNewlines(textViewDesc_->text());
    std::string message;
    // The description's complaint wins over the title's.
    if (foundation::utf16Length(desc) > kDescLimit)
        message = "详细描述不能超过" + std::to_string(kDescLimit) + "字";
    else if (desc.empty())
        message = "详细描述不能为空";
    else if (foundation::utf16Length(title) > kTitleLimit)
        message = "标题不能超过" + std::to_string(kTitleLimit) + "字";
    else if (title.empty())
        message = "标题不能为空";
    if (!message.empty()) {
        // Only the first failing rule's message shows, and no request is sent.
        ZVTopMessage::showTopMessage(message, 1);
        return;
    }

    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVNewRewardViewController> weak =
        std::static_pointer_cast<ZVNewRewardViewController>(shared_from_this());
    // Credentials are read at submit time, so a sign-in change after the screen loads is taken
    // into account.
    const auto me = AccountManager::sharedAccountManager().credentials();
    ZVRewardRequestOperator::publishRewardByUid(
        me.uid, me.token, title, desc, money_,
        [weak](const nlohmann::json& data) {
            // The success data is turned into a long long and used as the new reward's id.
            if (auto self = weak.lock()) self->published(foundation::Value(data).longLongValue());
        },
        [weak](const foundation::Error& error) {
            // A missing sign-in fails on the worker queue; the screen is the main thread's.
            foundation::DispatchQueue::main().async([weak, code = error.code] {
                if (auto self = weak.lock()) self->publishFailed(code);
            });
        });
}

void ZVNewRewardViewController::published(long long rewardId) {
    ui::ProgressHUD::hideHUDForView(view(), true);
    ZVTopMessage::showTopMessage("悬赏发布成功", 2);
    auto detail = ZVRewardDetailViewController::initWithRewardId(rewardId);
    // The detail screen is marked as showing a reward that was just published.
    detail->setIsNew(true);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void ZVNewRewardViewController::publishFailed(long long code) {
    ui::ProgressHUD::hideHUDForView(view(), true);
    // Any other failure code only hides the HUD and shows nothing.
    if (code != kBalanceTooLow) return;
    auto alert = std::make_shared<ui::AlertView>(
        "余额不足", "Mibble余额不足，请充值后继续",
        std::static_pointer_cast<ui::AlertViewDelegate>(
            std::static_pointer_cast<ZVNewRewardViewController>(shared_from_this())),
        "取消", std::vector<std::string>{"充值"});
    alert->show();
}

void ZVNewRewardViewController::alertViewClickedButtonAtIndex(ui::AlertView&, long buttonIndex) {
    // Only button index 1 presents the purchase screen, inside its own navigation controller; any
    // other index does nothing.
    if (buttonIndex != 1) return;
    presentViewController(
        std::make_shared<ZVBaseNavigationController>(std::make_shared<ZVPurchaseViewController>()),
        true);
}
