/*
 * Runs the screen for buying a membership of one user. Three offers sit in a scroll view with the
 * buy button, a balance row with a recharge button and a perks image, and a hidden redeem-code
 * panel lies over the view. viewDidLoad builds the views once, and each viewWillAppear refreshes
 * the follow status and the balance through reloadData. The buy button asks for confirmation
 * through an alert whose delegate callback calls buy. The code panel calls the same buy with a
 * code. Success hands over to initResultView, and a low balance on a confirmed purchase offers
 * recharging. membershipBuyType_ (the chosen offer) and hasFollow_ are kept here and sent with
 * each purchase.
 */
#include "paid/ZVBuyMembershipViewController.h"

#include <nlohmann/json.hpp>

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "account/AccountRequestParams.h"
#include "account/UserInfo.h"
#include "app/ZVBaseNavigationController.h"
#include "paid/ZVMembershipManager.h"
#include "people/ZVContactRequestOperator.h"
#include "platform/foundation/Value.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVInsetsTextField.h"
#include "wallet/ZVPurchaseViewController.h"
#include "wallet/ZVWealthModel.h"

namespace {

gfx::Color hex(const char* text) {
    return colorWithHexColorString(text, 1);
}

// The label is sized to its text, so the place and centre helpers below position it by that size.
std::shared_ptr<ui::Label> makeLabel(const std::string& text, gfx::Color color, gfx::Font font) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setTextColor(color);
    label->setFont(font);
    label->sizeToFit();
    return label;
}

std::shared_ptr<ui::Button> makeTextButton(const std::string& title, gfx::Color color,
                                           double fontSize) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(color);
    button->titleLabel()->setFont(gfx::Font::systemFont(fontSize));
    button->sizeToFit();
    return button;
}

void place(ui::View& view, double x, double y) {
    const auto f = view.frame();
    view.setFrame({x, y, f.width(), f.height()});
}

// Centres a view on a point and keeps its size.
void centre(ui::View& view, double cx, double cy) {
    const auto f = view.frame();
    view.setFrame({cx - f.width() / 2, cy - f.height() / 2, f.width(), f.height()});
}

struct OfferText {
    const char* duration;
    const char* price;
};
// Entry i matches the tap action at the same index and the buy type i + 1 used by
// updateForClickBtn.
constexpr OfferText kOffers[] = {{"1个月", "200"}, {"6个月", "800"}, {"12个月", "1200"}};

}  // namespace

ZVBuyMembershipViewController::ZVBuyMembershipViewController(ZVNumberField uid,
                                                             ZVTextField nickName,
                                                             long long mStatus)
    : uid_(uid), nickName_(std::move(nickName)), membershipStatus_(mStatus) {}

// Needs the controller to be owned by a shared_ptr, because it uses shared_from_this.
std::shared_ptr<ZVBuyMembershipViewController> ZVBuyMembershipViewController::self() {
    return std::static_pointer_cast<ZVBuyMembershipViewController>(shared_from_this());
}

void ZVBuyMembershipViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    initViews();
    kits::Analytics::shared().event("membership_show");
}

// Refreshes on every appearance, so the balance and follow state are read again whenever the
// screen comes back into view.
void ZVBuyMembershipViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    reloadData();
}

// ---- Building

