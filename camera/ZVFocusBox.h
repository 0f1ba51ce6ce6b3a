#pragma once

#include <memory>

#include "platform/av/CaptureDevice.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

// Tap-to-focus pieces both cameras share.

// The yellow rounded box shown where the user taps; hidden until flashed.
std::shared_ptr<ui::Layer> makeFocusBoxLayer();

// One 0.75 s fade of the box's opacity from 1 to 0: each tap flashes it once.
std::shared_ptr<ui::BasicAnimation> makeFocusBoxFade();

// Autofocuses the device once at the point of interest. A missing device, or
// one that cannot autofocus at a point, is left alone; false only when it
// could not be locked for configuration (the error says why).
bool focusDevice(av::CaptureDevice* device, gfx::Point pointOfInterest, foundation::Error* error);
