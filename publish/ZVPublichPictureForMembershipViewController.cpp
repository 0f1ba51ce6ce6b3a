/*
 * Builds and runs the compose screen for a picture post. viewDidLoad adds the bar buttons, then
 * initViews lays out a card holding the thumbnail, text view and placeholder, plus the hidden
 * members-only row and tip box. Text edits pass through the TextViewDelegate callbacks, which
 * toggle the placeholder and cut the text to kMaxLength. Publishing and previewing both call
 * makePictureFile on a global queue; it writes the JPEG once under fileMutex_ and shares the path.
 * Results return to the main queue to close the screen, open the viewer or re-enable publishing,
 * and a repeating timer hides the members-only tip on its second tick.
 */
#include "publish/ZVPublichPictureForMembershipViewController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImage+Extensions.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVImageModel.h"
#include "ui/ZVTopMessage.h"

namespace {

// Shown over the empty text view; it is a label, not text in the view, so it never counts toward
// kMaxLength.
constexpr const char* kPlaceholder = "主人要说点什么吗...";

// Every colour on this screen is fully opaque, so the alpha is fixed at 1.
gfx::Color hex(const char* text) {
    return colorWithHexColorString(text, 1);
}

// The recogniser holds only a weak reference, so a tap never keeps the controller alive; once the
// controller is gone the tap does nothing.
template <class T>
std::shared_ptr<ui::TapGestureRecognizer> tapCalling(const std::shared_ptr<T>& target,
                                                     void (T::*method)()) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget([weak = std::weak_ptr<T>(target), method] {
        if (auto t = weak.lock()) ((*t).*method)();
    });
    return tap;
}

}  // namespace

// The picture is kept for the whole life of the screen and may be empty; makePictureFile then
// writes nothing.
ZVPublichPictureForMembershipViewController::ZVPublichPictureForMembershipViewController(
    gfx::ImagePtr image)
    : imageResource_(std::move(image)) {}

// A timer still scheduled would otherwise keep ticking after the controller is gone.
ZVPublichPictureForMembershipViewController::~ZVPublichPictureForMembershipViewController() {
    if (timerForTip_) timerForTip_->invalidate();
}

// Requires the controller to be owned by a shared_ptr, because every closure, target and delegate
// hookup below is built from this pointer.
std::shared_ptr<ZVPublichPictureForMembershipViewController>
ZVPublichPictureForMembershipViewController::self() {
    return std::static_pointer_cast<ZVPublichPictureForMembershipViewController>(
        shared_from_this());
}

void ZVPublichPictureForMembershipViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto me = self();
    // The title item is created with an empty action and then pointed at publishAction through
    // setTarget.
    publishItem_ = ui::BarButtonItem::withTitle("发布  ", ui::BarButtonItem::Style::Plain, {});
    publishItem_->setTarget(me, &ZVPublichPictureForMembershipViewController::publishAction);
    navigationItem().setRightBarButtonItem(publishItem_);
    auto cancel = ui::BarButtonItem::withTitle("取消", ui::BarButtonItem::Style::Done, {});
    cancel->setTarget(me, &ZVPublichPictureForMembershipViewController::cancelAction);
    navigationItem().setLeftBarButtonItem(cancel);
    // Views are built only after the bar items exist, so publishItem_ is set before any tap can
    // reach publishAction.
    initViews();
}

