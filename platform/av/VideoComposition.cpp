/*
 * Stores time-stepped layer properties and builds a default composition from a source's video
 * tracks. setStep keeps each property's steps sorted by time, and stepAt walks them to find the
 * value in force. instructionAt picks the instruction covering a time, falling back to the latest
 * one that started earlier.
 */
#include "platform/av/VideoComposition.h"

#include <cmath>

namespace av {

namespace {

template <class T>
void setStep(std::vector<std::pair<double, T>>& steps, const MediaTime& at, T value) {
    // An invalid time counts as 0.
    const double t = at.isValid() ? at.seconds() : 0;
    auto pos = steps.begin();
    while (pos != steps.end() && pos->first <= t) ++pos;
    steps.insert(pos, {t, value});
}

template <class T>
T stepAt(const std::vector<std::pair<double, T>>& steps, double seconds, T initial) {
    T v = initial;
    for (const auto& [t, value] : steps) {
        // The 1e-9 tolerance makes a step at 2.0 apply to a query of 1.9999999999 as well.
        if (t > seconds + 1e-9) break;
        v = value;
    }
    return v;
}

}  // namespace

void VideoCompositionLayerInstruction::setTransform(const gfx::AffineTransform& transform,
                                                    const MediaTime& at) {
    setStep(transforms_, at, transform);
}

void VideoCompositionLayerInstruction::setOpacity(float opacity, const MediaTime& at) {
    setStep(opacities_, at, opacity);
}

gfx::AffineTransform VideoCompositionLayerInstruction::transformAt(double seconds) const {
    return stepAt(transforms_, seconds, gfx::AffineTransform{});
}

float VideoCompositionLayerInstruction::opacityAt(double seconds) const {
    return stepAt(opacities_, seconds, 1.0f);
}

std::shared_ptr<VideoComposition> VideoComposition::withPropertiesOfAsset(
    const Composition& source) {
    auto out = make();
    VideoCompositionInstruction instruction;
    instruction.timeRange = TimeRange::make(MediaTime::zero(), source.duration());
    bool first = true;
    for (const auto& track : source.tracks(MediaType::Video)) {
        if (first) {
            // fabs keeps the render size positive when the preferred transform rotates or flips an
            // extent negative.
            const gfx::Size upright = track->preferredTransform().apply(track->naturalSize());
            out->setRenderSize({std::fabs(upright.width), std::fabs(upright.height)});
            const float rate = track->nominalFrameRate();
            // The frame duration is 1/rate at timescale 600000; for example, 30 fps gives
            // 20000/600000.
            out->setFrameDuration(rate > 0 ? MediaTime::fromSeconds(1.0 / rate, 600000)
                                           : MediaTime::make(1, 30));
            first = false;
        }
        // Every video track gets a layer at its preferred transform, but only the first track sets
        // the render size and frame duration.
        auto layer = VideoCompositionLayerInstruction::make(track->trackId());
        layer->setTransform(track->preferredTransform(), MediaTime::zero());
        instruction.layerInstructions.push_back(layer);
    }
    out->instructions_.push_back(std::move(instruction));
    return out;
}

std::shared_ptr<VideoComposition> VideoComposition::withPropertiesOfAsset(const Asset& source) {
    return withPropertiesOfAsset(*compositionOfAsset(source));
}

const VideoCompositionInstruction* VideoComposition::instructionAt(double seconds) const {
    const VideoCompositionInstruction* before = nullptr;
    for (const auto& i : instructions_) {
        const double start = i.timeRange.start.seconds();
        // The range is half-open with a 1e-9 tolerance at both ends, so a time exactly at an end
        // falls to the next instruction.
        if (start <= seconds + 1e-9 && seconds < i.timeRange.end().seconds() - 1e-9) return &i;
        // As the fallback, the latest start before the time wins; on equal starts the later
        // instruction in the list wins because of >=.
        if (start <= seconds && (!before || start >= before->timeRange.start.seconds()))
            before = &i;
    }
    return before;
}

}  // namespace av
