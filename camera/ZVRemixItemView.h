#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class ZVRemixItem;

// The overlay of a sticker or a sound effect on the 480 × 480 canvas. It
// refers to its item weakly; the item keeps the overlay weakly too, so the
// composition's overlay view is what keeps it.
class ZVRemixItemView : public ui::View {
  public:
    explicit ZVRemixItemView(const std::shared_ptr<ZVRemixItem>& item) : remixItem_(item) {}

    std::shared_ptr<ZVRemixItem> remixItem() const { return remixItem_.lock(); }
    void setRemixItem(const std::shared_ptr<ZVRemixItem>& item) { remixItem_ = item; }

  private:
    std::weak_ptr<ZVRemixItem> remixItem_;
};

// A sticker's overlay: its frames are layer contents, so it has no subviews
// and no delete button.
class ZVImageItemView : public ZVRemixItemView {
  public:
    explicit ZVImageItemView(const std::shared_ptr<ZVRemixItem>& item) : ZVRemixItemView(item) {}

    const std::shared_ptr<ui::Button>& buttonDelete() const { return buttonDelete_; }

  private:
    std::shared_ptr<ui::Button> buttonDelete_;
};
