/*
 * Shows the delegate-driven alert as a view covering the key window. Titles are collected first;
 * show builds a dialog box from them, records it for ui::testing and fades it in. Presses from the
 * box or the record go through pressButtonAtIndex, which asks the delegate, then
 * dismissWithClickedButtonIndex, which fades the view out, removes it and reports did-dismiss. The
 * visible_ and dismissing_ flags order this: show is ignored while visible, and presses or
 * dismissals are ignored once a dismissal has begun. Text fields from the style feed back into
 * enabling the first other button.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/DialogBox.h"

namespace ui {

AlertView::AlertView() = default;

AlertView::AlertView(std::string title, std::string message,
                     std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    // The cancel button is added first so it gets index 0: cancel "No" with others {"Yes",
    // "Maybe"} gives indexes 0, 1 and 2.
    if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(std::move(*cancelButtonTitle));
    for (auto& t : otherButtonTitles) addButtonWithTitle(std::move(t));
}

long AlertView::addButtonWithTitle(std::string title) {
    buttons_.push_back(std::move(title));
    // The index is the position just appended; duplicate titles are kept as separate buttons.
    return static_cast<long>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    // An index out of range yields an empty title.
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<std::size_t>(index)];
}

void AlertView::setCancelButtonIndex(long index) {
    // Any index out of range becomes -1, meaning no cancel button.
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
}

long AlertView::firstOtherButtonIndex() const {
    // Finds the first index that is not the cancel button: 1 with a cancel at 0 and three buttons,
    // 0 with no cancel, -1 with only a cancel button.
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    // Changing the style drops the earlier fields and their text.
    fields_.clear();
    auto field = [&](std::string placeholder, bool secure) {
        auto f = std::make_shared<TextField>();
        f->setPlaceholder(std::move(placeholder));
        f->setSecureTextEntry(secure);
        // Held weakly so the field's target doesn't keep the alert alive; each edit asks the
        // delegate again.
        std::weak_ptr<View> weak = weak_from_this();
        f->addTarget(
            [weak](Control&) {
                if (auto self = std::static_pointer_cast<AlertView>(weak.lock()))
                    self->updateFirstOtherButton();
            },
            ControlEvents::EditingChanged);
        fields_.push_back(f);
    };
    switch (style) {
        case AlertViewStyle::Default:
            break;
        case AlertViewStyle::SecureTextInput:
            field("", true);
            break;
        case AlertViewStyle::PlainTextInput:
            field("", false);
            break;
        case AlertViewStyle::LoginAndPasswordInput:
            field("Login", false);
            field("Password", true);
            break;
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const {
    if (index < 0 || index >= static_cast<long>(fields_.size())) return nullptr;
    return fields_[static_cast<std::size_t>(index)];
}

void AlertView::updateFirstOtherButton() {
    const long first = firstOtherButtonIndex();
    // Does nothing before show (no box), with no other button, or with no fields, so the delegate
    // is asked only for text-input styles; with no delegate the button is enabled.
    if (!box_ || first < 0 || fields_.empty()) return;
    auto d = delegate();
    box_->buttons()[static_cast<std::size_t>(first)]->setEnabled(
        !d || d->alertViewShouldEnableFirstOtherButton(*this));
}

void AlertView::show() {
    if (visible_) return;
    // The shared self keeps the alert alive through the delegate calls that follow.
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    visible_ = true;
    dismissing_ = false;
    if (auto d = delegate()) d->willPresentAlertView(*this);

    // Each show builds a fresh box, dropping any box from an earlier showing.
    if (box_) box_->removeFromSuperview();
    box_ = std::make_shared<detail::DialogBox>(detail::DialogBox::Kind::Alert);
    addSubview(box_);
    std::vector<detail::DialogButton> specs;
    for (long i = 0; i < numberOfButtons(); ++i)
        specs.push_back({buttons_[static_cast<std::size_t>(i)],
                         i == cancelIndex_ ? detail::DialogButtonStyle::Cancel
                                           : detail::DialogButtonStyle::Default});
    std::weak_ptr<AlertView> weak = self;
    box_->build(title_, message_, fields_, specs, [weak](std::size_t i) {
        if (auto s = weak.lock()) s->pressButtonAtIndex(static_cast<long>(i));
    });
    box_->fit(detail::DialogBox::kAlertWidth);
    // Sets the starting enabled state, as if the fields had just changed.
    updateFirstOtherButton();

    // The record keeps the alert alive, as the platform keeps a shown alert.
    detail::recordShownDialog(
        title_, message_.string(), buttons_,
        [self](std::size_t i) { self->pressButtonAtIndex(static_cast<long>(i)); },
        [self] { return self->visible_; });

    // With no window, the covering and the fade are skipped and did-present comes at once; the
    // alert still counts as visible.
    auto window = detail::dialogWindow(nullptr);
    if (!window) {
        if (auto d = delegate()) d->didPresentAlertView(*this);
        return;
    }
    detail::coverWindow(*this, *window);
    // Called directly so the box is centred in the new bounds before the first frame.
    layoutSubviews();
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
    // Starts transparent without animation, then fades in. Did-present is sent only if the alert
    // is still visible when the fade ends, so a dismissal during the fade suppresses it.
    View::performWithoutAnimation([&] { setAlpha(0); });
    View::animate(
        kFadeDuration, [&] { setAlpha(1); },
        [weak](bool) {
            auto s = weak.lock();
            if (!s || !s->visible_) return;
            if (auto d = s->delegate()) d->didPresentAlertView(*s);
        });
}

void AlertView::layoutSubviews() {
    if (box_) box_->setCenter(bounds().center());
}

void AlertView::dismissWithClickedButtonIndex(long index, bool animated) {
    // Once a dismissal has begun, later presses and dismissals are ignored until finish runs.
    if (!visible_ || dismissing_) return;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    visible_ = false;
    dismissing_ = true;
    if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, index);
    endEditing(true);
    // Weak: the window keeps the alert while it fades; a window that goes
    // takes it along.
    std::weak_ptr<AlertView> weak = self;
    auto finish = [weak, index] {
        auto self = weak.lock();
        if (!self) return;
        self->dismissing_ = false;
        self->removeFromSuperview();
        // Restores full alpha on the removed view, undoing the fade-out.
        View::performWithoutAnimation([&] { self->setAlpha(1); });
        if (auto d = self->delegate()) d->alertViewDidDismissWithButtonIndex(*self, index);
    };
    // Animates only when in a window; otherwise finish runs at once, so will-dismiss and
    // did-dismiss arrive back to back.
    if (animated && window())
        View::animate(
            kFadeDuration, [&] { setAlpha(0); }, [finish](bool) { finish(); });
    else
        finish();
}

void AlertView::pressButtonAtIndex(long index) {
    if (!visible_ || dismissing_ || index < 0 || index >= numberOfButtons()) return;
    // The shared self keeps the alert alive through the delegate calls and the dismissal.
    auto self = shared_from_this();
    auto d = delegate();
    // A press on the first other button is dropped when the delegate disables it. The delegate is
    // asked again here rather than reading the button, so presses from ui::testing obey it too.
    if (index == firstOtherButtonIndex() && !fields_.empty() && d &&
        !d->alertViewShouldEnableFirstOtherButton(*this))
        return;
    if (d) d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

}  // namespace ui
