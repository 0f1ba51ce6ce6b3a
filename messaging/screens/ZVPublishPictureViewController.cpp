/*
 * Lets the user caption a picked picture and send it. The picture fills a black screen, and a
 * caption field on a gradient panel sits at the foot, riding above the keyboard. pickImage may
 * store the picture before or after the view loads; resetViewBottomFrame sizes the panel from the
 * caption's measured height and keyboardHeight_, which keyboard observers set only while the
 * screen is on view. publishAction writes the picture as a JPEG off the main queue and hands path,
 * caption and size to the delegate; back on the main queue it closes the screen or reports the
 * failure.
 */
#include "messaging/screens/ZVPublishPictureViewController.h"

#include <algorithm>

#include "app/ZVHelp.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImage+Extensions.h"
#include "ui/ZVTopMessage.h"

namespace {

// Panel height above the caption's text height.
constexpr double kPanelBase = 53.3;
// Caption field height above its text height. Together with kPanelBase and the 5-point bottom
// margin, the field's top always lands at y 30 in the panel: (h + 53.3) - 18.3 - 5 - h = 30.
constexpr double kFieldExtra = 18.3;

// Drops every CR and LF character, so "a\r\nb" becomes "ab"; the caption is sent as one line even
// if pasted text held breaks.
std::string withoutLineBreaks(std::string text) {
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
        text.end());
    return text;
}

// Counter text as used/maximum, e.g. a length of 12 gives "12/" followed by kMaxLength.
std::string countText(std::size_t length) {
    return std::to_string(length) + "/" +
           std::to_string(ZVPublishPictureViewController::kMaxLength);
}

}  // namespace

ZVPublishPictureViewController::ZVPublishPictureViewController() {
    // Extended layout on all edges lets the picture run under the status and navigation bars.
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::All);
}

ZVPublishPictureViewController::~ZVPublishPictureViewController() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(keyboardShowToken_);
    center.removeObserver(keyboardHideToken_);
}

// Requires the screen to be owned by a shared_ptr, since shared_from_this needs an existing owner.
std::shared_ptr<ZVPublishPictureViewController> ZVPublishPictureViewController::self() {
    return std::static_pointer_cast<ZVPublishPictureViewController>(shared_from_this());
}

void ZVPublishPictureViewController::pickImage(gfx::ImagePtr image) {
    // Stored even before the view exists; viewDidLoad applies it to the new image view.
    imagePicked_ = std::move(image);
    if (imageViewPicked_) imageViewPicked_->setImage(imagePicked_);
}

void ZVPublishPictureViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // Kept so the bar's hairline can be hidden while this screen shows and restored afterwards.
    if (auto nav = navigationController())
        navBarHairlineImageView_ = ZVHelp::findHairlineImageViewUnder(nav->navigationBar());
    auto me = self();
    auto& root = *view();
    root.setBackgroundColor(gfx::Color::black());
    setTitle("");
    publishItem_ = ui::BarButtonItem::withTitle("发送  ", ui::BarButtonItem::Style::Plain, {});
    publishItem_->setTarget(me, &ZVPublishPictureViewController::publishAction);
    navigationItem().setRightBarButtonItem(publishItem_);
    auto cancel = ui::BarButtonItem::withTitle("取消", ui::BarButtonItem::Style::Done, {});
    cancel->setTarget(me, &ZVPublishPictureViewController::cancelAction);
    navigationItem().setLeftBarButtonItem(cancel);

    const gfx::Rect bounds = root.bounds();
    imageViewPicked_ = std::make_shared<ui::ImageView>(bounds);
    imageViewPicked_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageViewPicked_->setClipsToBounds(true);
    imageViewPicked_->setImage(imagePicked_);
    imageViewPicked_->setUserInteractionEnabled(true);
    // The tap handler holds the screen weakly, so the image view does not keep its own screen
    // alive.
    std::weak_ptr<ZVPublishPictureViewController> weak = me;
    imageViewPicked_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto screen = weak.lock()) screen->selectPhotoAction();
        }));
    root.addSubview(imageViewPicked_);

    // A 70-point shade from 60% black to clear keeps the white bar items readable over a light
    // picture.
    auto topShade = ui::GradientLayer::layer();
    topShade->setFrame({0, 0, bounds.width(), 70});
    topShade->setColors({gfx::Color::black().withAlpha(0.6), gfx::Color::black().withAlpha(0)});
    imageViewPicked_->layer()->addSublayer(topShade);

    // Created without a frame; resetViewBottomFrame at the end of viewDidLoad places it.
    viewBottom_ = std::make_shared<ui::View>();
    viewBottom_->setBackgroundColor(gfx::Color::clear());
    layerBottomGradient_ = ui::GradientLayer::layer();
    layerBottomGradient_->setColors(
        {gfx::Color::black().withAlpha(0), gfx::Color::black().withAlpha(0.6)});
    viewBottom_->layer()->addSublayer(layerBottomGradient_);
    root.addSubview(viewBottom_);

    textViewDesc_ = std::make_shared<ui::TextView>(gfx::Rect{5, 30, bounds.width() - 10, 40});
    textViewDesc_->setFont(gfx::Font::systemFont(14));
    textViewDesc_->setTextColor(gfx::Color::whiteColor());
    textViewDesc_->setBackgroundColor(colorWithHexColorString("FFFFFF", 0.5));
    textViewDesc_->layer()->setCornerRadius(5);
    textViewDesc_->setTextContainerInset({9, 0, 0, 30});
    textViewDesc_->traits().returnKeyType = ui::ReturnKeyType::Done;
    // The placeholder is real text, so the editing callbacks and publishAction compare against
    // kPlaceholder to tell it from a caption.
    textViewDesc_->setText(kPlaceholder);
    textViewDesc_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(me));
    viewBottom_->addSubview(textViewDesc_);

    labelTextCount_ = std::make_shared<ui::Label>();
    labelTextCount_->setFont(gfx::Font::systemFont(11));
    labelTextCount_->setTextColor(colorWithHexColorString("A8A9AA", 1));
    labelTextCount_->setTextAlignment(gfx::TextAlignment::Right);
    labelTextCount_->setText(countText(0));
    viewBottom_->addSubview(labelTextCount_);

    resetViewBottomFrame();
}