void ZVPublichPictureForMembershipViewController::initViews() {
    auto me = self();
    auto& root = *view();
    root.setBackgroundColor(hex("f2f2f2"));
    const gfx::Rect bounds = root.bounds();

    // Added first, so it lies beneath the card; taps outside the card reach it and end editing.
    auto background = std::make_shared<ui::View>(bounds);
    background->setBackgroundColor(gfx::Color::clear());
    background->addGestureRecognizer(
        tapCalling(me, &ZVPublichPictureForMembershipViewController::clickForBackground));
    root.addSubview(background);

    // Keeps a 12-point margin on each side; on a 375-point-wide screen the card is 351 wide.
    const gfx::Rect cardFrame{12, 12, bounds.size.width - 24, 172};
    auto card = std::make_shared<ui::View>(cardFrame);
    card->setBackgroundColor(gfx::Color::whiteColor());
    card->layer()->setCornerRadius(5);
    root.addSubview(card);

    thumbnail_ = std::make_shared<ui::ImageView>(gfx::Rect{7, 7, 66, 66});
    thumbnail_->setImage(imageResource_);
    thumbnail_->setContentMode(ui::ContentMode::ScaleAspectFill);
    thumbnail_->setClipsToBounds(true);
    thumbnail_->layer()->setCornerRadius(5);
    // Image views ignore touches by default, so the preview tap needs this.
    thumbnail_->setUserInteractionEnabled(true);
    thumbnail_->addGestureRecognizer(
        tapCalling(me, &ZVPublichPictureForMembershipViewController::clickForImage));
    card->addSubview(thumbnail_);

    // The thumbnail ends at 73, so the text starts at 78. On a 351-wide card the text view is 351
    // - 7 - 78 = 266 wide and 172 - 12 = 160 tall.
    const double textLeft = thumbnail_->frame().maxX() + 5;
    textViewEdit_ = std::make_shared<ui::TextView>(
        gfx::Rect{textLeft, 5, cardFrame.size.width - 7 - textLeft, cardFrame.size.height - 7 - 5});
    textViewEdit_->setBackgroundColor(gfx::Color::whiteColor());
    textViewEdit_->setTextColor(gfx::Color::black());
    textViewEdit_->setFont(gfx::Font::systemFont(14));
    textViewEdit_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(me));
    card->addSubview(textViewEdit_);

    // Starts with zero size; sizeToFit below gives it the size of its text, placed 2 points right
    // of the text view's left edge.
    labelPlaceholder_ =
        std::make_shared<ui::Label>(gfx::Rect{thumbnail_->frame().maxX() + 7, 7, 0, 0});
    labelPlaceholder_->setText(kPlaceholder);
    labelPlaceholder_->setTextColor(hex("c7c7c7"));
    labelPlaceholder_->setFont(gfx::Font::systemFont(14));
    labelPlaceholder_->sizeToFit();
    // Lets taps fall through to the text view under it.
    labelPlaceholder_->setUserInteractionEnabled(false);
    card->addSubview(labelPlaceholder_);

    // The members-only row: built, but nothing ever shows it.
    membershipButton_ =
        std::make_shared<ui::Button>(gfx::Rect{15, cardFrame.maxY() - 12 - 30, 80, 30});
    membershipButton_->setBackgroundColor(gfx::Color::clear());
    membershipButton_->addTarget(me, &ZVPublichPictureForMembershipViewController::clickMembership,
                                 ui::ControlEvents::TouchUpInside);
    auto icon = gfx::Image::named("membership_options");
    // A missing image gives a zero size, so the label below then starts at x = 4.
    const gfx::Size iconSize = icon ? icon->size() : gfx::Size{};
    iconMembershipCheck_ = std::make_shared<ui::ImageView>(
        gfx::Rect{0, (30 - iconSize.height) / 2, iconSize.width, iconSize.height});
    iconMembershipCheck_->setImage(icon);
    membershipButton_->addSubview(iconMembershipCheck_);
    auto label = std::make_shared<ui::Label>();
    label->setText("会员限定");
    label->setTextColor(gfx::Color::black());
    label->setFont(gfx::Font::systemFont(13));
    label->sizeToFit();
    const gfx::Size labelSize = label->frame().size;
    label->setFrame(
        {iconSize.width + 4, (30 - labelSize.height) / 2, labelSize.width, labelSize.height});
    label->setUserInteractionEnabled(false);
    membershipButton_->addSubview(label);
    membershipButton_->setHidden(true);
    root.addSubview(membershipButton_);

    // Centred horizontally and set 60 points above the screen's middle. On a 375 by 667 view it
    // lands at x 112.5, y 250.5.
    membershipSpace_ = std::make_shared<ui::View>(
        gfx::Rect{(bounds.size.width - 150) / 2, bounds.size.height / 2 - 60 - 23, 150, 46});
    membershipSpace_->setBackgroundColor(hex("484848"));
    membershipSpace_->layer()->setCornerRadius(5);
    membershipSpace_->setHidden(true);
    root.addSubview(membershipSpace_);
    // Uses the box's frame and is added after it, so the text is drawn centred on top of the box.
    labelMembershipTip_ = std::make_shared<ui::Label>(membershipSpace_->frame());
    labelMembershipTip_->setTextColor(hex("c7c7c7"));
    labelMembershipTip_->setFont(gfx::Font::systemFont(15));
    labelMembershipTip_->setTextAlignment(gfx::TextAlignment::Center);
    labelMembershipTip_->setHidden(true);
    root.addSubview(labelMembershipTip_);
}

void ZVPublichPictureForMembershipViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    // Stops the tip timer when the screen goes away, so no tick runs on a hidden screen; reset
    // also drops the pointer startTimer checks.
    if (timerForTip_) timerForTip_->invalidate();
    timerForTip_.reset();
}

void ZVPublichPictureForMembershipViewController::textViewDidBeginEditing(ui::TextView&) {
    labelPlaceholder_->setHidden(true);
}

void ZVPublichPictureForMembershipViewController::textViewDidEndEditing(ui::TextView& textView) {
    // The placeholder comes back only if the user left the view empty.
    if (textView.text().empty()) labelPlaceholder_->setHidden(false);
}

void ZVPublichPictureForMembershipViewController::textViewDidChange(ui::TextView& textView) {
    // Covers pasted text too, since the check runs after every change. A 150-unit paste is cut to
    // its first 140 units.
    if (foundation::utf16Length(textView.text()) > kMaxLength)
        textView.setText(foundation::utf16Prefix(textView.text(), kMaxLength));
}

void ZVPublichPictureForMembershipViewController::clickForBackground() {
    // Only resigns when the text view is actually editing, so a tap on the background while idle
    // does nothing.
    if (textViewEdit_->isEditing()) textViewEdit_->resignFirstResponder();
}

