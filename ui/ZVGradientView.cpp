/*
 * Builds the view on a gradient layer supplied by the base-class constructor.
 */
#include "ui/ZVGradientView.h"

ZVGradientView::ZVGradientView() : ZVGradientView(gfx::Rect{}) {}

ZVGradientView::ZVGradientView(const gfx::Rect& frame)
    : ui::View(frame, ui::GradientLayer::layer()) {}
