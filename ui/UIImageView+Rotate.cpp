/*
 * Spins a view's layer through one full turn per duration, and can remove all of the layer's
 * animations.
 */
#include "ui/UIImageView+Rotate.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

void rotate360WithDuration(ui::View& view, double duration, float repeatCount) {
    auto spin = ui::BasicAnimation::animationWithKeyPath("transform.rotation");
    spin->setFromValue(0.0);
    spin->setToValue(2 * std::numbers::pi);
    spin->setDuration(duration);
    // A repeat count of 0 becomes the float maximum, so the spin keeps running until it is
    // removed.
    spin->setRepeatCount(repeatCount == 0 ? std::numeric_limits<float>::max() : repeatCount);
    view.layer()->addAnimation(spin, "360");
}

void stopAllAnimations(ui::View& view) {
    view.layer()->removeAllAnimations();
}
