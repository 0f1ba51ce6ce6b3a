/*
 * Builds the message input bar: a 44-point strip with an optional type icon, a bordered text view
 * and an optional switch button, plus an optional 100-point panel of picture, camera and voice
 * buttons at the bottom of the bar. Instances come from create, because both init steps call
 * shared_from_this, which needs an existing shared owner. initTextView must run before
 * initExternalSpace and before any setter that touches the text view. currentInputType_ moves
 * between 0, 1 and 2: editing or showing the bar sets 1, and opening the panel sets 2. Send, panel
 * and button actions reach the delegate through tell or didSendTextAction.
 */
#include "messaging/screens/ZVMessageInputView.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kStripHeight = 44;
constexpr double kPanelHeight = 100;

const char* iconImageName(unsigned type) {
    // Type 1 picks the ticket icon; every other value picks the text icon.
    return type == 1 ? "message_type_ticket" : "message_type_text";
}

}  // namespace

std::shared_ptr<ZVMessageInputView> ZVMessageInputView::create(const gfx::Rect& frame,
                                                               bool showIcon, bool showExternal) {
    auto bar = std::make_shared<ZVMessageInputView>(frame, showIcon, showExternal);
    // Called after construction because these steps take shared_from_this, which needs the shared
    // owner to exist.
    bar->initTextView();
    bar->initExternalSpace();
    return bar;
}

ZVMessageInputView::ZVMessageInputView(const gfx::Rect& frame, bool showIcon, bool showExternal)
    : ui::View(frame), showIcon_(showIcon), showExternal_(showExternal) {
    setBackgroundColor(gfx::Color::whiteColor());
}

void ZVMessageInputView::initTextView() {
    const double w = frame().width();
    textViewSpace_ = std::make_shared<ui::View>(gfx::Rect{0, 0, w, kStripHeight});
    textViewSpace_->setBackgroundColor(gfx::Color::whiteColor());
    // Without the panel the strip is the whole bar and grows with it.
    if (!showExternal_) textViewSpace_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
    addSubview(textViewSpace_);

    double x = 9;
    if (showIcon_) {
        auto image = gfx::Image::named(iconImageName(0));
        const gfx::Size size = image ? image->size() : gfx::Size{};
        iconView_ = std::make_shared<ui::ImageView>(image);
        iconView_->setFrame({9, (kStripHeight - size.height) / 2, size.width, size.height});
        textViewSpace_->addSubview(iconView_);
        // The text view starts 9 points after the icon.
        x = iconView_->frame().maxX() + 9;
    }
    // Without a switch, the text view runs to 9 points from the right edge.
    double width = w - x - 9;
    if (showExternal_) {
        auto image = gfx::Image::named("message_otherway");
        const gfx::Size size = image ? image->size() : gfx::Size{};
        buttonSwitch_ = std::make_shared<ui::Button>(gfx::Rect{
            w - 9 - size.width, (kStripHeight - size.height) / 2, size.width, size.height});
        buttonSwitch_->setImage(image, ui::ControlState::Normal);
        buttonSwitch_->setImage(image, ui::ControlState::Highlighted);
        setEnlargeEdgeWithTop(*buttonSwitch_, 10, 10, 10, 10);
        std::weak_ptr<ZVMessageInputView> weak =
            std::static_pointer_cast<ZVMessageInputView>(shared_from_this());
        buttonSwitch_->addTarget(
            [weak](ui::Control&) {
                if (auto self = weak.lock()) self->onClickSwitch();
            },
            ui::ControlEvents::TouchUpInside);
        textViewSpace_->addSubview(buttonSwitch_);
        // Leaves 9 points between the text view and the switch and 9 after the switch: with x 9, a
        // 375-point bar and a 30-point switch, the width is 318.
        width = w - x - size.width - 18;
    }
    // A height of 32 at y 6 centres the text view in the 44-point strip.
    textView_ = std::make_shared<ZVMessageTextView>(gfx::Rect{x, 6, width, 32});
    textView_->layer()->setCornerRadius(3);
    textView_->layer()->setBorderColor(colorWithHexColorString("dedede", 1));
    textView_->layer()->setBorderWidth(0.7);
    textView_->setBackgroundColor(gfx::Color::whiteColor());
    textView_->setFont(gfx::Font::systemFont(16));
    textView_->setDelegate(std::static_pointer_cast<ZVMessageInputView>(shared_from_this()));
    textViewSpace_->addSubview(textView_);
}

