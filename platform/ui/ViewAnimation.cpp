// View animations: the changes take effect at once; each animatable property
// that changed gets a layer animation from its old presented value, and the
// completion runs on the run loop when the clock passes the end.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewKeyframeAnimation.h"
#include "platform/ui/detail/ViewAnimationContext.h"

namespace ui {

namespace {

// One animate call: its layer animations and its completion.
struct Group : std::enable_shared_from_this<Group> {
    View::Completion completion;
    int running = 0;
    bool finished = true;
    bool done = false;
    foundation::RunLoop::TimerId endTimer = 0;

    void complete(bool ok) {
        if (done) return;
        done = true;
        if (endTimer) foundation::RunLoop::main().cancel(endTimer);
        endTimer = 0;
        auto c = std::move(completion);
        completion = nullptr;
        if (c) c(ok);
    }
    // A layer animation of the group stopped; when all were removed early the
    // completion does not wait for the end.
    void stopped(bool ok) {
        --running;
        if (!ok) finished = false;
        if (running <= 0 && !finished) complete(false);
    }
};

// The changes of one animateKeyframes call, gathered per layer property and
// turned into one keyframe animation each when the call's animations end.
struct KeyframeCollector {
    struct Segment {
        double start, length;  // fractions of the whole
        AnimationValue from, to;
    };
    struct Track {
        std::shared_ptr<Layer> layer;
        std::string keyPath;
        std::vector<Segment> segments;
    };
    std::vector<Track> tracks;
    double start = 0, length = 1;  // the keyframe being recorded
    bool inKeyframe = false;

    void add(View& view, const char* keyPath, AnimationValue from, AnimationValue to) {
        auto layer = view.layer();
        auto it = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) {
            return t.layer == layer && t.keyPath == keyPath;
        });
        if (it == tracks.end()) it = tracks.insert(tracks.end(), Track{layer, keyPath, {}});
        auto& segs = it->segments;
        // A property changed twice in one keyframe keeps its first start value.
        if (!segs.empty() && segs.back().start == start && segs.back().length == length) {
            segs.back().to = std::move(to);
            return;
        }
        segs.push_back({start, length, std::move(from), std::move(to)});
    }
};

struct Recording {
    double duration;
    double delay;
    unsigned options;
    std::optional<TimingFunction> timing;
    std::shared_ptr<Group> group;
    KeyframeCollector* keyframes = nullptr;
};

std::vector<Recording>& stack() {
    static std::vector<Recording> s;
    return s;
}
bool g_enabled = true;
int g_withoutAnimation = 0;
unsigned long g_serial = 0;

TimingFunction curveOf(unsigned options) {
    switch (options & AnimationOptions::CurveMask) {
        case AnimationOptions::CurveEaseIn:
            return TimingFunction(TimingFunction::Name::EaseIn);
        case AnimationOptions::CurveEaseOut:
            return TimingFunction(TimingFunction::Name::EaseOut);
        case AnimationOptions::CurveLinear:
            return TimingFunction(TimingFunction::Name::Linear);
        default:
            return TimingFunction(TimingFunction::Name::EaseInEaseOut);
    }
}

void configure(Animation& anim, const Recording& r) {
    anim.setDuration(r.duration);
    if (r.delay > 0) {
        anim.setBeginTime(currentMediaTime() + r.delay);
        // The old value stays on screen during the delay.
        anim.setFillMode(FillMode::Backwards);
    }
    anim.setTimingFunction(r.timing);
    if (r.options & AnimationOptions::Repeat)
        anim.setRepeatCount(std::numeric_limits<double>::infinity());
    if (r.options & AnimationOptions::Autoreverse) anim.setAutoreverses(true);
    ++r.group->running;
    if (r.options & AnimationOptions::Repeat) {
        // No end timer: the animation keeps its group until it is removed.
        auto group = r.group;
        anim.onStop = [group](bool ok) { group->stopped(ok); };
        return;
    }
    // The end timer keeps the group; a completion that holds the animated
    // view's owner would otherwise form a cycle through the view's layer.
    std::weak_ptr<Group> group = r.group;
    anim.onStop = [group](bool ok) {
        if (auto g = group.lock()) g->stopped(ok);
    };
}

void addKeyframeAnimations(KeyframeCollector& collector, const Recording& r);

// keyframes: gathers the changes for keyframe animations instead of adding
// one basic animation per change.
void run(double duration, double delay, unsigned options, std::optional<TimingFunction> timing,
         const View::Changes& changes, View::Completion completion,
         KeyframeCollector* keyframes = nullptr) {
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    const bool animating = g_enabled && g_withoutAnimation == 0 && duration > 0;
    if (changes) {
        stack().push_back({duration, delay, options, timing, group, keyframes});
        changes();
        stack().pop_back();
    }
    auto& loop = foundation::RunLoop::main();
    if (!animating) {
        loop.post([group] { group->complete(true); });
        return;
    }
    if (keyframes) addKeyframeAnimations(*keyframes, {duration, delay, options, timing, group});
    if (options & AnimationOptions::Repeat) return;  // ends only when removed
    double end = delay + duration * ((options & AnimationOptions::Autoreverse) ? 2 : 1);
    group->endTimer = loop.scheduleAfter(end, [group] {
        group->endTimer = 0;
        group->complete(group->finished);
    });
}

