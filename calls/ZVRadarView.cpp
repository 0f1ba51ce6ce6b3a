/*
 * Draws the pulsing rings lazily. Each drawing pass fills in the default colour and width, then
 * rebuilds the ring layer only when none exists yet or the drawn size differs from the size it was
 * built for. The rings are sublayers that carry their own repeating animations, so after the first
 * build the drawing paints nothing itself and the pulsing runs on without further calls.
 */
#include "calls/ZVRadarView.h"

#include <limits>

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

ZVRadarView::ZVRadarView() {
    setBackgroundColor(gfx::Color::clear());
}

void ZVRadarView::drawRect(gfx::Context&, const gfx::Rect& rect) {
    if (!borderColor_) borderColor_ = gfx::Color::whiteColor();
    if (borderWidth_ == 0) borderWidth_ = 1;
    // The check is on size only, so a colour or width set after the first build shows only once
    // the size changes.
    if (rings_ && builtFor_ == rect.size) return;
    buildRings(rect);
}

void ZVRadarView::buildRings(const gfx::Rect& rect) {
    if (rings_) rings_->removeFromSuperlayer();
    builtFor_ = rect.size;
    rings_ = std::make_shared<ui::Layer>();
    rings_->setFrame({0, 0, rect.width(), rect.height()});
    const double w = rect.width(), h = rect.height();
    for (int i = 0; i < 2; ++i) {
        auto ring = std::make_shared<ui::Layer>();
        ring->setFrame({0, 0, w, h});
        ring->setBorderColor(*borderColor_);
        ring->setBorderWidth(borderWidth_);
        ring->setCornerRadius(h / 2);

        auto scale = ui::BasicAnimation::animationWithKeyPath("transform.scale");
        scale->setFromValue(1.0);
        scale->setToValue(kScale);
        auto fade = ui::KeyframeAnimation::animationWithKeyPath("opacity");
        std::vector<ui::AnimationValue> values;
        std::vector<double> times;
        for (int k = 0; k <= 10; ++k) {
            // Eleven steps from 1.0 down to 0.0 at times 0, 0.1 and so on up to 1.0 give a
            // straight fade over each two-second cycle.
            values.emplace_back(1.0 - k / 10.0);
            times.push_back(k / 10.0);
        }
        fade->setValues(std::move(values));
        fade->setKeyTimes(std::move(times));

        auto group = ui::AnimationGroup::animation();
        group->setAnimations({scale, fade});
        group->setDuration(kDuration);
        group->setRepeatCount(std::numeric_limits<float>::max());
        group->setFillMode(ui::FillMode::Backwards);
        group->setTimingFunction(ui::TimingFunction(ui::TimingFunction::Name::Default));
        // Ring 1 begins one second after ring 0, which is half of the two-second cycle, so the two
        // stay evenly staggered; the backwards fill holds its starting values until it begins.
        group->setBeginTime(ui::currentMediaTime() + i);
        ring->addAnimation(group, kAnimationKey);
        rings_->addSublayer(ring);
    }
    layer()->addSublayer(rings_);
}
