/*
 * Keeps a stack of child screens in stack_ and shows the last one's view below a lazily built
 * navigation bar, with a left-edge pan that pops. Push, pop, pop-to and setViewControllers each
 * first finish any running slide, then edit stack_ and the bar's items. They then either run
 * transition() when the controller is on screen, or swap views directly and hand a pending
 * appearance over with passAppearance. transition() stores its completion work in
 * finishTransition_, which isInTransition() tests. That work runs at once when not animated, when
 * the slide's animation completes with a matching transitionSerial_, or early when the next stack
 * change calls finishRunningTransition().
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ui {

using gfx::Rect;

namespace {

// Lets the edge swipe start only when there is something to go back to.
class PopGestureDelegate : public GestureRecognizerDelegate {
  public:
    explicit PopGestureDelegate(NavigationController* nav) : nav_(nav) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
        // Two or more screens are needed so a pop leaves one, and a running slide blocks a new
        // swipe; a stack of [root] gives false, [root, detail] gives true once finishTransition_
        // is empty.
        return nav_->viewControllers().size() > 1 && !nav_->isInTransition();
    }

  private:
    NavigationController* nav_;
};

bool containsVC(const std::vector<std::shared_ptr<ViewController>>& list,
                const std::shared_ptr<ViewController>& vc) {
    // Compares the shared pointers themselves, so only the same object matches.
    return std::find(list.begin(), list.end(), vc) != list.end();
}

}  // namespace

NavigationController::NavigationController() = default;

NavigationController::NavigationController(const std::shared_ptr<ViewController>& root) {
    // A null root leaves the stack empty; otherwise the root is attached as a child, stacked and
    // told its move is done, in that order.
    if (!root) return;
    addChildViewController(root);
    stack_.push_back(root);
    root->didMoveToParentViewController(this);
}

NavigationController::~NavigationController() {
    // The bar keeps plain pointers to the screens' items.
    if (bar_) bar_->forgetItems();
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    // A presented screen wins over the top of the stack.
    if (auto presented = presentedViewController()) return presented;
    return top;
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar() {
    // Loading the view first: viewDidLoad asks for the bar itself.
    const double width = view()->bounds().width();
    // Built once; its frame uses the current width and topInset(), and viewWillLayoutSubviews
    // places it again later.
    if (!bar_) {
        bar_ = std::make_shared<NavigationBar>(Rect{0, topInset(), width, NavigationBar::kHeight});
        bar_->setAutoresizingMask(Autoresizing::FlexibleWidth);
        // The back button holds only a weak reference, so the bar never keeps this controller
        // alive; once the controller is gone a tap does nothing.
        std::weak_ptr<ViewController> weak = weak_from_this();
        bar_->setBackAction([weak] {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
                self->popViewController(true);
        });
        // Fills the new bar with every stacked item, since updateBarItems does nothing while bar_
        // is null.
        updateBarItems();
    }
    return bar_;
}

const std::shared_ptr<ScreenEdgePanGestureRecognizer>&
NavigationController::interactivePopGestureRecognizer() {
    // Made once; the delegate is kept in popGestureDelegate_ next to the recognizer and points
    // back at this controller plainly.
    if (!popGesture_) {
        popGesture_ = std::make_shared<ScreenEdgePanGestureRecognizer>();
        popGesture_->setEdges(RectEdgeMask::Left);
        popGestureDelegate_ = std::make_shared<PopGestureDelegate>(this);
        popGesture_->setDelegate(popGestureDelegate_);
        std::weak_ptr<ViewController> weak = weak_from_this();
        popGesture_->addTarget([weak](GestureRecognizer& g) {
            auto self = std::static_pointer_cast<NavigationController>(weak.lock());
            // Only the end of the pan decides; Began and Changed move nothing on screen.
            if (!self || g.state() != GestureState::Ended) return;
            auto& pan = static_cast<PanGestureRecognizer&>(g);
            // For a 320-point-wide view, lifting past x = 160 or moving right faster than 500
            // points per second pops, while a slow 100-point drag leaves the stack alone.
            const auto& v = self->view();
            // Far enough, or flicked: the screen goes back.
            if (pan.translationInView(v.get()).x > v->bounds().width() / 2 ||
                pan.velocityInView(v.get()).x > 500)
                self->popViewController(true);
        });
    }
    return popGesture_;
}

void NavigationController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto& v = view();
    // navigationBar() builds the bar if needed, so bar_ is set from here on.
    v->addSubview(navigationBar());
    bar_->setHidden(barHidden_);
    v->addGestureRecognizer(interactivePopGestureRecognizer());
    // Loading the top screen's view may push another screen (a sign-in gate):
    // show whichever is on top once loading is done.
    if (auto first = topViewController()) first->view();
    if (auto top = topViewController()) {
        // Inserted below the bar so the bar stays drawn above the content.
        v->insertSubviewBelow(top->view(), bar_.get());
        top->view()->setFrame(contentFrameFor(*top));
    }
}

double NavigationController::topInset() const {
    // The status bar height is the fallback before the view is loaded or placed in a window.
    const double status = Application::shared().statusBarFrame().height();
    if (!view_) return status;
    auto w = view_->window();
    // A stack whose view starts at window y 0 gets the status bar height; one placed lower, say at
    // y 64, gets 0; the < 1 test allows a fraction of a point.
    if (!w) return status;
    // The bar sits under the status bar only when the stack reaches the top.
    return view_->convertPointToView({0, 0}, nullptr).y < 1 ? status : 0;
}

Rect NavigationController::contentFrameFor(const ViewController& vc) const {
    const Rect b = view_ ? view_->bounds() : Rect{};
    double top = 0;
    if (!barHidden_) {
        // Before the bar exists it counts as translucent.
        const bool translucent = bar_ ? bar_->isTranslucent() : true;
        const bool under = (vc.edgesForExtendedLayout() & RectEdge::Top) &&
                           (translucent || vc.extendedLayoutIncludesOpaqueBars());
        // With the bar shown, a 20-point status bar and a screen not extending under the top, top
        // is 20 + kHeight; a screen extending under a translucent bar gets top 0 and the full
        // height.
        if (!under) top = topInset() + NavigationBar::kHeight;
    }
    // The height is floored at 0, so a view shorter than top gives an empty frame rather than a
    // negative one.
    return {0, top, b.width(), std::max(0.0, b.height() - top)};
}

void NavigationController::viewWillLayoutSubviews() {
    if (!view_) return;
    if (bar_) {
        // Placed on every layout because topInset() depends on where the view now sits in its
        // window.
        bar_->setFrame({0, topInset(), view_->bounds().width(), NavigationBar::kHeight});
        bar_->setNeedsLayout();  // its backdrop follows the bar's place
        bar_->setHidden(barHidden_);
    }
    // During a slide the animation owns the top view's frame.
    if (isInTransition()) return;
    // Only a view already parented here is resized, so a view taken elsewhere is left alone.
    if (auto top = topViewController(); top && top->view_ && top->view_->superview() == view_)
        top->view_->setFrame(contentFrameFor(*top));
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
    // Only the top screen takes part in the stack's own appearance calls.
    if (auto top = topViewController()) return {top};
    return {};
}

void NavigationController::finishRunningTransition() {
    // Taken out first: the finishing work may start the next transition.
    auto finish = std::move(finishTransition_);
    // A moved-from std::function is valid but unspecified, so it is cleared explicitly to keep
    // isInTransition() accurate.
    finishTransition_ = nullptr;
    if (finish) finish();
}

bool NavigationController::isShowing() const {
    return view_ && view_->window() &&
           (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing);
}

void NavigationController::passAppearance(const std::shared_ptr<ViewController>& from,
                                          const std::shared_ptr<ViewController>& to) {
    // Acts only while the stack itself is appearing, and never for a null target or the same
    // screen.
    if (appearance_ != Appearance::Appearing || !to || from == to) return;
    // An old top that had begun appearing is taken through a full disappear, so its begin and end
    // calls stay paired.
    if (from && from->appearance_ == Appearance::Appearing) {
        from->beginAppearanceTransition(false, false);
        from->endAppearanceTransition();
    }
    // Ended with the stack's own appearance.
    to->beginAppearanceTransition(true, false);
}

void NavigationController::updateBarItems() {
    if (!bar_) return;
    std::vector<NavigationItem*> items;
    // Pointers into each screen's item, bottom to top; the destructor makes the bar forget them.
    for (auto& vc : stack_) items.push_back(&vc->navigationItem());
    bar_->setItems(std::move(items));
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // Stored even before the view loads; viewDidLoad applies it.
    barHidden_ = hidden;
    if (!view_) return;
    // Laying out runs viewWillLayoutSubviews and contentFrameFor again, so the top view grows or
    // shrinks by the bar's height.
    auto relayout = [this] {
        bar_->setHidden(barHidden_);
        view_->setNeedsLayout();
        view_->layoutIfNeeded();
    };
    if (animated)
        View::animate(kBarHideDuration, relayout);
    else
        relayout();
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated,
                                      bool push,
                                      std::vector<std::shared_ptr<ViewController>> removed) {
    // A strong self is held for the animation's completion handler.
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto& toView = to->view();
    // Appearance begins before the top is checked because these calls run the screens' own code,
    // which may push or pop again.
    if (from && from != to) from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
    // If that code changed the top, this transition is dropped.
    if (topViewController() != to) {
        abandonTransition(from, to, push, std::move(removed));
        return;
    }
    if (auto d = delegate()) d->navigationControllerWillShowViewController(*this, *to, animated);

    const Rect final = contentFrameFor(*to);
    if (bar_ && bar_->superview() == view_)
        view_->insertSubviewBelow(toView, bar_.get());
    else
        view_->addSubview(toView);
    // Null when re-showing the same screen, so the view being shown is not removed.
    auto fromView = from && from != to ? from->view_ : nullptr;

    std::vector<std::shared_ptr<ViewController>> added;
    // Only a push makes the shown screen newly added; a pop adds nothing.
    if (push) added.push_back(to);
    // Held by this controller, so it refers to it plainly (no cycle).
    NavigationController* nav = this;
    // The closure keeps strong copies of both screens and the removed list, so they live until the
    // move is finished.
    finishTransition_ = [nav, from, to, fromView, added, removed, animated] {
        auto self = std::static_pointer_cast<NavigationController>(nav->shared_from_this());
        // Checked so a view already moved elsewhere stays where it is.
        if (fromView && fromView->superview() == self->view_) fromView->removeFromSuperview();
        if (from && from != to) from->endAppearanceTransition();
        to->endAppearanceTransition();
        // Parent-move flags are cleared just before each completion notice, matching where the
        // stack operations set them.
        for (auto& a : added) {
            a->movingToParent_ = false;
            a->didMoveToParentViewController(self.get());
        }
        for (auto& r : removed) {
            r->movingFromParent_ = false;
            r->removeFromParentViewController();
        }
        if (auto d = self->delegate())
            d->navigationControllerDidShowViewController(*self, *to, animated);
    };

    if (!animated) {
        toView->setFrame(final);
        finishRunningTransition();
        return;
    }
    const double w = view_->bounds().width();
    View::performWithoutAnimation(
        [&] { toView->setFrame(final.offsetBy(push ? w : -w * 0.3, 0)); });
    // Each animated transition gets a new serial, so a late completion from an earlier, already
    // finished slide does nothing.
    const auto serial = ++transitionSerial_;
    View::animate(
        kPushDuration, 0, AnimationOptions::CurveEaseInOut,
        [&] {
            toView->setFrame(final);
            // The old view moves the other way: 30% left on a push, a full width right on a pop.
            if (fromView) fromView->setFrame(fromView->frame().offsetBy(push ? -w * 0.3 : w, 0));
        },
        [self, serial](bool) {
            if (self->transitionSerial_ == serial) self->finishRunningTransition();
        });
}

// A screen that pushed or popped from its appearance calls (a gate pushed
// over it from its viewWillAppear) has shown another top already: `to` is
// not shown, the calls begun are ended and the stack's moves completed.
void NavigationController::abandonTransition(const std::shared_ptr<ViewController>& from,
                                             const std::shared_ptr<ViewController>& to, bool push,
                                             std::vector<std::shared_ptr<ViewController>> removed) {
    if (from && from != to) {
        if (from->view_ && from->view_->superview() == view_) from->view_->removeFromSuperview();
        from->endAppearanceTransition();
    }
    // No did-show delegate call is made for the abandoned screen.
    to->endAppearanceTransition();
    // After a push the abandoned screen is still stacked, so its parent move is completed.
    if (push) {
        to->movingToParent_ = false;
        to->didMoveToParentViewController(this);
    }
    for (auto& r : removed) {
        r->movingFromParent_ = false;
        r->removeFromParentViewController();
    }
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc,
                                              bool animated) {
    // Null, the controller itself and a screen already stacked are ignored, so each screen is
    // stacked once.
    if (!vc || vc.get() == this || containsVC(stack_, vc)) return;
    // Any running slide is completed first so its screens and removed list settle before the stack
    // changes.
    finishRunningTransition();
    auto from = topViewController();
    addChildViewController(vc);
    // Stays set until transition's finishing work or the lines below clear it.
    vc->movingToParent_ = true;
    stack_.push_back(vc);
    updateBarItems();
    if (isShowing()) {
        transition(from, vc, animated, true, {});
        return;
    }
    if (view_) {
        // Off screen the old top's view is just removed and the new one placed at once.
        if (from && from->view_) from->view_->removeFromSuperview();
        if (bar_) view_->insertSubviewBelow(vc->view(), bar_.get());
        vc->view()->setFrame(contentFrameFor(*vc));
    }
    vc->movingToParent_ = false;
    vc->didMoveToParentViewController(this);
    // If the stack is midway through appearing, the new top takes that appearance over.
    passAppearance(from, vc);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // With only the root, or nothing, there is nothing to pop.
    if (stack_.size() < 2) return nullptr;
    // Pops to the screen second from the top; for [A, B, C] it pops to B and returns C.
    auto popped = popToViewController(stack_[stack_.size() - 2], animated);
    return popped.empty() ? nullptr : popped.front();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), vc);
    // An unstacked screen or the current top returns an empty list and changes nothing.
    if (it == stack_.end() || *it == stack_.back()) return {};
    finishRunningTransition();
    auto from = stack_.back();
    // Everything above vc, bottom to top; popping [A, B, C] to A removes [B, C].
    std::vector<std::shared_ptr<ViewController>> removed(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    for (auto& r : removed) {
        // Each removed screen is told it is leaving before the views change.
        r->willMoveToParentViewController(nullptr);
        r->movingFromParent_ = true;
    }
    updateBarItems();
    if (isShowing()) {
        transition(from, vc, animated, false, removed);
        return removed;
    }
    if (view_) {
        // from is non-null here because the stack held at least two screens.
        if (from->view_) from->view_->removeFromSuperview();
        if (bar_) view_->insertSubviewBelow(vc->view(), bar_.get());
        vc->view()->setFrame(contentFrameFor(*vc));
    }
    for (auto& r : removed) {
        r->movingFromParent_ = false;
        r->removeFromParentViewController();
    }
    passAppearance(from, vc);
    return removed;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(
    bool animated) {
    // A root-only stack still goes through popToViewController, which returns nothing because the
    // root is the top.
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> list,
                                              bool animated) {
    finishRunningTransition();
    auto oldTop = topViewController();
    std::vector<std::shared_ptr<ViewController>> removed, added;
    // Old screens missing from the new list are the removed ones.
    for (auto& old : stack_)
        if (!containsVC(list, old)) removed.push_back(old);
    // New entries are the non-null, non-self ones not yet stacked, each counted once even if
    // listed twice.
    for (auto& vc : list)
        if (vc && vc.get() != this && !containsVC(stack_, vc) && !containsVC(added, vc))
            added.push_back(vc);
    // Null and self entries are dropped before list becomes the stack.
    std::erase_if(list, [&](const auto& vc) { return !vc || vc.get() == this; });
    for (auto& r : removed) r->willMoveToParentViewController(nullptr);
    for (auto& a : added) addChildViewController(a);
    stack_ = std::move(list);
    updateBarItems();
    auto newTop = topViewController();
    // Animates only when on screen and the top really changes.
    if (isShowing() && newTop && newTop != oldTop) {
        // A new top that was not stacked before slides in as a push; one already stacked lower
        // down slides as a pop, as for [A, B] becoming [A].
        const bool push = containsVC(added, newTop);
        // transition() reports the top as added; the others are settled here.
        for (auto& a : added)
            if (a != newTop) a->didMoveToParentViewController(this);
        transition(oldTop, newTop, animated, push, removed);
        return;
    }
    // Off screen, views are swapped directly and every move is completed at once.
    if (view_ && newTop != oldTop) {
        if (oldTop && oldTop->view_) oldTop->view_->removeFromSuperview();
        if (newTop) {
            if (bar_) view_->insertSubviewBelow(newTop->view(), bar_.get());
            newTop->view()->setFrame(contentFrameFor(*newTop));
        }
    }
    for (auto& a : added) a->didMoveToParentViewController(this);
    for (auto& r : removed) r->removeFromParentViewController();
    if (newTop != oldTop) passAppearance(oldTop, newTop);
}

}  // namespace ui
