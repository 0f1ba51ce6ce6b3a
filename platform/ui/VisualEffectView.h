#pragma once

#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace ui {

// What a visual effect view does to what lies behind it.
class BlurEffect {
  public:
    enum class Style { ExtraLight, Light, Dark };
    static std::shared_ptr<BlurEffect> effectWithStyle(Style style) {
        return std::make_shared<BlurEffect>(style);
    }
    explicit BlurEffect(Style style) : style_(style) {}
    Style style() const { return style_; }
    // The tint laid over the blurred backdrop.
    gfx::Color tint() const;
    // Blur radius in points the renderer applies.
    double radius() const;

  private:
    Style style_;
};

// A view that blurs what is behind it (the renderer does the blurring, by the
// effect's style) and holds its own subviews in contentView().
class VisualEffectView : public View {
  public:
    explicit VisualEffectView(std::shared_ptr<BlurEffect> effect);
    VisualEffectView(std::shared_ptr<BlurEffect> effect, const gfx::Rect& frame);

    const std::shared_ptr<BlurEffect>& effect() const { return effect_; }
    void setEffect(std::shared_ptr<BlurEffect> effect);
    // Subviews go here, over the blur.
    const std::shared_ptr<View>& contentView();

    void layoutSubviews() override;
    void didMoveToSuperview() override { contentView(); }
    // The effect's tint, for a renderer without blur.
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    std::shared_ptr<BlurEffect> effect_;
    std::shared_ptr<View> content_;
};

}  // namespace ui
