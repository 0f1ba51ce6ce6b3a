/*
 * Implements an action sheet. Buttons are kept as titles, with separate cancel and destructive
 * indices. showInView builds a sheet-style dialog box, covers the window and slides the box up
 * from the bottom. Button presses, backdrop taps and explicit dismissals all end in
 * dismissWithClickedButtonIndex. visible_ and dismissing_ stop a second showing while one is on
 * screen and make each dismissal notify the delegate once before and once after removal.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/DialogBox.h"

namespace ui {

namespace {

constexpr double kMargin = 8;

}  // namespace

ActionSheet::ActionSheet() = default;

// Buttons are added destructive first, then the others in order, then cancel; with Cancel, Delete
// and others A, B the indices are Delete 0, A 1, B 2, Cancel 3.
ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    if (destructiveButtonTitle) destructiveIndex_ = addButtonWithTitle(*destructiveButtonTitle);
    for (auto& t : otherButtonTitles) addButtonWithTitle(std::move(t));
    if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(*cancelButtonTitle);
}

long ActionSheet::addButtonWithTitle(std::string title) {
    buttons_.push_back(std::move(title));
    return static_cast<long>(buttons_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<std::size_t>(index)];
}

// An index out of range clears the cancel button to -1 instead of pointing past the buttons.
void ActionSheet::setCancelButtonIndex(long index) {
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
}

void ActionSheet::setDestructiveButtonIndex(long index) {
    destructiveIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
}

// The first index that is neither cancel nor destructive, or -1 when every button is one of those.
long ActionSheet::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

// Showing again while visible does nothing; a box left from an earlier showing is removed before a
// fresh one is built.
void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    if (visible_) return;
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    visible_ = true;
    dismissing_ = false;
    if (auto d = delegate()) d->willPresentActionSheet(*this);

    if (box_) box_->removeFromSuperview();
    box_ = std::make_shared<detail::DialogBox>(detail::DialogBox::Kind::Sheet);
    addSubview(box_);
    std::vector<detail::DialogButton> specs;
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto style = detail::DialogButtonStyle::Default;
        if (i == cancelIndex_)
            style = detail::DialogButtonStyle::Cancel;
        else if (i == destructiveIndex_)
            style = detail::DialogButtonStyle::Destructive;
        specs.push_back({buttons_[static_cast<std::size_t>(i)], style});
    }
    std::weak_ptr<ActionSheet> weak = self;
    // The box's buttons hold the sheet weakly.
    box_->build(title_, gfx::AttributedString(), {}, specs, [weak](std::size_t i) {
        if (auto s = weak.lock()) s->pressButtonAtIndex(static_cast<long>(i));
    });
    if (buttonTitleColor_)
        for (const auto& b : box_->buttons()) b->setTitleColor(*buttonTitleColor_);

    detail::recordShownDialog(
        title_, "", buttons_,
        [self](std::size_t i) { self->pressButtonAtIndex(static_cast<long>(i)); },
        [self] { return self->visible_; });

    auto window = detail::dialogWindow(view.get());
    // Without a window the sheet still counts as visible, and the delegate hears didPresent at
    // once with no layout or slide.
    if (!window) {
        if (auto d = delegate()) d->didPresentActionSheet(*this);
        return;
    }
    detail::coverWindow(*this, *window);
    // Fits the box to the width minus both margins; layoutSubviews then pins it kMargin above the
    // bottom edge.
    box_->fit(bounds().width() - 2 * kMargin);
    layoutSubviews();
    // Slides up from below the window.
    const gfx::Point shown = box_->center();
    // The start position is one box height plus a margin below the resting centre, set without
    // animation so the slide begins there.
    View::performWithoutAnimation([&] {
        box_->setCenter({shown.x, shown.y + box_->frame().height() + kMargin});
    });
    View::animate(
        kSlideDuration, [&] { box_->setCenter(shown); },
        [weak](bool) {
            auto s = weak.lock();
            // didPresent is skipped when the sheet was dismissed or destroyed during the slide.
            if (!s || !s->visible_) return;
            if (auto d = s->delegate()) d->didPresentActionSheet(*s);
        });
}

void ActionSheet::layoutSubviews() {
    // Lays out only while shown with its own box, keeping the box's height: bounds 320x480 with a
    // 200-high box give the frame (8, 272, 304, 200).
    if (!visible_ || !box_ || box_->superview().get() != this) return;
    const gfx::Rect b = bounds();
    const gfx::Rect f = box_->frame();
    box_->setFrame(
        {kMargin, b.height() - kMargin - f.height(), b.width() - 2 * kMargin, f.height()});
}

void ActionSheet::touchesEnded(const TouchSet& touches, const Event* event) {
    // A tap on the backdrop (not on the box) is a cancel.
    if (!visible_ || !box_ || box_->superview().get() != this || cancelIndex_ < 0) return;
    // Taps inside the box are left to its buttons.
    if (touches.empty() || box_->frame().contains(touches.front()->locationInView(this))) return;
    pressButtonAtIndex(cancelIndex_);
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool animated) {
    if (!visible_ || dismissing_) return;
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    // visible_ is cleared at once so presses during the slide-out are ignored; dismissing_ blocks
    // another dismissal until finish runs.
    visible_ = false;
    dismissing_ = true;
    if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(*this, index);
    // Weak, as for alerts: the window keeps the sheet while it slides away.
    std::weak_ptr<ActionSheet> weak = self;
    auto finish = [weak, index] {
        auto self = weak.lock();
        if (!self) return;
        self->dismissing_ = false;
        self->removeFromSuperview();
        if (auto d = self->delegate()) d->actionSheetDidDismissWithButtonIndex(*self, index);
    };
    // Slides the box until its top sits kMargin below the bottom edge; without a window or box it
    // finishes at once.
    if (animated && window() && box_) {
        const gfx::Point gone{box_->center().x,
                              bounds().height() + box_->frame().height() / 2 + kMargin};
        View::animate(
            kSlideDuration, [&] { box_->setCenter(gone); }, [finish](bool) { finish(); });
    } else {
        finish();
    }
}

void ActionSheet::pressButtonAtIndex(long index) {
    if (!visible_ || dismissing_ || index < 0 || index >= numberOfButtons()) return;
    auto self = shared_from_this();
    // The delegate hears the click before the dismissal starts.
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

}  // namespace ui
