#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

namespace ui {

class View;

// What a toast shows and how it moves, named as the platform's toast kit
// names its options.
struct ToastOptions {
    enum class Kind { StatusBar, NavigationBar };
    enum class Direction { Top, Bottom };
    enum class AnimationType { Linear, Spring };
    enum class Presentation { Cover, Push };

    std::string text;
    gfx::Font font = gfx::Font::systemFont(12);
    gfx::Color textColor = gfx::Color::whiteColor();
    gfx::TextAlignment textAlignment = gfx::TextAlignment::Center;
    gfx::Color backgroundColor = gfx::Color::red();
    gfx::ImagePtr image;
    // A navigation-bar toast is as tall as the bar; not under the status bar,
    // it also covers the status bar.
    Kind kind = Kind::StatusBar;
    bool underStatusBar = false;
    Direction inDirection = Direction::Top;
    Direction outDirection = Direction::Top;
    AnimationType inAnimation = AnimationType::Linear;
    AnimationType outAnimation = AnimationType::Linear;
    // Cover lays the toast over the bar; Push would move the content away.
    Presentation presentation = Presentation::Cover;
    double timeInterval = 2;  // seconds shown between the animations
    double animateInDuration = 0.4;
    double animateOutDuration = 0.4;
};

// Short one-line notices at the top of the key window, one at a time: a toast
// asked for while another shows waits for it, unless its text is the one
// showing or already waiting: then it is not shown again, and its completion
// runs when that toast has left. Main thread only.
class Toast {
  public:
    using Completion = std::function<void()>;

    static void show(ToastOptions options, Completion completion = {});
    // The toast on screen, if any (tests, and hiding it early).
    static std::shared_ptr<View> currentToastView();
    static bool isShowing();
    // Drops waiting toasts and removes the one on screen without calling completions.
    static void reset();

    // The toast's frame in its window for the options and a window width.
    static gfx::Rect frameFor(const ToastOptions& options, double width);
};

}  // namespace ui