void ZVBuyMembershipViewController::initViews() {
    const auto screen = ui::Screen::main().size();
    const double W = screen.width, H = screen.height;
    std::weak_ptr<ZVBuyMembershipViewController> weak = self();

    setTitle("成为会员");
    navigationItem().setLeftBarButtonItem(ZVBuyMembershipResultViewController::closeBarItem([weak] {
        if (auto s = weak.lock()) s->onClickClose();
    }));

    backgroundScroll_ = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, W, H});
    backgroundScroll_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                           ui::Autoresizing::FlexibleHeight);
    backgroundScroll_->setBackgroundColor(gfx::Color::whiteColor());
    backgroundScroll_->setScrollEnabled(true);
    backgroundScroll_->setAlwaysBounceVertical(true);
    // The content height is fixed, so the page scrolls the same on every screen size.
    backgroundScroll_->setContentSize({W, 780});
    view()->addSubview(backgroundScroll_);

    // With no nickname the header uses the generic wording instead of naming the user.
    const bool noName = isNull(nickName_);
    labelHeader_ = makeLabel(noName ? "兑换会员时长" : "兑换" + *nickName_ + "的会员时长",
                             hex("7e7e7e"), gfx::Font::systemFont(12));
    place(*labelHeader_, 15, 15);
    backgroundScroll_->addSubview(labelHeader_);

    btnMembershipCode_ = makeTextButton("会员兑换码入口", hex("00aaee"), 12);
    setEnlargeEdge(*btnMembershipCode_, 10);
    place(*btnMembershipCode_, W - 15 - btnMembershipCode_->frame().width(), 10);
    btnMembershipCode_->addTarget(self(), &ZVBuyMembershipViewController::onClickMembershipCode,
                                  ui::ControlEvents::TouchUpInside);
    // The code entry shows only when the membership status given at construction is exactly 0.
    btnMembershipCode_->setHidden(membershipStatus_ != 0);
    backgroundScroll_->addSubview(btnMembershipCode_);

    // The order of these calls matters: updateForClickBtn colours the offers built just before it,
    // the buy button is placed under offers_[0], the balance row under the buy button, and the
    // separator under balanceRowTop_ and the balance label.
    buildOffers(labelHeader_->frame().maxY() + 15);
    updateForClickBtn(1);
    buildBuyButton();
    buildBalanceRow();

    separator_ = std::make_shared<ui::View>(
        gfx::Rect{0, balanceRowTop_ + labelMyBean_->frame().height() + 20, W, 0.5});
    separator_->setBackgroundColor(hex("dcdcdc"));
    backgroundScroll_->addSubview(separator_);

    auto perks = gfx::Image::named("membership_desc");
    // Falls back to the other perks image when the first is missing or wider than the screen.
    if (!perks || W < perks->size().width) perks = gfx::Image::named("membership_desc_5s");
    perks_ = std::make_shared<ui::ImageView>(perks);
    place(*perks_, (W - perks_->frame().width()) / 2, separator_->frame().maxY() + 15);
    backgroundScroll_->addSubview(perks_);

    // The code panel is added to the controller's view, not to the scroll view, so it covers the
    // whole page and does not scroll with it.
    buildCodePanel();
}

void ZVBuyMembershipViewController::buildOffers(double top) {
    const double W = ui::Screen::main().size().width;
    // Three boxes with four 15-point gaps fill the width, e.g. W = 375 gives B = 105, h = 70 and
    // boxes at x = 15, 135 and 255.
    const double B = (W - 60) / 3, h = B * 2 / 3;
    using Action = void (ZVBuyMembershipViewController::*)();
    const Action actions[] = {&ZVBuyMembershipViewController::clickOneMonth,
                              &ZVBuyMembershipViewController::clickSixMonth,
                              &ZVBuyMembershipViewController::clickOneYear};
    std::weak_ptr<ZVBuyMembershipViewController> weak = self();
    offers_.clear();
    for (std::size_t i = 0; i < 3; ++i) {
        Offer o;
        o.space = std::make_shared<ui::View>(gfx::Rect{15 + i * (B + 15), top, B, h});
        o.space->layer()->setCornerRadius(5);
        o.space->setClipsToBounds(true);
        o.space->layer()->setBorderWidth(2);
        o.space->layer()->setBorderColor(hex("00aaee"));
        const Action action = actions[i];
        o.space->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weak, action](ui::GestureRecognizer&) {
                // Calls the member function chosen for this box on the live controller, and does
                // nothing once the controller is gone.
                if (auto s = weak.lock()) ((*s).*action)();
            }));

        o.duration = makeLabel(kOffers[i].duration, hex("00aaee"), gfx::Font::boldSystemFont(18));
        centre(*o.duration, B / 2, h / 2 - 10);
        o.price = makeLabel(kOffers[i].price, hex("00aaee"), gfx::Font::systemFont(12));
        // The price is nudged 3 points left so that, with the bean icon after it, the pair looks
        // centred.
        centre(*o.price, B / 2 - 3, o.duration->frame().maxY() + 5 + o.price->frame().height() / 2);
        auto bean = std::make_shared<ui::ImageView>(gfx::Image::named("bean"));
        centre(*bean, o.price->frame().maxX() + 2 + bean->frame().width() / 2,
               o.price->frame().midY());
        o.space->addSubview(o.duration);
        o.space->addSubview(o.price);
        o.space->addSubview(bean);
        backgroundScroll_->addSubview(o.space);
        offers_.push_back(std::move(o));
    }
}

