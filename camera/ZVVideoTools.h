#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// PLACEHOLDER: still images and display size only; no square join or watermark export.
class ZVVideoTools {
  public:
    using ThumbnailFinish = std::function<void(gfx::ImagePtr, std::optional<foundation::Error>)>;

    // The upright frame of the video file at `seconds` (cut to the timescale
    // of the file's duration). Works on the global queue and calls back there.
    static void thumbnailImageForVideo(const std::string& path, double seconds,
                                       ThumbnailFinish onFinish);
    // The first video track's size as shown (its turn applied); zero when the file has none.
    // Reads the file's header: off the main thread for large files.
    static gfx::Size getVideoSize(const std::string& path);
};
