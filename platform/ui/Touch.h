#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. Locations are kept in
// window coordinates and converted on request.
class Touch {
  public:
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    // Taps in quick succession at about the same place: 1, 2, …
    int tapCount() const { return tapCount_; }
    // The view the touch began in (after hit testing); none when it hit nothing.
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }

    // In the given view's bounds coordinates; in window coordinates for none.
    gfx::Point locationInView(const View* view) const;
    gfx::Point previousLocationInView(const View* view) const;
    gfx::Point locationInWindow() const { return location_; }

    // Recognizers that see this touch.
    const std::vector<std::weak_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return recognizers_;
    }

  private:
    friend class Window;
    friend class TouchDispatcher;

    TouchPhase phase_ = TouchPhase::Began;
    double timestamp_ = 0;
    int tapCount_ = 1;
    gfx::Point location_;
    gfx::Point previous_;
    std::weak_ptr<View> view_;
    std::weak_ptr<Window> window_;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
    // Delivery bookkeeping of the dispatcher.
    int id_ = 0;
    bool viewGotBegan_ = false;
    bool viewCancelled_ = false;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The touches of one input event: the ones that changed go to the handlers,
// allTouches() lists every finger down.
class Event {
  public:
    Event(TouchSet all, double timestamp) : all_(std::move(all)), timestamp_(timestamp) {}
    const TouchSet& allTouches() const { return all_; }
    double timestamp() const { return timestamp_; }

  private:
    TouchSet all_;
    double timestamp_;
};

}  // namespace ui
