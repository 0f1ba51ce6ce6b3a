#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Alerts.h"

namespace ui::testing {

// Whether a person could see the view: in a window, neither it nor an
// ancestor hidden or fully transparent.
bool isVisible(const View& view);

// Depth-first searches of a view tree (the view itself included). With
// visibleOnly, hidden or transparent subtrees are skipped.
std::shared_ptr<View> findView(View& root, const std::function<bool(View&)>& match,
                               bool visibleOnly = true);
std::vector<std::shared_ptr<View>> findViews(View& root, const std::function<bool(View&)>& match,
                                             bool visibleOnly = true);

// Drives a controller in a screen-sized window the way a person would:
// finds views, taps and drags through hit testing and gesture recognizers,
// types into the first responder, and moves the (manual) clock.
class TestWindow {
  public:
    explicit TestWindow(std::shared_ptr<ViewController> root, gfx::Size size = {375, 667});
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    const std::shared_ptr<Window>& window() const { return window_; }
    std::shared_ptr<ViewController> rootViewController() const;

    // ---- Finding (visible views only)
    std::shared_ptr<View> viewWithTag(int tag) const;
    // accessibilityText() equal to the text.
    std::shared_ptr<View> viewWithText(const std::string& text) const;
    std::shared_ptr<View> viewWithAccessibilityIdentifier(const std::string& id) const;
    template <class T>
    std::shared_ptr<T> findView(const std::function<bool(T&)>& match = {}) const {
        return std::dynamic_pointer_cast<T>(testing::findView(*window_, [&](View& v) {
            auto* t = dynamic_cast<T*>(&v);
            return t && (!match || match(*t));
        }));
    }
    template <class T>
    std::vector<std::shared_ptr<T>> findViews(const std::function<bool(T&)>& match = {}) const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& v : testing::findViews(*window_, [&](View& v) {
                 auto* t = dynamic_cast<T*>(&v);
                 return t && (!match || match(*t));
             }))
            out.push_back(std::dynamic_pointer_cast<T>(v));
        return out;
    }

    // ---- Touches. A view is touched at its centre; false when the touch
    // would not reach it (hidden, covered, outside the window, not interactive).
    bool tap(const std::shared_ptr<View>& view);
    bool tapAt(gfx::Point pointInWindow);
    bool tapTag(int tag);
    bool tapText(const std::string& text);
    bool doubleTap(const std::shared_ptr<View>& view);
    bool longPress(const std::shared_ptr<View>& view, double seconds = 1.0);
    // A drag from one window point to another over the duration, in steps.
    bool drag(gfx::Point from, gfx::Point to, double seconds = 0.3, int steps = 10);
    // A drag starting at the view's centre, moved by the offset.
    bool pan(const std::shared_ptr<View>& view, gfx::Point offset, double seconds = 0.3,
             int steps = 10);
    bool swipe(const std::shared_ptr<View>& view, SwipeGestureRecognizer::Direction direction);

    // ---- Typing into the first responder (a text input); false without one.
    bool typeText(const std::string& text);
    bool pressReturn();
    bool deleteBackward(int times = 1);
    std::shared_ptr<View> firstResponder() const { return window_->firstResponderView(); }

    // ---- Time (manual clock) and layout
    void advance(double seconds);
    void runUntilIdle();

    // ---- What is on screen
    // The top-most controller presented over the root, if any.
    std::shared_ptr<ViewController> presentedViewController() const;
    // The screen a person looks at: through presentations, tabs and stacks.
    std::shared_ptr<ViewController> visibleViewController() const;
    // The stack of the navigation controller that shows the visible screen.
    std::vector<std::shared_ptr<ViewController>> navigationStack() const;
    // Newest alert still on screen; press one of its buttons.
    std::shared_ptr<ShownAlert> visibleAlert() const { return testing::visibleAlert(); }
    bool pressAlertButton(std::size_t index);

  private:
    gfx::Point centerOf(const View& view) const;
    bool reaches(const std::shared_ptr<View>& view, gfx::Point p) const;
    void touch(TouchPhase phase, gfx::Point p);

    std::shared_ptr<Window> window_;
    int touchId_ = 0;
};

}  // namespace ui::testing
