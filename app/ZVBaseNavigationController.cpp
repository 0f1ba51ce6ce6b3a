/*
 * A navigation controller that slides its own view left to reveal a right-hand menu screen placed
 * behind it in the parent view. A shown screen that is a ZVSlideMenuScreen and asks for the menu
 * supplies it, and the controller installs it with a pan recognizer. Opening, closing and dragging
 * all move the frame through moveMenu and report to the visible screen. Pushes and pops wait until
 * an open menu has closed, and navigation events are forwarded to baseDelegate.
 */
#include "app/ZVBaseNavigationController.h"

#include <cmath>
#include <cstdlib>

#include "platform/graphics/Font.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"
#include "ui/UIColor+Hex.h"

ZVBaseNavigationController::ZVBaseNavigationController() = default;

ZVBaseNavigationController::ZVBaseNavigationController(
    const std::shared_ptr<ui::ViewController>& root)
    : ui::NavigationController(root) {}

// The controller is its own platform delegate; that needs a shared owner, so
// it is set once the controller is in use rather than in the constructor.
void ZVBaseNavigationController::setup() {
    // This returns when any delegate is set, including one set elsewhere, so repeated calls from
    // viewDidLoad and pushViewController change nothing.
    if (delegate()) return;
    setDelegate(std::static_pointer_cast<ZVBaseNavigationController>(shared_from_this()));
}

void ZVBaseNavigationController::viewDidLoad() {
    setup();
    ui::NavigationController::viewDidLoad();
    auto& bar = navigationBar();
    bar->setBarTintColor(colorWithHexColorString(kBarColorHex, 1));
    bar->setTintColor(colorWithHexColorString(kItemColorHex, 1));
    gfx::TextAttributes title;
    title.foregroundColor = colorWithHexColorString(kItemColorHex, 1);
    title.font = gfx::Font::systemFont(17);
    bar->setTitleTextAttributes(title);
    // Back buttons show their arrow only: the title is moved out of sight.
    ui::BarButtonItem::setBackButtonTitlePositionAdjustment({0, -60});
    bar->setTranslucent(false);
}

void ZVBaseNavigationController::pushViewController(const std::shared_ptr<ui::ViewController>& vc,
                                                    bool animated) {
    setup();
    if (!isMenuOpen()) {
        ui::NavigationController::pushViewController(vc, animated);
        return;
    }
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // An open menu is first snapped shut (duration 0) and the push runs in its completion; if the
    // controller is gone by then, nothing is pushed.
    closeMenuWithDuration(0, [weak, vc, animated] {
        if (auto self = std::static_pointer_cast<ZVBaseNavigationController>(weak.lock()))
            self->ui::NavigationController::pushViewController(vc, animated);
    });
}

std::vector<std::shared_ptr<ui::ViewController>> ZVBaseNavigationController::popToViewController(
    const std::shared_ptr<ui::ViewController>& vc, bool animated) {
    if (!isMenuOpen()) return ui::NavigationController::popToViewController(vc, animated);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    closeMenuWithDuration(0, [weak, vc, animated] {
        if (auto self = std::static_pointer_cast<ZVBaseNavigationController>(weak.lock()))
            self->ui::NavigationController::popToViewController(vc, animated);
    });
    // While the menu is open the pop happens later, so the popped screens are not known yet and an
    // empty list is returned.
    return {};
}

std::vector<std::shared_ptr<ui::ViewController>>
ZVBaseNavigationController::popToRootViewController(bool animated) {
    if (!isMenuOpen()) return ui::NavigationController::popToRootViewController(animated);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    closeMenuWithDuration(0, [weak, animated] {
        if (auto self = std::static_pointer_cast<ZVBaseNavigationController>(weak.lock()))
            self->ui::NavigationController::popToRootViewController(animated);
    });
    return {};
}

void ZVBaseNavigationController::navigationControllerWillShowViewController(
    ui::NavigationController&, ui::ViewController& vc, bool animated) {
    if (auto d = baseDelegate()) d->navigationControllerWillShowViewController(*this, vc, animated);
}

