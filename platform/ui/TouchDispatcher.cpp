/*
 * Turns raw touch inputs for a window into Touch objects and routes them first to gesture
 * recognizers gathered from the hit view and its ancestors, then to views. handle sorts changes by
 * phase, delivers each phase, removes lifted touches and records ended ones for multi-tap
 * counting. Recognizers change state through request; tryBegin settles failure requirements,
 * exclusion and vetoes, and reevaluate retries recognizers still waiting. Touches held back by
 * delaysTouchesBegan recognizers queue in delayed_ and go out in order through flushDelayed.
 * cleanup drops idle recognizers from active_ and resets them; depth_ keeps request from cleaning
 * up inside handle.
 */
#include "platform/ui/TouchDispatcher.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Taps closer than this in time and place count as one multi-tap.
constexpr double kMultiTapInterval = 0.35;
// Points between two taps, measured straight-line; the distance test is strict, the interval test
// inclusive.
constexpr double kMultiTapDistance = 45;

// Matches by pointer identity, not by value.
bool contains(const TouchSet& set, const Touch* t) {
    return std::any_of(set.begin(), set.end(), [&](const auto& x) { return x.get() == t; });
}

bool isUnderWay(GestureState s) {
    return s == GestureState::Began || s == GestureState::Changed;
}

// Recognizers in these states take no new touches and are reset to Possible by cleanup once their
// touches are gone.
bool isTerminal(GestureState s) {
    return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}

using ViewGroups = std::vector<std::pair<std::shared_ptr<View>, TouchSet>>;

// Touches gathered per view, so each view hears one call per phase.
void addToGroup(ViewGroups& groups, const std::shared_ptr<View>& view,
                const std::shared_ptr<Touch>& t) {
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == view; });
    if (it == groups.end())
        groups.push_back({view, {t}});
    else
        it->second.push_back(t);
}

// True when any touch object appears in both sets.
bool sharesTouch(const TouchSet& aTouches, const TouchSet& bTouches) {
    for (auto& t : aTouches)
        if (contains(bTouches, t.get())) return true;
    return false;
}

}  // namespace

bool TouchDispatcher::isActive(const GestureRecognizer& g) const {
    return std::any_of(active_.begin(), active_.end(),
                       [&](const auto& x) { return x.get() == &g; });
}

