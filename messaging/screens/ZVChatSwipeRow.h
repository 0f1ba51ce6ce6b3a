#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class View;
}  // namespace ui

// What the messages screen's two rows share: the stretched row background,
// a white card carrying the row's content, and under the card's right end a
// button that a left swipe uncovers by sliding the card (a right swipe, a
// tap on the row or reuse closes it). Main thread.
class ZVChatSwipeRow : public ui::TableViewCell {
  public:
    bool isDeleting() const { return isDeleting_; }
    void setIsDeleting(bool deleting) { changeDeleting(deleting); }
    // Slides the card by shift() in 0.1 s; the same state again does nothing.
    void changeDeleting(bool deleting);

    const std::shared_ptr<ui::View>& cellContentView() const { return cellContentView_; }
    const std::shared_ptr<ui::Button>& btnDelete() const { return btnDelete_; }

  protected:
    // card: the closed card's frame; button: the button's first frame.
    ZVChatSwipeRow(std::string reuseIdentifier, double height, const gfx::Rect& card,
                   const gfx::Rect& button);

    virtual double shift() const = 0;
    virtual bool canOpen() const { return true; }
    virtual void onDelete() = 0;
    // Closed without animation, the card back at its closed frame.
    void closeAtOnce();

  private:
    bool isDeleting_ = false;
    gfx::Rect closedCard_;
    std::shared_ptr<ui::ImageView> cellBackgroundImageView_;
    std::shared_ptr<ui::View> cellContentView_;
    std::shared_ptr<ui::Button> btnDelete_;
};
