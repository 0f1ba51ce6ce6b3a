#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"

class ZVBaseNavigationController;

// Receiver of a stack's navigation events (the tab shell for the four tabs).
class ZVBaseNavigationControllerDelegate {
  public:
    virtual ~ZVBaseNavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(ZVBaseNavigationController& nav,
                                                            ui::ViewController& vc, bool animated) {
    }
    virtual void navigationControllerDidShowViewController(ZVBaseNavigationController& nav,
                                                           ui::ViewController& vc, bool animated) {}
};

// What a screen answers about the right-hand slide menu; a screen that does
// not derive from this has no menu and hears nothing.
class ZVSlideMenuScreen {
  public:
    virtual ~ZVSlideMenuScreen() = default;
    virtual bool slideNavigationControllerShouldDisplayRightMenu() { return false; }
    virtual std::shared_ptr<ui::ViewController> getRightMenu() { return nullptr; }
    // Once per drag.
    virtual void onMenuWillOpen() {}
    virtual void onMenuWillClose() {}
    // After the opening animation, with the menu number.
    virtual void onMenuDidOpened(int menu) {}
    virtual void onMenuDidClosed() {}
};

// The navigation controller of the whole app: one bar look, navigation
// events passed on to baseDelegate, and a right-hand slide menu that the
// screen on top can ask for. The menu's view lies behind the navigation view,
// which slides left (to 60 - width, a 60-point strip staying on screen) by a
// drag, a flick or a call.
class ZVBaseNavigationController : public ui::NavigationController,
                                   public ui::NavigationControllerDelegate,
                                   public ui::GestureRecognizerDelegate {
  public:
    using Completion = std::function<void()>;
    static constexpr double kMenuDuration = 0.3;
    static constexpr double kFlickDuration = 0.1;
    // The bar's look on every screen: a yellow bar, dark items.
    static constexpr const char* kBarColorHex = "fff000";
    static constexpr const char* kItemColorHex = "191919";
    static constexpr double kFlickSpeed = 1000;
    static constexpr double kOpenStrip = 60;

    ZVBaseNavigationController();
    explicit ZVBaseNavigationController(const std::shared_ptr<ui::ViewController>& root);

    std::shared_ptr<ZVBaseNavigationControllerDelegate> baseDelegate() const {
        return baseDelegate_.lock();
    }
    void setBaseDelegate(std::weak_ptr<ZVBaseNavigationControllerDelegate> d) {
        baseDelegate_ = std::move(d);
    }

    void viewDidLoad() override;
    // While the menu is open, it closes at once first and the push or pop
    // follows; the two pops then answer nothing.
    void pushViewController(const std::shared_ptr<ui::ViewController>& vc, bool animated) override;
    std::vector<std::shared_ptr<ui::ViewController>> popToViewController(
        const std::shared_ptr<ui::ViewController>& vc, bool animated) override;
    std::vector<std::shared_ptr<ui::ViewController>> popToRootViewController(
        bool animated) override;

    void navigationControllerWillShowViewController(ui::NavigationController& nav,
                                                    ui::ViewController& vc, bool animated) override;
    void navigationControllerDidShowViewController(ui::NavigationController& nav,
                                                   ui::ViewController& vc, bool animated) override;

    // ---- The slide menu
    void openRightMenuWithCompletion(Completion completion = {});
    // Menu 0 does nothing (its completion is not called).
    void openMenu(int menu, Completion completion = {});
    void openMenu(int menu, double duration, Completion completion);
    void closeMenuWithCompletion(Completion completion = {});
    void closeMenuWithDuration(double duration, Completion completion);
    void fullScreenMenu(Completion completion = {});
    void exitFullScreenMenu(Completion completion = {});
    bool isMenuOpen() const;
    void enableSlideMenu(const std::shared_ptr<ui::ViewController>& menu);
    void disableSlideMenu();
    bool enableSwipeGesture() const { return enableSwipeGesture_; }
    void setEnableSwipeGesture(bool enable);
    bool shouldDisplayMenu(int menu, ui::ViewController* vc) const;
    std::shared_ptr<ui::ViewController> getRightMenu(ui::ViewController* vc) const;
    const std::shared_ptr<ui::ViewController>& righMenu() const { return righMenu_; }
    void checkShowMenu();
    bool menuViewIsInserted() const;
    void enableTapGestureToCloseMenu(bool enable);
    int minXForDragging() const;
    int maxXForDragging() const;

    // Recognizers, made on first use.
    const std::shared_ptr<ui::TapGestureRecognizer>& tapRecognizer();
    const std::shared_ptr<ui::PanGestureRecognizer>& panRecognizer();

    bool gestureRecognizerShouldBeRequiredToFailBy(ui::GestureRecognizer& recognizer,
                                                   ui::GestureRecognizer& other) override;

  private:
    void setup();
    void tapDetected();
    void panDetected(ui::GestureRecognizer& recognizer);
    void moveMenu(double x, double duration, std::function<void()> after);
    ZVSlideMenuScreen* visibleMenuScreen() const;
    double navigationWidth();

    bool enableSwipeGesture_ = false;
    bool isChangeing_ = false;
    std::weak_ptr<ZVBaseNavigationControllerDelegate> baseDelegate_;
    std::shared_ptr<ui::TapGestureRecognizer> tapRecognizer_;
    std::shared_ptr<ui::PanGestureRecognizer> panRecognizer_;
    std::shared_ptr<ui::ViewController> righMenu_;
    gfx::Point draggingPoint_;
};