void ZVBaseNavigationController::navigationControllerDidShowViewController(
    ui::NavigationController&, ui::ViewController& vc, bool animated) {
    // Only 1 (the right menu) is asked for. Each shown screen either supplies a fresh menu or, if
    // one was installed for an earlier screen, has it taken down.
    if (shouldDisplayMenu(1, &vc)) {
        righMenu_ = getRightMenu(&vc);
        enableSlideMenu(righMenu_);
    } else if (righMenu_) {
        disableSlideMenu();
    }
    if (auto d = baseDelegate()) d->navigationControllerDidShowViewController(*this, vc, animated);
}

// ---- Installing the menu

void ZVBaseNavigationController::enableSlideMenu(const std::shared_ptr<ui::ViewController>& menu) {
    if (!menu) return;
    righMenu_ = menu;
    // Index 0 puts the menu view beneath the navigation view in the shared parent, so it shows
    // only where the navigation view has slid away. With no parent yet nothing is inserted, and
    // checkShowMenu tries again later.
    if (auto parent = view()->superview()) parent->insertSubview(menu->view(), 0);
    setEnableSwipeGesture(true);
}

void ZVBaseNavigationController::disableSlideMenu() {
    if (righMenu_) {
        if (auto v = righMenu_->viewIfLoaded()) v->removeFromSuperview();
        righMenu_.reset();
    }
    setEnableSwipeGesture(false);
}

bool ZVBaseNavigationController::menuViewIsInserted() const {
    auto v = righMenu_ ? righMenu_->viewIfLoaded() : nullptr;
    auto own = viewIfLoaded();
    return v && own && own->superview() && v->superview() == own->superview();
}

void ZVBaseNavigationController::checkShowMenu() {
    if (!righMenu_) return;
    if (menuViewIsInserted()) {
        // An inserted menu is unhidden; one never inserted is put under the navigation view, as in
        // enableSlideMenu.
        if (righMenu_->view()->isHidden()) righMenu_->view()->setHidden(false);
    } else if (auto parent = view()->superview()) {
        parent->insertSubview(righMenu_->view(), 0);
    }
}

void ZVBaseNavigationController::setEnableSwipeGesture(bool enable) {
    enableSwipeGesture_ = enable;
    if (enable) {
        // Disabling never creates the recognizer; it removes one only if panRecognizer has already
        // made it.
        view()->addGestureRecognizer(panRecognizer());
    } else if (panRecognizer_) {
        view()->removeGestureRecognizer(panRecognizer_.get());
    }
}

bool ZVBaseNavigationController::shouldDisplayMenu(int menu, ui::ViewController* vc) const {
    auto* screen = dynamic_cast<ZVSlideMenuScreen*>(vc);
    // Only menu 1, the right one, can be shown. Any other value, or a screen that is not a
    // ZVSlideMenuScreen, gives false.
    return menu == 1 && screen && screen->slideNavigationControllerShouldDisplayRightMenu();
}

std::shared_ptr<ui::ViewController> ZVBaseNavigationController::getRightMenu(
    ui::ViewController* vc) const {
    auto* screen = dynamic_cast<ZVSlideMenuScreen*>(vc);
    return screen ? screen->getRightMenu() : nullptr;
}

// ---- Moving the menu

double ZVBaseNavigationController::navigationWidth() {
    return view()->frame().width();
}

bool ZVBaseNavigationController::isMenuOpen() const {
    auto v = viewIfLoaded();
    // Any x other than 0 counts as open, including a view still mid-drag; an unloaded view counts
    // as closed.
    return v && v->frame().x() != 0;
}

ZVSlideMenuScreen* ZVBaseNavigationController::visibleMenuScreen() const {
    return dynamic_cast<ZVSlideMenuScreen*>(visibleViewController().get());
}

