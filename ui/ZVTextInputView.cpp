/*
 * Builds a full-screen overlay with a dark blur, a text area and a button bar that rests on the
 * keyboard. create builds the view first and the subviews after, because setupView needs
 * shared_from_this and so cannot run in the constructor. A keyboard watcher then reflows the
 * layout through placeBottom. show puts the overlay on the first window and focuses the text;
 * close and finish end editing and remove it, and finish first checks the length and tells the
 * delegate.
 */
#include "ui/ZVTextInputView.h"

#include "messaging/ZVMessageTextView.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {
constexpr double kBar = 40;
}

// Only the font, colour, line spacing and alignment are carried into the attributes.
gfx::TextAttributes ZVTextInputAttributes::textAttributes() const {
    gfx::TextAttributes a;
    a.font = font;
    a.foregroundColor = foregroundColor;
    gfx::ParagraphStyle p;
    p.lineSpacing = lineSpacing;
    p.alignment = alignment;
    a.paragraphStyle = p;
    return a;
}

std::shared_ptr<ZVTextInputView> ZVTextInputView::create() {
    auto view = std::make_shared<ZVTextInputView>();
    view->setupView();
    std::weak_ptr<ZVTextInputView> weak = view;
    view->keyboard_ = std::make_unique<ui::KeyboardWatcher>([weak](double height) {
        auto self = weak.lock();
        // Keyboard changes are ignored while the overlay is hidden. The weak capture keeps the
        // watcher from holding the view alive.
        if (!self || self->isHidden()) return;
        self->keyboardHeight_ = height;
        self->placeBottom();
    });
    view->setHidden(true);
    return view;
}

ZVTextInputView::ZVTextInputView() : ui::View(ui::Screen::main().bounds()) {}

ZVTextInputView::~ZVTextInputView() = default;

void ZVTextInputView::setupView() {
    const gfx::Rect b = bounds();
    auto blur = std::make_shared<ui::VisualEffectView>(
        ui::BlurEffect::effectWithStyle(ui::BlurEffect::Style::Dark), b);
    blur->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(blur);
    setBackgroundColor(gfx::Color::clear());

    viewBottom_ =
        std::make_shared<ui::View>(gfx::Rect{0, 0, b.width(), b.height() - kBar - keyboardHeight_});
    viewBottom_->setBackgroundColor(gfx::Color::clear());
    addSubview(viewBottom_);

    textViewDesc_ = std::make_shared<ZVMessageTextView>(gfx::Rect{});
    textViewDesc_->setPlaceHolder("请输入评论内容");
    textViewDesc_->setFont(attributes_.font);
    textViewDesc_->setTextColor(attributes_.foregroundColor);
    textViewDesc_->setBackgroundColor(gfx::Color::clear());
    std::weak_ptr<ui::TextViewDelegate> self =
        std::static_pointer_cast<ZVTextInputView>(shared_from_this());
    textViewDesc_->setDelegate(self);
    viewBottom_->addSubview(textViewDesc_);

    viewOperation_ = std::make_shared<ui::View>();
    viewOperation_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    addSubview(viewOperation_);

    std::weak_ptr<ZVTextInputView> weak =
        std::static_pointer_cast<ZVTextInputView>(shared_from_this());
    // Each button is sized to its image and has its tap area enlarged by 12. It calls its member
    // action through a weak reference, so the button does not keep the view alive.
    auto makeButton = [&](const char* image, void (ZVTextInputView::*action)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setImage(gfx::Image::named(image));
        button->sizeToFit();
        setEnlargeEdge(*button, 12);
        button->addTarget(
            [weak, action](ui::Control&) {
                if (auto s = weak.lock()) ((*s).*action)();
            },
            ui::ControlEvents::TouchUpInside);
        viewOperation_->addSubview(button);
        return button;
    };
    closeButton_ = makeButton("gray_close", &ZVTextInputView::closeAction);
    okButton_ = makeButton("subtitle_ok", &ZVTextInputView::finishAction);
    placeBottom();
}

void ZVTextInputView::placeBottom() {
    const gfx::Rect b = bounds();
    // The text area fills the space above a 40-point bar that sits on the keyboard. On an 812-high
    // screen with a 336 keyboard, the area is 436 tall and the bar spans y 436 to 476.
    viewBottom_->setFrame({0, 0, b.width(), b.height() - kBar - keyboardHeight_});
    const gfx::Rect vb = viewBottom_->bounds();
    // The text is inset 37 on each side and 12 above and below.
    textViewDesc_->setFrame({37, 12, vb.width() - 74, vb.height() - 24});
    viewOperation_->setFrame({0, viewBottom_->frame().maxY(), b.width(), kBar});
    const gfx::Size cs = closeButton_->frame().size, os = okButton_->frame().size;
    closeButton_->setFrame({12, (kBar - cs.height) / 2, cs.width, cs.height});
    okButton_->setFrame({b.width() - 12 - os.width, (kBar - os.height) / 2, os.width, os.height});
}

void ZVTextInputView::show() {
    const auto windows = ui::Application::shared().windows();
    // With no window the call does nothing, and the view stays hidden.
    if (windows.empty()) return;
    windows.front()->addSubview(shared_from_this());
    setHidden(false);
    textViewDesc_->becomeFirstResponder();
}

void ZVTextInputView::closeAction() {
    endEditing(true);
    removeFromSuperview();
}

void ZVTextInputView::finishAction() {
    const std::string text = textViewDesc_->text();
    // Length is counted in UTF-16 units. With the default minimum of 1, an empty text is refused
    // with a toast and the overlay stays open.
    if (static_cast<std::int64_t>(foundation::utf16Length(text)) < minLenght_) {
        ZVTopMessage::showTopMessage("不能为空", 1);
        return;
    }
    if (auto d = delegate()) d->didEndTagInput(*this, text);
    endEditing(true);
    removeFromSuperview();
}
