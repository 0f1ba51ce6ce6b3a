#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace av::detail {

// The pictures of one camera: landscape sensor frames, 32-bit pixels in the
// drawing surfaces' layout, each with its time on the main run loop's clock.
// A generated or file camera makes a frame each 1/30 s of that clock (on a
// thread of its own); a device delivers as it captures. Starting again after
// a stop is allowed; the sink is never called after stop() returns.
class CameraSource {
  public:
    using FrameSink = std::function<void(std::shared_ptr<const gfx::PixelBuffer>, double time)>;
    virtual ~CameraSource() = default;

    // The frames' size for a preset that asks for at most max.
    virtual gfx::Size frameSize(gfx::Size max) const = 0;
    // Whether the camera opens now; the reason when not.
    virtual bool canOpen(foundation::Error* error) const = 0;
    virtual bool start(gfx::Size max, FrameSink sink, foundation::Error* error) = 0;
    virtual void stop() = 0;

    // Only the generated cameras draw these; the others ignore them.
    virtual void setTorch(bool on) { (void)on; }
    // Fractions of the frame, (0, 0) its top left; none hides the mark.
    virtual void setFocusMark(std::optional<gfx::Point> point) { (void)point; }
};

// A moving test picture (colour bars, a marker moving left to right in the
// upper half, the frame number, a sensor's grain), in the colours of the front
// or the back camera.
std::unique_ptr<CameraSource> makePatternCamera(bool front);
// A file's pictures, looping, scaled and cut to fill the frame, laid on the
// sensor so that the portrait connection shows them upright (and, for the
// front camera mirrored by its connection, unmirrored).
std::unique_ptr<CameraSource> makeFileCamera(std::string path, bool front);
// A V4L2 device node ("/dev/video0") through FFmpeg's device library.
std::unique_ptr<CameraSource> makeDeviceCamera(std::string node);
// The /dev/video* nodes that open as cameras and give a frame, in name order.
std::vector<std::string> workingDeviceNodes();

}  // namespace av::detail
