/*
 * Builds and runs a full-screen link entry panel: a dimmed backdrop that closes it, a rounded card
 * with two text fields and a confirm button, and a keyboard watcher that lifts the card. create
 * must be used rather than the constructor alone, because setup and the watcher need a weak
 * reference to a view that is already shared. show adds the view to the application's first
 * window; confirming validates and normalises the entries, tells the delegate and removes the
 * view, while closing removes it silently. Every callback holds the view weakly and does nothing
 * once it is gone.
 */
#include "publish/ZVAddLinkView.h"

#include <algorithm>

#include "app/ZVLinkTools.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyboardWatcher.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {

// Sizes in points. kAboveKeyboard is the gap kept between the card's bottom and the keyboard's
// top.
constexpr double kCardHeight = 230;
constexpr double kCardMargin = 22;
constexpr double kFieldInset = 26;
constexpr double kFieldHeight = 40;
constexpr double kAboveKeyboard = 5;

// The common look of both fields: 12-point text in the given hex colour, a white fill, a thin grey
// rounded border and an always-shown left view, which each caller supplies.
std::shared_ptr<ui::TextField> makeField(const gfx::Rect& frame, const char* placeholder,
                                         const char* textColor) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setFont(gfx::Font::systemFont(12));
    field->setTextColor(colorWithHexColorString(textColor, 1));
    field->setBackgroundColor(gfx::Color::whiteColor());
    field->layer()->setBorderWidth(0.5);
    field->layer()->setBorderColor(colorWithHexColorString("c9c9c9", 1));
    field->layer()->setCornerRadius(6);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    return field;
}

}  // namespace

std::shared_ptr<ZVAddLinkView> ZVAddLinkView::create() {
    auto view = std::make_shared<ZVAddLinkView>();
    view->setupView();
    // Weak, so the watcher stored inside the view does not keep its own owner alive.
    std::weak_ptr<ZVAddLinkView> weak = view;
    // Inside the keyboard's own animation.
    view->keyboard_ = std::make_unique<ui::KeyboardWatcher>([weak](double height) {
        auto self = weak.lock();
        // While hidden, keyboard changes are ignored and the stored height stays at its last
        // value.
        if (!self || self->isHidden()) return;
        self->keyboardHeight_ = height;
        self->resetViewBottomFrame();
    });
    // Stays hidden until show.
    view->setHidden(true);
    return view;
}

// Takes the main screen's bounds at construction.
ZVAddLinkView::ZVAddLinkView() : ui::View(ui::Screen::main().bounds()) {}

ZVAddLinkView::~ZVAddLinkView() = default;

void ZVAddLinkView::setupView() {
    const gfx::Rect b = bounds();
    // shared_from_this needs an owning shared_ptr, which is why create calls setupView only after
    // make_shared.
    std::weak_ptr<ZVAddLinkView> weak = std::static_pointer_cast<ZVAddLinkView>(shared_from_this());
    // Makes a tap recognizer that calls a member action through a weak reference, so it does
    // nothing once the view is gone.
    auto onTap = [weak](void (ZVAddLinkView::*action)()) {
        return std::make_shared<ui::TapGestureRecognizer>([weak, action](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
    };

    auto backdrop = std::make_shared<ui::View>(b);
    backdrop->setBackgroundColor(colorWithHexColorString("000000", 0.8F));
    backdrop->addGestureRecognizer(onTap(&ZVAddLinkView::closeAction));
    addSubview(backdrop);

    // The card is centred vertically and inset kCardMargin on each side. On a 375×667 screen that
    // gives x 22, y (667 − 230) / 2 = 218.5 and width 331.
    viewContent_ = std::make_shared<ui::View>(gfx::Rect{kCardMargin, (b.height() - kCardHeight) / 2,
                                                        b.width() - 2 * kCardMargin, kCardHeight});
    viewContent_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    viewContent_->layer()->setCornerRadius(14);
    // The card sits above the backdrop, so a tap on it only takes focus away and does not close
    // the panel.
    viewContent_->addGestureRecognizer(onTap(&ZVAddLinkView::resignFocusAction));
    addSubview(viewContent_);

    // The fields and button span the card less kFieldInset on each side: 331 − 52 = 279 on a
    // 375-wide screen.
    const double width = viewContent_->bounds().width() - 2 * kFieldInset;
    textFieldLinkName_ =
        makeField({kFieldInset, 30, width, kFieldHeight}, "输入链接显示的文字", "ff800f");
    auto icon = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 39.5, 40});
    icon->setImage(gfx::Image::named("videopost_link_highlight"));
    icon->setContentMode(ui::ContentMode::Center);
    textFieldLinkName_->setLeftView(icon);
    viewContent_->addSubview(textFieldLinkName_);

    // The controls stack down the card: name at y 30, address 15 below it at y 85, button 30 below
    // that at y 155. Each is 40 tall, so the stack ends at 195 inside the 230-point card.
    textFieldLinkUrl_ =
        makeField({kFieldInset, textFieldLinkName_->frame().maxY() + 15, width, kFieldHeight},
                  "输入链接", "898989");
    // A blank 12-point left view pads the text away from the border.
    textFieldLinkUrl_->setLeftView(std::make_shared<ui::View>(gfx::Rect{0, 0, 12, kFieldHeight}));
    viewContent_->addSubview(textFieldLinkUrl_);

    finishButton_ = std::make_shared<ui::Button>(
        gfx::Rect{kFieldInset, textFieldLinkUrl_->frame().maxY() + 30, width, kFieldHeight});
    finishButton_->setTitle("确定");
    finishButton_->setTitleColor(gfx::Color::black());
    finishButton_->titleLabel()->setFont(gfx::Font::systemFont(15));
    finishButton_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    finishButton_->layer()->setCornerRadius(6);
    finishButton_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->finishAction();
        },
        ui::ControlEvents::TouchUpInside);
    viewContent_->addSubview(finishButton_);
}

