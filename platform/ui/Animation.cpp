/*
 * Computes what an animation presents at a given moment. progressAt turns a run-loop time into a
 * fraction of one cycle, folding in the begin time, repeats, autoreversing, the fill mode and the
 * optional TimingFunction. A property animation's valueAtProgress then turns that fraction into a
 * value. BasicAnimation chooses its ends from its from, to and by values, and KeyframeAnimation
 * chooses a segment of its values or a point on its path. Mixing and adding values is left to
 * interpolate and addValues.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/BezierPath.h"

namespace ui {

double currentMediaTime() {
    return foundation::RunLoop::main().now();
}

// ---- TimingFunction

TimingFunction::TimingFunction(Name name) {
    // Each name changes only the coordinates that differ from the defaults (0, 0) and (1, 1);
    // Linear keeps them all.
    switch (name) {
        case Name::Linear:
            break;
        case Name::EaseIn:
            c1x_ = 0.42;
            break;
        case Name::EaseOut:
            c2x_ = 0.58;
            break;
        case Name::EaseInEaseOut:
            c1x_ = 0.42, c2x_ = 0.58;
            break;
        case Name::Default:
            c1x_ = 0.25, c1y_ = 0.1, c2x_ = 0.25;
            break;
    }
}

TimingFunction TimingFunction::controlPoints(double c1x, double c1y, double c2x, double c2y) {
    TimingFunction f;
    f.c1x_ = c1x;
    f.c1y_ = c1y;
    f.c2x_ = c2x;
    f.c2y_ = c2y;
    return f;
}

TimingFunction TimingFunction::spring(double dampingRatio, double initialVelocity) {
    TimingFunction f;
    f.spring_ = true;
    // Damping is pulled into 0.05…1, so no overdamped case exists.
    f.damping_ = std::clamp(dampingRatio, 0.05, 1.0);
    f.velocity_ = initialVelocity;
    return f;
}

double TimingFunction::evaluate(double t) const {
    // Inputs outside 0…1 snap to the ends, so every curve starts at exactly 0 and ends at exactly
    // 1.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (spring_) {
        // Stiffness chosen so the oscillation has settled (within 0.1 %) at t = 1.
        const double z = damping_;
        const double w = 6.9 / z;
        const double v = velocity_;
        // At damping 1 the wd below would be 0 and would be divided by, so the critically damped
        // form is used instead.
        if (z >= 1) return 1 - std::exp(-w * t) * (1 + (w - v) * t);
        const double wd = w * std::sqrt(1 - z * z);
        return 1 -
               std::exp(-z * w * t) * (std::cos(wd * t) + ((z * w - v) / wd) * std::sin(wd * t));
    }
    // Solve x(s) = t on the cubic Bézier, then read y(s).
    auto bez = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // Both control points on the diagonal make y(s) equal x(s), so t comes back unchanged; the
    // default linear curve takes this path.
    if (c1x_ == c1y_ && c2x_ == c2y_) return t;
    // Bisection for the s with x(s) = t presumes that x rises with s; 60 halvings leave an
    // interval of about 2^-60.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 60; ++i) {
        s = (lo + hi) / 2;
        if (bez(c1x_, c2x_, s) < t)
            lo = s;
        else
            hi = s;
    }
    return bez(c1y_, c2y_, s);
}

// ---- Animation timing

double Animation::activeDuration() const {
    // A positive repeatDuration overrides the repeat count and autoreversing. A count of 0 or less
    // plays one cycle. For example, duration 0 (0.25 s), autoreversing and repeat 2 give 1 s.
    if (repeatDuration_ > 0) return repeatDuration_;
    const double cycles = repeatCount_ > 0 ? repeatCount_ : 1;
    return effectiveDuration() * (autoreverses_ ? 2 : 1) * cycles;
}

std::optional<double> Animation::progressAt(double time) const {
    const double d = effectiveDuration();
    const double active = activeDuration();
    const double t = time - beginTime_;
    double local;
    // Before the begin time, only backwards fill keeps the animation in effect, holding its first
    // frame.
    if (t < 0) {
        if (fillMode_ != FillMode::Backwards && fillMode_ != FillMode::Both) return std::nullopt;
        local = 0;
    } else if (t >= active) {
        if (!fillsForwards()) return std::nullopt;
        local = active;
    } else {
        local = t;
    }
    const double cycle = d * (autoreverses_ ? 2 : 1);
    double inCycle;
    // With duration 1, no reversing and repeat 2, n is 2 and frac is 0, so inCycle is 1 and
    // progress is 1 rather than fmod's 0. With reversing and repeat 1, inCycle is 2 and progress
    // is 0, back at the start.
    if (local >= active && local > 0) {
        // The very end: a whole number of cycles ends at the cycle's end, not its start.
        const double n = active / cycle;
        const double frac = n - std::floor(n);
        inCycle = frac < 1e-9 ? cycle : frac * cycle;
    } else {
        inCycle = std::fmod(local, cycle);
    }
    // The second half of a reversing cycle runs backwards: with duration 1, an inCycle of 1.5
    // gives (2 − 1.5) / 1 = 0.5.
    double f = inCycle <= d ? inCycle / d : (cycle - inCycle) / d;
    f = std::clamp(f, 0.0, 1.0);
    return timing_ ? timing_->evaluate(f) : f;
}

// ---- BasicAnimation

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(std::string keyPath) {
    return std::make_shared<BasicAnimation>(std::move(keyPath));
}

std::shared_ptr<Animation> BasicAnimation::copy() const {
    return std::make_shared<BasicAnimation>(*this);
}

AnimationValue BasicAnimation::valueAtProgress(double p, const AnimationValue& model,
                                               const AnimationValue& underlying) const {
    // The cases are tested in this order, so from with both to and by uses to, and to with by but
    // no from ignores by. With none set, the underlying value shows through.
    const bool f = hasValue(from_), t = hasValue(to_), b = hasValue(by_);
    AnimationValue a, z;
    if (f && t) {
        a = from_, z = to_;
    } else if (f && b) {
        a = from_, z = addValues(from_, by_);
    } else if (f) {
        a = from_, z = model;
    } else if (t) {
        a = underlying, z = to_;
    } else if (b) {
        a = underlying, z = addValues(underlying, by_);
    } else {
        return underlying;
    }
    AnimationValue v = interpolate(a, z, p);
    return isAdditive() ? addValues(underlying, v) : v;
}

// ---- KeyframeAnimation

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::animationWithKeyPath(std::string keyPath) {
    return std::make_shared<KeyframeAnimation>(std::move(keyPath));
}

std::shared_ptr<Animation> KeyframeAnimation::copy() const {
    return std::make_shared<KeyframeAnimation>(*this);
}

AnimationValue KeyframeAnimation::valueAtProgress(double p, const AnimationValue& model,
                                                  const AnimationValue& underlying) const {
    // A path takes precedence over values: progress maps straight onto it, and key times, timing
    // functions and the mode play no part.
    if (path_) {
        gfx::Point p0 = pointAlongPath(*path_, p);
        return isAdditive() ? addValues(underlying, p0) : AnimationValue{p0};
    }
    const size_t n = values_.size();
    if (n == 0) return underlying;
    if (n == 1) return isAdditive() ? addValues(underlying, values_[0]) : values_[0];

    std::vector<double> times;
    // Paced modes ignore keyTimes and space values by their share of the total distance, so
    // doubles 0, 10, 40 give times 0, 0.25, 1. If every distance is 0, all times are 0.
    const bool paced = mode_ == CalculationMode::Paced || mode_ == CalculationMode::CubicPaced;
    if (paced) {
        std::vector<double> acc{0};
        for (size_t i = 1; i < n; ++i)
            acc.push_back(acc.back() + valueDistance(values_[i - 1], values_[i]));
        for (double a : acc) times.push_back(acc.back() > 0 ? a / acc.back() : 0);
    } else if (keyTimes_.size() == n ||
               (mode_ == CalculationMode::Discrete && keyTimes_.size() == n + 1)) {
        // Key times are used when there is one per value, or one extra in discrete mode. Otherwise
        // three values fall at 0, 0.5 and 1.
        times = keyTimes_;
    } else {
        for (size_t i = 0; i < n; ++i) times.push_back(static_cast<double>(i) / (n - 1));
    }

    AnimationValue v;
    // Holds the last value whose time is at or before p: times 0, 0.5, 1 with p 0.7 pick value 1.
    if (mode_ == CalculationMode::Discrete) {
        size_t idx = 0;
        for (size_t i = 0; i < n && i < times.size(); ++i)
            if (p >= times[i]) idx = i;
        v = values_[idx];
    } else if (p <= times.front()) {
        v = values_.front();
    } else if (p >= times[n - 1]) {
        v = values_[n - 1];
    } else {
        // Advances to the first segment whose end time is at or above p, stopping at the last one.
        // Times 0, 0.25, 1 with p 0.5 give segment 1 and local 0.25 / 0.75 ≈ 0.33. A zero-length
        // segment jumps to its end. The Cubic modes interpolate straight, as Linear does.
        size_t i = 0;
        while (i + 2 < n && p > times[i + 1]) ++i;
        const double span = times[i + 1] - times[i];
        double local = span > 0 ? (p - times[i]) / span : 1;
        if (i < timingFunctions_.size()) local = timingFunctions_[i].evaluate(local);
        v = interpolate(values_[i], values_[i + 1], local);
    }
    (void)model;
    return isAdditive() ? addValues(underlying, v) : v;
}

// ---- Others

std::shared_ptr<Animation> AnimationGroup::copy() const {
    auto g = std::make_shared<AnimationGroup>(*this);
    // Children are copied too, so the copy's children change independently; the cast relies on
    // each child's copy keeping its own kind.
    for (auto& a : g->animations_) a = std::static_pointer_cast<PropertyAnimation>(a->copy());
    return g;
}

std::shared_ptr<Animation> Transition::copy() const {
    return std::make_shared<Transition>(*this);
}

}  // namespace ui