void TouchDispatcher::handle(const std::vector<TouchInput>& inputs) {
    // Keeps the dispatcher alive if a handler releases its last other owner during delivery.
    auto keep = shared_from_this();
    // While nonzero, request leaves cleanup to the end of handle.
    ++depth_;
    const double now = foundation::RunLoop::main().now();
    TouchSet began, moved, ended, cancelled;
    auto windowPtr = std::static_pointer_cast<Window>(window_.shared_from_this());
    for (const auto& in : inputs) {
        auto found = touches_.find(in.id);
        if (in.phase == TouchPhase::Began) {
            // A second Began for an id already down is ignored.
            if (found != touches_.end()) continue;
            auto t = std::make_shared<Touch>();
            t->id_ = in.id;
            t->location_ = t->previous_ = in.location;
            t->timestamp_ = now;
            t->window_ = windowPtr;
            // Example: an earlier tap ended at t=1.00 at (100,100) with count 1; a touch at t=1.30
            // at (120,110) is 22.4 points away and 0.30 s later, so its count is 2. A negative
            // lastTapTime_ never chains.
            const bool again = lastTapTime_ >= 0 && now - lastTapTime_ <= kMultiTapInterval &&
                               std::hypot(in.location.x - lastTapLocation_.x,
                                          in.location.y - lastTapLocation_.y) < kMultiTapDistance;
            t->tapCount_ = again ? lastTapCount_ + 1 : 1;
            auto hit = window_.hitTest(in.location, nullptr);
            t->view_ = hit;
            // If another live touch already belongs to the hit view, the new one is marked
            // cancelled for views; recognizers still receive it.
            if (hit && !hit->isMultipleTouchEnabled()) {
                // A view that takes one finger at a time never hears the others.
                for (auto& [id, other] : touches_)
                    if (other->view().get() == hit.get()) t->viewCancelled_ = true;
            }
            // Innermost view first, then each ancestor up to the root. Each recognizer joins
            // active_ once and learns this dispatcher so it can call request.
            for (auto v = hit; v; v = v->superview()) {
                for (const auto& g : v->gestureRecognizers()) {
                    if (!g->isEnabled() || isTerminal(g->state())) continue;
                    if (auto d = g->delegate();
                        d && !d->gestureRecognizerShouldReceiveTouch(*g, *t))
                        continue;
                    t->recognizers_.push_back(g);
                    g->dispatcher_ = weak_from_this();
                    if (!isActive(*g)) active_.push_back(g);
                }
            }
            touches_[in.id] = t;
            began.push_back(t);
            continue;
        }
        // Ids not down, such as ones already cancelled, are ignored.
        if (found == touches_.end()) continue;
        auto& t = found->second;
        t->previous_ = t->location_;
        t->location_ = in.location;
        t->timestamp_ = now;
        switch (in.phase) {
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A report at the same location yields no delivery; Stationary with movement is
                // delivered as Moved.
                if (t->previous_ == t->location_) continue;
                t->phase_ = TouchPhase::Moved;
                moved.push_back(t);
                break;
            case TouchPhase::Ended:
                t->phase_ = TouchPhase::Ended;
                ended.push_back(t);
                break;
            case TouchPhase::Cancelled:
                t->phase_ = TouchPhase::Cancelled;
                cancelled.push_back(t);
                break;
            default:
                break;
        }
    }

    // Built before lifted touches are erased, so the event still lists fingers ending in this
    // batch.
    TouchSet all;
    for (auto& [id, t] : touches_) all.push_back(t);
    Event event(all, now);
    // Phases go out in this fixed order whatever order the inputs came in.
    const std::pair<TouchSet*, TouchPhase> groups[] = {{&began, TouchPhase::Began},
                                                       {&moved, TouchPhase::Moved},
                                                       {&ended, TouchPhase::Ended},
                                                       {&cancelled, TouchPhase::Cancelled}};
    for (auto [set, phase] : groups) {
        if (set->empty()) continue;
        // Recognizers first, so one that begins can cancel or hold back the view's share of the
        // same batch.
        deliverToRecognizers(*set, phase, event);
        deliverToViews(*set, phase, event);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            for (auto& t : *set) {
                touches_.erase(t->id_);
                // Only Ended touches update the multi-tap record; a cancelled touch leaves it as
                // it was.
                if (phase == TouchPhase::Ended) {
                    lastTapTime_ = now;
                    lastTapLocation_ = t->location_;
                    lastTapCount_ = t->tapCount_;
                }
            }
            afterTouchesLifted(*set);
        }
    }
    --depth_;
    // Runs at the end of every handle, nested ones included.
    cleanup();
}

void TouchDispatcher::deliverToRecognizers(const TouchSet& changed, TouchPhase phase,
                                           const Event& event) {
    // Iterates a copy so recognizers added or removed during callbacks don't disturb the loop.
    auto recognizers = active_;
    for (auto& g : recognizers) {
        TouchSet mine;
        for (auto& t : changed) {
            const bool routed = std::any_of(t->recognizers_.begin(), t->recognizers_.end(),
                                            [&](const auto& w) { return w.lock() == g; });
            if (!routed) continue;
            // After Began, a recognizer hears only the touches it took at Began.
            if (phase != TouchPhase::Began && !contains(g->touches_, t.get())) continue;
            mine.push_back(t);
        }
        if (mine.empty()) continue;
        // A disabled or terminal recognizer still gets its touches released on Ended or Cancelled,
        // without callbacks.
        const bool listening = g->isEnabled() && !isTerminal(g->state_);
        if (phase == TouchPhase::Began) {
            if (!listening) continue;
            for (auto& t : mine) g->touches_.push_back(t);
        }
        g->lastLocation_ = g->locationInView(nullptr);
        if (listening) {
            switch (phase) {
                case TouchPhase::Began:
                    g->touchesBegan(mine, event);
                    break;
                case TouchPhase::Moved:
                    g->touchesMoved(mine, event);
                    break;
                case TouchPhase::Ended:
                    g->touchesEnded(mine, event);
                    break;
                case TouchPhase::Cancelled:
                    g->touchesCancelled(mine, event);
                    break;
                default:
                    break;
            }
        }
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            // Taken before the lifted touches leave touches_.
            g->lastLocation_ = g->locationInView(nullptr);
            std::erase_if(g->touches_, [&](const auto& t) { return contains(mine, t.get()); });
        }
    }
}