void ZVAddLinkView::show() {
    const auto windows = ui::Application::shared().windows();
    // With no window, nothing happens and the panel stays hidden.
    if (windows.empty()) return;
    windows.front()->addSubview(shared_from_this());
    setHidden(false);
    // Focusing the name field raises the keyboard, which the watcher uses to lift the card.
    textFieldLinkName_->becomeFirstResponder();
}

std::string ZVAddLinkView::normalizedLink(const std::string& entry) {
    // Each helper returns an optional and the first engaged result wins, so an entry that yields
    // both a key and a web address reports the key.
    if (auto key = ZVLinkTools::getTaobaoKeyString(entry)) return *key;
    if (auto web = ZVLinkTools::getHttpString(entry)) return *web;
    // Entries neither helper recognises get the prefix prepended to the text as typed.
    return "http://" + entry;
}

void ZVAddLinkView::finishAction() {
    const auto keep = shared_from_this();  // the window may hold the last reference
    std::string name = textFieldLinkName_->text();
    std::string link = textFieldLinkUrl_->text();
    // When isNull holds for the address, the name is cleared too, so the delegate receives two
    // empty strings.
    if (isNull(link)) {
        name.clear();
    } else {
        link = normalizedLink(link);
        if (isNull(name)) {
            // A missing name keeps the panel open, entries intact, and shows a top message instead
            // of reporting.
            ZVTopMessage::showTopMessage("链接显示文字不能为空", 1);
            return;
        }
    }
    endEditing(true);
    if (auto d = delegate()) d->addLink(*this, name, link);
    // Removal leaves the field texts in place, so the next show starts with them.
    removeFromSuperview();
}

void ZVAddLinkView::closeAction() {
    // Keeps the view alive while it removes itself from the window that may own it.
    const auto keep = shared_from_this();
    endEditing(true);
    removeFromSuperview();
}

void ZVAddLinkView::resignFocusAction() {
    // Both fields are resigned because either one may hold focus.
    textFieldLinkName_->resignFirstResponder();
    textFieldLinkUrl_->resignFirstResponder();
}

void ZVAddLinkView::resetViewBottomFrame() {
    const double h = bounds().height();
    gfx::Rect card = viewContent_->frame();
    // The card stays centred unless the keyboard would cover it; in that case its bottom sits
    // kAboveKeyboard above the keyboard. On a 667 screen with a 260 keyboard: centred y 218.5
    // against 667 − 260 − 230 − 5 = 172, so y becomes 172. With height 0 the second value is 432,
    // and the card returns to 218.5.
    card.origin.y =
        std::min((h - card.height()) / 2, h - keyboardHeight_ - card.height() - kAboveKeyboard);
    viewContent_->setFrame(card);
}
