#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// The stretched bubble under a message: chat, picture or phone look, its tail
// on the left (the other party) or on the right (own messages).
class ZVMessageBubbleView : public ui::View {
  public:
    enum BubbleType : long { Chat = 0, Picture = 1, Phone = 2 };

    // Shows no image until setDirection or setBubbleType.
    ZVMessageBubbleView(const gfx::Rect& frame, long bubbleType);

    // Kept for the cells that set it; the drawing does not read it.
    bool isHollowBubble() const { return isHollowBubble_; }
    void setIsHollowBubble(bool hollow) { isHollowBubble_ = hollow; }
    // 0: tail on the left; anything else: tail on the right.
    long direction() const { return direction_; }
    void setDirection(long direction);
    // A type other than 0, 1 or 2 shows no image.
    long bubbleType() const { return bubbleType_; }
    void setBubbleType(long type);

    const std::shared_ptr<ui::ImageView>& bubbleView() const { return bubbleView_; }

    // The artwork name for a type and direction; empty for an unknown type.
    static std::string imageName(long bubbleType, long direction);
    // The stretchable form of a bubble image: caps from its size, so the tail
    // and the rounded corners stay whole while the middle stretches.
    static gfx::ImagePtr stretchableBubble(const gfx::ImagePtr& image);

  private:
    void updateBubbleView();

    bool isHollowBubble_ = false;
    long direction_ = 0;
    long bubbleType_ = Chat;
    std::shared_ptr<ui::ImageView> bubbleView_;
};