// True while any enabled delaying recognizer on the touch is still Possible.
bool TouchDispatcher::isDelayedByRecognizer(const Touch& touch) const {
    for (auto& w : touch.recognizers_) {
        auto g = w.lock();
        if (g && g->isEnabled() && g->delaysTouchesBegan() && g->state_ == GestureState::Possible)
            return true;
    }
    return false;
}

void TouchDispatcher::sendToView(View& view, TouchPhase phase, const TouchSet& touches,
                                 const Event& event) {
    switch (phase) {
        case TouchPhase::Began:
            // Marks the touches so later phases reach this view only for touches whose Began it
            // got.
            for (auto& t : touches) t->viewGotBegan_ = true;
            view.touchesBegan(touches, &event);
            break;
        case TouchPhase::Moved:
            view.touchesMoved(touches, &event);
            break;
        case TouchPhase::Ended:
            view.touchesEnded(touches, &event);
            break;
        case TouchPhase::Cancelled:
            view.touchesCancelled(touches, &event);
            break;
        default:
            break;
    }
}

void TouchDispatcher::deliverToViews(const TouchSet& changed, TouchPhase phase,
                                     const Event& event) {
    ViewGroups byView;
    for (auto& t : changed) {
        auto view = t->view();
        if (!view || t->viewCancelled_) continue;
        const bool waiting = std::any_of(delayed_.begin(), delayed_.end(),
                                         [&](const auto& d) { return d.touch == t; });
        // Only Began starts a delay, but once a touch has a queued entry every later phase queues
        // behind it to keep order.
        if (waiting || (phase == TouchPhase::Began && isDelayedByRecognizer(*t))) {
            delayed_.push_back({phase, t});
            continue;
        }
        if (phase != TouchPhase::Began && !t->viewGotBegan_) continue;
        addToGroup(byView, view, t);
    }
    // One call per view per phase, in order of first appearance.
    for (auto& [view, set] : byView) sendToView(*view, phase, set, event);
}

// Sends queued entries one at a time, each with a fresh event. Once an entry of a touch stays
// queued, its later entries stay too.
void TouchDispatcher::flushDelayed() {
    if (delayed_.empty()) return;
    std::vector<Delayed> still;
    auto pending = std::move(delayed_);
    delayed_.clear();
    for (auto& d : pending) {
        // Entries of touches cancelled for views are discarded.
        if (d.touch->viewCancelled_) continue;
        const bool blocked = std::any_of(still.begin(), still.end(),
                                         [&](const auto& s) { return s.touch == d.touch; });
        if (blocked || isDelayedByRecognizer(*d.touch)) {
            still.push_back(d);
            continue;
        }
        auto view = d.touch->view();
        if (!view) continue;
        if (d.phase != TouchPhase::Began && !d.touch->viewGotBegan_) continue;
        TouchSet all;
        for (auto& [id, t] : touches_) all.push_back(t);
        Event event(all, foundation::RunLoop::main().now());
        sendToView(*view, d.phase, {d.touch}, event);
    }
    // Keeps entries queued by nested deliveries during the sends, after those still waiting.
    still.insert(still.end(), delayed_.begin(), delayed_.end());
    delayed_ = std::move(still);
}

// Either delegate can allow both to proceed; each is asked with itself first.
bool TouchDispatcher::simultaneous(GestureRecognizer& a, GestureRecognizer& b) const {
    if (auto d = a.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneously(a, b))
        return true;
    if (auto d = b.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneously(b, a))
        return true;
    return false;
}

