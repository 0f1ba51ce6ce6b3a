#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class ImageView;
}

// PLACEHOLDER: only what the image browser's zoom needs; the channel page does not use it yet
// The zoom of the image browser's presentation and dismissal: the snapshot
// moves between the thumbnail's frame and the full screen over black.
class ZVImageDetailAnimation : public ui::AnimatedTransitioning {
  public:
    static constexpr double kDuration = 0.3;

    std::shared_ptr<ui::ImageView> snapshotView;
    bool isPresent = true;

    double transitionDuration(const ui::TransitionContext* context) const override;
    void animateTransition(ui::TransitionContext& context) override;
};
