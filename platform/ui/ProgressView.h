#pragma once

#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

// A thin bar filled to a fraction.
class ProgressView : public View {
  public:
    enum class Style { Default, Bar };
    static constexpr double kHeight = 2;

    explicit ProgressView(Style style = Style::Default);
    explicit ProgressView(const gfx::Rect& frame);

    Style progressViewStyle() const { return style_; }
    void setProgressViewStyle(Style style);
    // 0…1; values outside are cut.
    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);

    // The filled part: the tint colour unless set; the rest: light grey
    // (clear for the bar style) unless set.
    gfx::Color progressTintColor() const;
    void setProgressTintColor(std::optional<gfx::Color> c);
    gfx::Color trackTintColor() const;
    void setTrackTintColor(std::optional<gfx::Color> c);
    const gfx::ImagePtr& progressImage() const { return progressImage_; }
    void setProgressImage(gfx::ImagePtr image);
    const gfx::ImagePtr& trackImage() const { return trackImage_; }
    void setTrackImage(gfx::ImagePtr image);

    // The filled part within bounds.
    gfx::Rect progressRect() const;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    Style style_;
    double progress_ = 0;
    std::optional<gfx::Color> progressTint_;
    std::optional<gfx::Color> trackTint_;
    gfx::ImagePtr progressImage_;
    gfx::ImagePtr trackImage_;
};

}  // namespace ui
