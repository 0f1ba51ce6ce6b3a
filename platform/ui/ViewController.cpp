/*
 * Lazily builds a controller's view, keeps a tree of child controllers linked by raw parent
 * pointers, and runs an appearance state machine (Appearing, Appeared, Disappearing, Disappeared)
 * that passes begin and end calls down to children whose views sit in this controller's view tree.
 * Modal presentation state lives on the top container of a tree: `presented_` is a strong link and
 * `presenting_` a weak one. Presenting and dismissing either place views directly, animate them
 * with `View::animate`, or give a `PresentationContext` to a custom animator. Each path ends in
 * one completion closure that finishes the appearance transitions in a fixed order.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ui {

using gfx::Rect;

ViewController::ViewController() = default;

// Children can outlive this controller if they are held elsewhere, so their raw `parent_` pointers
// are cleared; the view's weak back-pointer is reset as well.
ViewController::~ViewController() {
    if (view_) view_->viewController_.reset();
    for (auto& c : children_) c->parent_ = nullptr;
}

// `parent_` is a raw pointer, so the lock yields null if the parent is not owned by a
// `shared_ptr`.
std::shared_ptr<ViewController> ViewController::parentViewController() const {
    return parent_ ? parent_->weak_from_this().lock() : nullptr;
}

// ---- View

const std::shared_ptr<View>& ViewController::view() {
    // `loadingView_` stops recursion: a `view()` call made from inside `loadView` returns the
    // still-empty `view_`. If an override sets no view, the base `loadView` makes one the size of
    // the screen. `viewDidLoad` runs after the flag is cleared, so it sees the loaded view.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        if (!view_) ViewController::loadView();
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(v);
}

void ViewController::setView(std::shared_ptr<View> view) {
    // The old view's weak back-pointer is cleared so that view no longer reports this controller.
    if (view_) view_->viewController_.reset();
    view_ = std::move(view);
    if (view_) view_->viewController_ = weak_from_this();
}

// The title is copied into the navigation item and moved into the tab bar item, which comes last
// because the move empties `title`.
void ViewController::setTitle(std::string title) {
    title_ = title;
    navigationItem_.setTitle(title);
    tabBarItem_.setTitle(std::move(title));
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
    if (view_)
        if (auto w = view_->window()) w->setNeedsLayout();
}

// Returns the nearest ancestor of this type; the lock can still give null, as in
// `parentViewController`.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p))
            return std::static_pointer_cast<NavigationController>(nav->weak_from_this().lock());
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* tab = dynamic_cast<TabBarController*>(p))
            return std::static_pointer_cast<TabBarController>(tab->weak_from_this().lock());
    return nullptr;
}

// The responder chain goes from here to the view's superview, not to the parent controller; the
// result is null when there is no view or no superview.
Responder* ViewController::nextResponder() const {
    if (view_)
        if (auto s = view_->superview()) return s.get();
    return nullptr;
}

// ---- Children

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // A null child, this controller itself, or a child already attached here is ignored. A child
    // of another parent is detached first, so `willMoveToParentViewController` sees it parentless.
    if (!child || child.get() == this || child->parent_ == this) return;
    if (child->parent_) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
    if (!parent_) return;
    // Holding `self` keeps this controller alive while `erase` may drop the parent's last strong
    // reference.
    auto self = shared_from_this();
    std::erase(parent_->children_, self);
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

// Only children whose loaded view lies inside this view's tree get forwarded calls; a child whose
// view is not attached is skipped.
std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
    std::vector<std::shared_ptr<ViewController>> out;
    for (auto& c : children_)
        if (c->view_ && view_ && c->view_->isDescendantOfView(view_.get())) out.push_back(c);
    return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // A second begin in the same direction is ignored. For example, begin(true) while Appearing or
    // Appeared returns at once. Calling `view()` loads the view before `viewWillAppear`.
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        view();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing)
            return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Taken over inside that call (a gate pushed over this screen from its
    // viewWillAppear): the children are not shown either.
    if (appearance_ != (appearing ? Appearance::Appearing : Appearance::Disappearing)) return;
    if (shouldAutomaticallyForwardAppearanceMethods())
        for (auto& c : childrenForAppearance()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    // `keep` holds this controller alive while overrides of `viewDidAppear` and `viewDidDisappear`
    // run. The call does nothing unless a transition was begun.
    auto keep = shared_from_this();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    if (!shouldAutomaticallyForwardAppearanceMethods()) return;
    // The loop runs over a copy because callbacks may add or remove children; only children still
    // mid-transition are ended.
    for (auto& c : std::vector(children_))
        if (c->appearance_ == Appearance::Appearing || c->appearance_ == Appearance::Disappearing)
            c->endAppearanceTransition();
}

void ViewController::viewDidMoveToWindow() {
    // A child whose view is added to (or taken from) an appeared parent's
    // tree appears (or disappears) with it; containers that manage their
    // children have already started the child's transition.
    ViewController* parent = parent_;
    // Nothing happens unless the parent forwards automatically and has fully appeared.
    if (!parent || !parent->shouldAutomaticallyForwardAppearanceMethods()) return;
    if (parent->appearance_ != Appearance::Appeared) return;
    const bool inWindow = view_ && view_->window();
    // The begin and end are both unanimated and happen at once, since the view has already been
    // moved.
    if (inWindow && appearance_ == Appearance::Disappeared) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!inWindow && appearance_ == Appearance::Appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

// ---- Presentation

ViewController* ViewController::topContainer() {
    // The root of the parent chain holds the presentation links, so any controller in a tree
    // reports the same presented and presenting controllers.
    ViewController* c = this;
    while (c->parent_) c = c->parent_;
    return c;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    return const_cast<ViewController*>(this)->topContainer()->presented_;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    return const_cast<ViewController*>(this)->topContainer()->presenting_.lock();
}

namespace {

// These styles leave the presenter on screen: it gets no disappear or appear calls, and its view
// stays in the window.
bool coversPresenter(ModalPresentationStyle s) {
    return s != ModalPresentationStyle::Custom && s != ModalPresentationStyle::OverFullScreen &&
           s != ModalPresentationStyle::OverCurrentContext;
}

// The window-level view that shows a presented controller: its view, or the
// container of a custom presentation.
std::shared_ptr<View> shownView(ViewController& vc, const std::shared_ptr<View>& container) {
    return container ? container : vc.viewIfLoaded();
}

}  // namespace

// The context handed to a custom animator; it stays alive until the animator
// completes the transition.
class PresentationContext : public TransitionContext {
  public:
    PresentationContext(std::shared_ptr<View> container, std::shared_ptr<ViewController> from,
                        std::shared_ptr<ViewController> to, bool animated,
                        std::shared_ptr<AnimatedTransitioning> animator,
                        std::function<void(bool)> done)
        : container_(std::move(container)),
          from_(std::move(from)),
          to_(std::move(to)),
          animated_(animated),
          animator_(std::move(animator)),
          done_(std::move(done)) {}

    void start(const std::shared_ptr<PresentationContext>& self) {
        // The animator receives only a reference; `self_` keeps the context alive until
        // `completeTransition`.
        self_ = self;
        animator_->animateTransition(*this);
    }
    std::shared_ptr<View> containerView() const override { return container_; }
    std::shared_ptr<ViewController> viewControllerForKey(Key key) const override {
        return key == Key::From ? from_ : to_;
    }
    std::shared_ptr<View> viewForKey(Key key) const override {
        auto vc = viewControllerForKey(key);
        return vc ? vc->view() : nullptr;
    }
    // Every controller's final frame is the container's bounds, or an empty rect when there is no
    // container.
    Rect finalFrameForViewController(const ViewController&) const override {
        return container_ ? container_->bounds() : Rect{};
    }
    bool isAnimated() const override { return animated_; }
    bool transitionWasCancelled() const override { return cancelled_; }
    void completeTransition(bool didComplete) override {
        // Only the first call has an effect. `keep` holds the context while `done_` and then
        // `animationEnded` run, after `self_` is released.
        if (completed_) return;
        completed_ = true;
        cancelled_ = !didComplete;
        auto keep = self_;
        self_.reset();
        if (done_) done_(didComplete);
        if (animator_) animator_->animationEnded(didComplete);
    }

  private:
    std::shared_ptr<View> container_;
    std::shared_ptr<ViewController> from_, to_;
    bool animated_;
    std::shared_ptr<AnimatedTransitioning> animator_;
    std::function<void(bool)> done_;
    std::shared_ptr<PresentationContext> self_;
    bool completed_ = false;
    bool cancelled_ = false;
};

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
    // Nothing is presented for a null, already presented or child controller. The host is this
    // tree's top container, which holds at most one presented controller and must have a view in a
    // window.
    if (!vc || vc->presenting_.lock() || vc->parent_) return;
    auto host = topContainer()->shared_from_this();
    if (host->presented_ || vc == host) return;
    auto window = host->view_ ? host->view_->window() : nullptr;
    if (!window) return;

    // The links are set before any appearance callback, so queries made inside `viewWillAppear`
    // already see them.
    host->presented_ = vc;
    vc->presenting_ = host;
    vc->beingPresented_ = true;
    const bool covers = coversPresenter(vc->presentationStyle_);
    std::shared_ptr<AnimatedTransitioning> animator;
    // A custom animator is used only for the Custom style and only when the delegate returns one;
    // otherwise the built-in slide or dissolve runs.
    if (vc->presentationStyle_ == ModalPresentationStyle::Custom)
        if (auto d = vc->transitioningDelegate())
            animator = d->animationControllerForPresentedController(*vc, *host, *this);

    auto& toView = vc->view();
    // The presenter's disappearance begins before the presented controller's appearance.
    if (covers) host->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    auto done = [host, vc, completion](bool completed) {
        host->finishPresentation(vc, completed, completion);
    };
    const Rect bounds = window->bounds();
    if (animator) {
        // A container that fills the window is where the animator places the views; it is kept so
        // dismissal can reuse it.
        auto container = std::make_shared<View>(bounds);
        container->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        window->addSubview(container);
        vc->presentationContainer_ = container;
        auto ctx =
            std::make_shared<PresentationContext>(container, host, vc, animated, animator, done);
        ctx->start(ctx);
        return;
    }
    toView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // Without animation the view is placed and the presentation finished synchronously, so the
    // completion runs before this call returns.
    if (!animated) {
        toView->setFrame(bounds);
        window->addSubview(toView);
        done(true);
        return;
    }
    const bool dissolve = vc->transitionStyle_ == ModalTransitionStyle::CrossDissolve;
    View::performWithoutAnimation([&] {
        // The start state is set outside the animation. A slide starts one window height below:
        // with bounds 0,0,320,480 the frame's y is 480. A dissolve starts in place at alpha 0.
        toView->setFrame(dissolve ? bounds : bounds.offsetBy(0, bounds.height()));
        if (dissolve) toView->setAlpha(0);
    });
    window->addSubview(toView);
    // The animation's finished flag is ignored, so the presentation always counts as completed.
    View::animate(
        kModalDuration, 0, AnimationOptions::CurveEaseInOut,
        [&] {
            toView->setFrame(bounds);
            if (dissolve) toView->setAlpha(1);
        },
        [done](bool) { done(true); });
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& vc, bool completed,
                                        const std::function<void()>& completion) {
    // `self` keeps this presenter alive while the callbacks below run.
    auto self = shared_from_this();
    const bool covers = coversPresenter(vc->presentationStyle_);
    vc->beingPresented_ = false;
    // When undone, the presented controller disappears without animation, its view or container
    // leaves the window, and a covered presenter appears again, before the links are cleared.
    if (!completed) {
        // Undone: everything goes back as it was.
        vc->beginAppearanceTransition(false, false);
        if (auto v = shownView(*vc, vc->presentationContainer_)) v->removeFromSuperview();
        vc->presentationContainer_.reset();
        vc->endAppearanceTransition();
        if (covers) {
            beginAppearanceTransition(true, false);
            endAppearanceTransition();
        }
        presented_.reset();
        vc->presenting_.reset();
        return;
    }
    vc->endAppearanceTransition();
    // A full-screen presentation takes the presenter's views out of the
    // window until it is dismissed.
    if (covers && view_) view_->removeFromSuperview();
    if (covers) endAppearanceTransition();
    if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    // If this tree has presented something, that is dismissed; otherwise this tree is dismissed
    // from its presenter; with neither, nothing happens.
    auto self = topContainer()->shared_from_this();
    std::shared_ptr<ViewController> host, target;
    if (self->presented_) {
        host = self;
        target = self->presented_;
    } else if (auto p = self->presenting_.lock()) {
        host = p;
        target = self;
    } else {
        return;
    }
    // Everything above the target goes at once; only the top one is seen leaving.
    std::vector<std::shared_ptr<ViewController>> chain{target};
    while (chain.back()->presented_) chain.push_back(chain.back()->presented_);
    // The whole dismissal is refused while the top controller is still being presented or
    // dismissed.
    auto top = chain.back();
    if (top->beingDismissed_ || top->beingPresented_) return;
    // A covering presentation removed the host's view from the window, so the window may have to
    // come from a shown view in the chain.
    auto window = host->view_ ? host->view_->window() : nullptr;
    for (auto& c : chain) {
        auto v = shownView(*c, c->presentationContainer_);
        if (!window && v) window = v->window();
    }
    if (!window) return;

    const bool covers = coversPresenter(target->presentationStyle_);
    top->beingDismissed_ = true;
    // Only the top controller gets an animated disappearance; the rest of the chain is closed
    // without animation in `done`.
    top->beginAppearanceTransition(false, animated);
    // The host's view goes back just below the target's shown view so it lies behind what leaves,
    // and it is sized to the window.
    if (covers && host->view_ && !host->view_->superview()) {
        auto lowest = shownView(*target, target->presentationContainer_);
        if (lowest && lowest->superview() == window)
            window->insertSubviewBelow(host->view_, lowest.get());
        else
            window->addSubview(host->view_);
        host->view_->setFrame(window->bounds());
    }
    // What the dismissed controller covered appears again: the host, and
    // any controller of the chain whose presentation did not cover it.
    if (covers) host->beginAppearanceTransition(true, animated);

    // On cancel, `done` undoes the host's reappearance and shows the top again. On success it
    // removes the shown views, ends the host's then the top's transitions, closes the other chain
    // members, and clears all links before the completion.
    auto done = [host, chain, top, covers, completion](bool completed) {
        top->beingDismissed_ = false;
        if (!completed) {
            if (covers) {
                host->beginAppearanceTransition(false, false);
                if (host->view_) host->view_->removeFromSuperview();
                host->endAppearanceTransition();
            }
            top->beginAppearanceTransition(true, false);
            top->endAppearanceTransition();
            return;
        }
        // A custom animator may have moved the presenter's view into the
        // container; it stays in the window when the container goes.
        if (auto container = top->presentationContainer_;
            container && host->view_ && host->view_->superview() == container) {
            // The host's view takes the container's place in the window before the container is
            // removed below.
            if (auto window = container->window())
                window->insertSubviewBelow(host->view_, container.get());
        }
        // Views are removed from the top of the chain downward.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto& c = *it;
            if (auto v = shownView(*c, c->presentationContainer_)) v->removeFromSuperview();
            c->presentationContainer_.reset();
        }
        if (covers) host->endAppearanceTransition();
        top->endAppearanceTransition();
        // Chain members below the top that have not yet disappeared get an unanimated begin and
        // end.
        for (auto& c : chain) {
            if (c != top && c->appearance_ != Appearance::Disappeared) {
                c->beginAppearanceTransition(false, false);
                c->endAppearanceTransition();
            }
            c->presenting_.reset();
            c->presented_.reset();
        }
        host->presented_.reset();
        if (completion) completion();
    };

    std::shared_ptr<AnimatedTransitioning> animator;
    if (top->presentationStyle_ == ModalPresentationStyle::Custom)
        if (auto d = top->transitioningDelegate())
            animator = d->animationControllerForDismissedController(*top);
    if (animator) {
        auto container = top->presentationContainer_;
        // A presentation made without an animator has no container, so one that fills the window
        // is made for the dismissal animator.
        if (!container) {
            container = std::make_shared<View>(window->bounds());
            window->addSubview(container);
            top->presentationContainer_ = container;
        }
        auto ctx =
            std::make_shared<PresentationContext>(container, top, host, animated, animator, done);
        ctx->start(ctx);
        return;
    }
    auto topView = shownView(*top, top->presentationContainer_);
    // With no animation or no shown view, the dismissal finishes synchronously.
    if (!animated || !topView) {
        done(true);
        return;
    }
    const bool dissolve = top->transitionStyle_ == ModalTransitionStyle::CrossDissolve;
    const Rect bounds = window->bounds();
    View::animate(
        kModalDuration, 0, AnimationOptions::CurveEaseInOut,
        [&] {
            // The view slides down by one window height or fades out, the reverse of its
            // presentation.
            if (dissolve)
                topView->setAlpha(0);
            else
                topView->setFrame(bounds.offsetBy(0, bounds.height()));
        },
        [done, topView, bounds](bool) {
            // After the view is removed, its frame and alpha are restored without animation, so a
            // later presentation starts from the normal state.
            done(true);
            // The view may be shown again later; it leaves with its own frame.
            View::performWithoutAnimation([&] {
                topView->setFrame(bounds);
                topView->setAlpha(1);
            });
        });
}

}  // namespace ui
