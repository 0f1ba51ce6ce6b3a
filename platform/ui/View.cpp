/*
 * Implements views, whose geometry and look live in the backing layer. Animatable setters go
 * through animatedChange, so a change made while view animations are recorded also records an
 * animation from the value on screen. placeSubview keeps the subview list and the layer's sublayer
 * order in step. Moves between windows walk the whole subtree, calling will/did hooks in phases.
 * Layout is deferred through needsLayout_ and a scheduled pass, and autoresizing shares size
 * changes among flexible margins. Hit testing, conversion through each view's transform to its
 * root, safe-area overlap and first-responder handling complete it.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/LayoutPass.h"
#include "platform/ui/detail/ViewAnimationContext.h"

namespace ui {

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

View::View() : View(Rect{}) {}

View::View(const Rect& frame) : View(frame, nullptr) {}

View::View(const Rect& frame, std::shared_ptr<Layer> layer)
    : layer_(layer ? std::move(layer) : Layer::layer()) {
    // The layer points back to its view without owning it. The destructor clears this pointer
    // because the layer is shared and may be held after the view is gone.
    layer_->owner_ = this;
    layer_->setFrame(frame);
}

View::~View() {
    layer_->owner_ = nullptr;
    // Subviews and recognizers held elsewhere may outlive this view, so their raw back-pointers
    // are cleared.
    for (auto& s : subviews_) s->superview_ = nullptr;
    for (auto& r : recognizers_) r->view_ = nullptr;
}

// ---- Geometry

namespace {

// Applies a change to an animatable layer property; inside a view animation
// the layer also gets an animation from the value shown before.
template <class Apply>
void animatedChange(View& view, Layer& layer, const char* keyPath, Apply apply) {
    // The presented value must be read before apply runs, because afterwards the model value has
    // already changed. Outside a recording, nothing is read or recorded.
    const bool recording = detail::isRecordingViewAnimations();
    AnimationValue from = recording ? layer.presentationValue(keyPath) : AnimationValue{};
    apply();
    if (recording) detail::recordViewAnimation(view, keyPath, from, layer.valueForKeyPath(keyPath));
}

}  // namespace

void View::setFrame(const Rect& f) {
    // A frame change moves both position and bounds. The nesting reads both presented values
    // before setFrame and records both animations after it.
    animatedChange(*this, *layer_, "position",
                   [&] { animatedChange(*this, *layer_, "bounds", [&] { layer_->setFrame(f); }); });
}

void View::setBounds(const Rect& b) {
    animatedChange(*this, *layer_, "bounds", [&] { layer_->setBounds(b); });
}

void View::setCenter(Point c) {
    animatedChange(*this, *layer_, "position", [&] { layer_->setPosition(c); });
}

void View::setTransform(const AffineTransform& t) {
    animatedChange(*this, *layer_, "transform", [&] { layer_->setTransform(t); });
}

void View::setAlpha(double alpha) {
    animatedChange(*this, *layer_, "opacity", [&] { layer_->setOpacity(alpha); });
}

void View::setHidden(bool hidden) {
    // An unchanged value returns early, so endEditing runs only on a real hide.
    if (hidden == layer_->isHidden()) return;
    layer_->setHidden(hidden);
    // A first responder that disappears gives up the keyboard.
    if (hidden) endEditing(true);
}

void View::setBackgroundColor(std::optional<gfx::Color> color) {
    animatedChange(*this, *layer_, "backgroundColor", [&] { layer_->setBackgroundColor(color); });
}

void View::setContentMode(ContentMode m) {
    contentMode_ = m;
    setNeedsDisplay();
}

gfx::Color View::tintColor() const {
    // Walks up the superviews to the first one with its own tint. A tree with none set falls back
    // to the fixed default.
    for (const View* v = this; v; v = v->superview_)
        if (v->tintColor_) return *v->tintColor_;
    return gfx::Color::rgba(0, 122 / 255.0, 1);
}

void View::setTintColor(std::optional<gfx::Color> c) {
    tintColor_ = c;
    // Notifies this view, then descends only into subviews without their own tint. A subview with
    // its own tint, and the views under it, inherit nothing from here.
    std::function<void(View&)> tell = [&](View& v) {
        v.tintColorDidChange();
        for (auto& s : v.subviews_)
            if (!s->tintColor_) tell(*s);
    };
    tell(*this);
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // Preorder, depth first: this view before its subviews, and earlier subviews before later
    // ones. Tag 0 is the default, so a search for 0 usually returns this view.
    if (tag_ == tag) return shared_from_this();
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

// ---- Hierarchy

bool View::isDescendantOfView(const View* view) const {
    // This view counts as its own descendant, and null is never an ancestor.
    if (!view) return false;
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void View::placeSubview(const std::shared_ptr<View>& view, std::size_t index) {
    // An index past the end is clamped to an append. With subviews A,B and index 1 the list
    // becomes A,view,B, and view's layer goes just below B's.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    // The layer order follows: just below the next subview's layer.
    if (index + 1 < subviews_.size())
        layer_->insertSublayerBelow(view->layer_, subviews_[index + 1]->layer_.get());
    else
        layer_->addSublayer(view->layer_);
}

void View::insertSubviewAt(const std::shared_ptr<View>& given, std::size_t index) {
    // A copy: the argument may be an element of the list about to change.
    const std::shared_ptr<View> view = given;
    // A view cannot hold itself or one of its ancestors.
    if (!view || isDescendantOfView(view.get())) return;
    // In a reorder within the same superview, erasing shifts later entries down, so a target after
    // the old slot moves back by one. With A,B,C,D, moving A to 4 erases A, makes the index 3, and
    // placeSubview clamps it to give B,C,D,A. No hooks fire in this branch.
    View* oldSuper = view->superview_;
    if (oldSuper == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t at = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        if (at < index) --index;
        placeSubview(view, index);
        return;
    }
    // The new window is read from this view before anything changes, so the moved view's window
    // can be compared with it afterwards.
    auto newWindow = window();
    view->willMoveToSuperview(this);
    if (oldSuper) {
        oldSuper->willRemoveSubview(view.get());
        auto& subs = oldSuper->subviews_;
        subs.erase(std::remove(subs.begin(), subs.end(), view), subs.end());
        // The layer leaves its old superlayer here, before placeSubview attaches it to this view's
        // layer.
        view->layer_->removeFromSuperlayer();
        oldSuper->setNeedsLayout();
    }
    placeSubview(view, index);
    view->superview_ = this;
    // The subtree is walked only when the window really changes.
    if (view->window() != newWindow) view->moveToWindow(newWindow);
    view->didMoveToSuperview();
    didAddSubview(view.get());
    setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view) {
    // size()+1 is past the end, so placeSubview clamps it to an append.
    insertSubviewAt(view, subviews_.size() + 1);
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    insertSubviewAt(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& v) { return v.get() == sibling; });
    // A null or unknown sibling falls back to appending.
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAt(view, static_cast<std::size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& v) { return v.get() == sibling; });
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAt(view, static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& v) { return v.get() == view; });
    // *it refers into subviews_, which insertSubviewAt copies before changing the list.
    if (it != subviews_.end()) insertSubviewAt(*it, subviews_.size());
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& v) { return v.get() == view; });
    if (it != subviews_.end()) insertSubviewAt(*it, 0);
}

void View::exchangeSubview(std::size_t i, std::size_t j) {
    if (i >= subviews_.size() || j >= subviews_.size() || i == j) return;
    std::swap(subviews_[i], subviews_[j]);
    // Rebuild the order of the views' layers, leaving plain sublayers where they are.
    auto& layers = layer_->sublayers_;
    // Finds the sublayer slots that hold layers of this view's subviews, then refills them in the
    // new subview order. For sublayers [A, x, B] with A and B swapped, the result is [B, x, A].
    std::vector<std::size_t> slots;
    for (std::size_t k = 0; k < layers.size(); ++k)
        if (layers[k]->ownerView() && layers[k]->ownerView()->superview_ == this)
            slots.push_back(k);
    for (std::size_t k = 0; k < slots.size() && k < subviews_.size(); ++k)
        layers[slots[k]] = subviews_[k]->layer_;
    setNeedsLayout();
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto self = weak_from_this().lock();  // the superview may hold the last reference
    // The hooks run while the view is still in the list. Leaving a window then clears the window
    // of the whole subtree and drops any first responder inside it.
    willMoveToSuperview(nullptr);
    parent->willRemoveSubview(this);
    std::erase_if(parent->subviews_, [&](const auto& v) { return v.get() == this; });
    layer_->removeFromSuperlayer();
    superview_ = nullptr;
    if (window()) moveToWindow(nullptr);
    didMoveToSuperview();
    parent->setNeedsLayout();
}

void View::moveToWindow(const std::shared_ptr<Window>& newWindow) {
    // Collects the subtree first, so each phase (will, set, did, controllers) reaches every view
    // before the next begins. The shared pointers also keep the views alive while the hooks run.
    std::vector<std::shared_ptr<View>> tree;
    std::function<void(const std::shared_ptr<View>&)> collect = [&](const auto& v) {
        tree.push_back(v);
        for (auto& s : v->subviews_) collect(s);
    };
    collect(shared_from_this());
    // This is still the old window, because window_ has not been reassigned yet.
    if (auto old = window()) {
        // The first responder leaves with its window.
        if (auto fr = old->firstResponderView())
            for (auto& v : tree)
                if (v == fr) old->dropFirstResponder();
    }
    for (auto& v : tree) v->willMoveToWindow(newWindow.get());
    for (auto& v : tree) {
        v->window_ = newWindow;
        // A view marked while detached scheduled nothing, so joining a window schedules the pass
        // for it.
        if (newWindow && v->needsLayout_) detail::scheduleLayoutPass();
    }
    for (auto& v : tree) v->didMoveToWindow();
    for (auto& v : tree)
        if (auto vc = v->viewController()) vc->viewDidMoveToWindow();
}

std::vector<std::shared_ptr<View>> View::subviewsInDrawingOrder() const {
    auto out = subviews_;
    // A stable sort keeps list order among layers with equal z-position.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a->layer_->zPosition() < b->layer_->zPosition();
    });
    return out;
}

// ---- Layout

void View::setNeedsLayout() {
    needsLayout_ = true;
    // Without a window the mark waits until moveToWindow schedules a pass.
    if (window()) detail::scheduleLayoutPass();
}

void View::layoutIfNeeded() {
    // Pending layout above this view can move it, so that goes first.
    View* top = this;
    // Picks the topmost marked ancestor, even past unmarked views in between, and lays out from
    // there.
    for (auto p = superview(); p; p = p->superview())
        if (p->needsLayout_) top = p.get();
    top->layoutTree();
}

// The flag is cleared before layoutSubviews, so a setNeedsLayout made during layout marks the view
// again instead of being lost. The loop runs over a copy because layout may add or remove
// subviews.
void View::layoutTree() {
    if (needsLayout_) {
        needsLayout_ = false;
        auto vc = viewController();
        if (vc) vc->viewWillLayoutSubviews();
        layoutSubviews();
        if (vc) vc->viewDidLayoutSubviews();
    }
    auto subs = subviews_;
    for (auto& s : subs) s->layoutTree();
}

void View::layerBoundsDidChange(const Rect& old) {
    // Only a size change triggers autoresizing; a moved origin, such as a scroll offset, does not.
    if (old.size == layer_->bounds().size) return;
    resizeSubviews(old.size);
    setNeedsLayout();
}

namespace {

// Shares a change of the superview's length among the flexible parts in
// proportion to their sizes (evenly when they are all zero).
void flex(double& lead, double& length, double& trail, bool fLead, bool fLength, bool fTrail,
          double delta) {
    // With delta 30, a flexible left of 10 and a flexible width of 20, sum is 30, so left becomes
    // 20 and width becomes 40. When every flexible part is 0, each one gets delta / n.
    const int n = fLead + fLength + fTrail;
    if (n == 0 || delta == 0) return;
    const double sum = (fLead ? lead : 0) + (fLength ? length : 0) + (fTrail ? trail : 0);
    auto share = [&](double v) { return sum > 0 ? delta * v / sum : delta / n; };
    const double dLead = fLead ? share(lead) : 0;
    const double dLength = fLength ? share(length) : 0;
    const double dTrail = fTrail ? share(trail) : 0;
    lead += dLead;
    length += dLength;
    trail += dTrail;
}

}  // namespace

void View::resizeSubviews(Size oldSize) {
    if (!autoresizesSubviews_) return;
    const Size size = layer_->bounds().size;
    for (auto& s : subviews_) {
        const unsigned m = s->autoresizingMask_;
        if (m == Autoresizing::None) continue;
        Rect f = s->frame();
        // Margins are measured against the old size, and the right and bottom margins are whatever
        // the frame left of it.
        double left = f.x(), width = f.width(), right = oldSize.width - f.maxX();
        double top = f.y(), height = f.height(), bottom = oldSize.height - f.maxY();
        flex(left, width, right, m & Autoresizing::FlexibleLeftMargin,
             m & Autoresizing::FlexibleWidth, m & Autoresizing::FlexibleRightMargin,
             size.width - oldSize.width);
        flex(top, height, bottom, m & Autoresizing::FlexibleTopMargin,
             m & Autoresizing::FlexibleHeight, m & Autoresizing::FlexibleBottomMargin,
             size.height - oldSize.height);
        // Shrinking can drive width or height negative, so they are clamped to zero; margins are
        // not clamped.
        s->setFrame({left, top, std::max(0.0, width), std::max(0.0, height)});
    }
}

Size View::sizeThatFits(Size) const {
    return bounds().size;
}

void View::sizeToFit() {
    Rect f = frame();
    // The origin is kept and only the size changes.
    Size s = sizeThatFits(f.size);
    setFrame({f.origin, s});
}

// ---- Touches

bool View::pointInside(Point p, const Event*) const {
    return bounds().contains(p);
}

std::shared_ptr<View> View::hitTest(Point p, const Event* event) {
    // A hidden or non-interactive view, or one with alpha under 0.01, takes no touches, and
    // neither does its subtree.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    // Tries front-most views first, the reverse of drawing order, with the point converted into
    // each subview's bounds coordinates.
    auto order = subviewsInDrawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto& sub = *it;
        Point q = sub->convertPointFromView(p, this);
        if (auto hit = sub->hitTest(q, event)) return hit;
    }
    return shared_from_this();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& r) {
    if (!r) return;
    // A recognizer belongs to one view at a time. Adding it again to the same view is ignored, and
    // moving it detaches it from the old view first.
    if (View* old = r->view_) {
        if (old == this) return;
        old->removeGestureRecognizer(r.get());
    }
    recognizers_.push_back(r);
    r->view_ = this;
}

void View::removeGestureRecognizer(const GestureRecognizer* r) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [&](const auto& g) { return g.get() == r; });
    if (it == recognizers_.end()) return;
    (*it)->view_ = nullptr;
    (*it)->resetToPossible();
    // The recognizer is detached and reset to possible before it leaves the list.
    recognizers_.erase(it);
}

// ---- Coordinates

View* View::rootView() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    return const_cast<View*>(v);
}

AffineTransform View::transformToRoot() const {
    AffineTransform t;
    const View* v = this;
    while (v->superview_) {
        // Goes upward, composing each layer's transform to its superlayer.
        t = t.concat(v->layer_->toSuperlayerTransform());
        v = v->superview_;
    }
    // Inside the root: its bounds origin still shifts its content.
    return t.concat(AffineTransform::makeTranslation(-v->bounds().x(), -v->bounds().y()));
}

// Converts through the shared root: up from this view, then down into the target by the inverse of
// the target's path.
Point View::convertPointToView(Point p, const View* view) const {
    Point inRoot = transformToRoot().apply(p);
    if (!view) return inRoot;
    return view->transformToRoot().inverted().apply(inRoot);
}

Point View::convertPointFromView(Point p, const View* view) const {
    Point inRoot = view ? view->transformToRoot().apply(p) : p;
    return transformToRoot().inverted().apply(inRoot);
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
    AffineTransform t = transformToRoot();
    // The target's inverse comes after this view's path to the root, the same route as
    // convertPointToView.
    if (view) t = t.concat(view->transformToRoot().inverted());
    return t.apply(r);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
    AffineTransform t = view ? view->transformToRoot() : AffineTransform{};
    t = t.concat(transformToRoot().inverted());
    return t.apply(r);
}

// ---- Safe area

gfx::EdgeInsets View::safeAreaInsets() const {
    // The superview's insets come from its safeAreaInsetsForSubviews, which by default recurses up
    // the chain. With an outer top inset of 20 and a frame at y 10 with height 50, top is clamp(20
    // - 10, 0, 50) = 10. Each overlap is capped at the frame's length.
    gfx::EdgeInsets in;
    if (superview_) {
        const gfx::EdgeInsets outer = superview_->safeAreaInsetsForSubviews();
        if (outer != gfx::EdgeInsets{}) {
            const Rect safe = superview_->bounds().inset(outer);
            const Rect f = frame();
            auto overlap = [](double d, double length) { return std::clamp(d, 0.0, length); };
            const double w = std::max(0.0, f.width()), h = std::max(0.0, f.height());
            in = {overlap(safe.minY() - f.minY(), h), overlap(safe.minX() - f.minX(), w),
                  overlap(f.maxY() - safe.maxY(), h), overlap(f.maxX() - safe.maxX(), w)};
        }
    }
    // The controller's additional insets are added even when the superview has none.
    if (auto vc = viewController_.lock()) in = in + vc->additionalSafeAreaInsets();
    return in;
}

// ---- Responder

Responder* View::nextResponder() const {
    // A view with a controller hands events to it before its superview.
    if (auto vc = viewController_.lock()) return vc.get();
    return superview_;
}

bool View::becomeFirstResponder() {
    auto w = window();
    if (!w || !canBecomeFirstResponder()) return false;
    return w->makeFirstResponder(shared_from_this());
}

bool View::resignFirstResponder() {
    auto w = window();
    // Having no window, or not being first responder, counts as success because there is nothing
    // to resign.
    if (!w || w->firstResponderView().get() != this) return true;
    if (!canResignFirstResponder()) return false;
    w->dropFirstResponder();
    return true;
}

bool View::isFirstResponder() const {
    auto w = window();
    return w && w->firstResponderView().get() == this;
}

bool View::endEditing(bool force) {
    auto w = window();
    if (!w) return true;
    auto fr = w->firstResponderView();
    // Only a first responder inside this view's tree is affected; any other is left alone and the
    // call reports success.
    if (!fr || !fr->isDescendantOfView(this)) return true;
    if (force) {
        // Force drops it through the window without asking canResignFirstResponder.
        w->dropFirstResponder();
        return true;
    }
    return fr->resignFirstResponder();
}

}  // namespace ui
