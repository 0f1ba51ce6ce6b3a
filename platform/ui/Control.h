#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// Events a control sends to its targets, as bits (the platform's values).
struct ControlEvents {
    enum : unsigned {
        TouchDown = 1u << 0,
        TouchDownRepeat = 1u << 1,
        TouchDragInside = 1u << 2,
        TouchDragOutside = 1u << 3,
        TouchDragEnter = 1u << 4,
        TouchDragExit = 1u << 5,
        TouchUpInside = 1u << 6,
        TouchUpOutside = 1u << 7,
        TouchCancel = 1u << 8,
        ValueChanged = 1u << 12,
        EditingDidBegin = 1u << 16,
        EditingChanged = 1u << 17,
        EditingDidEnd = 1u << 18,
        EditingDidEndOnExit = 1u << 19,
        AllTouchEvents = 0x0FFFu,
        AllEditingEvents = 0xF0000u,
        AllEvents = 0xFFFFFFFFu,
    };
};

// A control's state, as bits; per-state looks are kept under these keys.
struct ControlState {
    enum : unsigned { Normal = 0, Highlighted = 1u << 0, Disabled = 1u << 1, Selected = 1u << 2 };
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// Base of buttons, switches, sliders and text fields: enabled, selected and
// highlighted state, touch tracking and target-action.
//
// Tracking follows the platform: touch-down highlights, the highlight follows
// the finger while it stays within 70 points of the bounds, and lifting there
// is a touch-up-inside (elsewhere a touch-up-outside). A disabled control takes
// no touches; they go to what is behind it.
class Control : public View {
  public:
    using Action = std::function<void(Control& sender)>;

    // How far outside the bounds a moving finger still counts as inside.
    static constexpr double kTouchExpansion = 70;

    Control() = default;
    explicit Control(const gfx::Rect& frame) : View(frame) {}

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // Normal, or a combination of highlighted, disabled and selected.
    unsigned state() const;

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    // ---- Target-action. Actions run in the order they were added. A target
    // is an identity for removal only; member-function forms hold it weakly,
    // as the platform does not keep targets.
    void addTarget(Action action, unsigned events, const void* target = nullptr);
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(), unsigned events) {
        std::weak_ptr<T> weak = target;
        addTarget(
            [weak, method](Control&) {
                if (auto t = weak.lock()) ((*t).*method)();
            },
            events, target.get());
    }
    // The method takes the sender as the control class it expects.
    template <class T, class Sender>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(Sender&), unsigned events) {
        std::weak_ptr<T> weak = target;
        addTarget(
            [weak, method](Control& sender) {
                auto t = weak.lock();
                auto* s = dynamic_cast<Sender*>(&sender);
                if (t && s) ((*t).*method)(*s);
            },
            events, target.get());
    }
    // Drops the target's actions for the events (every target's for none).
    void removeTarget(const void* target, unsigned events = ControlEvents::AllEvents);
    unsigned allControlEvents() const;
    // Runs the actions registered for any of the events.
    void sendActionsForControlEvents(unsigned events);

    // ---- Tracking hooks for subclasses; locations in bounds coordinates.
    // Returning false from begin or continue stops tracking that touch.
    virtual bool beginTrackingWithTouch(const Touch& touch, const Event* event) { return true; }
    virtual bool continueTrackingWithTouch(const Touch& touch, const Event* event) { return true; }
    virtual void endTrackingWithTouch(const Touch* touch, const Event* event) {}
    virtual void cancelTrackingWithEvent(const Event* event) {}

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

    std::shared_ptr<View> hitTest(gfx::Point point, const Event* event) override;
    // Single taps on the control stay with it rather than an ancestor's recognizer.
    bool preventsGestureRecognizer(const GestureRecognizer& recognizer) const override;

  protected:
    // Whether a point (bounds coordinates) counts as inside while tracking.
    bool isWithinTrackingArea(gfx::Point p) const;

  private:
    struct Target {
        const void* target;
        unsigned events;
        Action action;
        std::uint64_t id;
    };

    std::vector<Target> targets_;
    std::uint64_t nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace ui
