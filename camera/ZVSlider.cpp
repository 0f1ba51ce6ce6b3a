/*
 * Builds the time bar's views from the frame at construction and keeps the fill, the handle's face
 * and the current-time label in step with the handle. A drag goes through handlePan, which moves
 * the handle by the pan's step and turns its x into a value in proportion to travel (frame width
 * minus handle width). It applies that value through setValue and then tells the delegate. Owners
 * call setValue directly to move the bar without telling anyone. Each mark is drawn twice, on the
 * bar and inside the fill, so it shows whether or not the played part covers it.
 */
#include "camera/ZVSlider.h"

#include <algorithm>
#include <cmath>

#include "app/ZVHelp.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"

namespace {

// A 10-point grey time label that tries Helvetica Neue Light first and falls back to the system
// font.
std::shared_ptr<ui::Label> timeLabel(const gfx::Rect& frame, gfx::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(
        gfx::Font::withName("HelveticaNeue-Light", 10).value_or(gfx::Font::systemFont(10)));
    label->setTextColor(colorWithHexColorString("6a6a6a", 1));
    label->setTextAlignment(alignment);
    // The fallback face is wider than the one the 40-point box was made for.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.6);
    return label;
}

// Whole milliseconds first, then the format's whole hundredths.
std::string secondsText(double seconds) {
    // Example: 2.3456 s becomes 2345 ms before formatting.
    return ZVHelp::millsecondFormat(static_cast<long>(seconds * 1000));
}

}  // namespace

ZVSlider::ZVSlider(const gfx::Rect& frame)
    : ui::Control(frame),
      borderColor_(colorWithHexColorString("191919", 1)),
      fillColor_(colorWithHexColorString("fff100", 1)),
      unfillColor_(colorWithHexColorString("575757", 1)),
      markColor_(colorWithHexColorString("FF800F", 0.6f)) {
    setupView();
}

void ZVSlider::setupView() {
    const double W = frame().width();
    const double H = frame().height();
    setBackgroundColor(gfx::Color::clear());

    labelCurrentTime_ = timeLabel({0, 0, 40, 10}, gfx::TextAlignment::Left);
    addSubview(labelCurrentTime_);
    labelTotalTime_ = timeLabel({W - 40, 0, 40, 10}, gfx::TextAlignment::Right);
    addSubview(labelTotalTime_);

    // The bar is centred vertically; with a height of 60 and a bar of 17 it spans y 21.5 to 38.5.
    viewBar_ = std::make_shared<ui::View>(gfx::Rect{0, H / 2 - barHeight_ / 2, W, barHeight_});
    viewBar_->layer()->setCornerRadius(barHeight_ / 2);
    viewBar_->layer()->setBorderWidth(borderWidth_);
    viewBar_->layer()->setBorderColor(borderColor_);
    viewBar_->setBackgroundColor(unfillColor_);
    addSubview(viewBar_);

    // The handle's diameter leaves 10 points above and below it; a 60-point-high frame gives a
    // 40-point handle at y 10.
    const double d = H - 20;
    buttonHandle_ = std::make_shared<ui::Button>(gfx::Rect{0, 10, d, d}, ui::ButtonType::Custom);
    buttonHandle_->layer()->setCornerRadius(d / 2);
    buttonHandle_->layer()->setBorderWidth(borderWidth_);
    buttonHandle_->layer()->setBorderColor(borderColor_);
    buttonHandle_->setBackgroundColor(fillColor_);
    setEnlargeEdgeWithTop(*buttonHandle_, 15, 15, 15, 15);
    // The handle is this slider's own subview: it cannot outlive the slider.
    auto pan = std::make_shared<ui::PanGestureRecognizer>(
        [this](ui::GestureRecognizer& g) { handlePan(g); });
    buttonHandle_->addGestureRecognizer(pan);
    addSubview(buttonHandle_);

    // The fill sits inside the bar's border; a border of 5 and a bar of 17 leave it 7 high.
    fillInset_ = borderWidth_;
    fillHeight_ = barHeight_ - 2 * borderWidth_;
    viewFill_ = std::make_shared<ui::View>(gfx::Rect{
        borderWidth_, H / 2 - barHeight_ / 2 + borderWidth_, W - 2 * borderWidth_, fillHeight_});
    viewFill_->layer()->setCornerRadius(fillHeight_ / 2);
    viewFill_->setBackgroundColor(fillColor_);
    // The fill and the handle's face are added after the handle, so they lie above it; with
    // touches off, drags pass through them to the handle.
    viewFill_->setUserInteractionEnabled(false);
    viewFill_->setClipsToBounds(true);
    addSubview(viewFill_);

    // Its frame stays empty until layoutFollowers places it over the handle.
    viewHandleFill_ = std::make_shared<ui::View>();
    viewHandleFill_->setBackgroundColor(fillColor_);
    viewHandleFill_->layer()->setCornerRadius((d - borderWidth_) / 2);
    viewHandleFill_->setUserInteractionEnabled(false);
    addSubview(viewHandleFill_);

    // Puts the handle at the start, shows 0 and lays out the followers.
    setValue(0);
}

