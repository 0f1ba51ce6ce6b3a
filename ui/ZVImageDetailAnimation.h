#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class ImageView;
}

// The zoom of the image browser's presentation and dismissal, over a black
// container: presenting, the snapshot grows from where the picture was to
// the browser's frame, with the screen below already gone; dismissing, it
// shrinks back to that start frame over the screen below.
//
// One object serves both ways: its owner sets isPresent (and, before
// presenting, the snapshot: an image view at the tapped picture's frame in
// window coordinates) each time it hands it out. The snapshot's frame is
// left at its start after the presentation, ready for the dismissal.
class ZVImageDetailAnimation : public ui::AnimatedTransitioning {
  public:
    // The single-precision 0.3, as the duration was always given.
    static constexpr double kDuration = static_cast<double>(0.3f);

    std::shared_ptr<ui::ImageView> snapshotView;
    bool isPresent = true;

    double transitionDuration(const ui::TransitionContext* context) const override;
    void animateTransition(ui::TransitionContext& context) override;

  private:
    void present(ui::TransitionContext& context);
    void dismiss(ui::TransitionContext& context);
};
