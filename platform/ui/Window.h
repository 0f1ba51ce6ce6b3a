#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

class ViewController;

// The root of a view tree on screen. It sizes its root controller's view and
// presented controllers' views to itself, keeps the first responder, and
// turns input into touches.
class Window : public View {
  public:
    // Screen-sized.
    Window();
    explicit Window(const gfx::Rect& frame);
    ~Window() override;

    std::shared_ptr<Window> window() const override;

    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Shows the window (windows start hidden) and makes it the key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // The responder that gets typed text; none when nobody edits.
    std::shared_ptr<View> firstResponderView() const { return firstResponder_.lock(); }

    // Input, in window coordinates.
    void sendTouches(const std::vector<TouchInput>& inputs);
    TouchDispatcher& touchDispatcher();

    // The status bar as the controllers on screen ask for it: the top-most
    // presented one (or the root), through the children they hand it to.
    StatusBarStyle preferredStatusBarStyle() const;
    bool prefersStatusBarHidden() const;

    // Runs pending layout over the whole tree (before drawing).
    void layoutForDisplay() { layoutIfNeeded(); }

    // Every window that exists, oldest first.
    static std::vector<std::shared_ptr<Window>> allWindows();

    void layoutSubviews() override;

  private:
    friend class View;
    friend class ViewController;
    bool makeFirstResponder(const std::shared_ptr<View>& view);
    void dropFirstResponder();
    void registerWindow();

    std::shared_ptr<ViewController> root_;
    std::weak_ptr<View> firstResponder_;
    std::shared_ptr<TouchDispatcher> dispatcher_;
    bool registered_ = false;
    bool switching_ = false;
};

}  // namespace ui
