#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Touch.h"

namespace ui {

class GestureRecognizer;
class TouchDispatcher;
class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// Optional answers about a recognizer; every method has the platform's default.
class GestureRecognizerDelegate {
  public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer,
                                                     const Touch& touch) {
        return true;
    }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& recognizer,
                                                                GestureRecognizer& other) {
        return false;
    }
    virtual bool gestureRecognizerShouldRequireFailureOf(GestureRecognizer& recognizer,
                                                         GestureRecognizer& other) {
        return false;
    }
    virtual bool gestureRecognizerShouldBeRequiredToFailBy(GestureRecognizer& recognizer,
                                                           GestureRecognizer& other) {
        return false;
    }
};

// Turns touches on a view (and its subviews) into a gesture. Subclasses feed
// the state machine through setState(); the window's touch dispatcher decides
// whether a wish to begin is granted (failure requirements, other gestures,
// delegates) and sends the actions.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
  public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action);
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // Actions run on every state the platform reports: began, changed,
    // ended (recognized) and cancelled.
    void addTarget(Action action);
    void addTarget(std::function<void()> action);
    // A member function of an object held weakly (the platform does not keep targets).
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(GestureRecognizer&)) {
        std::weak_ptr<T> weak = target;
        addTarget(Action([weak, method](GestureRecognizer& g) {
            if (auto t = weak.lock()) ((*t).*method)(g);
        }));
    }
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)()) {
        std::weak_ptr<T> weak = target;
        addTarget(Action([weak, method](GestureRecognizer&) {
            if (auto t = weak.lock()) ((*t).*method)();
        }));
    }
    void removeAllTargets() { actions_.clear(); }

    GestureState state() const { return state_; }
    std::shared_ptr<View> view() const;

    bool isEnabled() const { return enabled_; }
    // Disabling cancels a gesture in progress.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }

    // This recognizer begins only once `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    std::vector<std::shared_ptr<GestureRecognizer>> failureRequirements() const;

    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }

    // Centroid of the touches (the last ones once they have lifted).
    gfx::Point locationInView(const View* view) const;
    gfx::Point locationOfTouch(std::size_t index, const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }

    // Whether this recognizer, having begun, keeps `other` from beginning.
    // Taps let taps that need more taps go on.
    virtual bool canPreventGestureRecognizer(const GestureRecognizer& other) const { return true; }
    virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer& other) const {
        return true;
    }
    // Discrete gestures (tap, swipe) go straight to Recognized.
    virtual bool isDiscrete() const { return false; }

  protected:
    // Subclasses see the touches that concern them. The base keeps the list
    // of touches and the last centroid.
    virtual void touchesBegan(const TouchSet& touches, const Event& event) {}
    virtual void touchesMoved(const TouchSet& touches, const Event& event) {}
    virtual void touchesEnded(const TouchSet& touches, const Event& event) {}
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to Possible after a gesture ends or fails; clear gesture state here.
    virtual void reset() {}
    // While no finger is down, whether the gesture may still go on (a
    // double tap between its taps). Otherwise a possible gesture fails
    // when the last finger lifts.
    virtual bool awaitsMoreTouches() const { return false; }

    // Requests a state. Began/Recognized from Possible is a wish that the
    // dispatcher grants now, later (waiting for a required failure) or never.
    void setState(GestureState state);
    const TouchSet& touches() const { return touches_; }

  private:
    friend class TouchDispatcher;
    friend class View;

    void sendActions();
    void resetToPossible();

    // The view keeps its recognizers and clears this when it goes, so views
    // can add recognizers from their constructors.
    View* view_ = nullptr;
    std::vector<Action> actions_;
    GestureState state_ = GestureState::Possible;
    // A begin wish waiting for a failure requirement.
    std::optional<GestureState> pending_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    TouchSet touches_;
    gfx::Point lastLocation_;  // window coordinates
    std::weak_ptr<TouchDispatcher> dispatcher_;
};

}  // namespace ui
