#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
  public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController& nav,
                                                            ViewController& vc, bool animated) {}
    virtual void navigationControllerDidShowViewController(NavigationController& nav,
                                                           ViewController& vc, bool animated) {}
};

// A stack of screens under a navigation bar. Pushing slides the new screen in
// (0.35 s when animated); the bar shows the top screen's navigation item and
// a back button. The stack operations are virtual so subclasses can step in.
class NavigationController : public ViewController {
  public:
    NavigationController();
    explicit NavigationController(const std::shared_ptr<ViewController>& root);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                    bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // The top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    virtual void pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
    // The popped screen; none at the root.
    virtual std::shared_ptr<ViewController> popViewController(bool animated);
    virtual std::vector<std::shared_ptr<ViewController>> popToViewController(
        const std::shared_ptr<ViewController>& vc, bool animated);
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

    const std::shared_ptr<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    // Stacks here never show the bottom toolbar.
    bool isToolbarHidden() const { return true; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The swipe from the left edge that pops; on unless turned off.
    const std::shared_ptr<ScreenEdgePanGestureRecognizer>& interactivePopGestureRecognizer();

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }

    // Whether a push or pop is still sliding.
    bool isInTransition() const { return static_cast<bool>(finishTransition_); }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // Where the top screen's view goes: under an opaque bar, or full height.
    gfx::Rect contentFrameFor(const ViewController& vc) const;

    static constexpr double kBarHideDuration = 0.2;

  protected:
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

  private:
    void transition(const std::shared_ptr<ViewController>& from,
                    const std::shared_ptr<ViewController>& to, bool animated, bool push,
                    std::vector<std::shared_ptr<ViewController>> removed);
    void abandonTransition(const std::shared_ptr<ViewController>& from,
                           const std::shared_ptr<ViewController>& to, bool push,
                           std::vector<std::shared_ptr<ViewController>> removed);
    void updateBarItems();
    void finishRunningTransition();
    bool isShowing() const;
    // While the stack is on its way into the window (its appearance began,
    // its view is not there yet), a new top takes that appearance over.
    void passAppearance(const std::shared_ptr<ViewController>& from,
                        const std::shared_ptr<ViewController>& to);
    double topInset() const;

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    std::shared_ptr<ScreenEdgePanGestureRecognizer> popGesture_;
    std::shared_ptr<GestureRecognizerDelegate> popGestureDelegate_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::function<void()> finishTransition_;
    unsigned transitionSerial_ = 0;
};

}  // namespace ui
