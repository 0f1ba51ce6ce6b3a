#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace ui {

class Window;

// One finger's change, in window coordinates, as the host or test driver sends it.
struct TouchInput {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    gfx::Point location;
};

// Routes a window's touches: hit testing at touch-down, then gesture
// recognizers on the hit view and its ancestors first, and raw touches to the
// hit view unless a recognizer took them. Decides which recognizers may
// begin: failure requirements, gestures already under way, simultaneity,
// controls that keep their taps, and the delegates.
class TouchDispatcher : public std::enable_shared_from_this<TouchDispatcher> {
  public:
    explicit TouchDispatcher(Window& window) : window_(window) {}

    void handle(const std::vector<TouchInput>& inputs);
    // A recognizer's state wish (from its touch handling or its own timer).
    void request(GestureRecognizer& recognizer, GestureState state);
    // Cancels every touch in progress (views and recognizers alike).
    void cancelAll();
    std::size_t activeTouchCount() const { return touches_.size(); }

  private:
    struct Delayed {
        TouchPhase phase;
        std::shared_ptr<Touch> touch;
    };

    void deliverToRecognizers(const TouchSet& changed, TouchPhase phase, const Event& event);
    void deliverToViews(const TouchSet& changed, TouchPhase phase, const Event& event);
    void sendToView(View& view, TouchPhase phase, const TouchSet& touches, const Event& event);
    bool isDelayedByRecognizer(const Touch& touch) const;
    void flushDelayed();
    void tryBegin(GestureRecognizer& g);
    void reevaluate();
    void afterTouchesLifted(const TouchSet& lifted);
    void cleanup();
    void cancelViewTouches(GestureRecognizer& g);
    void dropDelayedTouchesOf(GestureRecognizer& g);
    bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) const;
    bool isActive(const GestureRecognizer& g) const;

    Window& window_;
    std::map<int, std::shared_ptr<Touch>> touches_;
    std::vector<std::shared_ptr<GestureRecognizer>> active_;
    std::vector<Delayed> delayed_;
    // Last lift-off, for tap counts.
    double lastTapTime_ = -1;
    gfx::Point lastTapLocation_;
    int lastTapCount_ = 0;
    int depth_ = 0;
};

}  // namespace ui