// Holds both the dispatcher and the recognizer alive across the callbacks below.
void TouchDispatcher::request(GestureRecognizer& g, GestureState s) {
    auto keep = shared_from_this();
    auto hold = g.shared_from_this();
    const GestureState cur = g.state_;
    switch (s) {
        case GestureState::Possible:
            // A recognizer that stopped holding touches back lets them go.
            if (cur == GestureState::Possible) flushDelayed();
            return;
        case GestureState::Failed:
        case GestureState::Cancelled:
            // Failed or Cancelled asked of a running gesture both end it as Cancelled with
            // actions; from Possible it fails silently and recognizers waiting on it are retried.
            if (isUnderWay(cur)) {
                g.state_ = GestureState::Cancelled;
                g.sendActions();
            } else if (cur == GestureState::Possible) {
                g.state_ = GestureState::Failed;
                g.pending_.reset();
                reevaluate();
            }
            break;
        case GestureState::Began:
        case GestureState::Changed:
        case GestureState::Ended:
            if (!g.isEnabled()) return;
            if (cur == GestureState::Possible) {
                // Began and Changed from Possible both wait as a pending Began; Ended stays Ended
                // so a gesture can begin and end in one step.
                g.pending_ = (s == GestureState::Ended) ? GestureState::Ended : GestureState::Began;
                tryBegin(g);
            } else if (isUnderWay(cur)) {
                // Began asked while under way is delivered as Changed.
                g.state_ = (s == GestureState::Began) ? GestureState::Changed : s;
                g.sendActions();
            }
            break;
    }
    flushDelayed();
    if (depth_ == 0) cleanup();
}

void TouchDispatcher::tryBegin(GestureRecognizer& g) {
    // No-op unless a start is pending and the recognizer is still Possible. An early return
    // without fail keeps pending_ so reevaluate retries it.
    if (!g.pending_ || g.state_ != GestureState::Possible) return;
    auto fail = [&] {
        g.state_ = GestureState::Failed;
        g.pending_.reset();
    };

    // Failure requirements, given or asked of the delegates. A recognizer
    // that is not following any touch counts as failed.
    auto requirements = g.failureRequirements();
    for (auto& o : active_) {
        if (o.get() == &g) continue;
        auto gd = g.delegate();
        auto od = o->delegate();
        if ((gd && gd->gestureRecognizerShouldRequireFailureOf(g, *o)) ||
            (od && od->gestureRecognizerShouldBeRequiredToFailBy(*o, g)))
            requirements.push_back(o);
    }
    for (auto& r : requirements) {
        // Inactive or failed requirements don't block; a Possible one defers; any other state
        // fails g. Example: a double tap still Possible makes a single tap wait, and a finished
        // double tap fails it.
        if (!isActive(*r) || r->state_ == GestureState::Failed) continue;
        if (r->state_ == GestureState::Possible) return;  // wait for it
        return fail();
    }

    // A gesture already under way on the same touches keeps others out.
    for (auto& o : active_) {
        if (o.get() == &g) continue;
        // A finished gesture whose fingers are still down keeps excluding others until they lift.
        const bool engaged =
            isUnderWay(o->state_) || (o->state_ == GestureState::Ended && !o->touches_.empty());
        if (!engaged || !sharesTouch(o->touches_, g.touches_)) continue;
        // g fails only when o can prevent it, g accepts that, and neither delegate allows both.
        if (o->canPreventGestureRecognizer(g) && g.canBePreventedByGestureRecognizer(*o) &&
            !simultaneous(g, *o))
            return fail();
    }

    // Controls under the finger keep their own taps.
    auto gView = g.view();
    // Walks from the touch's view up to, but not including, g's view; the root ends the walk if
    // g's view is not an ancestor.
    for (auto& t : g.touches_) {
        for (auto v = t->view(); v && v != gView; v = v->superview())
            if (v->preventsGestureRecognizer(g)) return fail();
    }

    if (gView && !gView->gestureRecognizerShouldBegin(g)) return fail();
    if (auto d = g.delegate(); d && !d->gestureRecognizerShouldBegin(g)) return fail();

    const GestureState wish = *g.pending_;
    g.pending_.reset();
    // Discrete gestures go straight to Ended, continuous ones to Began.
    g.state_ = g.isDiscrete() ? GestureState::Ended : GestureState::Began;

    // Others on these touches give way.
    for (auto& o : std::vector(active_)) {
        if (o.get() == &g || o->state_ != GestureState::Possible) continue;
        // Recognizers following no touches, such as ones between taps, also count as related.
        const bool related = o->touches_.empty() || sharesTouch(o->touches_, g.touches_);
        if (!related) continue;
        if (g.canPreventGestureRecognizer(*o) && o->canBePreventedByGestureRecognizer(g) &&
            !simultaneous(g, *o)) {
            // Losers fail silently, without actions.
            o->state_ = GestureState::Failed;
            o->pending_.reset();
        }
    }
    if (g.cancelsTouchesInView()) cancelViewTouches(g);
    if (g.delaysTouchesBegan()) dropDelayedTouchesOf(g);
    // Views are cancelled and delayed touches dropped before actions go out.
    g.sendActions();
    // A continuous gesture asked to end at once sends Began then Ended, unless its action already
    // changed its state.
    if (!g.isDiscrete() && wish == GestureState::Ended && g.state_ == GestureState::Began) {
        g.state_ = GestureState::Ended;
        g.sendActions();
    }
    reevaluate();
}

