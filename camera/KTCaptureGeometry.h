#pragma once

#include "platform/av/CaptureDevice.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Device.h"

// The largest rectangle of the target's aspect ratio centred in the source;
// empty when either is empty.
gfx::Rect CenterCropRect(const gfx::Rect& source, const gfx::Rect& target);

// The display transform that shows a recorded (landscape) camera picture
// upright for the device's orientation; the front camera's picture is also
// mirrored, except in landscape left where it is shown as it came.
gfx::AffineTransform CaptureVideoTransform(ui::DeviceOrientation orientation,
                                           av::CaptureDevicePosition position);