std::optional<std::string> ZVPublichPictureForMembershipViewController::localPath() const {
    // Locked because makePictureFile may be setting localPath_ on another thread.
    std::lock_guard lock(fileMutex_);
    return localPath_;
}

std::optional<std::string> ZVPublichPictureForMembershipViewController::makePictureFile() {
    // The lock is held across the whole write, so a publish and a preview started together write
    // one file; the second caller gets the first caller's path.
    std::lock_guard lock(fileMutex_);
    if (localPath_) return localPath_;
    if (!imageResource_) return std::nullopt;
    // On failure localPath_ stays empty, so the next call tries to write again.
    localPath_ = writeJpegToImageCache(*imageResource_, kPictureKilobytes);
    return localPath_;
}

void ZVPublichPictureForMembershipViewController::publishAction() {
    // Disabled at once so a second tap cannot start a second publish; it is re-enabled only on
    // failure.
    publishItem_->setEnabled(false);
    // The text and the flag are read here on the main thread, because the background task must not
    // touch the views.
    const std::string text = textViewEdit_->text();
    const bool forMembership = isForMembership_;
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    auto me = self();
    // Captures a strong pointer, so the controller lives until the main-queue step below has run.
    foundation::DispatchQueue::global().async([me, text, forMembership] {
        bool handedOver = false;
        if (auto path = me->makePictureFile()) {
            // The size of what was written, not of the picture in memory.
            if (auto written = gfx::Image::fromFile(*path)) {
                // With no delegate the picture still counts as handed over, and the screen closes.
                if (auto d = me->delegate())
                    d->onPublichPicture(*me, *path, text, written->size(), forMembership);
                handedOver = true;
            }
        }
        foundation::DispatchQueue::main().async([me, handedOver] {
            ui::ProgressHUD::hideHUDForView(me->view(), true);
            if (handedOver) {
                // On success the screen dismisses itself; the error message is shown only on
                // failure.
                me->cancelAction();
                return;
            }
            ZVTopMessage::showTopMessage(kSaveFailedText, 1);
            me->publishItem_->setEnabled(true);
        });
    });
}

void ZVPublichPictureForMembershipViewController::clickForImage() {
    auto me = self();
    // Writing the file may be slow, so the model is built off the main thread.
    foundation::DispatchQueue::global().async([me] {
        auto model = std::make_shared<ZVImageModel>();
        model->setImageThumb(me->imageResource_);
        if (auto path = me->makePictureFile())
            model->setImageUrl(*path);
        else
            model->setOriginalImage(me->imageResource_);  // still viewable without the file
        foundation::DispatchQueue::main().async([me, model] {
            // The viewer is presented from the main queue, since it changes the view hierarchy.
            me->presentViewController(
                ZVImageDetailViewController::initWithImageModels({model}, 1, {}), true);
        });
    });
}

void ZVPublichPictureForMembershipViewController::clickMembership() {
    // Toggles on each tap; the icon and tip text follow the new value, and publishAction passes it
    // to the delegate.
    isForMembership_ = !isForMembership_;
    iconMembershipCheck_->setImage(
        gfx::Image::named(isForMembership_ ? "membership_options_ok" : "membership_options"));
    labelMembershipTip_->setText(isForMembership_ ? "只限定会员可见" : "取消会员限定");
    membershipSpace_->setHidden(false);
    labelMembershipTip_->setHidden(false);
    // The tip box and its label are both shown just above, and startTimer hides them again.
    startTimer();
}

void ZVPublichPictureForMembershipViewController::startTimer() {
    // A new tap drops any running timer, so the 1.5-second hide is counted again from the latest
    // tap.
    if (timerForTip_) timerForTip_->invalidate();
    timerForTip_.reset();
    startTimerForTip_ = false;
    std::weak_ptr<ZVPublichPictureForMembershipViewController> weak = self();
    // Repeats until updateTimerForTip invalidates it; the weak capture means a pending tick never
    // keeps the controller alive.
    timerForTip_ = foundation::Timer::scheduled(kTipSeconds, true, [weak](foundation::Timer&) {
        if (auto me = weak.lock()) me->updateTimerForTip();
    });
    // This first tick only sets startTimerForTip_, which is why the flag is cleared just before.
    timerForTip_->fire();
}

// The first tick is the one fired at once; the next, 1.5 s later, hides the tip.
void ZVPublichPictureForMembershipViewController::updateTimerForTip() {
    if (!startTimerForTip_) {
        startTimerForTip_ = true;
        return;
    }
    membershipSpace_->setHidden(true);
    labelMembershipTip_->setHidden(true);
    // Invalidating here stops the repeating timer after the one tick that hides the tip.
    if (timerForTip_) timerForTip_->invalidate();
    timerForTip_.reset();
}

void ZVPublichPictureForMembershipViewController::cancelAction() {
    // Called after a successful publish as well as by the cancel button.
    dismissViewController(true);
}
