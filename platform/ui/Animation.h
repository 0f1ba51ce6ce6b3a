#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Path.h"
#include "platform/ui/AnimationValue.h"

namespace ui {

class Animation;

// The pace of an animation: maps elapsed fraction to progress fraction.
class TimingFunction {
  public:
    enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

    TimingFunction() = default;  // linear
    explicit TimingFunction(Name name);
    // A cubic Bézier from (0, 0) to (1, 1) through the two control points.
    static TimingFunction controlPoints(double c1x, double c1y, double c2x, double c2y);
    // A damped spring that settles at 1; damping ratio 0…1, initial velocity
    // relative to the whole distance per second of the animation.
    static TimingFunction spring(double dampingRatio, double initialVelocity);

    double evaluate(double t) const;
    bool operator==(const TimingFunction&) const = default;

  private:
    double c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
    bool spring_ = false;
    double damping_ = 1, velocity_ = 0;
};

enum class FillMode { Removed, Forwards, Backwards, Both };

class AnimationDelegate {
  public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation& animation) {}
    // finished is false when the animation was removed before its end.
    virtual void animationDidStop(Animation& animation, bool finished) {}
};

// Timing shared by every animation. Times are seconds of the main run loop's
// clock (see currentMediaTime()); a begin time of 0 means "when added".
class Animation : public std::enable_shared_from_this<Animation> {
  public:
    virtual ~Animation() = default;
    virtual std::shared_ptr<Animation> copy() const = 0;

    double beginTime() const { return beginTime_; }
    void setBeginTime(double t) { beginTime_ = t; }
    // 0 means the default of 0.25 s.
    double duration() const { return duration_; }
    void setDuration(double d) { duration_ = d; }
    // Cycles to play; fractions allowed; infinity repeats for ever.
    double repeatCount() const { return repeatCount_; }
    void setRepeatCount(double n) { repeatCount_ = n; }
    double repeatDuration() const { return repeatDuration_; }
    void setRepeatDuration(double d) { repeatDuration_ = d; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool on) { autoreverses_ = on; }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode m) { fillMode_ = m; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool on) { removedOnCompletion_ = on; }
    const std::optional<TimingFunction>& timingFunction() const { return timing_; }
    void setTimingFunction(std::optional<TimingFunction> f) { timing_ = f; }

    // Kept strongly until the animation stops, as the platform does.
    std::shared_ptr<AnimationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<AnimationDelegate> d) { delegate_ = std::move(d); }
    // Callbacks beside the delegate, for code that does not want a class.
    std::function<void()> onStart;
    std::function<void(bool finished)> onStop;

    // Derived timing.
    double effectiveDuration() const { return duration_ > 0 ? duration_ : 0.25; }
    // Time from the begin to the end of all cycles; infinity when endless.
    double activeDuration() const;
    // Fraction 0…1 of one cycle (after reversing and the timing function) at
    // the given time, or none when the animation has no effect then.
    std::optional<double> progressAt(double time) const;
    // Whether the animation still has its effect once its active time is over.
    bool fillsForwards() const {
        return !removedOnCompletion_ &&
               (fillMode_ == FillMode::Forwards || fillMode_ == FillMode::Both);
    }

  protected:
    Animation() = default;
    Animation(const Animation&) = default;

  private:
    double beginTime_ = 0;
    double duration_ = 0;
    double repeatCount_ = 0;
    double repeatDuration_ = 0;
    bool autoreverses_ = false;
    FillMode fillMode_ = FillMode::Removed;
    bool removedOnCompletion_ = true;
    std::optional<TimingFunction> timing_;
    std::shared_ptr<AnimationDelegate> delegate_;
};

// An animation of one layer property named by a key path ("opacity",
// "position", "transform.rotation.z", "bounds", "contents", "strokeEnd" …).
class PropertyAnimation : public Animation {
  public:
    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string k) { keyPath_ = std::move(k); }
    bool isAdditive() const { return additive_; }
    void setAdditive(bool on) { additive_ = on; }

    // The presented value at progress p of a cycle. `model` is the layer's
    // own value, `underlying` what earlier animations present.
    virtual AnimationValue valueAtProgress(double p, const AnimationValue& model,
                                           const AnimationValue& underlying) const = 0;

  protected:
    explicit PropertyAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}

  private:
    std::string keyPath_;
    bool additive_ = false;
};