void ZVBuyMembershipViewController::buildBuyButton() {
    const double W = ui::Screen::main().size().width;
    btnBuy_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Reads offers_[0], so buildOffers must run first.
    btnBuy_->setFrame({15, offers_[0].space->frame().maxY() + 20, W - 30, 50});
    btnBuy_->setBackgroundColor(hex("fff000"));
    btnBuy_->layer()->setCornerRadius(5);
    btnBuy_->setClipsToBounds(true);
    btnBuy_->addTarget(self(), &ZVBuyMembershipViewController::clickBuy,
                       ui::ControlEvents::TouchUpInside);
    // midY is half of the button's 50-point height.
    const double mid = btnBuy_->frame().width() / 2, midY = 25;
    auto ok = std::make_shared<ui::ImageView>(gfx::Image::named("membership_ok"));
    ok->setBackgroundColor(gfx::Color::whiteColor());
    ok->layer()->setCornerRadius(ok->frame().width() / 2);
    ok->setClipsToBounds(true);
    // Taps on the icon pass through to the button.
    ok->setUserInteractionEnabled(false);
    // The icon's right edge sits 5 points left of the centre, and the label is centred 5 points
    // right of the centre.
    centre(*ok, mid - 5 - ok->frame().width(), midY);
    auto label = makeLabel("兑换", gfx::Color::black(), gfx::Font::systemFont(16));
    centre(*label, mid + 5, midY);
    btnBuy_->addSubview(ok);
    btnBuy_->addSubview(label);
    backgroundScroll_->addSubview(btnBuy_);
}

void ZVBuyMembershipViewController::buildBalanceRow() {
    labelBalanceTitle_ = makeLabel("账户余额:", hex("7e7e7e"), gfx::Font::systemFont(12));
    labelMyBean_ = makeLabel("0", hex("7e7e7e"), gfx::Font::systemFont(12));
    iconMyBean_ = std::make_shared<ui::ImageView>(gfx::Image::named("bean"));
    btnRecharge_ = makeTextButton("充值", hex("00aaee"), 12);
    btnRecharge_->addTarget(self(), &ZVBuyMembershipViewController::clickRecharge,
                            ui::ControlEvents::TouchUpInside);
    // Stored so layoutBalanceRow can put the row in the same place again after each balance
    // update.
    balanceRowTop_ = btnBuy_->frame().maxY() + 20;
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             labelBalanceTitle_, labelMyBean_, iconMyBean_, btnRecharge_})
        backgroundScroll_->addSubview(v);
    layoutBalanceRow();
}

// The row is centred under the buy button as a whole, keeping its inner
// distances, so any balance stays on screen.
void ZVBuyMembershipViewController::layoutBalanceRow() {
    const double W = ui::Screen::main().size().width;
    // Resized first so a longer or shorter balance changes the row's total width.
    labelMyBean_->sizeToFit();
    // Sum of the views plus the 5, 3 and 14 gaps, e.g. 60 + 5 + 7 + 3 + 14 + 14 + 24 = 127, so on
    // a 375-wide screen the row starts at x = 124.
    const double width = labelBalanceTitle_->frame().width() + 5 + labelMyBean_->frame().width() +
                         3 + iconMyBean_->frame().width() + 14 + btnRecharge_->frame().width();
    // The whole row is centred vertically on the balance label's middle.
    const double cy = balanceRowTop_ + labelMyBean_->frame().height() / 2;
    double x = (W - width) / 2;
    const std::pair<ui::View*, double> row[] = {{labelBalanceTitle_.get(), 5},
                                                {labelMyBean_.get(), 3},
                                                {iconMyBean_.get(), 14},
                                                {btnRecharge_.get(), 0}};
    for (const auto& [view, gap] : row) {
        centre(*view, x + view->frame().width() / 2, cy);
        x += view->frame().width() + gap;
    }
}

