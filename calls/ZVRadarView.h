#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace ui {
class Layer;
}

// Two rings that keep swelling to 1.4 times the view's size and fading,
// one second apart, around a caller's avatar. Main thread.
class ZVRadarView : public ui::View {
  public:
    static constexpr const char* kAnimationKey = "plulsing";
    static constexpr double kDuration = 2.0, kScale = 1.4;

    ZVRadarView();

    // White when unset at drawing time.
    const std::optional<gfx::Color>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<gfx::Color> color) { borderColor_ = color; }
    // 1 when 0 at drawing time.
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { borderWidth_ = width; }

    // The layer holding the two rings; none before the first drawing.
    const std::shared_ptr<ui::Layer>& ringsLayer() const { return rings_; }

    // The renderer draws every frame: the rings are built at the first
    // drawing and replaced only when the size has changed.
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    void buildRings(const gfx::Rect& rect);

    std::optional<gfx::Color> borderColor_;
    double borderWidth_ = 0;
    std::shared_ptr<ui::Layer> rings_;
    gfx::Size builtFor_;
};