void addKeyframeAnimations(KeyframeCollector& collector, const Recording& r) {
    const TimingFunction curve = curveOf(r.options);
    for (auto& track : collector.tracks) {
        auto& segs = track.segments;
        std::stable_sort(segs.begin(), segs.end(),
                         [](const auto& a, const auto& b) { return a.start < b.start; });
        // Values hold between keyframes: each segment runs from its start
        // value to its end value in its own span, a linear hold in between.
        std::vector<AnimationValue> values{segs.front().from};
        std::vector<double> times{0};
        std::vector<TimingFunction> timings;
        for (auto& seg : segs) {
            const double begin = std::clamp(seg.start, times.back(), 1.0);
            const double end = std::clamp(seg.start + seg.length, begin, 1.0);
            if (begin > times.back()) {
                values.push_back(seg.from);
                times.push_back(begin);
                timings.emplace_back();
            }
            values.push_back(seg.to);
            times.push_back(end);
            timings.push_back(curve);
        }
        if (times.back() < 1) {
            values.push_back(values.back());
            times.push_back(1);
            timings.emplace_back();
        }
        auto anim = KeyframeAnimation::animationWithKeyPath(track.keyPath);
        anim->setValues(std::move(values));
        anim->setKeyTimes(std::move(times));
        anim->setTimingFunctions(std::move(timings));
        configure(*anim, r);
        track.layer->addAnimation(anim, track.keyPath + "#" + std::to_string(++g_serial));
    }
}

}  // namespace

namespace detail {

bool isRecordingViewAnimations() {
    return !stack().empty() && g_enabled && g_withoutAnimation == 0 && stack().back().duration > 0;
}

void recordViewAnimation(View& view, const char* keyPath, AnimationValue from, AnimationValue to) {
    if (!isRecordingViewAnimations() || !hasValue(from) || from == to) return;
    const Recording& r = stack().back();
    if (r.keyframes) {
        r.keyframes->add(view, keyPath, std::move(from), std::move(to));
        return;
    }
    auto anim = BasicAnimation::animationWithKeyPath(keyPath);
    anim->setFromValue(std::move(from));
    anim->setToValue(std::move(to));
    configure(*anim, r);
    // Each change keeps its own key, so a later animation of the same
    // property runs on top of an earlier one instead of cutting it short.
    view.layer()->addAnimation(anim, std::string(keyPath) + "#" + std::to_string(++g_serial));
}

}  // namespace detail

void View::animate(double duration, const Changes& changes, Completion completion) {
    animate(duration, 0, AnimationOptions::CurveEaseInOut, changes, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const Changes& changes,
                   Completion completion) {
    run(duration, delay, options, curveOf(options), changes, std::move(completion));
}

void View::animate(double duration, double delay, double dampingRatio, double velocity,
                   unsigned options, const Changes& changes, Completion completion) {
    run(duration, delay, options, TimingFunction::spring(dampingRatio, velocity), changes,
        std::move(completion));
}

void animateKeyframes(double duration, double delay, unsigned options,
                      const View::Changes& animations, View::Completion completion) {
    KeyframeCollector collector;
    run(duration, delay, options, TimingFunction(TimingFunction::Name::Linear), animations,
        std::move(completion), &collector);
}

void addKeyframe(double relativeStartTime, double relativeDuration, const View::Changes& changes) {
    if (!changes) return;
    KeyframeCollector* collector = stack().empty() ? nullptr : stack().back().keyframes;
    if (!collector || collector->inKeyframe) {
        changes();
        return;
    }
    collector->start = relativeStartTime;
    collector->length = relativeDuration;
    collector->inKeyframe = true;
    changes();
    collector->inKeyframe = false;
}

void View::transition(const std::shared_ptr<View>& view, double duration, unsigned options,
                      const Changes& changes, Completion completion) {
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    // Changes inside a transition are part of the new look, not animated one by one.
    if (changes) {
        if (options & AnimationOptions::AllowAnimatedContent)
            changes();
        else
            performWithoutAnimation(changes);
    }
    auto& loop = foundation::RunLoop::main();
    if (!view || !g_enabled || duration <= 0) {
        loop.post([group] { group->complete(true); });
        return;
    }
    auto t = Transition::animation();
    switch (options & AnimationOptions::TransitionMask) {
        case AnimationOptions::TransitionFlipFromLeft:
            t->setType(Transition::Type::FlipFromLeft);
            break;
        case AnimationOptions::TransitionFlipFromRight:
            t->setType(Transition::Type::FlipFromRight);
            break;
        case AnimationOptions::TransitionFlipFromTop:
            t->setType(Transition::Type::FlipFromTop);
            break;
        case AnimationOptions::TransitionFlipFromBottom:
            t->setType(Transition::Type::FlipFromBottom);
            break;
        case AnimationOptions::TransitionCurlUp:
            t->setType(Transition::Type::CurlUp);
            break;
        case AnimationOptions::TransitionCurlDown:
            t->setType(Transition::Type::CurlDown);
            break;
        default:
            t->setType(Transition::Type::Fade);
            break;
    }
    Recording r{duration, 0, options, curveOf(options), group};
    configure(*t, r);
    view->layer()->addAnimation(t, "transition");
    group->endTimer = loop.scheduleAfter(duration, [group] {
        group->endTimer = 0;
        group->complete(group->finished);
    });
}

void View::transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to,
                              double duration, unsigned options, Completion completion) {
    if (!from || !to) return;
    auto container = from->superview();
    transition(
        container ? container : from, duration, options,
        [&] {
            if (options & AnimationOptions::ShowHideTransitionViews) {
                from->setHidden(true);
                to->setHidden(false);
            } else if (container) {
                container->insertSubviewAbove(to, from.get());
                from->removeFromSuperview();
            }
        },
        std::move(completion));
}

void View::setAnimationsEnabled(bool enabled) {
    g_enabled = enabled;
}

bool View::areAnimationsEnabled() {
    return g_enabled;
}

void View::performWithoutAnimation(const Changes& changes) {
    ++g_withoutAnimation;
    if (changes) changes();
    --g_withoutAnimation;
}

}  // namespace ui
