/*
 * Tests the order in which view controllers receive their lifecycle, parent and delegate calls as
 * they are loaded, pushed, popped, presented, dismissed, swapped as tabs and nested as children.
 * Each Screen and the NavLog delegate append entries to the fixture's one Log, so a single vector
 * records the interleaving across several controllers. take() hands back that log and empties it,
 * so each expectation covers only the calls made since the previous take(). Tests put a controller
 * tree into a TestWindow, act on it, advance the window's clock where a transition is animated,
 * and compare the log, the stacks and the view hierarchy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

using gfx::Rect;
using ui::NavigationController;
using ui::ViewController;
using Log = std::vector<std::string>;

namespace {

// A screen that writes its lifecycle calls to a shared log.
class Screen : public ViewController {
  public:
    // The title is set to the name so that title() gives it back; the NavLog entries and the back
    // button text in the tests depend on that.
    Screen(std::string name, Log* log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    void viewDidLoad() override { log_->push_back(name_ + ".load"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }
    // A null parent marks removal, so one override logs both joining and leaving a parent.
    void didMoveToParentViewController(ViewController* p) override {
        log_->push_back(name_ + (p ? ".didMoveToParent" : ".didLeaveParent"));
    }

  private:
    std::string name_;
    // This pointer is not owned. It points at the fixture's log, which outlives every screen made
    // inside a test body.
    Log* log_;
};

// Logs the navigation delegate's will and did show calls, tagged with the shown controller's
// title, into the same log as the screens.
struct NavLog : ui::NavigationControllerDelegate {
    explicit NavLog(Log* log) : log(log) {}
    Log* log;
    void navigationControllerWillShowViewController(NavigationController&, ViewController& vc,
                                                    bool) override {
        log->push_back("nav.willShow " + vc.title());
    }
    void navigationControllerDidShowViewController(NavigationController&, ViewController& vc,
                                                   bool) override {
        log->push_back("nav.didShow " + vc.title());
    }
};

class ControllerTest : public zvtest::PlatformTest {
  protected:
    // Every screen made here writes to this fixture's log, so calls from different controllers
    // interleave in one sequence.
    std::shared_ptr<Screen> screen(const std::string& name) {
        return std::make_shared<Screen>(name, &log);
    }
    // The log since the last call.
    Log take() {
        // Swapping leaves the log empty. Tests that call take() and ignore its result use this to
        // drop the calls made during setup.
        Log out;
        out.swap(log);
        return out;
    }
    Log log;
};

TEST_F(ControllerTest, ViewLoadsOnceOnFirstUseAndRootAppearsWithTheWindow) {
    auto a = screen("A");
    EXPECT_FALSE(a->isViewLoaded());
    // The second view() call adds no entry, because the view is loaded only once.
    a->view();
    a->view();
    EXPECT_EQ(take(), (Log{"A.load"}));
    // Building the window around A is what makes A appear.
    ui::testing::TestWindow w(a);
    EXPECT_EQ(take(), (Log{"A.willAppear", "A.didAppear"}));
    // The root's view fills the window.
    EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 375, 667}));
    EXPECT_TRUE(a->isVisible());
}

TEST_F(ControllerTest, PushAndPopCallInThePlatformsOrder) {
    auto a = screen("A");
    auto nav = std::make_shared<NavigationController>(a);
    auto navLog = std::make_shared<NavLog>(&log);
    nav->setDelegate(navLog);
    ui::testing::TestWindow w(nav);
    // Drops A's load and appearance calls from building the window.
    take();

    auto b = screen("B");
    nav->pushViewController(b, true);
    // An animated push makes the will calls and the delegate's willShow at once; the did calls
    // wait until the slide ends.
    EXPECT_EQ(take(), (Log{"B.load", "A.willDisappear", "B.willAppear", "nav.willShow B"}));
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_TRUE(b->isMovingToParentViewController());
    // Advancing by the push duration finishes the slide.
    w.advance(ViewController::kPushDuration);
    EXPECT_EQ(take(), (Log{"A.didDisappear", "B.didAppear", "B.didMoveToParent", "nav.didShow B"}));
    EXPECT_EQ(a->view()->window(), nullptr);  // the screen below leaves the window

    // Pop returns the controller it removed.
    EXPECT_EQ(nav->popViewController(true), b);
    EXPECT_EQ(take(), (Log{"B.willDisappear", "A.willAppear", "nav.willShow A"}));
    EXPECT_TRUE(b->isMovingFromParentViewController());
    w.advance(ViewController::kPushDuration);
    EXPECT_EQ(take(), (Log{"B.didDisappear", "A.didAppear", "B.didLeaveParent", "nav.didShow A"}));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(b->navigationController(), nullptr);
    // With only the root left, pop returns null and the stack is unchanged.
    EXPECT_EQ(nav->popViewController(true), nullptr);  // the root stays
}

TEST_F(ControllerTest, PopToRootSkipsTheScreensInBetween) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = std::make_shared<NavigationController>(a);
    ui::testing::TestWindow w(nav);
    // Non-animated pushes finish at once, so the stack is {A, B, C} before the pop.
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    EXPECT_EQ(w.navigationStack(), (std::vector<std::shared_ptr<ViewController>>{a, b, c}));
    take();
    auto popped = nav->popToRootViewController(false);
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
    // Only the top screen C and the new top A get appearance calls; B never appeared, so it only
    // gets its leave-parent call. B is logged before C.
    EXPECT_EQ(take(), (Log{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear",
                           "B.didLeaveParent", "C.didLeaveParent"}));
    // Popping to the controller already on top pops nothing.
    EXPECT_TRUE(nav->popToViewController(a, false).empty());
}

TEST_F(ControllerTest, PushingWhileASlideRunsFinishesTheFirstAtOnce) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = std::make_shared<NavigationController>(a);
    ui::testing::TestWindow w(nav);
    nav->pushViewController(b, true);
    // This second push comes while B is still sliding in. The expectations below show that B's
    // slide ends at once, rather than being abandoned, before C slides in.
    nav->pushViewController(c, true);
    w.advance(1);
    Log l = take();
    // B appears and disappears in full; nothing is left half-way.
    EXPECT_EQ(std::count(l.begin(), l.end(), "B.didAppear"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "B.didDisappear"), 1);
    // C's parent call is the last entry, so nothing from B comes after C has settled.
    EXPECT_EQ(l.back(), "C.didMoveToParent");
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(b->isVisible());
}

TEST_F(ControllerTest, StackChangesOffScreenAppearOnlyTheTopLater) {
    auto a = screen("A"), b = screen("B");
    auto nav = std::make_shared<NavigationController>(a);
    // The navigation controller adopts its root as soon as it is built, with no view load because
    // nothing is on screen.
    EXPECT_EQ(take(), (Log{"A.didMoveToParent"}));
    nav->pushViewController(b, true);
    // Off screen, a push only changes parents; there are no appearance calls and no view load.
    EXPECT_EQ(take(), (Log{"B.didMoveToParent"}));
    ui::testing::TestWindow w(nav);
    // Only the top screen loads and appears once the window shows the stack; A is never loaded.
    EXPECT_EQ(take(), (Log{"B.load", "B.willAppear", "B.didAppear"}));
}

// A root that pushes another screen while its view loads (a sign-in gate).
class GateScreen : public Screen {
  public:
    using Screen::Screen;
    // The screen to push, set before the gate's view is loaded.
    std::shared_ptr<ViewController> next;
    void viewDidLoad() override {
        Screen::viewDidLoad();
        // navigationController() is already set while the root's view loads inside the window, so
        // the push happens in the middle of the first appearance.
        if (auto nav = navigationController()) nav->pushViewController(next, false);
    }
};

TEST_F(ControllerTest, AScreenPushedWhileTheRootLoadsIsTheOneShown) {
    auto gate = std::make_shared<GateScreen>("A", &log);
    auto b = screen("B");
    gate->next = b;
    auto nav = std::make_shared<NavigationController>(gate);
    ui::testing::TestWindow w(nav);
    // The screen pushed during the root's load becomes top, and the root never becomes visible.
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(gate->isVisible());
    EXPECT_TRUE(ui::testing::isVisible(*b->view()));
    EXPECT_FALSE(gate->view()->window()) << "the root's view waits off screen";
}

// A root that pushes a gate once from viewWillAppear (the square's sign-in
// check when its tab comes back signed out).
class AppearGateScreen : public Screen {
  public:
    using Screen::Screen;
    // Set after setup, so the gate is pushed on a later appearance and not the first one.
    std::shared_ptr<ViewController> next;
    void viewWillAppear(bool animated) override {
        Screen::viewWillAppear(animated);
        // std::exchange clears next, so only the first viewWillAppear after it is set pushes.
        // Later appearances find null and do nothing.
        if (auto nav = navigationController(); nav && next)
            nav->pushViewController(std::exchange(next, nullptr), false);
    }
};

TEST_F(ControllerTest, AScreenPushedAsItsTabComesBackIsTheOneThatAppears) {
    auto gateRoot = std::make_shared<AppearGateScreen>("A", &log);
    auto nav = std::make_shared<NavigationController>(gateRoot);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({nav, screen("T")});
    ui::testing::TestWindow w(tabs);
    tabs->setSelectedIndex(1);
    auto gate = screen("G");
    gateRoot->next = gate;
    // next is set only now, after tab 0 was left, so A's first appearance in the window pushed
    // nothing.
    take();
    tabs->setSelectedIndex(0);
    // A gets willAppear, then willDisappear and didDisappear without ever getting didAppear,
    // because G is pushed inside A's willAppear. T's didDisappear lands after G's willAppear, as
    // the tab switch ends after the push.
    EXPECT_EQ(take(), (Log{"T.willDisappear", "A.willAppear", "G.load", "G.didMoveToParent",
                           "A.willDisappear", "A.didDisappear", "G.willAppear", "T.didDisappear",
                           "G.didAppear"}));
    EXPECT_TRUE(gate->isVisible());
    EXPECT_FALSE(gateRoot->isVisible());
    EXPECT_TRUE(ui::testing::isVisible(*gate->view()));
    EXPECT_FALSE(gateRoot->view()->window());
}

TEST_F(ControllerTest, AGatePushedAsAPushOrPopBringsItsScreenIsTheOneShown) {
    // The screen coming on top pushes a gate from its viewWillAppear: the
    // gate is shown, the screen under it and the one that was there are not.
    struct Case {
        const char* name;
        bool push, animated;
    };
    for (const Case& c :
         {Case{"pushed, sliding", true, true}, Case{"pushed at once", true, false},
          Case{"popped to, sliding", false, true}, Case{"popped to at once", false, false}}) {
        SCOPED_TRACE(c.name);
        auto gated = std::make_shared<AppearGateScreen>("A", &log);
        auto other = screen("B");
        // When pushing, B is the root and A is pushed onto it. When popping, A is the root and B
        // sits on top until popToRoot uncovers A.
        auto nav = std::make_shared<NavigationController>(c.push ? other : gated);
        ui::testing::TestWindow w(nav);
        if (!c.push) nav->pushViewController(other, false);
        auto gate = screen("G");
        // Set after the stack is built, so A's earlier appearance while it was the root in the pop
        // cases pushed nothing.
        gated->next = gate;
        take();
        if (c.push)
            nav->pushViewController(gated, c.animated);
        else
            nav->popToRootViewController(c.animated);
        // Lets the animated cases finish; in the non-animated cases nothing is left to run.
        w.advance(1);
        const Log calls = take();
        // A starts to appear exactly once, and the gate pushed from that call appears exactly
        // once, whether or not the transition slides.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "A.willAppear"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "G.didAppear"), 1);
        EXPECT_EQ(nav->topViewController(), gate);
        // The bool adds one in the push cases: {B, A, G} has 3 entries, and after a pop {A, G} has
        // 2.
        EXPECT_EQ(nav->viewControllers().size(), 2u + c.push);
        EXPECT_TRUE(ui::testing::isVisible(*gate->view()));
        EXPECT_FALSE(gated->view()->window());
        EXPECT_FALSE(other->view()->window());
        EXPECT_FALSE(gated->isVisible());
        // B still has a parent only when it stayed in the stack, that is, in the push cases.
        EXPECT_EQ(other->parentViewController() != nullptr, c.push);
    }
}

TEST_F(ControllerTest, PresentAndDismissCallInThePlatformsOrder) {
    auto a = screen("A");
    ui::testing::TestWindow w(a);
    take();
    auto b = screen("B");
    bool presented = false, dismissed = false;
    a->presentViewController(b, true, [&] { presented = true; });
    // At the start of an animated present the covered screen's willDisappear comes before the new
    // screen's willAppear.
    EXPECT_EQ(take(), (Log{"B.load", "A.willDisappear", "B.willAppear"}));
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    EXPECT_TRUE(b->isBeingPresented());
    w.advance(ViewController::kModalDuration);
    // After the modal animation the presented screen's didAppear comes before the presenter's
    // didDisappear, the other way round from a push.
    EXPECT_EQ(take(), (Log{"B.didAppear", "A.didDisappear"}));
    EXPECT_TRUE(presented);
    EXPECT_EQ(a->view()->window(), nullptr);  // covered screens leave the window
    EXPECT_EQ(w.presentedViewController(), b);

    // Presenting again while B is up is ignored.
    auto c = screen("C");
    // Starts true and is cleared only if the completion runs. The ignored present never runs it,
    // and C's view is never loaded.
    bool ignored = true;
    a->presentViewController(c, false, [&] { ignored = false; });
    EXPECT_TRUE(ignored);
    EXPECT_FALSE(c->isViewLoaded());

    b->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_EQ(take(), (Log{"B.willDisappear", "A.willAppear"}));
    // The dismiss completion waits for the animation.
    EXPECT_FALSE(dismissed);
    w.advance(ViewController::kModalDuration);
    EXPECT_EQ(take(), (Log{"A.didAppear", "B.didDisappear"}));
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(b->view()->window(), nullptr);
    // The presenter's view is back in the window after the dismissal.
    EXPECT_EQ(a->view()->window(), w.window());
}

TEST_F(ControllerTest, ScreensInsideContainersPresentFromTheTopContainer) {
    auto a = screen("A");
    auto nav = std::make_shared<NavigationController>(a);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({nav});
    ui::testing::TestWindow w(tabs);
    take();
    auto b = screen("B");
    auto modal = std::make_shared<NavigationController>(b);
    // Drops B's parent call from building the modal stack.
    take();
    a->presentViewController(modal, false);
    // A is inside a navigation stack inside tabs, so the tab controller does the presenting, yet A
    // still reports the modal as its presented controller.
    EXPECT_EQ(modal->presentingViewController(), tabs);
    EXPECT_EQ(a->presentedViewController(), modal);
    EXPECT_EQ(take(),
              (Log{"B.load", "A.willDisappear", "B.willAppear", "B.didAppear", "A.didDisappear"}));
    EXPECT_EQ(w.visibleViewController(), b);
    // A screen inside the presented stack dismisses the whole stack.
    b->dismissViewController(false);
    EXPECT_EQ(take(), (Log{"B.willDisappear", "A.willAppear", "A.didAppear", "B.didDisappear"}));
    EXPECT_EQ(w.presentedViewController(), nullptr);
}

TEST_F(ControllerTest, DismissingUnderAStackRemovesEverythingAbove) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    ui::testing::TestWindow w(a);
    a->presentViewController(b, false);
    b->presentViewController(c, false);
    take();
    // Dismissing from A, the bottom presenter, removes both B and C.
    a->dismissViewController(false);
    // Only the top one is seen leaving; B was covered already.
    EXPECT_EQ(take(), (Log{"C.willDisappear", "A.willAppear", "A.didAppear", "C.didDisappear"}));
    EXPECT_EQ(b->presentedViewController(), nullptr);
    EXPECT_EQ(c->view()->window(), nullptr);
    EXPECT_EQ(b->view()->window(), nullptr);
}

// Fades the presented view in over its own duration.
class FadeAnimator : public ui::AnimatedTransitioning {
  public:
    std::shared_ptr<ui::View> container;
    // Matches the animation length below; the test advances by 0.5 to finish each transition.
    double transitionDuration(const ui::TransitionContext*) const override { return 0.5; }
    void animateTransition(ui::TransitionContext& ctx) override {
        container = ctx.containerView();
        auto to = ctx.viewForKey(ui::TransitionContext::Key::To);
        if (ctx.viewControllerForKey(ui::TransitionContext::Key::To)->isBeingPresented())
            container->addSubview(to);
        ui::View::animate(
            0.5, [&] { to->setAlpha(1); }, [&ctx](bool) { ctx.completeTransition(true); });
    }
};

// Hands out the same animator for both directions, so the test can still read the presentation's
// container after dismissing.
struct FadeDelegate : ui::TransitioningDelegate {
    std::shared_ptr<FadeAnimator> animator = std::make_shared<FadeAnimator>();
    std::shared_ptr<ui::AnimatedTransitioning> animationControllerForPresentedController(
        ViewController&, ViewController&, ViewController&) override {
        return animator;
    }
    std::shared_ptr<ui::AnimatedTransitioning> animationControllerForDismissedController(
        ViewController&) override {
        return animator;
    }
};

TEST_F(ControllerTest, CustomPresentationRunsTheAnimatorAndKeepsThePresenter) {
    auto a = screen("A");
    ui::testing::TestWindow w(a);
    take();
    auto b = screen("B");
    auto delegate = std::make_shared<FadeDelegate>();
    b->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    b->setTransitioningDelegate(delegate);
    bool done = false;
    a->presentViewController(b, true, [&] { done = true; });
    // The container is set right after present returns, so animateTransition runs during the
    // present call.
    ASSERT_TRUE(delegate->animator->container);
    EXPECT_EQ(delegate->animator->container->window(), w.window());
    EXPECT_EQ(b->view()->superview(), delegate->animator->container);
    EXPECT_FALSE(done);
    w.advance(0.5);
    EXPECT_TRUE(done);
    // The presenter stays on screen under a custom presentation.
    EXPECT_EQ(take(), (Log{"B.load", "B.willAppear", "B.didAppear"}));
    EXPECT_EQ(a->view()->window(), w.window());
    b->dismissViewController(true);
    w.advance(0.5);
    EXPECT_EQ(take(), (Log{"B.willDisappear", "B.didDisappear"}));
    // After dismissal the transition container is no longer in the window.
    EXPECT_EQ(delegate->animator->container->window(), nullptr);
}

TEST_F(ControllerTest, TabSelectionSwapsAppearance) {
    auto a = screen("A"), b = screen("B");
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({a, b});
    // A new tab controller selects index 0.
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    ui::testing::TestWindow w(tabs);
    take();
    tabs->setSelectedIndex(1);
    // B's view loads when its tab is first selected, and A's didDisappear comes before B's
    // didAppear.
    EXPECT_EQ(take(),
              (Log{"A.willDisappear", "B.load", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_EQ(b->tabBarController(), tabs);
    tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(7);
    // Selecting the selected tab again and selecting an index past the end, here 7 with two tabs,
    // make no calls.
    EXPECT_TRUE(take().empty());
    // The system bar's buttons select too.
    EXPECT_TRUE(w.tapText("A"));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(ControllerTest, ChildControllersAppearWithTheirParent) {
    auto parent = screen("P");
    ui::testing::TestWindow w(parent);
    take();
    auto child = screen("C");
    // Containment here is done by hand: add the child, add its view, then tell it it moved. Adding
    // the view to a parent already on screen is what makes the child appear.
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    EXPECT_EQ(take(), (Log{"C.load", "C.willAppear", "C.didAppear", "C.didMoveToParent"}));
    // The parent's own appearance calls reach the child.
    auto other = screen("O");
    // Covering the parent non-animated makes its child disappear too.
    parent->presentViewController(other, false);
    Log l = take();
    EXPECT_NE(std::find(l.begin(), l.end(), "C.didDisappear"), l.end());
    other->dismissViewController(false);
    l = take();
    EXPECT_NE(std::find(l.begin(), l.end(), "C.didAppear"), l.end());
    // Removal reverses the steps. The expectation shows the child disappearing and then getting
    // didMoveToParentViewController(nullptr), logged as leaving the parent.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(take(), (Log{"C.willDisappear", "C.didDisappear", "C.didLeaveParent"}));
}

TEST_F(ControllerTest, NavigationBarGeometryAndBackButton) {
    auto a = screen("First"), b = screen("Second");
    auto nav = std::make_shared<NavigationController>(a);
    ui::testing::TestWindow w(nav);
    auto bar = nav->navigationBar();
    // The bar sits at y 20 with height 44.
    EXPECT_EQ(bar->frame(), (Rect{0, 20, 375, 44}));
    EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 375, 667}));  // under a translucent bar
    bar->setTranslucent(false);
    nav->view()->setNeedsLayout();
    w.runUntilIdle();
    // Once the bar is opaque, content starts under it: y 20 + 44 = 64, height 667 - 64 = 603. The
    // setNeedsLayout and runUntilIdle above are what reapply the layout after the change.
    EXPECT_EQ(a->view()->frame(), (Rect{0, 64, 375, 603}));
    nav->setNavigationBarHidden(true);
    // Hiding the bar lays the content out again at once, back to the full frame.
    EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 375, 667}));
    nav->setNavigationBarHidden(false);

    EXPECT_TRUE(w.viewWithText("First"));  // the title
    nav->pushViewController(b, false);
    w.runUntilIdle();
    EXPECT_EQ(bar->titleLabel()->text(), "Second");
    auto back = bar->backButtonView();
    ASSERT_TRUE(back);
    // The back button's text is the title of the screen underneath.
    EXPECT_EQ(back->accessibilityText(), "First");
    EXPECT_TRUE(w.tap(back));
    // The back tap pops; advancing lets the pop finish before the top is checked.
    w.advance(1);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(bar->backButtonView(), nullptr);

    // Under an untitled screen the back button has the system's title, in the
    // device's language.
    a->setTitle("");
    nav->pushViewController(b, false);
    w.runUntilIdle();
    ASSERT_TRUE(bar->backButtonView());
    EXPECT_EQ(bar->backButtonView()->accessibilityText(), "返回");
    nav->popViewController(false);
    w.runUntilIdle();

    // Items set later still show, and their actions run.
    int taps = 0;
    // The item is set while the bar is already showing; the tap shows that it is laid out and that
    // its action runs.
    a->navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("Done", ui::BarButtonItem::Style::Done, [&] { ++taps; }));
    EXPECT_TRUE(w.tapText("Done"));
    EXPECT_EQ(taps, 1);
    auto item = bar->rightItemViews().front();
    // The right item ends kSideMargin from the bar's right edge at x 375. The small tolerance
    // allows for floating-point layout.
    EXPECT_NEAR(item->frame().maxX(), 375 - ui::NavigationBar::kSideMargin, 1e-9);
}

TEST_F(ControllerTest, EdgeSwipePopsUnlessTurnedOff) {
    auto a = screen("A"), b = screen("B");
    auto nav = std::make_shared<NavigationController>(a);
    ui::testing::TestWindow w(nav);
    nav->pushViewController(b, false);
    // While disabled, the edge drag below leaves B on top.
    nav->interactivePopGestureRecognizer()->setEnabled(false);
    // The drag starts at x 5, at the left edge, and moves right.
    w.drag({5, 300}, {300, 300});
    w.advance(1);
    EXPECT_EQ(nav->topViewController(), b);
    nav->interactivePopGestureRecognizer()->setEnabled(true);
    w.drag({5, 300}, {300, 300});
    w.advance(1);
    EXPECT_EQ(nav->topViewController(), a);
    // At the root there is nothing to go back to.
    w.drag({5, 300}, {300, 300});
    w.advance(1);
    // The root is never popped by the gesture.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ControllerTest, OverridablePushIsUsedByTheBackButtonPath) {
    class Counting : public NavigationController {
      public:
        using NavigationController::NavigationController;
        int pops = 0;
        // Counts each call before passing it on; the back button tap must reach this override.
        std::shared_ptr<ViewController> popViewController(bool animated) override {
            ++pops;
            return NavigationController::popViewController(animated);
        }
    };
    auto a = screen("A"), b = screen("B");
    auto nav = std::make_shared<Counting>(a);
    ui::testing::TestWindow w(nav);
    nav->pushViewController(b, false);
    w.runUntilIdle();
    w.tap(nav->navigationBar()->backButtonView());
    EXPECT_EQ(nav->pops, 1);
}

}  // namespace

namespace {

// Asks for light status bar content, and hides the bar when hidden is set.
class LightScreen : public ViewController {
  public:
    ui::StatusBarStyle preferredStatusBarStyle() const override {
        return ui::StatusBarStyle::LightContent;
    }
    bool prefersStatusBarHidden() const override { return hidden; }
    bool hidden = false;
};

TEST_F(ControllerTest, StatusBarFollowsTheControllerOnTop) {
    auto light = std::make_shared<LightScreen>();
    auto plain = screen("Plain");
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({light, std::make_shared<NavigationController>(plain)});
    ui::testing::TestWindow w(tabs);
    // The window takes the status bar style from the selected tab.
    EXPECT_EQ(w.window()->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    tabs->setSelectedIndex(1);
    // With a navigation stack holding a plain screen on top, the style falls back to the default.
    EXPECT_EQ(w.window()->preferredStatusBarStyle(), ui::StatusBarStyle::Default);
    auto cover = std::make_shared<LightScreen>();
    cover->hidden = true;
    plain->presentViewController(cover, false);
    // A presented controller decides both the style and whether the bar is hidden.
    EXPECT_EQ(w.window()->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_TRUE(w.window()->prefersStatusBarHidden());
}

TEST_F(ControllerTest, NavigationBarHairlineSitsUnderTheBar) {
    auto nav = std::make_shared<NavigationController>(screen("A"));
    ui::testing::TestWindow w(nav);
    auto bar = nav->navigationBar();
    auto line = bar->hairlineView();
    EXPECT_EQ(line->superview(), bar);
    // In the bar's own coordinates the line starts at y 44, the bar's height, and is 0.5 tall.
    EXPECT_EQ(line->frame(), (Rect{0, 44, 375, 0.5}));
    bar->setShadowImage(gfx::Image::withColor(gfx::Color::red(), {1, 2}));
    // A shadow image makes the line as tall as the image, here 2, and sets it as the line's layer
    // contents.
    EXPECT_EQ(line->frame().height(), 2);
    EXPECT_TRUE(line->layer()->contents());
}

}  // namespace
