#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// A quick straight stroke in one of the allowed directions.
class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    enum Direction : unsigned { Right = 1 << 0, Left = 1 << 1, Up = 1 << 2, Down = 1 << 3 };

    using GestureRecognizer::GestureRecognizer;

    unsigned direction() const { return direction_; }
    void setDirection(unsigned d) { direction_ = d; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    bool isDiscrete() const override { return true; }

    // Distance that makes a swipe, and the time it must take at most.
    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

  protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

  private:
    unsigned direction_ = Right;
    int touchesRequired_ = 1;
    gfx::Point start_;
    double startTime_ = 0;
};

}  // namespace ui
