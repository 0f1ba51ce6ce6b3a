/*
 * A feedback screen whose text box reports each edit back to the controller, which keeps a UTF-16
 * count label beside the box and submits on the bar button. commit first diverts the debug-access
 * text to a pushed settings screen. It then rejects empty, over-long or already-pending text and
 * sets isCommiting_ until the service answers. Success shows a thank-you HUD and pops the screen
 * after kThanksSeconds; failure shows a top message and allows submitting again. Callbacks hold
 * the screen weakly, so a screen popped meanwhile ignores them.
 */
#include "settings/FeedbackViewController.h"

#include "app/ZVFeedback.h"
#include "app/shell/ZVDebugSettingViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Text.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {
constexpr double kInset = 10, kCountRight = 20;
}

FeedbackViewController::FeedbackViewController() = default;

void FeedbackViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdge::None);
    isCommiting_ = false;
    view()->setBackgroundColor(colorWithHexColorString("fbfbfb", 1));
    initNavigationItem();

    const double width = view()->bounds().width();
    // The box sits kInset in from the top and both sides: a 375-wide view gives a 355 by 250 box
    // at (10, 10).
    textView_ = std::make_shared<ui::TextView>(
        gfx::Rect{kInset, kInset, width - 2 * kInset, kTextBoxHeight});
    textView_->setBackgroundColor(gfx::Color::whiteColor());
    textView_->setFont(gfx::Font::systemFont(14));
    textView_->setTextColor(gfx::Color::black());
    textView_->layer()->setCornerRadius(6);
    textView_->layer()->setBorderWidth(1);
    textView_->layer()->setBorderColor(colorWithHexColorString("bababa", 1));
    textView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(
        std::static_pointer_cast<FeedbackViewController>(shared_from_this())));
    view()->addSubview(textView_);

    labelCharCount_ = std::make_shared<ui::Label>();
    labelCharCount_->setFont(gfx::Font::systemFont(12));
    labelCharCount_->setTextColor(gfx::Color::lightGray());
    // The starting count matches an empty box; updateCharCount rewrites it on every edit.
    labelCharCount_->setText("0/500");
    view()->addSubview(labelCharCount_);
    placeCharCount();
    textView_->becomeFirstResponder();
}

void FeedbackViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The keyboard opens with the screen: the box takes the focus once it is in a window.
    if (!textView_->isFirstResponder()) textView_->becomeFirstResponder();
}

void FeedbackViewController::initNavigationItem() {
    setTitle("意见反馈");
    std::weak_ptr<FeedbackViewController> weak =
        std::static_pointer_cast<FeedbackViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("提交", ui::BarButtonItem::Style::Plain, [weak] {
            if (auto me = weak.lock()) me->commit();
        }));
}

void FeedbackViewController::placeCharCount() {
    labelCharCount_->sizeToFit();
    const auto size = labelCharCount_->frame().size;
    const double screenWidth = ui::Screen::main().bounds().width();
    // The label's right edge is kCountRight from the screen's right edge, and its bottom is at y =
    // kTextBoxHeight, which is kInset above the box's bottom edge. A 40 by 15 label on a 375-wide
    // screen lands at (315, 235).
    labelCharCount_->setFrame({screenWidth - kCountRight - size.width, kTextBoxHeight - size.height,
                               size.width, size.height});
}

void FeedbackViewController::updateCharCount() {
    // Counts UTF-16 units, the same measure commit checks against kMaxLength, so a count above 500
    // means commit will refuse the text.
    labelCharCount_->setText(std::to_string(foundation::utf16Length(textView_->text())) + "/500");
    placeCharCount();
}

void FeedbackViewController::textViewDidChange(ui::TextView&) {
    updateCharCount();
}

void FeedbackViewController::commit() {
    const std::string text = textView_->text();
    // Checked before the length and busy guards, so the debug text opens the settings even while a
    // submission is pending, and it is never sent.
    if (text == kDebugAccessText) {
        if (auto nav = navigationController())
            nav->pushViewController(std::make_shared<ZVDebugSettingViewController>(), true);
        return;
    }
    // isCommiting_ stops a second tap from sending the text again while the first request is
    // outstanding.
    if (text.empty() || foundation::utf16Length(text) > kMaxLength || isCommiting_) return;
    isCommiting_ = true;
    std::weak_ptr<FeedbackViewController> weak =
        std::static_pointer_cast<FeedbackViewController>(shared_from_this());
    ZVFeedback::sharedInstance().feedback(
        text,
        [weak] {
            auto me = weak.lock();
            if (!me) return;
            auto hud = ui::ProgressHUD::showHUDAddedTo(me->view(), true);
            hud->setMode(ui::ProgressHUD::Mode::Text);
            hud->setLabelText("感谢你的宝贵意见");
            // Lifts the HUD from the view's centre by half the height not taken by the box: a
            // 600-high view and a 250-high box give an offset of -175.
            hud->setYOffset(-(me->view()->bounds().height() - me->textView_->frame().height()) / 2);
            foundation::dispatchAfter(kThanksSeconds, foundation::DispatchQueue::main(), [weak] {
                auto me = weak.lock();
                if (!me) return;
                // Submission stays blocked through the thank-you delay and is released just before
                // the screen pops.
                me->isCommiting_ = false;
                ui::ProgressHUD::hideHUDForView(me->view(), true);
                me->back();
            });
        },
        [weak](const foundation::Error&) {
            auto me = weak.lock();
            if (!me) return;
            ZVTopMessage::showTopMessage(std::string("提交失败，请重新提交"), 1);
            me->isCommiting_ = false;
        });
}

void FeedbackViewController::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}