void ZVBuyMembershipViewController::buildCodePanel() {
    const auto screen = ui::Screen::main().size();
    const double W = screen.width, H = screen.height;
    std::weak_ptr<ZVBuyMembershipViewController> weak = self();

    membershipCodeBackground_ = std::make_shared<ui::View>(gfx::Rect{0, 0, W, H});
    membershipCodeBackground_->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
    membershipCodeBackground_->setHidden(true);
    membershipCodeBackground_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            // A tap on the dim area only ends editing; the panel stays open until its close button
            // is tapped.
            if (auto s = weak.lock()) s->onClickMembershipCodeBackground();
        }));

    membershipCodeSpace_ =
        std::make_shared<ui::View>(gfx::Rect{(W - 215) / 2, (H - 156) / 2 - 62, 215, 156});
    membershipCodeSpace_->setBackgroundColor(gfx::Color::whiteColor());
    membershipCodeSpace_->layer()->setCornerRadius(10);
    membershipCodeSpace_->setClipsToBounds(true);
    membershipCodeBackground_->addSubview(membershipCodeSpace_);

    auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
    close->setImage(gfx::Image::named("gray_close"));
    close->sizeToFit();
    place(*close, 12, 12);
    setEnlargeEdge(*close, 10);
    close->setAccessibilityLabel("关闭兑换码");
    close->addTarget(self(), &ZVBuyMembershipViewController::onClickCloseMembershipCode,
                     ui::ControlEvents::TouchUpInside);
    membershipCodeSpace_->addSubview(close);

    auto prompt = makeLabel("请输入会员兑换码", hex("b8b8b8"), gfx::Font::systemFont(12));
    place(*prompt, (215 - prompt->frame().width()) / 2, 40);
    membershipCodeSpace_->addSubview(prompt);

    membershipCodeTextField_ = std::make_shared<ZVInsetsTextField>(
        gfx::Rect{9, prompt->frame().maxY() + 8, 198, 40}, 20, 10);
    membershipCodeTextField_->setTextColor(hex("2d2d2d"));
    membershipCodeTextField_->setFont(gfx::Font::systemFont(15));
    membershipCodeTextField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    membershipCodeTextField_->layer()->setCornerRadius(4);
    membershipCodeTextField_->setClipsToBounds(true);
    membershipCodeSpace_->addSubview(membershipCodeTextField_);

    auto commit = makeTextButton("兑换", hex("191919"), 15);
    commit->setBackgroundColor(hex("fff100"));
    commit->setFrame({(215 - 90) / 2.0, membershipCodeTextField_->frame().maxY() + 8, 90, 30});
    commit->layer()->setCornerRadius(15);
    commit->setClipsToBounds(true);
    commit->addTarget(self(), &ZVBuyMembershipViewController::onClickMembershipCodeCommit,
                      ui::ControlEvents::TouchUpInside);
    membershipCodeSpace_->addSubview(commit);

    view()->addSubview(membershipCodeBackground_);
}

// ---- Choosing and refreshing

void ZVBuyMembershipViewController::updateForClickBtn(long long type) {
    // Types outside 1 to 3 are ignored and the current choice stays.
    if (type < 1 || type > 3) return;
    for (std::size_t i = 0; i < offers_.size(); ++i) {
        // The chosen box is filled blue with white text, and the others are white with blue text.
        const bool chosen = static_cast<long long>(i) + 1 == type;
        const auto text = chosen ? gfx::Color::whiteColor() : hex("00aaee");
        offers_[i].space->setBackgroundColor(chosen ? hex("00aaee") : gfx::Color::whiteColor());
        offers_[i].duration->setTextColor(text);
        offers_[i].price->setTextColor(text);
    }
    // This value is what buy sends as the purchase type.
    membershipBuyType_ = type;
}

void ZVBuyMembershipViewController::reloadData() {
    std::weak_ptr<ZVBuyMembershipViewController> weak = self();
    // The follow query runs only when a uid was given; otherwise hasFollow_ keeps its value.
    if (uid_) {
        ZVContactRequestOperator::queryFollowStatus(
            {*uid_},
            [weak](const nlohmann::json& data) {
                auto s = weak.lock();
                if (!s) return;
                // True only for an array reply with exactly one element that reads as true; any
                // other reply sets false. A failed request leaves the old value.
                s->hasFollow_ =
                    data.is_array() && data.size() == 1 && foundation::Value(data[0]).boolValue();
            },
            [](const foundation::Error&) {});
    }

    const auto me = AccountManager::sharedAccountManager().credentials();
    // The asking uid is kept so a reply can be matched to the user who made the request.
    const auto asker = me.uid;
    AccountRequestOperator::queryWealthDetail(
        QueryWealthDetailParams(me.uid, me.token),
        [weak, asker](std::shared_ptr<ZVWealthModel> wealth) {
            auto s = weak.lock();
            // A balance belongs to the user who asked for it.
            const bool sameUser = AccountManager::sharedAccountManager().credentials().uid == asker;
            // The reply is dropped if the screen is gone, no wealth came back, another user has
            // since signed in, or the balance label does not exist yet.
            if (!s || !wealth || !sameUser || !s->labelMyBean_) return;
            // A missing balance shows as 0, and the row is laid out again because the text width
            // changed.
            s->labelMyBean_->setText(std::to_string(wealth->mibble.value_or(0)));
            s->layoutBalanceRow();
        },
        [](const foundation::Error&) {});
}

