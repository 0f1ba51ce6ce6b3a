#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarItems.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class TabBarController;
class ViewController;
class Window;

enum class ModalPresentationStyle {
    FullScreen,
    PageSheet,
    FormSheet,
    CurrentContext,
    Custom,
    OverFullScreen,
    OverCurrentContext,
};
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
enum class StatusBarStyle { Default = 0, LightContent = 1 };

struct InterfaceOrientationMask {
    enum : unsigned {
        Portrait = 1 << 1,
        PortraitUpsideDown = 1 << 2,
        LandscapeRight = 1 << 3,
        LandscapeLeft = 1 << 4,
        Landscape = LandscapeLeft | LandscapeRight,
        All = Portrait | PortraitUpsideDown | Landscape,
    };
};

struct RectEdge {
    enum : unsigned { None = 0, Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15 };
};

// What a custom presentation animator works with.
class TransitionContext {
  public:
    enum class Key { From, To };
    virtual ~TransitionContext() = default;
    // The view the animation happens in; the animator adds the "to" view to it.
    virtual std::shared_ptr<View> containerView() const = 0;
    virtual std::shared_ptr<ViewController> viewControllerForKey(Key key) const = 0;
    virtual std::shared_ptr<View> viewForKey(Key key) const = 0;
    virtual gfx::Rect finalFrameForViewController(const ViewController& vc) const = 0;
    virtual bool isAnimated() const = 0;
    // Must be called once the animation is over; false undoes the transition.
    virtual void completeTransition(bool didComplete) = 0;
    virtual bool transitionWasCancelled() const = 0;
};

class AnimatedTransitioning {
  public:
    virtual ~AnimatedTransitioning() = default;
    virtual double transitionDuration(const TransitionContext* context) const = 0;
    virtual void animateTransition(TransitionContext& context) = 0;
    virtual void animationEnded(bool transitionCompleted) {}
};

class TransitioningDelegate {
  public:
    virtual ~TransitioningDelegate() = default;
    virtual std::shared_ptr<AnimatedTransitioning> animationControllerForPresentedController(
        ViewController& presented, ViewController& presenting, ViewController& source) {
        return nullptr;
    }
    virtual std::shared_ptr<AnimatedTransitioning> animationControllerForDismissedController(
        ViewController& dismissed) {
        return nullptr;
    }
};

// A screen: owns a view tree that it builds on first use, hears when it
// appears and disappears, holds child controllers and presents others.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
  public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // ---- View
    // Loads the view on first use: loadView, then viewDidLoad (once).
    const std::shared_ptr<View>& view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Makes a plain screen-sized view; override to make another.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    // Whether the screen is on screen (did appear and not disappearing).
    bool isVisible() const { return appearance_ == Appearance::Appeared; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }

    // ---- Safe area
    // Room at the view's edges that something drawn over it takes (a
    // container's own bar); it adds to the view's safe-area insets, so the
    // scroll views inside end their content clear of it.
    const gfx::EdgeInsets& additionalSafeAreaInsets() const { return additionalSafeArea_; }
    void setAdditionalSafeAreaInsets(const gfx::EdgeInsets& insets) {
        additionalSafeArea_ = insets;
    }

    // ---- Titles and bars
    const std::string& title() const { return title_; }
    // Also the navigation item's title, as on the platform.
    virtual void setTitle(std::string title);
    NavigationItem& navigationItem() { return navigationItem_; }
    TabBarItem& tabBarItem() { return tabBarItem_; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool on) { hidesBottomBarWhenPushed_ = on; }
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return extendedOpaque_; }
    void setExtendedLayoutIncludesOpaqueBars(bool on) { extendedOpaque_ = on; }
    // The old full-screen layout flag, read by code that places banners.
    bool wantsFullScreenLayout() const { return wantsFullScreen_; }
    void setWantsFullScreenLayout(bool on) { wantsFullScreen_ = on; }

    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    // A child that decides the status bar instead of this controller; tab
    // bar controllers hand it to the selected tab, stacks keep it.
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const {
        return nullptr;
    }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const {
        return nullptr;
    }
    void setNeedsStatusBarAppearanceUpdate();
    // Portrait only, as the app is.
    virtual unsigned supportedInterfaceOrientations() const {
        return InterfaceOrientationMask::Portrait;
    }
    virtual bool shouldAutorotate() const { return false; }

    // The nearest navigation or tab bar controller above this one.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // ---- Children
    std::shared_ptr<ViewController> parentViewController() const;
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const {
        return children_;
    }
    // Calls the child's willMoveToParentViewController(this); the caller adds
    // the child's view and then calls didMoveToParentViewController(this).
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    // Calls didMoveToParentViewController(nullptr) after removing.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}

    // Appearance calls as containers send them to their children.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // ---- Presentation
    // Shows `controller` over the window; the top-most container of this
    // controller presents it. Ignored (completion not called) while that one
    // already presents another or is not in a window.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents, or else this controller
    // (or its container) itself.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    // What the top-most container of this controller presents.
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }
    std::shared_ptr<TransitioningDelegate> transitioningDelegate() const {
        return transitioningDelegate_.lock();
    }
    void setTransitioningDelegate(std::weak_ptr<TransitioningDelegate> d) {
        transitioningDelegate_ = std::move(d);
    }

    Responder* nextResponder() const override;

    // Duration of the platform's push and modal slides.
    static constexpr double kPushDuration = 0.35;
    static constexpr double kModalDuration = 0.4;

  protected:
    // Children that share this controller's appearance calls: by default
    // those whose views are inside this controller's view.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;

  private:
    friend class View;
    friend class NavigationController;
    friend class TabBarController;
    friend class Window;
    friend class PresentationContext;

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    void viewDidMoveToWindow();
    ViewController* topContainer();
    void finishPresentation(const std::shared_ptr<ViewController>& presented, bool completed,
                            const std::function<void()>& completion);

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    std::string title_;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    unsigned edgesForExtendedLayout_ = RectEdge::All;
    bool extendedOpaque_ = false;
    bool wantsFullScreen_ = false;
    gfx::EdgeInsets additionalSafeArea_;

    // The parent owns its children and clears this when it goes, so a child
    // can be adopted from the parent's constructor.
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;

    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    // The view put into the window for a custom presentation.
    std::shared_ptr<View> presentationContainer_;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    std::weak_ptr<TransitioningDelegate> transitioningDelegate_;
};

}  // namespace ui