void ZVPublishPictureViewController::resetViewBottomFrame() {
    // Keyboard and text callbacks can arrive before viewDidLoad has built the panel.
    if (!viewBottom_) return;
    const gfx::Rect bounds = view()->bounds();
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::systemFont(14);
    // Measured with the field's own 14-point font and current width, so the panel grows line by
    // line with the caption.
    const double h = gfx::TextLayout::boundingRect(
                         gfx::AttributedString(textViewDesc_->text(), attributes),
                         {textViewDesc_->frame().width(), 1e7}, gfx::UsesLineFragmentOrigin)
                         .height();
    // Example: bounds height 667, no keyboard, h 17 gives a panel at y 596.7 and 70.3 high; a
    // 260-point keyboard lifts it to y 336.7.
    viewBottom_->setFrame(
        {0, bounds.height() - kPanelBase - keyboardHeight_ - h, bounds.width(), h + kPanelBase});
    const gfx::Rect panel = viewBottom_->bounds();
    layerBottomGradient_->setFrame(panel);
    textViewDesc_->setFrame(
        {5, panel.height() - kFieldExtra - 5 - h, panel.width() - 10, h + kFieldExtra});
    // The counter sits at a fixed y 40, inside the caption field's top area, near the right edge.
    labelTextCount_->setFrame({panel.width() - 45, 40, 35, 11});
}

// ---- Appearing

void ZVPublishPictureViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        bar->setBackgroundImage(gfx::Image::named("alpha0"));
        bar->setTranslucent(true);
        // Saved here and put back in viewWillDisappear.
        preBarColor_ = bar->tintColor();
        bar->setTintColor(colorWithHexColorString("ffffff", 1));
    }
    if (navBarHairlineImageView_) navBarHairlineImageView_->setHidden(true);
    ui::Application::shared().setStatusBarHidden(true, false);
    // Observed while on screen only, so a covered screen does not ride on
    // another screen's keyboard.
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Cleared first so repeated appearances never stack a second pair of observers.
    center.removeObserver(keyboardShowToken_);
    center.removeObserver(keyboardHideToken_);
    std::weak_ptr<ZVPublishPictureViewController> weak = self();
    keyboardShowToken_ = center.addObserver(ui::kKeyboardWillShowNotification, {},
                                            [weak](const foundation::Notification& n) {
                                                if (auto s = weak.lock())
                                                    s->keyboardChange(n, true);
                                            });
    keyboardHideToken_ = center.addObserver(ui::kKeyboardWillHideNotification, {},
                                            [weak](const foundation::Notification& n) {
                                                if (auto s = weak.lock())
                                                    s->keyboardChange(n, false);
                                            });
}

void ZVPublishPictureViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        bar->setBackgroundImage(nullptr);
        bar->setTranslucent(false);
        bar->setTintColor(preBarColor_);
    }
    if (navBarHairlineImageView_) navBarHairlineImageView_->setHidden(false);
    ui::Application::shared().setStatusBarHidden(false, false);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(keyboardShowToken_);
    center.removeObserver(keyboardHideToken_);
    // Tokens are reset so the destructor's removal has nothing left to act on.
    keyboardShowToken_.reset();
    keyboardHideToken_.reset();
}

