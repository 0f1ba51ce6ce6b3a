/*
 * Keeps one button per tag, in the order added, and lays them out left to right in wrapping lines.
 * applyStyle sizes each button to fit its title and padding, and place() then reads those frame
 * sizes, so a restyle must go through applyStyle before layout. The same place() pass gives the
 * button frames in layoutSubviews and the height from contentHeight and sizeThatFits, so for a
 * given width the two agree. A tap maps back to the button's current position in the list.
 */
#include "platform/ui/TagListView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Label.h"

namespace ui {

TagListView::TagListView(const gfx::Rect& frame) : View(frame) {}

void TagListView::setPadding(gfx::EdgeInsets padding) {
    padding_ = padding;
    setNeedsLayout();
}

void TagListView::setInteritemSpacing(double spacing) {
    interitemSpacing_ = spacing;
    setNeedsLayout();
}

void TagListView::setLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    setNeedsLayout();
}

void TagListView::setPreferredMaxLayoutWidth(double width) {
    preferredMaxLayoutWidth_ = width;
    setNeedsLayout();
}

void TagListView::applyStyle(Button& button, const TagStyle& tag) {
    button.setTitleColor(tag.textColor);
    button.titleLabel()->setFont(gfx::Font::systemFont(tag.fontSize));
    button.setBackgroundColor(tag.backgroundColor);
    button.layer()->setBorderWidth(tag.borderWidth);
    button.layer()->setBorderColor(tag.borderColor);
    button.layer()->setCornerRadius(tag.cornerRadius);
    button.setContentEdgeInsets(tag.padding);
    button.sizeToFit();
}

std::shared_ptr<Button> TagListView::makeButton(const TagStyle& tag) {
    auto button = std::make_shared<Button>();
    button->setTitle(tag.text);
    button->setClipsToBounds(true);
    applyStyle(*button, tag);
    // Both the view and the button are captured weakly because the button keeps this closure and
    // the view keeps the button.
    std::weak_ptr<TagListView> weak = std::static_pointer_cast<TagListView>(shared_from_this());
    std::weak_ptr<Button> weakButton = button;
    button->addTarget(
        [weak, weakButton](Control&) {
            auto self = weak.lock();
            auto b = weakButton.lock();
            if (!self || !b || !self->onTap_) return;
            // The index is looked up at tap time, so it stays right after earlier tags are
            // removed; a button no longer in the list reports nothing.
            auto it = std::find(self->buttons_.begin(), self->buttons_.end(), b);
            if (it != self->buttons_.end())
                self->onTap_(static_cast<std::size_t>(it - self->buttons_.begin()));
        },
        ControlEvents::TouchUpInside);
    return button;
}

void TagListView::addTag(const TagStyle& tag) {
    auto button = makeButton(tag);
    buttons_.push_back(button);
    addSubview(button);
    setNeedsLayout();
}

void TagListView::addTags(const std::vector<TagStyle>& tags) {
    for (const TagStyle& tag : tags) addTag(tag);
}

void TagListView::removeTagAtIndex(std::size_t index) {
    // An index past the end is ignored.
    if (index >= buttons_.size()) return;
    buttons_[index]->removeFromSuperview();
    buttons_.erase(buttons_.begin() + static_cast<long>(index));
    setNeedsLayout();
}

void TagListView::removeAllTags() {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    setNeedsLayout();
}

void TagListView::setTagStyle(std::size_t index, const TagStyle& style) {
    if (index >= buttons_.size()) return;
    // applyStyle does not touch the title, so the button keeps its text, and its sizeToFit resizes
    // the button for the new font and padding.
    applyStyle(*buttons_[index], style);
    setNeedsLayout();
}

double TagListView::layoutWidth(double fallback) const {
    // A preferred width of zero or less falls back to the given width.
    return preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : fallback;
}

double TagListView::place(double width, std::vector<gfx::Rect>* frames) const {
    const double left = padding_.left;
    const double right = width - padding_.right;
    double x = left, y = padding_.top, lineHeight = 0;
    for (const auto& b : buttons_) {
        const gfx::Size size = b->frame().size;
        // A tag wider than the space between the paddings is narrowed to that space, never below
        // zero.
        const double w = std::min(size.width, std::max(0.0, right - left));
        // A tag that does not fit starts a new line, unless the line is empty.
        if (x > left && x + w > right) {
            x = left;
            y += lineHeight + lineSpacing_;
            lineHeight = 0;
        }
        if (frames) frames->push_back({x, y, w, size.height});
        x += w + interitemSpacing_;
        lineHeight = std::max(lineHeight, size.height);
    }
    // The spacing added after the last tag is not counted; with no tags the height is just the top
    // and bottom padding, rounded up.
    return std::ceil(y + lineHeight + padding_.bottom);
}

double TagListView::contentHeight() const {
    return place(layoutWidth(bounds().width()), nullptr);
}

gfx::Size TagListView::sizeThatFits(gfx::Size size) const {
    // A size with no positive width falls back to the bounds, and a preferred width overrides
    // either.
    const double width = layoutWidth(size.width > 0 ? size.width : bounds().width());
    return {width, place(width, nullptr)};
}

void TagListView::layoutSubviews() {
    View::layoutSubviews();
    std::vector<gfx::Rect> frames;
    place(layoutWidth(bounds().width()), &frames);
    // place() pushes one frame per button, so frames and buttons_ have the same length.
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setFrame(frames[i]);
}

}  // namespace ui
