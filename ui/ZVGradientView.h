#pragma once

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

// A view backed by a gradient layer: users set the colours on gradientLayer().
class ZVGradientView : public ui::View {
  public:
    ZVGradientView();
    explicit ZVGradientView(const gfx::Rect& frame);

    ui::GradientLayer& gradientLayer() const { return *layerAs<ui::GradientLayer>(); }
};
