#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Taps: the required number of fingers coming down and lifting without
// moving, the required number of times in quick succession.
class TapGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    bool isDiscrete() const override { return true; }
    // A tap does not stop a tap that needs more taps from going on.
    bool canPreventGestureRecognizer(const GestureRecognizer& other) const override;

    // Limits, in points and seconds.
    static constexpr double kAllowableMovement = 10;
    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr double kMultiTapDistance = 45;

  protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;
    bool awaitsMoreTouches() const override { return taps_ > 0 && taps_ < tapsRequired_; }

  private:
    void cancelTimer();

    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    std::size_t maxTouches_ = 0;
    gfx::Point start_;
    gfx::Point tapStart_;
    foundation::RunLoop::TimerId timer_ = 0;
};

}  // namespace ui