void ZVBaseNavigationController::moveMenu(double x, double duration, std::function<void()> after) {
    auto navigationView = view();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The animation block holds the view itself, so it finishes even if the controller goes. The
    // completion runs after() only while the controller still exists.
    ui::View::animate(
        duration, 0, ui::AnimationOptions::CurveEaseOut,
        [navigationView, x] {
            gfx::Rect frame = navigationView->frame();
            frame.origin.x = x;
            navigationView->setFrame(frame);
        },
        [weak, after = std::move(after)](bool) {
            if (weak.lock() && after) after();
        });
}

void ZVBaseNavigationController::openRightMenuWithCompletion(Completion completion) {
    openMenu(1, std::move(completion));
}

void ZVBaseNavigationController::openMenu(int menu, Completion completion) {
    if (menu == 0) return;
    // Menu 0 would be a left menu, which this controller never shows, so asking for it does
    // nothing.
    openMenu(menu, kMenuDuration, std::move(completion));
}

void ZVBaseNavigationController::openMenu(int menu, double duration, Completion completion) {
    enableTapGestureToCloseMenu(true);
    checkShowMenu();
    // The open position leaves a strip of kOpenStrip on screen: with a view 375 wide, x becomes
    // kOpenStrip − 375. The completion captures this raw, and moveMenu calls it only while the
    // controller is alive.
    moveMenu(kOpenStrip - navigationWidth(), duration,
             [this, menu, completion = std::move(completion)] {
                 if (completion) completion();
                 if (auto* screen = visibleMenuScreen()) screen->onMenuDidOpened(menu);
             });
}

void ZVBaseNavigationController::closeMenuWithCompletion(Completion completion) {
    closeMenuWithDuration(kMenuDuration, std::move(completion));
}

void ZVBaseNavigationController::closeMenuWithDuration(double duration, Completion completion) {
    // Tap-to-close is undone before the animation starts, so the top screen takes touches again
    // while the view is still sliding back.
    enableTapGestureToCloseMenu(false);
    moveMenu(0, duration, [this, completion = std::move(completion)] {
        if (completion) completion();
        if (auto* screen = visibleMenuScreen()) screen->onMenuDidClosed();
    });
}

void ZVBaseNavigationController::fullScreenMenu(Completion completion) {
    // Full screen slides the whole view out (x = −width), and exitFullScreenMenu returns to the
    // open strip. Neither reports to the screen nor touches the tap gesture.
    moveMenu(-navigationWidth(), kMenuDuration, std::move(completion));
}

void ZVBaseNavigationController::exitFullScreenMenu(Completion completion) {
    moveMenu(kOpenStrip - navigationWidth(), kMenuDuration, std::move(completion));
}

// While the menu is open the visible strip ignores touches and a tap on it
// closes the menu; the edge swipe that pops is off meanwhile.
void ZVBaseNavigationController::enableTapGestureToCloseMenu(bool enable) {
    interactivePopGestureRecognizer()->setEnabled(!enable);
    if (auto top = topViewController()) top->view()->setUserInteractionEnabled(!enable);
    if (enable)
        view()->addGestureRecognizer(tapRecognizer());
    else if (tapRecognizer_)
        view()->removeGestureRecognizer(tapRecognizer_.get());
}

const std::shared_ptr<ui::TapGestureRecognizer>& ZVBaseNavigationController::tapRecognizer() {
    if (!tapRecognizer_) {
        tapRecognizer_ = std::make_shared<ui::TapGestureRecognizer>();
        // The recognizer is created once and reused, so repeated enable and disable cycles add and
        // remove the same object.
        tapRecognizer_->addTarget(
            std::static_pointer_cast<ZVBaseNavigationController>(shared_from_this()),
            &ZVBaseNavigationController::tapDetected);
    }
    return tapRecognizer_;
}

const std::shared_ptr<ui::PanGestureRecognizer>& ZVBaseNavigationController::panRecognizer() {
    if (!panRecognizer_) {
        auto self = std::static_pointer_cast<ZVBaseNavigationController>(shared_from_this());
        panRecognizer_ = std::make_shared<ui::PanGestureRecognizer>();
        panRecognizer_->addTarget(self, &ZVBaseNavigationController::panDetected);
        panRecognizer_->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self));
    }
    return panRecognizer_;
}