// ---- Buying and redeeming

void ZVBuyMembershipViewController::showAlert(std::string title, std::string message,
                                              std::optional<std::string> cancel,
                                              std::vector<std::string> others, int tag,
                                              bool withDelegate) {
    std::weak_ptr<ui::AlertViewDelegate> delegate;
    // Without a delegate, taps on this alert's buttons never reach alertViewClickedButtonAtIndex.
    if (withDelegate) delegate = std::static_pointer_cast<ui::AlertViewDelegate>(self());
    auto alert = std::make_shared<ui::AlertView>(std::move(title), std::move(message), delegate,
                                                 std::move(cancel), std::move(others));
    alert->setTag(tag);
    alert->show();
}

void ZVBuyMembershipViewController::clickBuy() {
    showAlert("提示", "确定成为TA的会员吗？(•̀ᴗ•́)و ̑̑ ", "取消", {"确定"}, kConfirmAlertTag, true);
}

void ZVBuyMembershipViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                                  long buttonIndex) {
    // Only button index 1 acts; the tag then decides between buying after the confirmation alert
    // and recharging after the low-balance alert.
    if (buttonIndex != 1) return;
    if (alertView.tag() == kConfirmAlertTag)
        buy(std::nullopt, true);
    else if (alertView.tag() == kRechargeAlertTag)
        clickRecharge();
}

void ZVBuyMembershipViewController::buy(std::optional<std::string> code, bool offerRecharge) {
    // The HUD is hidden in both callbacks, so it stays up until the server replies.
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVBuyMembershipViewController> weak = self();
    ZVMembershipManager::shareInstance().buyMembership(
        uid_, membershipBuyType_, std::move(code), hasFollow_,
        [weak](std::shared_ptr<ZVMembershipModel> membership, ZVNumberField channelId) {
            auto s = weak.lock();
            if (!s) return;
            ui::ProgressHUD::hideHUDForView(s->view(), true);
            // The channel id is stored for the result screen's channel button before the reveal
            // starts.
            s->toDefaultChannelId_ = channelId;
            s->initResultView(membership);
        },
        [weak, offerRecharge](const foundation::Error& error) {
            auto s = weak.lock();
            if (!s) return;
            ui::ProgressHUD::hideHUDForView(s->view(), true);
            // A low balance offers recharging only when offerRecharge is set; redeeming a code
            // passes false, so its errors always show the plain message with a single button and
            // no delegate.
            if (offerRecharge && error.code == kBalanceTooLow)
                s->showAlert("余额不足", "Mibble余额不足，请充值后继续", "取消", {"充值"},
                             kRechargeAlertTag, true);
            else
                s->showAlert("出错提示", error.text, std::nullopt, {"确定"}, 0, false);
        });
}

void ZVBuyMembershipViewController::clickRecharge() {
    // Presents the purchase screen inside its own navigation controller.
    presentViewController(
        std::make_shared<ZVBaseNavigationController>(std::make_shared<ZVPurchaseViewController>()),
        true);
}

void ZVBuyMembershipViewController::onClickMembershipCode() {
    membershipCodeBackground_->setHidden(false);
}

void ZVBuyMembershipViewController::onClickMembershipCodeCommit() {
    const std::string code = membershipCodeTextField_->text();
    // An empty field stops here with an alert, and no request is sent.
    if (code.empty()) {
        showAlert("提示", "兑换码不能为空", std::nullopt, {"知道了"}, 0, false);
        return;
    }
    view()->endEditing(true);
    // Sent as typed: the server judges blanks.
    buy(code, false);
}

void ZVBuyMembershipViewController::onClickCloseMembershipCode() {
    membershipCodeBackground_->setHidden(true);
    // The text is cleared so the panel opens empty next time.
    membershipCodeTextField_->setText("");
    view()->endEditing(true);
}

void ZVBuyMembershipViewController::onClickMembershipCodeBackground() {
    if (membershipCodeTextField_->isEditing()) view()->endEditing(true);
}

// ---- Closing

void ZVBuyMembershipViewController::onClickClose() {
    // Dismisses with animation, unlike onCloseBuyMembershipResult below.
    dismissViewController(true);
}

void ZVBuyMembershipViewController::onCloseBuyMembershipResult() {
    // Dismisses this screen without animation.
    dismissViewController(false);
}
