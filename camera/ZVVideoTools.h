#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

// PLACEHOLDER: still images only; no square join, watermark export or display size.
class ZVVideoTools {
  public:
    using ThumbnailFinish = std::function<void(gfx::ImagePtr, std::optional<foundation::Error>)>;

    // The upright frame of the video file at `seconds` (cut to the timescale
    // of the file's duration). Works on the global queue and calls back there.
    static void thumbnailImageForVideo(const std::string& path, double seconds,
                                       ThumbnailFinish onFinish);
};
