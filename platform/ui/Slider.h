#pragma once

#include <map>
#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

// A value between a minimum and a maximum, chosen by dragging the thumb
// along the track. A touch must start on the thumb. While continuous, each
// move sends value-changed; otherwise the lift does (when the value moved).
class Slider : public Control {
  public:
    static constexpr double kThumbSide = 28;
    static constexpr double kTrackHeight = 2;

    Slider();
    explicit Slider(const gfx::Rect& frame);

    double value() const { return value_; }
    // Cut to the range.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }

    gfx::Color minimumTrackTintColor() const { return minTint_.value_or(tintColor()); }
    void setMinimumTrackTintColor(std::optional<gfx::Color> c);
    gfx::Color maximumTrackTintColor() const;
    void setMaximumTrackTintColor(std::optional<gfx::Color> c);
    gfx::Color thumbTintColor() const { return thumbTint_.value_or(gfx::Color::whiteColor()); }
    void setThumbTintColor(std::optional<gfx::Color> c);

    // Per-state images with the normal state's as fallback.
    void setThumbImage(gfx::ImagePtr image, unsigned state = ControlState::Normal);
    gfx::ImagePtr thumbImageForState(unsigned state) const;
    gfx::ImagePtr currentThumbImage() const { return thumbImageForState(state()); }
    void setMinimumTrackImage(gfx::ImagePtr image, unsigned state = ControlState::Normal);
    gfx::ImagePtr minimumTrackImageForState(unsigned state) const;
    void setMaximumTrackImage(gfx::ImagePtr image, unsigned state = ControlState::Normal);
    gfx::ImagePtr maximumTrackImageForState(unsigned state) const;

    virtual gfx::Rect trackRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect thumbRectForBounds(const gfx::Rect& bounds, const gfx::Rect& trackRect,
                                         double value) const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

    bool beginTrackingWithTouch(const Touch& touch, const Event* event) override;
    bool continueTrackingWithTouch(const Touch& touch, const Event* event) override;
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    bool preventsGestureRecognizer(const GestureRecognizer& recognizer) const override;

  private:
    using Images = std::map<unsigned, gfx::ImagePtr>;
    static gfx::ImagePtr pick(const Images& images, unsigned state);
    gfx::Size thumbSize() const;
    void moveThumbTo(double x);

    double value_ = 0;
    double min_ = 0;
    double max_ = 1;
    bool continuous_ = true;
    std::optional<gfx::Color> minTint_;
    std::optional<gfx::Color> maxTint_;
    std::optional<gfx::Color> thumbTint_;
    Images thumbImages_;
    Images minTrackImages_;
    Images maxTrackImages_;
    // Where in the thumb the finger took it, and the value then.
    double grabOffset_ = 0;
    double valueAtStart_ = 0;
};

}  // namespace ui
