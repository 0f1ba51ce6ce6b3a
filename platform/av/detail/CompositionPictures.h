#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/av/Composition.h"
#include "platform/av/FrameSource.h"
#include "platform/av/VideoComposition.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Context.h"

namespace av::detail {

// The composed pictures of a composition's video tracks: at a time, each
// layer of the instruction in force drawn from the last (the first on top)
// with its transform and opacity over the background, at the render size.
// Each source of each track is read forward by a decoder of its own with
// `decoderThreads` threads (1: on the calling thread alone). One thread at a
// time.
class CompositionPictures {
  public:
    // None for `video`: the first video track upright.
    CompositionPictures(std::shared_ptr<const MutableComposition> composition,
                        std::shared_ptr<const VideoComposition> video, int decoderThreads);

    const VideoComposition& videoComposition() const { return *video_; }
    // The render size in whole pixels (even sides); empty when it has none.
    int width() const { return width_; }
    int height() const { return height_; }
    double frameSeconds() const { return frameSeconds_; }

    // Draws the picture at `t` into the surface (of width × height). False,
    // error set, when a source cannot be read.
    bool compose(double t, gfx::BitmapSurface& surface, foundation::Error* error);

  private:
    struct Source {
        std::shared_ptr<FrameSource> frames;
        double end = 0;
    };
    Source* open(int trackId, const std::string& url, foundation::Error* error);
    const CompositionTrackSegment* pictureAt(const MutableCompositionTrack& track, double t,
                                             gfx::ImagePtr& image, foundation::Error* error);

    std::shared_ptr<const MutableComposition> composition_;
    std::shared_ptr<const VideoComposition> video_;
    int width_ = 0, height_ = 0;
    double frameSeconds_ = 1.0 / 30;
    int decoderThreads_;
    std::map<std::pair<int, std::string>, Source> sources_;
};

}  // namespace av::detail
