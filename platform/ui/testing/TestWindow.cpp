/*
 * Drives a window from tests. It searches the view tree depth first, synthesises touches through
 * the window's hit testing with a new touch id per gesture, types into whichever text input is
 * first responder, and steps the main run loop's clock. Almost every action ends by draining the
 * run loop, laying the window out and draining again, so callers see a settled result. The
 * constructor resets the shared application, the alert list and the main screen's size; the
 * destructor detaches the root controller and returns the screen to 375×667.
 */
#include "platform/ui/testing/TestWindow.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextInput.h"

namespace ui::testing {

using gfx::Point;

// An alpha under 0.01 counts as invisible. The walk ends at the root, whose superview is null.
bool isVisible(const View& view) {
    if (!view.window()) return false;
    for (const View* v = &view; v; v = v->superview().get())
        if (v->isHidden() || v->alpha() < 0.01) return false;
    return true;
}

namespace {

// The walk is pre-order: a view is tested before its subviews, in subview order. With visibleOnly,
// a hidden or near-transparent view prunes its whole subtree even if a descendant matches. With
// firstOnly, the walk stops once out holds a view, which relies on out starting empty.
void collect(View& v, const std::function<bool(View&)>& match, bool visibleOnly, bool firstOnly,
             std::vector<std::shared_ptr<View>>& out) {
    if (visibleOnly && (v.isHidden() || v.alpha() < 0.01)) return;
    if (match(v)) {
        out.push_back(v.shared_from_this());
        if (firstOnly) return;
    }
    for (auto& s : v.subviews()) {
        collect(*s, match, visibleOnly, firstOnly, out);
        if (firstOnly && !out.empty()) return;
    }
}

}  // namespace

std::shared_ptr<View> findView(View& root, const std::function<bool(View&)>& match,
                               bool visibleOnly) {
    std::vector<std::shared_ptr<View>> out;
    collect(root, match, visibleOnly, true, out);
    return out.empty() ? nullptr : out.front();
}

std::vector<std::shared_ptr<View>> findViews(View& root, const std::function<bool(View&)>& match,
                                             bool visibleOnly) {
    std::vector<std::shared_ptr<View>> out;
    collect(root, match, visibleOnly, false, out);
    return out;
}

TestWindow::TestWindow(std::shared_ptr<ViewController> root, gfx::Size size) {
    // State left over from an earlier test would otherwise carry in, so it is reset before the
    // window is built at this size.
    Application::shared().reset();
    clearShownAlerts();
    Screen::main().setSize(size);
    window_ = std::make_shared<Window>(gfx::Rect{0, 0, size.width, size.height});
    window_->setRootViewController(std::move(root));
    window_->makeKeyAndVisible();
    // Drains work queued by showing the root, so the first query sees laid-out views.
    runUntilIdle();
}

TestWindow::~TestWindow() {
    // Detaching the root releases the window's hold on the controller tree; the screen goes back
    // to the constructor's default size.
    window_->setRootViewController(nullptr);
    Screen::main().setSize({375, 667});
}

std::shared_ptr<ViewController> TestWindow::rootViewController() const {
    return window_->rootViewController();
}

std::shared_ptr<View> TestWindow::viewWithTag(int tag) const {
    return testing::findView(*window_, [&](View& v) { return v.tag() == tag; });
}

std::shared_ptr<View> TestWindow::viewWithText(const std::string& text) const {
    return testing::findView(*window_, [&](View& v) { return v.accessibilityText() == text; });
}

std::shared_ptr<View> TestWindow::viewWithAccessibilityIdentifier(const std::string& id) const {
    return testing::findView(*window_, [&](View& v) { return v.accessibilityIdentifier() == id; });
}

// ---- Touches

Point TestWindow::centerOf(const View& view) const {
    const auto b = view.bounds();
    // The result is used as a window point by the touch methods.
    return view.convertPointToView(b.center(), nullptr);
}

bool TestWindow::reaches(const std::shared_ptr<View>& view, Point p) const {
    // A null view, or one in another window, can never be reached.
    if (!view || view->window() != window_) return false;
    auto hit = window_->hitTest(p, nullptr);
    if (!hit) return false;
    // Hitting a subview of the target (a button's label, say) still counts as reaching the target.
    if (hit->isDescendantOfView(view.get())) return true;
    // A view that takes no touches (a cell's label) passes the touch to the
    // view under it, as it would under a finger.
    return !view->isUserInteractionEnabled() && view->isDescendantOfView(hit.get());
}

void TestWindow::touch(TouchPhase phase, Point p) {
    // Each call sends one touch with the current id, so the Began, Moved and Ended touches of one
    // gesture share an id.
    window_->sendTouches({{touchId_, phase, p}});
    runUntilIdle();
}

bool TestWindow::tap(const std::shared_ptr<View>& view) {
    if (!view) return false;
    runUntilIdle();  // pending layout decides where the view is
    const Point p = centerOf(*view);
    if (!reaches(view, p)) return false;
    return tapAt(p);
}

bool TestWindow::tapAt(Point p) {
    runUntilIdle();
    // This reports only whether some view lay under the point, checked before the touch can change
    // anything.
    const bool hit = window_->hitTest(p, nullptr) != nullptr;
    // A fresh id keeps this gesture apart from the previous one.
    ++touchId_;
    touch(TouchPhase::Began, p);
    // Advancing the clock lets timers due within the 0.05 seconds fire between Began and Ended.
    advance(0.05);
    touch(TouchPhase::Ended, p);
    return hit;
}

bool TestWindow::tapTag(int tag) {
    return tap(viewWithTag(tag));
}

bool TestWindow::tapText(const std::string& text) {
    return tap(viewWithText(text));
}

bool TestWindow::doubleTap(const std::shared_ptr<View>& view) {
    // Each tap checks reachability on its own, so if the first tap hides or covers the view, the
    // second one fails.
    if (!tap(view)) return false;
    advance(0.1);
    return tap(view);
}

bool TestWindow::longPress(const std::shared_ptr<View>& view, double seconds) {
    if (!view) return false;
    runUntilIdle();
    const Point p = centerOf(*view);
    if (!reaches(view, p)) return false;
    ++touchId_;
    touch(TouchPhase::Began, p);
    advance(seconds);
    touch(TouchPhase::Ended, p);
    // True once the touch is sent, whatever handled it.
    return true;
}

bool TestWindow::drag(Point from, Point to, double seconds, int steps) {
    runUntilIdle();
    // Clamping to at least 1 keeps the division by steps below from being by zero.
    if (steps < 1) steps = 1;
    const bool hit = window_->hitTest(from, nullptr) != nullptr;
    ++touchId_;
    touch(TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
        advance(seconds / steps);
        // Moves are evenly spaced. For example, 10 steps over 0.3 seconds from (0,0) to (100,0)
        // give a move every 0.03 seconds, each 10 points further on, and the last lands exactly on
        // the target.
        const double t = static_cast<double>(i) / steps;
        touch(TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    // Ended repeats the last move's point.
    touch(TouchPhase::Ended, to);
    return hit;
}

bool TestWindow::pan(const std::shared_ptr<View>& view, Point offset, double seconds, int steps) {
    if (!view) return false;
    runUntilIdle();
    const Point p = centerOf(*view);
    if (!reaches(view, p)) return false;
    return drag(p, {p.x + offset.x, p.y + offset.y}, seconds, steps);
}

bool TestWindow::swipe(const std::shared_ptr<View>& view,
                       SwipeGestureRecognizer::Direction direction) {
    // Each direction pans 120 points in 6 moves over 0.15 seconds, which is 20 points every 0.025
    // seconds. Up is negative y.
    Point offset;
    switch (direction) {
        case SwipeGestureRecognizer::Right:
            offset = {120, 0};
            break;
        case SwipeGestureRecognizer::Left:
            offset = {-120, 0};
            break;
        case SwipeGestureRecognizer::Up:
            offset = {0, -120};
            break;
        case SwipeGestureRecognizer::Down:
            offset = {0, 120};
            break;
    }
    return pan(view, offset, 0.15, 6);
}

// ---- Typing

namespace {

TextInput* inputOf(const std::shared_ptr<View>& v) {
    return dynamic_cast<TextInput*>(v.get());
}

}  // namespace

bool TestWindow::typeText(const std::string& text) {
    auto responder = firstResponder();
    // Fails before typing anything when no text input has focus.
    if (!inputOf(responder)) return false;
    // One character at a time, as a keyboard sends them.
    for (std::size_t i = 0; i < text.size();) {
        // The lead byte gives the UTF-8 sequence length: 0xF0 and above means 4 bytes, 0xE0 means
        // 3, 0xC0 means 2, and anything else 1. For example, "é" (0xC3 0xA9) goes in as a single
        // 2-byte insert.
        std::size_t n = 1;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        // The first responder is looked up again for each character, since an insert can move
        // focus. If focus leaves every text input, the method returns false and the characters
        // already inserted stay.
        auto* input = inputOf(firstResponder());
        if (!input) return false;
        input->insertText(text.substr(i, n));
        i += n;
    }
    runUntilIdle();
    return true;
}

bool TestWindow::pressReturn() {
    // The newline goes through insertText like any other character; the input decides what it
    // does.
    return typeText("\n");
}

bool TestWindow::deleteBackward(int times) {
    // A count of 0 or less deletes nothing but still drains and returns true.
    for (int i = 0; i < times; ++i) {
        auto* input = inputOf(firstResponder());
        if (!input) return false;
        input->deleteBackward();
    }
    runUntilIdle();
    return true;
}

// ---- Time

void TestWindow::advance(double seconds) {
    auto& loop = foundation::RunLoop::main();
    // Advancing first lets timers due within the span fire; layout then covers what they changed,
    // and the second drain runs any work queued during layout.
    loop.advance(seconds);
    window_->layoutForDisplay();
    loop.runUntilIdle();
}

void TestWindow::runUntilIdle() {
    auto& loop = foundation::RunLoop::main();
    // Drain, lay out, drain again, so that work queued during layout also runs before returning.
    loop.runUntilIdle();
    window_->layoutForDisplay();
    loop.runUntilIdle();
}

// ---- Reading

std::shared_ptr<ViewController> TestWindow::presentedViewController() const {
    auto root = rootViewController();
    std::shared_ptr<ViewController> top;
    // Follows the presentation chain from the root to its last link; null when the root presents
    // nothing.
    for (auto p = root ? root->presentedViewController() : nullptr; p;
         p = p->presentedViewController())
        top = p;
    return top;
}

std::shared_ptr<ViewController> TestWindow::visibleViewController() const {
    std::shared_ptr<ViewController> vc = presentedViewController();
    if (!vc) vc = rootViewController();
    // Descends through navigation tops and selected tabs. The 64-step limit bounds the walk if the
    // chain loops, and the method then returns wherever it stopped.
    for (int guard = 0; vc && guard < 64; ++guard) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
            auto top = nav->topViewController();
            // A container that shows nothing is itself the visible screen.
            if (!top) return nav;
            vc = top;
        } else if (auto tab = std::dynamic_pointer_cast<TabBarController>(vc)) {
            auto sel = tab->selectedViewController();
            if (!sel) return tab;
            vc = sel;
        } else {
            return vc;
        }
    }
    return vc;
}

std::vector<std::shared_ptr<ViewController>> TestWindow::navigationStack() const {
    auto vc = visibleViewController();
    // Empty when the visible controller is not inside a navigation controller.
    auto nav = vc ? vc->navigationController() : nullptr;
    return nav ? nav->viewControllers() : std::vector<std::shared_ptr<ViewController>>{};
}

bool TestWindow::pressAlertButton(std::size_t index) {
    auto alert = visibleAlert();
    // Nothing is pressed, and nothing is drained, for an index past the buttons or a record
    // without a press handler.
    if (!alert || !alert->pressButton || index >= alert->buttonTitles.size()) return false;
    alert->pressButton(index);
    runUntilIdle();
    return true;
}

}  // namespace ui::testing