double ZVSlider::travel() const {
    // How far the handle's left edge can move: a 300-wide slider with a 40-point handle gives 260.
    return frame().width() - buttonHandle_->frame().width();
}

void ZVSlider::setMaximumValue(double value) {
    maximumValue_ = value;
    labelTotalTime_->setText(secondsText(value));
}

void ZVSlider::setValue(double value) {
    // If the minimum exceeds the maximum, this order of clamps yields the minimum.
    value_ = std::max(minimumValue_, std::min(value, maximumValue_));
    labelCurrentTime_->setText(secondsText(value_));
    gfx::Rect handle = buttonHandle_->frame();
    // A remix without clips has no length: the handle stays at the start.
    handle.origin.x = maximumValue_ > 0 ? travel() * value_ / maximumValue_ : 0;
    buttonHandle_->setFrame(handle);
    layoutFollowers();
}

void ZVSlider::layoutSubviews() {
    ui::Control::layoutSubviews();
    layoutFollowers();
}

void ZVSlider::layoutFollowers() {
    const gfx::Rect handle = buttonHandle_->frame();
    // The fill ends two insets past the handle's left edge, inside the handle; with the handle at
    // x 0 and an inset of 5 it is 5 wide.
    const double right = handle.minX() + 2 * fillInset_;
    viewFill_->setFrame({fillInset_, bounds().height() / 2 - fillHeight_ / 2,
                         std::max(0.0, right - fillInset_), fillHeight_});
    // The face is the handle inset by the border on every side, so the handle's own border ring
    // shows around it.
    viewHandleFill_->setFrame({handle.minX() + fillInset_, handle.minY() + fillInset_,
                               std::max(0.0, handle.width() - 2 * fillInset_),
                               std::max(0.0, handle.height() - 2 * fillInset_)});
}

void ZVSlider::setArrayMark(std::vector<double> marks) {
    arrayMark_ = std::move(marks);
    // The subview lists are copied first, since removing a view changes the list being walked.
    for (auto& view : std::vector(viewFill_->subviews())) view->removeFromSuperview();
    for (auto& view : std::vector(viewBar_->subviews())) view->removeFromSuperview();
    const double R = travel();
    const double b = borderWidth_;
    const double h = viewFill_->frame().height();
    // With no positive maximum, the old marks are cleared and none are drawn.
    if (maximumValue_ <= 0) return;
    for (std::size_t i = 0; i + 1 < arrayMark_.size(); i += 2) {
        // Start and length pass through float, so they keep only single precision.
        const auto start = static_cast<float>(arrayMark_[i]);
        const auto length = static_cast<float>(arrayMark_[i + 1]);
        // Example: travel 260, maximum 20 and a mark (5, 2) give x 70 and width 26 on the bar, and
        // x 65 in the fill, whose origin is one border in.
        const double x = R * start / maximumValue_ + b;
        const double w = R * length / maximumValue_;
        auto overFill = std::make_shared<ui::View>(gfx::Rect{x - b, 0, w, h});
        overFill->setBackgroundColor(markColor_);
        overFill->setUserInteractionEnabled(false);
        viewFill_->addSubview(overFill);
        auto overBar = std::make_shared<ui::View>(gfx::Rect{x, b, w, h});
        overBar->setBackgroundColor(markColor_);
        overBar->setUserInteractionEnabled(false);
        viewBar_->addSubview(overBar);
    }
}

void ZVSlider::handlePan(ui::GestureRecognizer& recognizer) {
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    const double t = pan.translationInView(this).x;
    const double R = travel();
    // The pan's step is added to the handle's x and clamped to 0…travel; setValue then moves the
    // handle to the value it maps to.
    const double p = std::max(0.0, std::min(buttonHandle_->frame().minX() + t, R));
    setValue(R > 0 ? maximumValue_ * p / R : 0);
    // Resetting the translation makes the next callback report only the new step.
    pan.setTranslation({0, 0}, this);

    // The delegate is told after setValue, so it sees the new value; states other than began,
    // changed and ended reach no one.
    auto listener = delegate_.lock();
    if (!listener) return;
    switch (pan.state()) {
        case ui::GestureState::Began:
            listener->slideBegin(*this);
            break;
        case ui::GestureState::Changed:
            listener->sliding(*this, value_);
            break;
        case ui::GestureState::Ended:
            listener->slideEnd(*this);
            break;
        default:
            break;
    }
}
