/*
 * Draws the rounded box of an alert or action sheet. build replaces every subview with labels, the
 * caller's text fields and buttons made from the specs. It keeps buttons_ in spec order and wires
 * each tap to `pressed` with that index. fit then stacks the parts for a width and sets the box's
 * own height, so it must follow build. The free functions serve dialog code: they record a shown
 * dialog in the ui::testing list, pick a window for it and lay a dimming overlay over that window.
 */
#include "platform/ui/detail/DialogBox.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Alerts.h"

namespace ui::detail {

using gfx::Rect;

namespace {

constexpr double kAlertButtonHeight = 44;
constexpr double kSheetButtonHeight = 57;
constexpr double kFieldHeight = 25;
constexpr double kSideMargin = 16;
const gfx::Color kSeparator = gfx::Color::white(0.8);
const gfx::Color kActionBlue = gfx::Color::rgba(0, 0.478, 1);
const gfx::Color kDestructiveRed = gfx::Color::rgba(1, 0.231, 0.188);

}  // namespace

DialogBox::DialogBox(Kind kind) : kind_(kind) {
    setBackgroundColor(gfx::Color::white(0.97));
    setClipsToBounds(true);
    layer()->setCornerRadius(kind == Kind::Alert ? 13 : 10);
}

void DialogBox::build(const std::string& title, const gfx::AttributedString& message,
                      const std::vector<std::shared_ptr<TextField>>& fields,
                      const std::vector<DialogButton>& buttons,
                      std::function<void(std::size_t)> pressed) {
    // Iterates a copy, because removeFromSuperview changes the subview list during the loop.
    for (auto& s : std::vector(subviews())) s->removeFromSuperview();
    buttons_.clear();
    separators_.clear();
    // Resetting matters because fit tests these for null. A rebuild without a title must not lay
    // out a stale label.
    title_.reset();
    message_.reset();
    const bool sheet = kind_ == Kind::Sheet;
    if (!title.empty()) {
        title_ = std::make_shared<Label>();
        title_->setText(title);
        title_->setFont(sheet ? gfx::Font::boldSystemFont(13) : gfx::Font::boldSystemFont(17));
        title_->setTextColor(sheet ? gfx::Color::white(0.56) : gfx::Color::black());
        title_->setTextAlignment(gfx::TextAlignment::Center);
        title_->setNumberOfLines(0);
        addSubview(title_);
    }
    if (!message.empty()) {
        message_ = std::make_shared<Label>();
        gfx::AttributedString text = message;
        message_->setFont(gfx::Font::systemFont(13));
        message_->setTextColor(sheet ? gfx::Color::white(0.56) : gfx::Color::black());
        message_->setAttributedText(std::move(text));
        message_->setTextAlignment(gfx::TextAlignment::Center);
        message_->setNumberOfLines(0);
        addSubview(message_);
    }
    // The fields are the caller's own objects; their border and font are changed here.
    fields_ = fields;
    for (auto& f : fields_) {
        f->setBorderStyle(TextBorderStyle::Line);
        f->setFont(gfx::Font::systemFont(13));
        addSubview(f);
    }
    specs_ = buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto b = Button::buttonWithType(ButtonType::System);
        b->setTitle(buttons[i].title);
        const bool cancel = buttons[i].style == DialogButtonStyle::Cancel;
        const double size = sheet ? 20 : 17;
        b->titleLabel()->setFont(cancel ? gfx::Font::boldSystemFont(size)
                                        : gfx::Font::systemFont(size));
        b->setTitleColor(buttons[i].style == DialogButtonStyle::Destructive ? kDestructiveRed
                                                                            : kActionBlue);
        b->setTitleColor(gfx::Color::white(0.7), ControlState::Disabled);
        // Captures the spec index by value, so a button reports its place in `buttons` even though
        // displayOrder moves it on screen. A null `pressed` makes taps do nothing.
        b->addTarget(
            [pressed, i](Control&) {
                if (pressed) pressed(i);
            },
            ControlEvents::TouchUpInside);
        buttons_.push_back(b);
        addSubview(b);
    }
}

