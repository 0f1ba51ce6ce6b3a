#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace ui {

// An on/off switch of the platform's fixed size. A tap flips it; a drag
// toward one side sets it to that side. A change by touch sends
// value-changed; setOn in code does not.
class Switch : public Control {
  public:
    static constexpr double kWidth = 51;
    static constexpr double kHeight = 31;

    Switch();
    // Only the origin is taken; the size is the platform's.
    explicit Switch(const gfx::Rect& frame);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    // Green unless set.
    gfx::Color onTintColor() const;
    void setOnTintColor(std::optional<gfx::Color> c);
    gfx::Color thumbTintColor() const { return thumbTint_.value_or(gfx::Color::whiteColor()); }
    void setThumbTintColor(std::optional<gfx::Color> c);

    gfx::Size sizeThatFits(gfx::Size size) const override { return {kWidth, kHeight}; }
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

    bool beginTrackingWithTouch(const Touch& touch, const Event* event) override;
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    // While tracking, drags stay with the switch.
    bool preventsGestureRecognizer(const GestureRecognizer& recognizer) const override;

  private:
    bool on_ = false;
    std::optional<gfx::Color> onTint_;
    std::optional<gfx::Color> thumbTint_;
    double startX_ = 0;
};

}  // namespace ui
