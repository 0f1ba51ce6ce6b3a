#pragma once

#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace ui {

// The spinning wheel of twelve spokes. The spin is a layer animation that
// the renderer plays; hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
  public:
    enum class Style { WhiteLarge, White, Gray };

    // Sized by the style: 37 points for the large one, 20 otherwise.
    explicit ActivityIndicatorView(Style style = Style::White);

    Style activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(Style style);
    // White for the white styles, grey for the grey one, unless set.
    gfx::Color color() const;
    void setColor(std::optional<gfx::Color> color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    static gfx::Size sizeForStyle(Style style);
    gfx::Size sizeThatFits(gfx::Size size) const override { return sizeForStyle(style_); }
    void layoutSubviews() override;

    // One turn of the wheel, in twelve steps.
    static constexpr double kCycleDuration = 1.0;
    static constexpr const char* kSpinAnimationKey = "spin";

  private:
    void updateSpokes();

    Style style_;
    std::optional<gfx::Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    std::shared_ptr<Layer> spokes_;
};

}  // namespace ui