// Lists spec indexes with non-cancel buttons in their given order and cancels after them. An alert
// with exactly two buttons puts cancels first, on the left. Example: alert specs [OK, Cancel] give
// [1, 0]; specs [A, Cancel, B] give [0, 2, 1].
std::vector<std::size_t> DialogBox::displayOrder() const {
    std::vector<std::size_t> order, cancels;
    for (std::size_t i = 0; i < specs_.size(); ++i)
        (specs_[i].style == DialogButtonStyle::Cancel ? cancels : order).push_back(i);
    if (kind_ == Kind::Alert && specs_.size() == 2)
        order.insert(order.begin(), cancels.begin(), cancels.end());
    else
        order.insert(order.end(), cancels.begin(), cancels.end());
    return order;
}

// Separators are removed and rebuilt on each call, so repeated fits do not stack lines. Example
// for an alert 270 wide with two buttons, a title measuring 21 and a message measuring 16: y = 20;
// the message starts at 45 and ends at 61; padding makes 81; the button row ends at 125, which
// becomes the height.
void DialogBox::fit(double width) {
    for (auto& s : separators_) s->removeFromSuperview();
    separators_.clear();
    auto separator = [&](const Rect& r) {
        auto line = std::make_shared<View>(r);
        line->setBackgroundColor(kSeparator);
        line->setUserInteractionEnabled(false);
        addSubview(line);
        separators_.push_back(line);
    };
    const bool sheet = kind_ == Kind::Sheet;
    const double inner = width - 2 * kSideMargin;
    double y = 0;
    // Top and bottom padding appear only when there is a title or a message.
    if (title_ || message_) y = sheet ? 14 : 20;
    if (title_) {
        const double h = title_->sizeThatFits({inner, 0}).height;
        title_->setFrame({kSideMargin, y, inner, h});
        y += h + (message_ ? 4 : 0);
    }
    if (message_) {
        const double h = message_->sizeThatFits({inner, 0}).height;
        message_->setFrame({kSideMargin, y, inner, h});
        y += h;
    }
    if (title_ || message_) y += sheet ? 14 : 20;
    for (auto& f : fields_) {
        f->setFrame({kSideMargin, y, inner, kFieldHeight});
        y += kFieldHeight + 8;
    }
    if (!fields_.empty()) y += 8;

    const auto order = displayOrder();
    // Only alerts place two buttons side by side; sheets always stack their buttons.
    const bool pair = !sheet && order.size() == 2;
    const double rowHeight = sheet ? kSheetButtonHeight : kAlertButtonHeight;
    if (pair) {
        separator({0, y, width, 0.5});
        // `order` holds spec indexes, so buttons_ is indexed by spec, not by screen position.
        buttons_[order[0]]->setFrame({0, y, width / 2, rowHeight});
        buttons_[order[1]]->setFrame({width / 2, y, width / 2, rowHeight});
        separator({width / 2, y, 0.5, rowHeight});
        y += rowHeight;
    } else {
        for (std::size_t i : order) {
            // No separator goes above a first button that has nothing above it.
            if (y > 0) separator({0, y, width, 0.5});
            buttons_[i]->setFrame({0, y, width, rowHeight});
            y += rowHeight;
        }
    }
    // Keeps the origin; placing the box is left to the caller.
    Rect f = frame();
    setFrame({f.x(), f.y(), width, y});
}

// Appends a shared record to the ui::testing list; nothing here ever removes it.
void recordShownDialog(std::string title, std::string message, std::vector<std::string> buttons,
                       std::function<void(std::size_t)> press, std::function<bool()> isVisible) {
    auto record = std::make_shared<testing::ShownAlert>();
    record->title = std::move(title);
    record->message = std::move(message);
    record->buttonTitles = std::move(buttons);
    record->pressButton = std::move(press);
    record->isVisible = std::move(isVisible);
    testing::shownAlerts().push_back(std::move(record));
}

// Prefers the window of `near`, then the key window, then the newest registered window. Returns
// null when there is none.
std::shared_ptr<Window> dialogWindow(const View* near) {
    if (near)
        if (auto w = near->window()) return w;
    if (auto key = Application::shared().keyWindow()) return key;
    auto all = Window::allWindows();
    return all.empty() ? nullptr : all.back();
}

void coverWindow(View& overlay, Window& window) {
    overlay.setFrame(window.bounds());
    overlay.setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    overlay.setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    // Above the screens and whatever they present.
    overlay.layer()->setZPosition(1000);
    // shared_from_this requires the overlay to be owned by a shared_ptr. Adding it last places it
    // above the window's existing subviews.
    window.addSubview(overlay.shared_from_this());
}

}  // namespace ui::detail
