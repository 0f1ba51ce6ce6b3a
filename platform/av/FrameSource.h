#pragma once

#include <memory>

#include "platform/av/Asset.h"
#include "platform/av/Composition.h"
#include "platform/av/MediaTime.h"
#include "platform/av/VideoComposition.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace av {

// The pictures of an asset's first video track for drawing, upright (turned
// by the track's rotation). One decoder per source reads forward from the
// last picture; it seeks only on a jump: to an earlier time, or past the
// next key frame. A player item keeps one (PlayerItem::frameSource) for every
// layer that shows it. Thread-safe; opens its file when first asked.
class FrameSource {
  public:
    // `threads`: the decoder's threads (0: as many as the machine has).
    static std::shared_ptr<FrameSource> make(std::shared_ptr<Asset> asset, int threads = 2);
    // The composed pictures of a composition at the video composition's
    // render size, one per frame duration (none for `video`: the first
    // video track upright); `asset` describes the composition.
    static std::shared_ptr<FrameSource> make(std::shared_ptr<Asset> asset,
                                             std::shared_ptr<const MutableComposition> composition,
                                             std::shared_ptr<const VideoComposition> video);
    ~FrameSource();
    FrameSource(const FrameSource&) = delete;
    FrameSource& operator=(const FrameSource&) = delete;

    const std::shared_ptr<Asset>& asset() const { return asset_; }
    // The picture's size as shown (after the turn), in pixels.
    gfx::Size presentationSize() const;

    // Exactly the picture on screen at `time`: the last frame that starts at
    // or before it (the first for earlier times, the last past the end).
    // Decodes on the calling thread. None, with the reason, when nothing can
    // be decoded.
    gfx::ImagePtr frameAt(MediaTime time, MediaTime* frameTime = nullptr,
                          foundation::Error* error = nullptr);

    // Never waits: the picture a worker thread has ready for `time`, which
    // it decodes ahead of; until it has that one, the last picture handed
    // out (none at first). When a picture arrives that drawing went without,
    // the main queue gets an empty block so a window draws again.
    gfx::ImagePtr frameNear(MediaTime time);

    // How often the decoder has jumped (seeks after the first picture).
    int seekCount() const;

    struct State;

  private:
    FrameSource(std::shared_ptr<Asset> asset, int threads);
    FrameSource(std::shared_ptr<Asset> asset, std::shared_ptr<const MutableComposition> composition,
                std::shared_ptr<const VideoComposition> video);

    std::shared_ptr<Asset> asset_;
    std::shared_ptr<State> state_;
};

}  // namespace av