void ZVBaseNavigationController::tapDetected() {
    closeMenuWithCompletion();
}

int ZVBaseNavigationController::minXForDragging() const {
    auto top = topViewController();
    if (!shouldDisplayMenu(1, top.get())) return 0;
    // This is 0 when the top screen shows no menu, which together with maxXForDragging's 0 pins
    // the view during a drag. Otherwise the view may go left as far as the open strip.
    return static_cast<int>(kOpenStrip - viewIfLoaded()->frame().width());
}

// Only a left-hand menu could be dragged to the right, and there is none.
int ZVBaseNavigationController::maxXForDragging() const {
    auto top = topViewController();
    if (!shouldDisplayMenu(0, top.get())) return 0;
    return static_cast<int>(viewIfLoaded()->frame().width() - kOpenStrip);
}

void ZVBaseNavigationController::panDetected(ui::GestureRecognizer& recognizer) {
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    auto navigationView = view();
    const gfx::Point translation = pan.translationInView(navigationView.get());
    switch (pan.state()) {
        case ui::GestureState::Began:
            draggingPoint_ = translation;
            checkShowMenu();
            break;
        case ui::GestureState::Changed: {
            // Each Changed step moves by the change since the last event, truncated to whole
            // points. A step that would leave the range is dropped, while the reference point
            // still moves on.
            const double movement = std::trunc(translation.x - draggingPoint_.x);
            gfx::Rect frame = navigationView->frame();
            const double x = frame.x() + movement;
            if (x >= minXForDragging() && x <= maxXForDragging()) {
                frame.origin.x = x;
                navigationView->setFrame(frame);
            }
            draggingPoint_ = translation;
            // The will-open or will-close notice goes out once per gesture, decided by the first
            // moved step: x above 0 means closing, 0 or below means opening. Ended resets the
            // flag.
            if (!isChangeing_) {
                isChangeing_ = true;
                if (auto* screen = visibleMenuScreen()) {
                    if (x > 0)
                        screen->onMenuWillClose();
                    else
                        screen->onMenuWillOpen();
                }
            }
            break;
        }
        case ui::GestureState::Ended: {
            isChangeing_ = false;
            const gfx::Point velocity = pan.velocityInView(navigationView.get());
            const long x = static_cast<long>(navigationView->frame().x());
            const long speed = std::labs(static_cast<long>(velocity.x));
            // Flick case. A rightward flick with x below 1 closes quickly; from 1 or more it asks
            // openMenu(0), which does not move. A leftward flick opens the right menu quickly when
            // x is below 1 and the screen allows it; otherwise it closes at the normal pace.
            if (speed >= kFlickSpeed) {
                if (velocity.x > 0) {
                    if (x < 1)
                        closeMenuWithDuration(kFlickDuration, {});
                    else
                        openMenu(0);
                } else if (x < 1 && shouldDisplayMenu(1, visibleViewController().get())) {
                    openMenu(1, kFlickDuration, {});
                } else {
                    closeMenuWithCompletion();
                }
            } else if (x != 0) {
                // Slow release: past half the width the menu opens, otherwise it closes. Example
                // with width 375: released at x = −200 (200 ≥ 187.5) it opens menu 1; at x = −100
                // it closes. A release at exactly 0 does nothing.
                if (std::labs(x) < navigationView->frame().width() / 2)
                    closeMenuWithCompletion();
                else
                    openMenu(x < 1 ? 1 : 0);
            }
            break;
        }
        default:
            break;
    }
}

bool ZVBaseNavigationController::gestureRecognizerShouldBeRequiredToFailBy(
    ui::GestureRecognizer&, ui::GestureRecognizer& other) {
    // Yes for a screen-edge pan while the menu swipe is on, so the edge pan waits for this pan to
    // fail. With the swipe off, no such dependency is set.
    return enableSwipeGesture_ && dynamic_cast<ui::ScreenEdgePanGestureRecognizer*>(&other);
}
