/*
 * Handles a recognizer's targets, enabling, failure requirements, touch locations and state
 * requests. When a touch dispatcher is attached, setState hands each request to it to arbitrate.
 * With no dispatcher, the state is applied at once, and actions run for every state except
 * Possible and Failed. resetToPossible clears the touches and any waiting wish before calling the
 * subclass's reset hook.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) {
    addTarget(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

std::shared_ptr<View> GestureRecognizer::view() const {
    return view_ ? view_->weak_from_this().lock() : nullptr;
}

void GestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::addTarget(std::function<void()> action) {
    if (action) actions_.push_back([a = std::move(action)](GestureRecognizer&) { a(); });
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // When disabling, a begun gesture is cancelled, and a possible one fails if fingers are down
    // or a begin wish is waiting. Any other state is left alone.
    if (!enabled) {
        if (state_ == GestureState::Began || state_ == GestureState::Changed)
            setState(GestureState::Cancelled);
        else if (state_ == GestureState::Possible && (!touches_.empty() || pending_))
            setState(GestureState::Failed);
    }
    enabled_ = enabled;
}

void GestureRecognizer::requireGestureRecognizerToFail(
    const std::shared_ptr<GestureRecognizer>& other) {
    // Null and self are ignored, but duplicates are kept. Requirements are held weakly, so
    // failureRequirements drops any whose recognizer is gone.
    if (other && other.get() != this) requiredToFail_.push_back(other);
}

std::vector<std::shared_ptr<GestureRecognizer>> GestureRecognizer::failureRequirements() const {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (auto& w : requiredToFail_)
        if (auto g = w.lock()) out.push_back(g);
    return out;
}

gfx::Point GestureRecognizer::locationInView(const View* view) const {
    gfx::Point p = lastLocation_;
    // Averaged in window coordinates: touches at (0,0) and (10,20) give (5,10). With no touches
    // down, lastLocation_ is used instead.
    if (!touches_.empty()) {
        p = {};
        for (auto& t : touches_) {
            p.x += t->locationInWindow().x;
            p.y += t->locationInWindow().y;
        }
        p.x /= static_cast<double>(touches_.size());
        p.y /= static_cast<double>(touches_.size());
    }
    // A null view leaves the point in window coordinates.
    return view ? view->convertPointFromView(p, nullptr) : p;
}

gfx::Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const {
    // An index past the touches falls back to the centroid.
    if (index >= touches_.size()) return locationInView(view);
    return touches_[index]->locationInView(view);
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    if (state_ == GestureState::Began || state_ == GestureState::Changed)
        setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible)
        setState(GestureState::Failed);
}

void GestureRecognizer::setState(GestureState state) {
    if (auto d = dispatcher_.lock()) {
        d->request(*this, state);
        return;
    }
    // Outside any window nothing arbitrates: the state is taken as asked.
    state_ = state;
    pending_.reset();
    if (state != GestureState::Failed && state != GestureState::Possible) sendActions();
}

void GestureRecognizer::sendActions() {
    auto self = shared_from_this();  // an action may remove the recognizer
    // Looping over a copy lets an action add or remove targets while the loop runs.
    auto actions = actions_;
    for (auto& a : actions) a(*this);
}

void GestureRecognizer::resetToPossible() {
    state_ = GestureState::Possible;
    pending_.reset();
    touches_.clear();
    reset();
}

}  // namespace ui
