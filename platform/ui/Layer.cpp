/*
 * Implements a layer tree in which each layer holds geometry and appearance properties, strong
 * links down to its sublayers and a weak link up to its superlayer. addAnimation stores a copy of
 * each animation in a Running record and drives it with start and stop timers on the main run
 * loop. Those timers hold the layer weakly and find their record by the animation's address.
 * Key-path reads and writes give animations one generic way to get and set properties.
 * presentationLayerAt uses them on a fresh property clone to show every animation at a given time.
 * GradientLayer and ShapeLayer add their own key paths and clone their own type, falling back to
 * Layer for everything else.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace ui {

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

// Holds one added animation: its key (which may be empty), the object returned by copy(), the ids
// of its pending timers (0 when none), and flags that keep the start and stop reports to one each.
struct Layer::Running {
    std::string key;
    std::shared_ptr<Animation> animation;
    foundation::RunLoop::TimerId startTimer = 0;
    foundation::RunLoop::TimerId stopTimer = 0;
    bool started = false;
    bool stopped = false;
};

// Copies properties only. The superlayer, sublayers, owner, running animations and needsDisplay_
// are not copied, and the enable_shared_from_this base is fresh, so the copy shares no tree links
// or timers with the source.
Layer::Layer(const Layer& o)
    : std::enable_shared_from_this<Layer>(),
      bounds_(o.bounds_),
      position_(o.position_),
      anchorPoint_(o.anchorPoint_),
      transform_(o.transform_),
      zPosition_(o.zPosition_),
      opacity_(o.opacity_),
      hidden_(o.hidden_),
      masksToBounds_(o.masksToBounds_),
      backgroundColor_(o.backgroundColor_),
      cornerRadius_(o.cornerRadius_),
      borderWidth_(o.borderWidth_),
      borderColor_(o.borderColor_),
      shadowColor_(o.shadowColor_),
      shadowOpacity_(o.shadowOpacity_),
      shadowOffset_(o.shadowOffset_),
      shadowRadius_(o.shadowRadius_),
      shadowPath_(o.shadowPath_),
      contents_(o.contents_),
      mask_(o.mask_),
      name_(o.name_),
      displayVersion_(o.displayVersion_) {}

// The animations' timers hold the layer weakly and do nothing once it is
// gone; they are not cancelled here because a layer may die while the run
// loop drops its tasks, and must not call back into it then.
Layer::~Layer() = default;

// This is virtual so each subclass clones its own type, which keeps subclass properties in
// presentation layers.
std::shared_ptr<Layer> Layer::cloneProperties() const {
    return std::shared_ptr<Layer>(new Layer(*this));
}

// ---- Geometry

void Layer::setBounds(const Rect& b) {
    if (b == bounds_) return;
    Rect old = bounds_;
    bounds_ = b;
    boundsDidChange(old);
}

void Layer::boundsDidChange(const Rect& old) {
    if (owner_) owner_->layerBoundsDidChange(old);
}

AffineTransform Layer::toSuperlayerTransform() const {
    // Moves the anchor point to the origin, applies transform_, then moves to position_. For
    // example, bounds 0,0,100,50 with anchor 0.5,0.5 puts the point (50,25) at position_.
    const Point anchor{bounds_.x() + anchorPoint_.x * bounds_.width(),
                       bounds_.y() + anchorPoint_.y * bounds_.height()};
    return AffineTransform::makeTranslation(-anchor.x, -anchor.y)
        .concat(transform_)
        .concat(AffineTransform::makeTranslation(position_.x, position_.y));
}

Rect Layer::frame() const {
    // Example: 100x50 bounds, anchor 0.5,0.5, position 200,100 and no transform give the frame
    // 150,75,100,50.
    const Rect local{-anchorPoint_.x * bounds_.width(), -anchorPoint_.y * bounds_.height(),
                     bounds_.width(), bounds_.height()};
    Rect r = transform_.isIdentity() ? local : transform_.apply(local);
    return r.offsetBy(position_.x, position_.y);
}

void Layer::setFrame(const Rect& f) {
    Size size = f.size;
    if (!transform_.isIdentity()) {
        // Keep the frame's box: the bounds are the box before the transform.
        AffineTransform linear = transform_;
        linear.tx = linear.ty = 0;
        // Only the linear part is inverted, because position_ carries the frame's placement. Signs
        // are dropped so that a flip still gives positive sizes.
        Size s = linear.inverted().apply(f.size);
        size = {std::abs(s.width), std::abs(s.height)};
    }
    // position_ is the anchor's place within the frame. The bounds keep their origin and take the
    // new size, so with an identity transform frame() returns f.
    position_ = {f.x() + anchorPoint_.x * f.width(), f.y() + anchorPoint_.y * f.height()};
    setBounds({bounds_.origin, size});
}

void Layer::setZPosition(double z) {
    zPosition_ = z;
}

void Layer::setContents(gfx::ImagePtr image) {
    contents_ = std::move(image);
    // Both setContents and setNeedsDisplay advance displayVersion_, so every content change shows
    // up as a new version.
    ++displayVersion_;
}

void Layer::setNeedsDisplay() {
    needsDisplay_ = true;
    ++displayVersion_;
}

// ---- Tree

void Layer::insertAt(const std::shared_ptr<Layer>& layer, std::size_t index) {
    // A null layer, or this layer itself, is ignored.
    if (!layer || layer.get() == this) return;
    if (auto old = layer->superlayer()) {
        auto& subs = old->sublayers_;
        auto it = std::find(subs.begin(), subs.end(), layer);
        if (it != subs.end()) {
            // When a child moves later within this same parent, erasing it shifts the later items
            // down by one. index is lowered so it still means the slot before the item that was
            // there. For example, moving A in [A,B,C] to 2 gives index 1 and the result [B,A,C].
            if (old.get() == this && static_cast<std::size_t>(it - subs.begin()) < index) --index;
            subs.erase(it);
        }
    }
    // Indices past the end insert last.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = weak_from_this();
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    // A layer that is already a child here moves to the end of sublayers_, because insertAt clamps
    // any too-large index.
    insertAt(layer, sublayers_.size() + (layer && layer->superlayer().get() == this ? 1 : 0));
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    insertAt(layer, index);
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                           [&](const auto& l) { return l.get() == sibling; });
    // If the sibling is not found, the layer goes to the bottom, at index 0.
    if (it == sublayers_.end()) {
        insertAt(layer, 0);
        return;
    }
    insertAt(layer, static_cast<std::size_t>(it - sublayers_.begin()));
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                           [&](const auto& l) { return l.get() == sibling; });
    // If the sibling is not found, the layer goes to the end instead.
    if (it == sublayers_.end()) {
        addSublayer(layer);
        return;
    }
    insertAt(layer, static_cast<std::size_t>(it - sublayers_.begin()) + 1);
}

void Layer::removeFromSuperlayer() {
    auto parent = superlayer();
    if (!parent) return;
    // Holding self keeps this alive while the parent erases what may be its last strong reference.
    auto self = shared_from_this();
    auto& subs = parent->sublayers_;
    subs.erase(std::remove(subs.begin(), subs.end(), self), subs.end());
    superlayer_.reset();
}

std::vector<std::shared_ptr<Layer>> Layer::sublayersInDrawingOrder() const {
    auto out = sublayers_;
    // The stable sort puts lower zPosition first, and layers with equal zPosition keep their
    // sublayer order.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a->zPosition_ < b->zPosition_; });
    return out;
}

// ---- Animations

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
    if (!animation) return;
    // A non-empty key replaces any animation already under it, which is removed as unfinished.
    // Empty keys never replace anything, so any number of unkeyed animations can run together.
    if (!key.empty()) removeAnimationForKey(key);
    auto& loop = foundation::RunLoop::main();
    const double now = loop.now();
    auto run = std::make_shared<Running>();
    run->key = key;
    run->animation = animation->copy();
    // A begin time of 0 means now.
    if (run->animation->beginTime() == 0) run->animation->setBeginTime(now);
    const double begin = run->animation->beginTime();
    const double end = begin + run->animation->activeDuration();
    const Animation* id = run->animation.get();
    std::weak_ptr<Layer> weak = weak_from_this();
    // Begin times already past are scheduled for now. The timer lambdas hold the layer weakly and
    // do nothing once it is gone.
    run->startTimer = loop.scheduleAt(std::max(begin, now), [weak, id] {
        if (auto self = weak.lock()) self->startAnimation(id);
    });
    // An infinite active duration gets no stop timer, so such an animation ends only when it is
    // removed.
    if (std::isfinite(end)) {
        run->stopTimer = loop.scheduleAt(std::max(end, now), [weak, id] {
            if (auto self = weak.lock()) self->finishAnimation(id, true, false);
        });
    }
    animations_.push_back(std::move(run));
}

// startTimer is cleared first so a later finish does not cancel a timer that has already fired.
// started keeps the delegate call and onStart to one each.
void Layer::startAnimation(const Animation* animation) {
    for (auto& r : animations_) {
        if (r->animation.get() != animation) continue;
        r->startTimer = 0;
        if (r->started) return;
        r->started = true;
        auto anim = r->animation;
        if (auto d = anim->delegate()) d->animationDidStart(*anim);
        if (anim->onStart) anim->onStart();
        return;
    }
}

void Layer::finishAnimation(const Animation* animation, bool finished, bool postCallback) {
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const auto& r) { return r->animation.get() == animation; });
    if (it == animations_.end()) return;
    // This local copy of the shared record keeps it alive after the erase below.
    auto run = *it;
    auto& loop = foundation::RunLoop::main();
    if (run->startTimer) loop.cancel(run->startTimer);
    if (run->stopTimer) loop.cancel(run->stopTimer);
    run->startTimer = run->stopTimer = 0;
    // Cancelled animations leave the list, and so do finished ones marked removed on completion. A
    // finished animation kept on completion stays in the list, and presentationLayerAt still
    // applies it.
    if (!finished || run->animation->isRemovedOnCompletion()) animations_.erase(it);
    // stopped keeps the report to one: when a kept, already finished animation is removed later,
    // it is erased without a second report.
    if (run->stopped) return;
    run->stopped = true;
    auto anim = run->animation;
    auto delegate = anim->delegate();
    auto onStop = anim->onStop;
    // The animation lets go of its delegate once stopped, which breaks the
    // usual cycle of an object that is the delegate of its own animation.
    anim->setDelegate(nullptr);
    auto report = [anim, delegate, onStop, finished] {
        if (delegate) delegate->animationDidStop(*anim, finished);
        if (onStop) onStop(finished);
    };
    // Removals (postCallback true) report on a later run-loop turn, while the stop timer reports
    // at once. The report owns the animation, its delegate and onStop, so it needs neither the
    // record nor the layer.
    if (postCallback)
        loop.post(report);
    else
        report();
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
    for (auto& r : animations_)
        if (!key.empty() && r->key == key) return r->animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& r : animations_)
        if (!r->key.empty()) keys.push_back(r->key);
    return keys;
}

void Layer::removeAnimationForKey(const std::string& key) {
    if (key.empty()) return;
    for (auto& r : animations_) {
        // Only the first record with this key is removed. Returning at once also avoids using the
        // loop after finishAnimation has erased from animations_.
        if (r->key == key) {
            finishAnimation(r->animation.get(), false, true);
            return;
        }
    }
}

void Layer::removeAllAnimations() {
    // Iterates over a copy because each finishAnimation call erases from animations_.
    auto running = animations_;
    for (auto& r : running) finishAnimation(r->animation.get(), false, true);
}

// ---- Key paths

namespace {

template <class T>
const T* as(const AnimationValue& v) {
    return std::get_if<T>(&v);
}

// Numbers given where a point or size is expected count for both axes.
std::optional<double> number(const AnimationValue& v) {
    if (auto* d = as<double>(v)) return *d;
    return std::nullopt;
}

}  // namespace

// Unknown key paths, including unknown transform.* ones, give an empty AnimationValue. transform.*
// reads come from TransformParts::of(transform_). hidden reads as 1 or 0, and a missing background
// colour reads as clear.
AnimationValue Layer::valueForKeyPath(const std::string& k) const {
    if (k == "position") return position_;
    if (k == "position.x") return position_.x;
    if (k == "position.y") return position_.y;
    if (k == "anchorPoint") return anchorPoint_;
    if (k == "bounds") return bounds_;
    if (k == "bounds.size") return bounds_.size;
    if (k == "bounds.origin") return bounds_.origin;
    if (k == "bounds.size.width") return bounds_.width();
    if (k == "bounds.size.height") return bounds_.height();
    if (k == "transform") return transform_;
    if (k.starts_with("transform.")) {
        auto p = TransformParts::of(transform_);
        if (k == "transform.rotation" || k == "transform.rotation.z") return p.rotation;
        if (k == "transform.scale" || k == "transform.scale.x") return p.scaleX;
        if (k == "transform.scale.y") return p.scaleY;
        if (k == "transform.translation") return Size{p.translateX, p.translateY};
        if (k == "transform.translation.x") return p.translateX;
        if (k == "transform.translation.y") return p.translateY;
        return {};
    }
    if (k == "opacity") return opacity_;
    if (k == "zPosition") return zPosition_;
    if (k == "hidden") return hidden_ ? 1.0 : 0.0;
    if (k == "cornerRadius") return cornerRadius_;
    if (k == "borderWidth") return borderWidth_;
    if (k == "borderColor") return borderColor_;
    if (k == "backgroundColor")
        return backgroundColor_ ? AnimationValue{*backgroundColor_}
                                : AnimationValue{gfx::Color::clear()};
    if (k == "shadowColor") return shadowColor_;
    if (k == "shadowOpacity") return shadowOpacity_;
    if (k == "shadowRadius") return shadowRadius_;
    if (k == "shadowOffset") return shadowOffset_;
    if (k == "contents") return contents_;
    return {};
}

bool Layer::setValueForKeyPath(const std::string& k, const AnimationValue& v) {
    // Dispatches on the value's type first and then on the key, returning false when no pair
    // matches, such as a Point for opacity. Bounds keys go through setBounds so the owner is told;
    // the other fields are assigned directly.
    if (auto* p = as<Point>(v)) {
        if (k == "position") return position_ = *p, true;
        if (k == "anchorPoint") return anchorPoint_ = *p, true;
        if (k == "bounds.origin") return setBounds({*p, bounds_.size}), true;
    }
    if (auto* r = as<Rect>(v); r && k == "bounds") return setBounds(*r), true;
    if (auto* s = as<Size>(v)) {
        if (k == "bounds.size") return setBounds({bounds_.origin, *s}), true;
        if (k == "shadowOffset") return shadowOffset_ = *s, true;
    }
    if (auto* t = as<AffineTransform>(v); t && k == "transform") return transform_ = *t, true;
    if (k.starts_with("transform.")) {
        // A transform.* write decomposes the current transform, changes one part and composes it
        // again. Setting transform.rotation, for example, keeps the scale and translation.
        auto parts = TransformParts::of(transform_);
        auto n = number(v);
        if ((k == "transform.rotation" || k == "transform.rotation.z") && n)
            parts.rotation = *n;
        else if (k == "transform.scale" && n)
            parts.scaleX = parts.scaleY = *n;
        else if (k == "transform.scale.x" && n)
            parts.scaleX = *n;
        else if (k == "transform.scale.y" && n)
            parts.scaleY = *n;
        else if (k == "transform.translation.x" && n)
            parts.translateX = *n;
        else if (k == "transform.translation.y" && n)
            parts.translateY = *n;
        else if (k == "transform.translation" && as<Size>(v))
            parts.translateX = as<Size>(v)->width, parts.translateY = as<Size>(v)->height;
        else if (k == "transform.translation" && as<Point>(v))
            parts.translateX = as<Point>(v)->x, parts.translateY = as<Point>(v)->y;
        else
            return false;
        transform_ = parts.compose();
        return true;
    }
    if (auto* c = as<gfx::Color>(v)) {
        if (k == "backgroundColor") return backgroundColor_ = *c, true;
        if (k == "borderColor") return borderColor_ = *c, true;
        if (k == "shadowColor") return shadowColor_ = *c, true;
    }
    if (auto* img = as<gfx::ImagePtr>(v); img && k == "contents") return setContents(*img), true;
    if (auto n = number(v)) {
        if (k == "position.x") return position_.x = *n, true;
        if (k == "position.y") return position_.y = *n, true;
        if (k == "bounds.size.width")
            return setBounds({bounds_.origin, {*n, bounds_.height()}}), true;
        if (k == "bounds.size.height")
            return setBounds({bounds_.origin, {bounds_.width(), *n}}), true;
        if (k == "opacity") return opacity_ = *n, true;
        if (k == "zPosition") return zPosition_ = *n, true;
        // Values of 0.5 and above hide the layer, so an interpolated hidden flips at the halfway
        // value.
        if (k == "hidden") return hidden_ = *n >= 0.5, true;
        if (k == "cornerRadius") return cornerRadius_ = *n, true;
        if (k == "borderWidth") return borderWidth_ = *n, true;
        if (k == "shadowOpacity") return shadowOpacity_ = *n, true;
        if (k == "shadowRadius") return shadowRadius_ = *n, true;
    }
    return false;
}

// ---- Presentation

std::shared_ptr<Layer> Layer::presentationLayer() const {
    return presentationLayerAt(foundation::RunLoop::main().now());
}

// Works on a clone, so the model layer is not changed. Each value is computed from the model's
// value and the clone's current one, which already includes earlier animations on the same path.
std::shared_ptr<Layer> Layer::presentationLayerAt(double time) const {
    auto shown = cloneProperties();
    auto apply = [&](const PropertyAnimation& anim, double progress) {
        const auto& path = anim.keyPath();
        AnimationValue v =
            anim.valueAtProgress(progress, valueForKeyPath(path), shown->valueForKeyPath(path));
        shown->setValueForKeyPath(path, v);
    };
    for (const auto& r : animations_) {
        const auto& anim = r->animation;
        if (auto* prop = dynamic_cast<const PropertyAnimation*>(anim.get())) {
            // An animation whose progressAt has no value leaves the clone as it is.
            if (auto p = prop->progressAt(time)) apply(*prop, *p);
        } else if (auto* group = dynamic_cast<const AnimationGroup*>(anim.get())) {
            // Members run on the group's clock: time since the group began
            // within its current cycle, so a repeating group repeats them. A
            // member without a duration of its own takes the group's.
            auto gp = group->progressAt(time);
            if (!gp) continue;
            const double span = group->effectiveDuration();
            const double active = group->activeDuration();
            double local = std::clamp(time - group->beginTime(), 0.0, active);
            // At the very end, local stays at active instead of wrapping to 0. Example: span 2 and
            // active 6. An offset of 5 gives local 1, while an offset of 6 or more stays at 6, so
            // f below is 1.
            if (local < active) local = std::fmod(local, span);
            for (const auto& member : group->animations()) {
                if (member->duration() > 0) {
                    if (auto p = member->progressAt(local)) apply(*member, *p);
                    continue;
                }
                // f is the fraction of the group's cycle, passed through the member's timing
                // function when it has one.
                const double f = std::clamp(local / span, 0.0, 1.0);
                const auto& timing = member->timingFunction();
                apply(*member, timing ? timing->evaluate(f) : f);
            }
        }
    }
    return shown;
}

AnimationValue Layer::presentationValue(const std::string& keyPath) const {
    return presentationLayer()->valueForKeyPath(keyPath);
}

AnimationValue Layer::presentationValueAt(const std::string& keyPath, double time) const {
    return presentationLayerAt(time)->valueForKeyPath(keyPath);
}

// ---- GradientLayer

gfx::Color GradientLayer::colorAt(double f) const {
    // No colours give clear, and one colour gives that colour. locations_ is used only when it has
    // one stop per colour; otherwise the stops are spaced evenly.
    if (colors_.empty()) return gfx::Color::clear();
    if (colors_.size() == 1) return colors_.front();
    std::vector<double> stops = locations_;
    if (stops.size() != colors_.size()) {
        stops.clear();
        for (size_t i = 0; i < colors_.size(); ++i)
            stops.push_back(static_cast<double>(i) / (colors_.size() - 1));
    }
    if (f <= stops.front()) return colors_.front();
    if (f >= stops.back()) return colors_.back();
    size_t i = 0;
    while (i + 2 < stops.size() && f > stops[i + 1]) ++i;
    const double span = stops[i + 1] - stops[i];
    const double t = span > 0 ? (f - stops[i]) / span : 1;
    return std::get<gfx::Color>(interpolate(colors_[i], colors_[i + 1], t));
}

AnimationValue GradientLayer::valueForKeyPath(const std::string& k) const {
    if (k == "startPoint") return start_;
    if (k == "endPoint") return end_;
    return Layer::valueForKeyPath(k);
}

bool GradientLayer::setValueForKeyPath(const std::string& k, const AnimationValue& v) {
    // Only Point values set startPoint or endPoint; everything else falls back to Layer.
    if (auto* p = std::get_if<Point>(&v)) {
        if (k == "startPoint") return start_ = *p, true;
        if (k == "endPoint") return end_ = *p, true;
    }
    return Layer::setValueForKeyPath(k, v);
}

std::shared_ptr<Layer> GradientLayer::cloneProperties() const {
    return std::shared_ptr<Layer>(new GradientLayer(*this));
}

// ---- ShapeLayer

AnimationValue ShapeLayer::valueForKeyPath(const std::string& k) const {
    if (k == "strokeEnd") return strokeEnd_;
    if (k == "strokeStart") return strokeStart_;
    if (k == "lineWidth") return lineWidth_;
    if (k == "lineDashPhase") return dashPhase_;
    // A missing fill or stroke colour reads as an empty value, not as clear the way
    // backgroundColor does.
    if (k == "fillColor") return fillColor_ ? AnimationValue{*fillColor_} : AnimationValue{};
    if (k == "strokeColor") return strokeColor_ ? AnimationValue{*strokeColor_} : AnimationValue{};
    return Layer::valueForKeyPath(k);
}

bool ShapeLayer::setValueForKeyPath(const std::string& k, const AnimationValue& v) {
    // Stroke and dash values must be doubles and colours must be gfx::Color; any other pair goes
    // on to Layer.
    if (auto* n = std::get_if<double>(&v)) {
        if (k == "strokeEnd") return strokeEnd_ = *n, true;
        if (k == "strokeStart") return strokeStart_ = *n, true;
        if (k == "lineWidth") return lineWidth_ = *n, true;
        if (k == "lineDashPhase") return dashPhase_ = *n, true;
    }
    if (auto* c = std::get_if<gfx::Color>(&v)) {
        if (k == "fillColor") return fillColor_ = *c, true;
        if (k == "strokeColor") return strokeColor_ = *c, true;
    }
    return Layer::setValueForKeyPath(k, v);
}

std::shared_ptr<Layer> ShapeLayer::cloneProperties() const {
    return std::shared_ptr<Layer>(new ShapeLayer(*this));
}

}  // namespace ui
