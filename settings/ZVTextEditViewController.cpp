/*
 * Runs a text edit screen. viewDidLoad builds a white container that holds a growing text view,
 * with this controller as its delegate, and bar buttons that call back through weak pointers.
 * Three delegate callbacks filter typing: they refuse emoji, cut the text to limitCount_ UTF-16
 * units, and move the container when the height changes. holdsCallForbid_ pairs each call-forbid
 * set in viewWillAppear with exactly one release, in viewWillDisappear or in the destructor. 保存
 * hands the emoji-stripped text to the delegate and then closes the screen, by dismiss or by pop.
 */
#include "settings/ZVTextEditViewController.h"

#include "messaging/ZVMessageManager.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

ZVTextEditViewController::ZVTextEditViewController() {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

ZVTextEditViewController::~ZVTextEditViewController() {
    // A screen closed without a disappearance still gives its hold back.
    if (holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
}

void ZVTextEditViewController::viewDidLoad() {
    auto& root = view();
    root->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    // The container grows upwards; many short lines would otherwise draw over the bars.
    root->setClipsToBounds(true);
    if (titleText_) setTitle(*titleText_);
    // The bar actions capture a weak pointer, so the buttons do not keep the controller alive.
    std::weak_ptr<ZVTextEditViewController> weak =
        std::static_pointer_cast<ZVTextEditViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withImage(
        gfx::Image::named("arrowback"), ui::BarButtonItem::Style::Plain, [weak] {
            if (auto self = weak.lock()) self->performBtnCancel();
        }));
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("保存", ui::BarButtonItem::Style::Plain, [weak] {
            if (auto self = weak.lock()) self->performBtnDone();
        }));

    const double width = root->bounds().width();
    // The container starts 76 points down and 100 high; its flexible top margin keeps its bottom
    // distance fixed as the root resizes.
    containView_ = std::make_shared<ui::View>(gfx::Rect{0, 76, width, 100});
    containView_->setBackgroundColor(gfx::Color::whiteColor());
    containView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                      ui::Autoresizing::FlexibleTopMargin);
    root->addSubview(containView_);

    textView_ = std::make_shared<ui::GrowingTextView>(gfx::Rect{6, 0, width - 12, 100});
    textView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // The delegate first: every height change from here on moves the container.
    textView_->setDelegate(std::static_pointer_cast<ui::GrowingTextViewDelegate>(
        std::static_pointer_cast<ZVTextEditViewController>(shared_from_this())));
    textView_->setFont(gfx::Font::systemFont(16));
    textView_->setTextColor(gfx::Color::black());
    textView_->setReturnKeyType(ui::ReturnKeyType::Default);
    containView_->addSubview(textView_);
    textView_->setMinNumberOfLines(kMinLines);
    textView_->setMaxNumberOfLines(kMaxLines);
    if (oldCaptionText_) textView_->setText(*oldCaptionText_);
}

void ZVTextEditViewController::viewWillAppear(bool) {
    // The flag keeps set and release paired: a second viewWillAppear without a disappearance does
    // not set the forbid again.
    if (!holdsCallForbid_) {
        ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
        holdsCallForbid_ = true;
    }
}

void ZVTextEditViewController::viewDidAppear(bool) {
    showCommentTextField();
}

void ZVTextEditViewController::viewWillDisappear(bool) {
    // Release only if this screen set the forbid, then clear the flag so the destructor does not
    // release a second time.
    if (holdsCallForbid_) {
        ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
        holdsCallForbid_ = false;
    }
}

void ZVTextEditViewController::showCommentTextField() {
    if (textView_) textView_->becomeFirstResponder();
}

void ZVTextEditViewController::hideKeyBoard() {
    if (textView_) textView_->resignFirstResponder();
}

bool ZVTextEditViewController::growingTextViewShouldChangeTextInRange(
    ui::GrowingTextView&, foundation::TextRange, const std::string& replacement) {
    // Returning false refuses the whole replacement, so pasted text with one emoji in it is
    // refused entirely.
    return !isContainsEmoji(replacement);
}

void ZVTextEditViewController::growingTextViewDidChange(ui::GrowingTextView& view) {
    // A negative limit turns the cut off; a limit of 0 is real and empties any text.
    if (limitCount_ < 0) return;
    const auto limit = static_cast<std::size_t>(limitCount_);
    // Length counts UTF-16 units. Example: with limit 5, "abcdefg" (7 units) is cut to "abcde" and
    // the message names 5.
    if (foundation::utf16Length(view.text()) <= limit) return;
    // A cut inside a surrogate pair drops the whole pair: half of one is no character.
    view.setText(foundation::utf16Prefix(view.text(), limit));
    ZVTopMessage::showTopMessage("不能超过" + std::to_string(limitCount_) + "字", 1);
}

void ZVTextEditViewController::growingTextViewWillChangeHeight(ui::GrowingTextView& view,
                                                               double height) {
    // The container keeps its bottom edge: it grows upwards.
    const double diff = height - view.frame().height();
    // diff is the growth. Example: a view 100 high going to 120 gives diff 20, so the container's
    // y falls by 20 and its height rises by 20.
    gfx::Rect r = containView_->frame();
    containView_->setFrame({r.minX(), r.minY() - diff, r.width(), r.height() + diff});
}

void ZVTextEditViewController::performBtnDone() {
    hideKeyBoard();
    // The text is read before closing; with no text view (view not loaded) an empty string goes
    // through disableEmoji.
    const std::string text = disableEmoji(textView_ ? textView_->text() : std::string());
    // The delegate is held weakly; if it is already gone it gets nothing, and the screen still
    // closes.
    if (auto d = delegate()) d->EditViewFinish(*this, text);
    close();
}

void ZVTextEditViewController::performBtnCancel() {
    hideKeyBoard();
    close();
}

void ZVTextEditViewController::close() {
    auto nav = navigationController();
    // Dismiss when presented and either without a navigation controller or as its root; in every
    // other case pop one screen if a navigation controller exists.
    if (presentingViewController() && (!nav || nav->viewControllers().front().get() == this)) {
        dismissViewController(false);
        return;
    }
    if (nav) nav->popViewController(true);
}
