#pragma once

#include "platform/graphics/Geometry.h"

namespace ui {

// The device screen: 375 × 667 points at scale 2 unless set otherwise.
class Screen {
  public:
    static Screen& main();

    gfx::Rect bounds() const { return {0, 0, size_.width, size_.height}; }
    gfx::Size size() const { return size_; }
    void setSize(gfx::Size size) { size_ = size; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }

  private:
    gfx::Size size_{375, 667};
    double scale_ = 2;
};

}  // namespace ui