class BasicAnimation : public PropertyAnimation {
  public:
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(std::string keyPath);
    explicit BasicAnimation(std::string keyPath = {}) : PropertyAnimation(std::move(keyPath)) {}
    std::shared_ptr<Animation> copy() const override;

    // As the platform: from and to; from and by; by and to; only from (to the
    // model value); only to (from the underlying value); only by.
    const AnimationValue& fromValue() const { return from_; }
    void setFromValue(AnimationValue v) { from_ = std::move(v); }
    const AnimationValue& toValue() const { return to_; }
    void setToValue(AnimationValue v) { to_ = std::move(v); }
    const AnimationValue& byValue() const { return by_; }
    void setByValue(AnimationValue v) { by_ = std::move(v); }

    AnimationValue valueAtProgress(double p, const AnimationValue& model,
                                   const AnimationValue& underlying) const override;

  private:
    AnimationValue from_, to_, by_;
};

enum class CalculationMode { Linear, Discrete, Paced, Cubic, CubicPaced };

class KeyframeAnimation : public PropertyAnimation {
  public:
    static std::shared_ptr<KeyframeAnimation> animationWithKeyPath(std::string keyPath);
    explicit KeyframeAnimation(std::string keyPath = {}) : PropertyAnimation(std::move(keyPath)) {}
    std::shared_ptr<Animation> copy() const override;

    const std::vector<AnimationValue>& values() const { return values_; }
    void setValues(std::vector<AnimationValue> v) { values_ = std::move(v); }
    // Fractions 0…1 of the cycle, one per value; evenly spread when empty or
    // of the wrong length.
    const std::vector<double>& keyTimes() const { return keyTimes_; }
    void setKeyTimes(std::vector<double> t) { keyTimes_ = std::move(t); }
    // One per segment (values - 1).
    const std::vector<TimingFunction>& timingFunctions() const { return timingFunctions_; }
    void setTimingFunctions(std::vector<TimingFunction> f) { timingFunctions_ = std::move(f); }
    CalculationMode calculationMode() const { return mode_; }
    void setCalculationMode(CalculationMode m) { mode_ = m; }
    // A point animation may follow a path instead of values.
    const std::optional<gfx::Path>& path() const { return path_; }
    void setPath(std::optional<gfx::Path> p) { path_ = std::move(p); }

    AnimationValue valueAtProgress(double p, const AnimationValue& model,
                                   const AnimationValue& underlying) const override;

  private:
    std::vector<AnimationValue> values_;
    std::vector<double> keyTimes_;
    std::vector<TimingFunction> timingFunctions_;
    CalculationMode mode_ = CalculationMode::Linear;
    std::optional<gfx::Path> path_;
};

// Several property animations on the group's clock.
class AnimationGroup : public Animation {
  public:
    static std::shared_ptr<AnimationGroup> animation() {
        return std::make_shared<AnimationGroup>();
    }
    std::shared_ptr<Animation> copy() const override;
    const std::vector<std::shared_ptr<PropertyAnimation>>& animations() const {
        return animations_;
    }
    void setAnimations(std::vector<std::shared_ptr<PropertyAnimation>> a) {
        animations_ = std::move(a);
    }

  private:
    std::vector<std::shared_ptr<PropertyAnimation>> animations_;
};

// A change of the whole layer's look (the contents before and after), shown
// as a fade, push, move-in, reveal or flip. The host draws it; the model
// already holds the new state.
class Transition : public Animation {
  public:
    enum class Type {
        Fade,
        MoveIn,
        Push,
        Reveal,
        FlipFromLeft,
        FlipFromRight,
        FlipFromTop,
        FlipFromBottom,
        CurlUp,
        CurlDown
    };
    enum class Subtype { None, FromLeft, FromRight, FromTop, FromBottom };

    static std::shared_ptr<Transition> animation() { return std::make_shared<Transition>(); }
    std::shared_ptr<Animation> copy() const override;
    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    Subtype subtype() const { return subtype_; }
    void setSubtype(Subtype s) { subtype_ = s; }

  private:
    Type type_ = Type::Fade;
    Subtype subtype_ = Subtype::None;
};

// Now on the animation clock: the main run loop's time.
double currentMediaTime();

}  // namespace ui
