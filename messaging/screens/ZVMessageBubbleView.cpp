/*
 * Draws a message bubble as an image view that fills this view and re-picks its stretchable
 * artwork whenever the direction or type changes. Both setters store their value and then call
 * updateBubbleView, which builds the name from type and direction and wraps the named image with
 * caps taken from its size.
 */
#include "messaging/screens/ZVMessageBubbleView.h"

ZVMessageBubbleView::ZVMessageBubbleView(const gfx::Rect& frame, long bubbleType)
    : ui::View(frame),
      bubbleType_(bubbleType),
      bubbleView_(std::make_shared<ui::ImageView>(gfx::Rect{{0, 0}, frame.size})) {
    // Follows the bubble's size at once, as every frame change must.
    bubbleView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                     ui::Autoresizing::FlexibleHeight);
    addSubview(bubbleView_);
}

void ZVMessageBubbleView::setDirection(long direction) {
    direction_ = direction;
    updateBubbleView();
}

void ZVMessageBubbleView::setBubbleType(long type) {
    bubbleType_ = type;
    updateBubbleView();
}

std::string ZVMessageBubbleView::imageName(long bubbleType, long direction) {
    const char* kind = nullptr;
    switch (bubbleType) {
        case Chat:
            kind = "chat";
            break;
        case Picture:
            kind = "img";
            break;
        case Phone:
            kind = "phone";
            break;
        default:
            return {};
    }
    // For example Picture with direction 0 gives chat_bg_img_left; any nonzero direction gives the
    // _right form.
    return std::string("chat_bg_") + kind + (direction == 0 ? "_left" : "_right");
}

gfx::ImagePtr ZVMessageBubbleView::stretchableBubble(const gfx::ImagePtr& image) {
    if (!image) return nullptr;
    const gfx::Size s = image->size();
    // The caps scale with the artwork: for a 60 by 46 image they come out as 21, 26, 20 and 28.
    const gfx::EdgeInsets caps{s.height / 2 - 2, 26 * s.width / 60, 20 * s.height / 46,
                               s.width / 2 - 2};
    return image->resizable(caps, gfx::ImageResizingMode::Stretch);
}

void ZVMessageBubbleView::updateBubbleView() {
    const std::string name = imageName(bubbleType_, direction_);
    // An unknown type clears the image instead of loading an image with no name.
    bubbleView_->setImage(name.empty() ? nullptr : stretchableBubble(gfx::Image::named(name)));
}
