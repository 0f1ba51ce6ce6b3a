/*
 * Queues toast requests in one shared state and shows them one at a time in the key window. show
 * folds a request whose text matches the toast on screen or one already waiting into that toast's
 * completions; otherwise it appends the request and calls showNext. showNext builds the view,
 * places it off-screen, slides it in, and schedules the slide out after animateInDuration plus
 * timeInterval. When the slide out finishes, finish removes the view, runs the completions and
 * shows the next toast. A generation counter makes scheduled steps of a removed toast do nothing.
 */
#include "platform/ui/Toast.h"

#include <deque>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kPadding = 10;
// Used both as the full height of a status-bar toast and as the top offset of frames and text that
// clear or cover the status bar.
constexpr double kStatusBarHeight = 20;

// A repeat of a toast showing or waiting is not queued again; its completion
// joins the first one's, so it still runs once that toast has left.
using Completions = std::vector<Toast::Completion>;

// One queued toast, holding the completions of every request with its text.
struct Pending {
    ToastOptions options;
    Completions completions;
};

// current is set exactly while a toast is on screen, and currentText is what later requests are
// matched against. currentCompletions is shared so show can add to it while the toast is out.
struct ToastState {
    std::deque<Pending> waiting;
    std::shared_ptr<View> current;
    std::string currentText;
    std::shared_ptr<Completions> currentCompletions;
    std::uint64_t generation = 0;  // a reset stops the steps of the toast it removed
};

// Function-local static, built on first use and shared by every call on the main thread.
ToastState& state() {
    static ToastState s;
    return s;
}

// Only Linear gets the linear curve; Spring falls back to ease-out.
unsigned curve(ToastOptions::AnimationType type) {
    return type == ToastOptions::AnimationType::Linear ? AnimationOptions::CurveLinear
                                                       : AnimationOptions::CurveEaseOut;
}

std::shared_ptr<View> makeToastView(const ToastOptions& o, const gfx::Rect& frame) {
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(o.backgroundColor);
    view->setAccessibilityIdentifier("toast");
    // The text keeps clear of the status bar when the toast covers it.
    const double top =
        o.kind == ToastOptions::Kind::NavigationBar && !o.underStatusBar ? kStatusBarHeight : 0;
    const double height = frame.height() - top;
    double x = kPadding;
    if (o.image) {
        const gfx::Size s = o.image->size();
        auto icon = std::make_shared<ImageView>(
            gfx::Rect{x, top + (height - s.height) / 2, s.width, s.height});
        icon->setImage(o.image);
        view->addSubview(icon);
        x += s.width + kPadding;
    }
    // The label takes what is left after the icon and the right padding, clamped at 0. Example:
    // width 320 with no image gives x = 10 and width 300.
    auto label = std::make_shared<Label>(
        gfx::Rect{x, top, std::max(0.0, frame.width() - x - kPadding), height});
    label->setText(o.text);
    label->setFont(o.font);
    label->setTextColor(o.textColor);
    label->setTextAlignment(o.textAlignment);
    view->addSubview(label);
    return view;
}

// Top hides the toast just above the window (its bottom edge at 0); Bottom hides it just below the
// window's bottom edge.
double hiddenY(const gfx::Rect& frame, ToastOptions::Direction direction, double windowHeight) {
    return direction == ToastOptions::Direction::Top ? -frame.height() : windowHeight;
}

void showNext();

// Completions left empty, such as the default argument of show, are skipped.
void runAll(const Completions& completions) {
    for (auto& c : completions)
        if (c) c();
}

void finish(std::uint64_t generation) {
    auto& s = state();
    // A step from a toast that reset removed, or one that was replaced, carries an old generation
    // and is ignored.
    if (generation != s.generation) return;
    if (s.current) s.current->removeFromSuperview();
    s.current.reset();
    s.currentText.clear();
    // current is cleared before the completions run, so a completion that calls show gets its
    // toast shown at once, and the showNext below then returns.
    const auto completions = std::move(s.currentCompletions);
    if (completions) runAll(*completions);
    showNext();
}

void showNext() {
    auto& s = state();
    if (s.current || s.waiting.empty()) return;
    Pending next = std::move(s.waiting.front());
    s.waiting.pop_front();
    auto window = Application::shared().keyWindow();
    if (!window) {
        // Nowhere to show it: it has come and gone.
        runAll(next.completions);
        showNext();
        return;
    }
    const ToastOptions o = next.options;
    const gfx::Rect frame = Toast::frameFor(o, window->bounds().width());
    const double windowHeight = window->bounds().height();
    auto view = makeToastView(o, frame);
    // Starts at the hidden position for inDirection, shifted only vertically.
    view->setFrame(frame.offsetBy(0, hiddenY(frame, o.inDirection, windowHeight) - frame.y()));
    window->addSubview(view);
    s.current = view;
    s.currentText = o.text;
    s.currentCompletions = std::make_shared<Completions>(std::move(next.completions));
    // Each toast shown gets a new generation, captured by its scheduled steps.
    const std::uint64_t generation = ++s.generation;
    View::animate(o.animateInDuration, 0, curve(o.inAnimation),
                  [view, frame] { view->setFrame(frame); });
    foundation::RunLoop::main().scheduleAfter(
        o.animateInDuration + o.timeInterval, [view, o, frame, windowHeight, generation] {
            // reset or a later toast bumps the generation, so this out-step does nothing for a
            // toast already gone.
            if (generation != state().generation) return;
            const double outY = hiddenY(frame, o.outDirection, windowHeight);
            View::animate(
                o.animateOutDuration, 0, curve(o.outAnimation),
                [view, frame, outY] { view->setFrame(frame.offsetBy(0, outY - frame.y())); },
                [generation](bool) { finish(generation); });
        });
}

}  // namespace

gfx::Rect Toast::frameFor(const ToastOptions& options, double width) {
    // Example: StatusBar gives {0, 0, width, 20}; NavigationBar under the status bar starts at y
    // 20 with the bar's height; otherwise it covers both from y 0. underStatusBar has no effect on
    // a StatusBar toast.
    if (options.kind == ToastOptions::Kind::StatusBar) return {0, 0, width, kStatusBarHeight};
    if (options.underStatusBar) return {0, kStatusBarHeight, width, NavigationBar::kHeight};
    return {0, 0, width, kStatusBarHeight + NavigationBar::kHeight};
}

void Toast::show(ToastOptions options, Completion completion) {
    auto& s = state();
    // Only exact text matches count as a repeat; other options of the repeat are dropped.
    if (s.current && s.currentText == options.text) {
        s.currentCompletions->push_back(std::move(completion));
        return;
    }
    for (auto& pending : s.waiting) {
        if (pending.options.text != options.text) continue;
        pending.completions.push_back(std::move(completion));
        return;
    }
    // showNext puts it on screen at once only when nothing is showing.
    s.waiting.push_back({std::move(options), {std::move(completion)}});
    showNext();
}

std::shared_ptr<View> Toast::currentToastView() {
    return state().current;
}

bool Toast::isShowing() {
    return state().current != nullptr;
}

void Toast::reset() {
    auto& s = state();
    s.waiting.clear();
    if (s.current) s.current->removeFromSuperview();
    s.current.reset();
    s.currentText.clear();
    s.currentCompletions.reset();
    // The bump makes the pending out-step and the animation completion of the removed toast return
    // early, so its completions never run.
    ++s.generation;
}

}  // namespace ui
