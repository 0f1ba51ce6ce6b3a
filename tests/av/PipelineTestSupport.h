/*
 * Builds a smoothing filter that feeds a channel multiplier and wraps the two as one filter group.
 * A caller can attach the group as a single target yet still adjust each filter. The constructor
 * registers both filters and links smoothing to the multiplier. It then makes smoothing the entry
 * filter and the multiplier the exit, so frames given to the group pass through both and reach the
 * group's targets from the multiplier.
 */
#pragma once

#include <memory>

#include "platform/av/ChannelMultiplierFilter.h"
#include "platform/av/SkinSmoothingFilter.h"

namespace zvtest {

// Smoothing feeding a colour multiplier, as one group.
struct FilterChain {
    std::shared_ptr<av::SkinSmoothingFilter> smoothing;
    std::shared_ptr<av::ChannelMultiplierFilter> colour;
    std::shared_ptr<av::PipelineFilterGroup> group = std::make_shared<av::PipelineFilterGroup>();

    FilterChain(float amount, float red, float green, float blue)
        : smoothing(std::make_shared<av::SkinSmoothingFilter>(amount)),
          colour(std::make_shared<av::ChannelMultiplierFilter>(red, green, blue)) {
        group->addFilter(smoothing);
        group->addFilter(colour);
        smoothing->addTarget(colour);
        group->setInitialFilters({smoothing});
        group->setTerminalFilter(colour);
    }
};

}  // namespace zvtest
