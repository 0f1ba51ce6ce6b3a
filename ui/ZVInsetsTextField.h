#pragma once

#include "platform/ui/TextField.h"

// A text field whose text and editing areas are inset by fixed amounts:
// dx on the left and right, dy at the top and bottom.
class ZVInsetsTextField : public ui::TextField {
  public:
    ZVInsetsTextField(double dx, double dy);
    ZVInsetsTextField(const gfx::Rect& frame, double dx, double dy);

    double dx() const { return dx_; }
    void setDx(double dx) { dx_ = dx; }
    double dy() const { return dy_; }
    void setDy(double dy) { dy_ = dy; }

    gfx::Rect textRectForBounds(const gfx::Rect& bounds) const override;
    gfx::Rect editingRectForBounds(const gfx::Rect& bounds) const override;

  private:
    double dx_;
    double dy_;
};