void ZVPublishPictureViewController::keyboardChange(const foundation::Notification& note,
                                                    bool showing) {
    double height = 0;
    if (showing) {
        const gfx::Rect* end = note.userInfo.get<gfx::Rect>(ui::kKeyboardFrameEndUserInfoKey);
        // A show note without an end frame leaves the layout unchanged.
        if (!end) return;
        height = end->height();
    }
    const double duration = note.userInfo.doubleValue(ui::kKeyboardAnimationDurationUserInfoKey);
    // Setting keyboardHeight_ inside the animation lets the panel move with the keyboard over the
    // same duration; hiding sets it to 0.
    ui::View::animate(duration, [this, height] {
        keyboardHeight_ = height;
        resetViewBottomFrame();
    });
}

// ---- Caption

void ZVPublishPictureViewController::textViewDidBeginEditing(ui::TextView& textView) {
    // Clears only the placeholder, never a real caption, when editing starts.
    if (textView.text() == kPlaceholder) textView.setText("");
}

void ZVPublishPictureViewController::textViewDidEndEditing(ui::TextView& textView) {
    if (textView.text().empty()) textView.setText(kPlaceholder);
}

bool ZVPublishPictureViewController::textViewShouldChangeTextInRange(ui::TextView& textView,
                                                                     foundation::TextRange,
                                                                     const std::string& text) {
    // The return key ends editing instead of inserting a line break.
    if (text == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}

void ZVPublishPictureViewController::textViewDidChange(ui::TextView& textView) {
    // Lengths are in UTF-16 units, so the cut and the counter agree with what the text view
    // counts.
    if (foundation::utf16Length(textView.text()) > kMaxLength)
        textView.setText(foundation::utf16Prefix(textView.text(), kMaxLength));
    labelTextCount_->setText(countText(foundation::utf16Length(textView.text())));
    resetViewBottomFrame();
}

void ZVPublishPictureViewController::selectPhotoAction() {
    // A tap on the picture only dismisses the keyboard.
    textViewDesc_->resignFirstResponder();
}

// ---- Sending and closing

void ZVPublishPictureViewController::publishAction() {
    // Disabled until the send ends so a second tap cannot start a second write; the early-return
    // and failure paths enable it again.
    publishItem_->setEnabled(false);
    textViewDesc_->resignFirstResponder();
    std::string caption = withoutLineBreaks(textViewDesc_->text());
    if (mustHasContent_ && (caption.empty() || caption == kPlaceholder)) {
        textViewDesc_->becomeFirstResponder();
        ZVTopMessage::showTopMessage("请填写内容", 1);
        publishItem_->setEnabled(true);
        return;
    }
    // A caption never typed is sent as empty text.
    if (caption == kPlaceholder) caption.clear();
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    auto me = self();
    // The captured shared_ptr keeps the screen alive until the main-queue block has run, even if
    // it is closed meanwhile.
    foundation::DispatchQueue::global().async([me, caption]() mutable {
        // Without a picture no file is written, so the send counts as failed.
        const auto path = me->imagePicked_
                              ? writeJpegToImageCache(*me->imagePicked_, kPictureKilobytes)
                              : std::nullopt;
        if (path) {
            // The size is read back from the written file; if it cannot be read the delegate gets
            // a zero size.
            const auto written = gfx::Image::fromFile(*path);
            const gfx::Size size = written ? written->size() : gfx::Size{};
            // The delegate is told on the background queue, not the main one.
            if (auto d = me->delegate()) d->onPublichPicture(*me, *path, caption, size);
        }
        const bool sent = path.has_value();
        // The screen is let go on the main queue, where its views live; it
        // acts only while still shown (its caller may have closed it).
        foundation::DispatchQueue::main().async([screen = std::move(me), sent] {
            if (!screen->navigationController() && !screen->presentingViewController()) return;
            ui::ProgressHUD::hideHUDForView(screen->view(), true);
            if (sent) {
                // After a send a pushed screen with a delegate stays for the delegate to close.
                screen->close(true);
                return;
            }
            ZVTopMessage::showTopMessage(kSaveFailedText, 1);
            screen->publishItem_->setEnabled(true);
        });
    });
}

bool ZVPublishPictureViewController::isPushed() const {
    auto nav = navigationController();
    // Example: stack [list, this] counts as pushed; stack [this] does not, since the screen is the
    // root, so close dismisses it.
    return nav && nav->viewControllers().size() > 1 && nav->viewControllers().front().get() != this;
}

void ZVPublishPictureViewController::close(bool afterSend) {
    if (!isPushed()) {
        dismissViewController(true);
        return;
    }
    // A caller that is told of the picture closes the screen itself.
    if (afterSend && delegate()) return;
    navigationController()->popViewController(true);
}

void ZVPublishPictureViewController::cancelAction() {
    close(false);
}