void ZVMessageInputView::initExternalSpace() {
    const gfx::Rect f = frame();
    externalSpaceView_ = std::make_shared<ui::View>(
        gfx::Rect{0, f.height() - kPanelHeight, f.width(), kPanelHeight});
    externalSpaceView_->setBackgroundColor(colorWithHexColorString("ECEEF0", 1));
    externalSpaceView_->setHidden(true);
    addSubview(externalSpaceView_);

    std::weak_ptr<ZVMessageInputView> weak =
        std::static_pointer_cast<ZVMessageInputView>(shared_from_this());
    double x = 15;
    // Lays the buttons out left to right from x 15, with 15 points between them, each vertically
    // centred in the panel.
    auto make = [&](const char* imageName, void (ZVMessageInputView::*action)()) {
        auto image = gfx::Image::named(imageName);
        const gfx::Size size = image ? image->size() : gfx::Size{};
        auto button = std::make_shared<ui::Button>(
            gfx::Rect{x, (kPanelHeight - size.height) / 2, size.width, size.height});
        button->setImage(image, ui::ControlState::Normal);
        button->layer()->setCornerRadius(3);
        button->addTarget(
            [weak, action](ui::Control&) {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            ui::ControlEvents::TouchUpInside);
        externalSpaceView_->addSubview(button);
        x += size.width + 15;
        return button;
    };
    btnPhotoLibrary_ = make("message_choosepic", &ZVMessageInputView::onClickPhotoLibrary);
    btnCamera_ = make("message_takepic", &ZVMessageInputView::onClickCamera);
    btnVoice_ = make("message_takepic", &ZVMessageInputView::onClickVoice);
}

void ZVMessageInputView::setIconType(unsigned type) {
    if (!showIcon_) return;
    iconType_ = type;
    // Values above 1 are stored but leave the icon unchanged; a bar without the icon ignores the
    // call entirely.
    if (type <= 1 && iconView_) iconView_->setImage(gfx::Image::named(iconImageName(type)));
}

void ZVMessageInputView::setHidden(bool hidden, bool clearContent) {
    const bool wasHidden = isHidden();
    ui::View::setHidden(hidden);
    // Only a change from hidden to shown resets to keyboard input and closes the panel; clearing
    // the text happens on every call that asks for it.
    if (wasHidden && !hidden) {
        currentInputType_ = 1;
        if (showExternal_) externalSpaceView_->setHidden(true);
    }
    if (clearContent) textView_->setText("");
}

double ZVMessageInputView::getTextViewSpaceHeight() const {
    // Adds 6 points above and below the text view, matching its y of 6 in the strip.
    return textView_->frame().height() + 12;
}

std::size_t ZVMessageInputView::numberOfLines(const std::string& text) {
    // Counts the newline characters plus two: text with one newline counts as three.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 2;
}

void ZVMessageInputView::adjustTextViewHeightBy(double change) {
    gfx::Rect f = textView_->frame();
    f.size.height += change;
    textView_->setFrame(f);
    const std::size_t n =
        std::max(textView_->numberOfLinesOfText(), numberOfLines(textView_->text()));
    textView_->setContentInset(n >= 6 ? gfx::EdgeInsets{4, 0, 4, 0} : gfx::EdgeInsets{});
    if (showExternal_) {
        gfx::Rect p = externalSpaceView_->frame();
        // The panel moves by the same amount the text view grows.
        p.origin.y += change;
        externalSpaceView_->setFrame(p);
    }
    textView_->setScrollEnabled(true);
    if (n >= 6) {
        const double height = textView_->frame().height();
        // Scrolls so the bottom of the content is visible, and never to a negative offset when the
        // content is shorter than the view.
        textView_->setContentOffset({0, std::max(0.0, textView_->contentSize().height - height)},
                                    true);
        const std::size_t length = foundation::utf16Length(textView_->text());
        // Lengths are counted in UTF-16 units, as the text range expects; the range starts two
        // units before the end.
        if (length >= 2) textView_->scrollRangeToVisible({length - 2, 1});
    }
}

void ZVMessageInputView::tell(void (ZVMessageInputViewDelegate::*method)(ZVMessageInputView&)) {
    // Does nothing when no delegate is set.
    if (auto d = delegate()) ((*d).*method)(*this);
}

void ZVMessageInputView::onClickSwitch() {
    if (!showExternal_) return;
    // From state 0 the panel opens and the delegate is told; while the keyboard is up, the panel
    // replaces it as the keyboard closes; otherwise the panel closes and the keyboard returns.
    if (currentInputType_ == 0) {
        externalSpaceView_->setHidden(false);
        currentInputType_ = 2;
        tell(&ZVMessageInputViewDelegate::messageInputViewDidBeginExternal);
    } else if (textView_->isFirstResponder()) {
        currentInputType_ = 2;
        externalSpaceView_->setHidden(false);
        textView_->resignFirstResponder();
    } else {
        currentInputType_ = 1;
        externalSpaceView_->setHidden(true);
        textView_->becomeFirstResponder();
    }
}

void ZVMessageInputView::onClickPhotoLibrary() {
    tell(&ZVMessageInputViewDelegate::didPickerFromPhotoLibrary);
}

void ZVMessageInputView::onClickCamera() {
    tell(&ZVMessageInputViewDelegate::didPickerFromCamera);
}

void ZVMessageInputView::onClickVoice() {
    tell(&ZVMessageInputViewDelegate::didRecordVoice);
}

bool ZVMessageInputView::textViewShouldChangeTextInRange(ui::TextView& textView,
                                                         foundation::TextRange,
                                                         const std::string& replacement) {
    // Only a replacement that is exactly one newline counts as send; it is swallowed, so Return
    // never enters the text.
    if (replacement != "\n") return true;
    // Keeps the bar alive while the delegate runs, in case the delegate releases it.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->didSendTextAction(*this, textView);
    return false;
}

void ZVMessageInputView::textViewDidBeginEditing(ui::TextView&) {
    currentInputType_ = 1;
    if (showExternal_) externalSpaceView_->setHidden(true);
    tell(&ZVMessageInputViewDelegate::messageInputViewDidBeginEditing);
}

void ZVMessageInputView::textViewDidChange(ui::TextView& textView) {
    // After each change, text longer than kMaxTextLength UTF-16 units is cut back to that length,
    // pasted text included.
    if (foundation::utf16Length(textView.text()) > kMaxTextLength)
        textView.setText(foundation::utf16Prefix(textView.text(), kMaxTextLength));
}

void ZVMessageInputView::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    context.setFillColor(gfx::Color::whiteColor());
    context.fillRect(rect);
    context.setFillColor(colorWithHexColorString("dedede", 1));
    // Draws a 0.1-point line in the border grey along the top edge.
    context.fillRect({0, 0, bounds().width(), 0.1});
}