void TouchDispatcher::reevaluate() {
    // At most 16 passes; each retries every pending recognizer and stops once a pass settles none.
    for (int round = 0; round < 16; ++round) {
        bool changed = false;
        for (auto& g : std::vector(active_)) {
            if (!g->pending_ || g->state_ != GestureState::Possible) continue;
            tryBegin(*g);
            if (!g->pending_) changed = true;
        }
        if (!changed) return;
    }
}

// Marks each of g's touches cancelled for views and drops their queued entries. Only views that
// received Began get touchesCancelled, one call per view.
void TouchDispatcher::cancelViewTouches(GestureRecognizer& g) {
    TouchSet all;
    for (auto& [id, t] : touches_) all.push_back(t);
    Event event(all, foundation::RunLoop::main().now());
    ViewGroups byView;
    for (auto& t : g.touches_) {
        if (t->viewCancelled_) continue;
        t->viewCancelled_ = true;
        std::erase_if(delayed_, [&](const auto& d) { return d.touch == t; });
        auto view = t->view();
        if (!view || !t->viewGotBegan_) continue;
        addToGroup(byView, view, t);
    }
    for (auto& [view, set] : byView) view->touchesCancelled(set, &event);
}

void TouchDispatcher::dropDelayedTouchesOf(GestureRecognizer& g) {
    // Touches held back for a gesture that then happened never reach the
    // views, earlier taps of a multi-tap included.
    std::erase_if(delayed_, [&](const Delayed& d) {
        const bool mine = std::any_of(d.touch->recognizers_.begin(), d.touch->recognizers_.end(),
                                      [&](const auto& w) { return w.lock().get() == &g; });
        // Touches whose Began already reached the view are left alone and keep flowing.
        if (mine && !d.touch->viewGotBegan_) d.touch->viewCancelled_ = true;
        return mine && !d.touch->viewGotBegan_;
    });
}

void TouchDispatcher::afterTouchesLifted(const TouchSet&) {
    for (auto& g : std::vector(active_)) {
        // With every finger lifted, a Possible recognizer that asked for nothing and expects no
        // more touches fails, freeing whatever waited on it.
        if (g->touches_.empty() && g->state_ == GestureState::Possible && !g->pending_ &&
            !g->awaitsMoreTouches()) {
            g->state_ = GestureState::Failed;
        }
    }
    reevaluate();
    flushDelayed();
}

// Recognizers with no touches that are terminal or idle in Possible leave active_ and reset; ones
// awaiting more touches stay.
void TouchDispatcher::cleanup() {
    for (auto& g : std::vector(active_)) {
        if (!g->touches_.empty()) continue;
        const bool idle = isTerminal(g->state_) || (g->state_ == GestureState::Possible &&
                                                    !g->pending_ && !g->awaitsMoreTouches());
        if (!idle) continue;
        std::erase(active_, g);
        g->resetToPossible();
    }
    // Touches that wait for nothing any more go out in order.
    flushDelayed();
}

void TouchDispatcher::cancelAll() {
    std::vector<TouchInput> inputs;
    // Each live touch is cancelled at its current location and goes through handle, so recognizers
    // and views both hear it.
    for (auto& [id, t] : touches_) inputs.push_back({id, TouchPhase::Cancelled, t->location_});
    if (!inputs.empty()) handle(inputs);
}

}  // namespace ui
