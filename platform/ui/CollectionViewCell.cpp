/*
 * Builds a cell around a content view that fills its bounds. An optional background view sits at
 * the bottom, and an optional selected background appears just below the content view only while
 * the cell is selected or highlighted. Changing either flag passes the combined state down the
 * content view's tree, and layout stretches all three views to the cell's bounds.
 */
#include "platform/ui/CollectionViewCell.h"

#include "platform/ui/detail/Lists.h"

namespace ui {

CollectionViewCell::CollectionViewCell(const gfx::Rect& frame)
    : CollectionReusableView(frame), contentView_(std::make_shared<View>(bounds())) {
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    // The old view is detached first so that replacing or clearing it leaves nothing behind in the
    // hierarchy.
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 keeps the background under the content view and under any selected background
    // inserted later.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    // The new view is not inserted here; updateSelectionLook adds it only if the cell is currently
    // selected or highlighted.
    updateSelectionLook();
}

void CollectionViewCell::setSelected(bool selected) {
    // Returning on an unchanged value skips a needless walk of the content view's subtree.
    if (selected == selected_) return;
    selected_ = selected;
    updateSelectionLook();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateSelectionLook();
}

void CollectionViewCell::updateSelectionLook() {
    // Either flag turns the look on: a cell that is highlighted but not selected still shows the
    // selected background.
    const bool on = selected_ || highlighted_;
    detail::setHighlightedInTree(*contentView_, on);
    if (!selectedBackgroundView_) return;
    if (!on) {
        selectedBackgroundView_->removeFromSuperview();
        return;
    }
    // Sized to the current bounds before insertion, directly below the content view so cell
    // subviews draw over it.
    selectedBackgroundView_->setFrame(bounds());
    insertSubviewBelow(selectedBackgroundView_, contentView_.get());
}

void CollectionViewCell::layoutSubviews() {
    const gfx::Rect b = bounds();
    // Null slots are skipped; the selected background is resized even while detached, so it fits
    // when it next appears.
    for (auto* v : {&backgroundView_, &selectedBackgroundView_, &contentView_})
        if (*v) (*v)->setFrame(b);
}

}  // namespace ui
