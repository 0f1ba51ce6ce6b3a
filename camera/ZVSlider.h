#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace ui {
class GestureRecognizer;
}

class ZVSlider;

// Hears of drags of the slider's handle, on the main thread, always after the
// slider's value has changed.
class ZVSliderDelegate {
  public:
    virtual ~ZVSliderDelegate() = default;
    virtual void slideBegin(ZVSlider& slider) = 0;
    virtual void slideEnd(ZVSlider& slider) = 0;
    virtual void sliding(ZVSlider& slider, double value) = 0;
};

// The editor's time bar: a rounded track with a round handle, the played
// part filled, translucent marks where timeline items lie, the current time
// at the top left and the total at the top right. Values are seconds. The
// views are built once, at construction, from the frame and the style
// values then; later style changes reach only what is built later (the marks
// read `markColor`, `borderWidth` and `maximumValue` each time). The owner
// keeps `maximumValue` above 0.
class ZVSlider : public ui::Control {
  public:
    explicit ZVSlider(const gfx::Rect& frame = {});

    std::shared_ptr<ZVSliderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVSliderDelegate> delegate) { delegate_ = std::move(delegate); }

    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { borderWidth_ = width; }
    double barHeight() const { return barHeight_; }
    void setBarHeight(double height) { barHeight_ = height; }
    gfx::Color borderColor() const { return borderColor_; }
    void setBorderColor(gfx::Color color) { borderColor_ = color; }
    gfx::Color fillColor() const { return fillColor_; }
    void setFillColor(gfx::Color color) { fillColor_ = color; }
    gfx::Color unfillColor() const { return unfillColor_; }
    void setUnfillColor(gfx::Color color) { unfillColor_ = color; }
    gfx::Color markColor() const { return markColor_; }
    void setMarkColor(gfx::Color color) { markColor_ = color; }

    double minimumValue() const { return minimumValue_; }
    void setMinimumValue(double value) { minimumValue_ = value; }
    double maximumValue() const { return maximumValue_; }
    // Shows the total at the top right; the handle stays where it is.
    void setMaximumValue(double value);
    double value() const { return value_; }
    // Clamped to the range; moves the handle and the label, tells no delegate.
    void setValue(double value);

    const std::vector<double>& arrayMark() const { return arrayMark_; }
    // Pairs of (start, length) in seconds; a trailing single entry is ignored.
    // Replaces every earlier mark.
    void setArrayMark(std::vector<double> marks);

    const std::shared_ptr<ui::Button>& buttonHandle() const { return buttonHandle_; }
    const std::shared_ptr<ui::View>& viewBar() const { return viewBar_; }
    const std::shared_ptr<ui::View>& viewFill() const { return viewFill_; }
    const std::shared_ptr<ui::View>& viewHandleFill() const { return viewHandleFill_; }
    const std::shared_ptr<ui::Label>& labelCurrentTime() const { return labelCurrentTime_; }
    const std::shared_ptr<ui::Label>& labelTotalTime() const { return labelTotalTime_; }

    // The handle's pan action.
    void handlePan(ui::GestureRecognizer& recognizer);

    void layoutSubviews() override;

  private:
    void setupView();
    // The fill and the handle's face follow the handle.
    void layoutFollowers();
    double travel() const;

    std::weak_ptr<ZVSliderDelegate> delegate_;
    double borderWidth_ = 5;
    double barHeight_ = 17;
    gfx::Color borderColor_;
    gfx::Color fillColor_;
    gfx::Color unfillColor_;
    gfx::Color markColor_;
    double minimumValue_ = 0;
    double maximumValue_ = 100;
    double value_ = 0;
    // Read when the fill is laid out: its height is fixed at construction.
    double fillInset_ = 5;
    double fillHeight_ = 7;
    std::vector<double> arrayMark_;

    std::shared_ptr<ui::Button> buttonHandle_;
    std::shared_ptr<ui::View> viewBar_;
    std::shared_ptr<ui::View> viewFill_;
    std::shared_ptr<ui::View> viewHandleFill_;
    std::shared_ptr<ui::Label> labelCurrentTime_;
    std::shared_ptr<ui::Label> labelTotalTime_;
};
