#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/Composition.h"
#include "platform/av/MediaTime.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace gfx {
class BitmapSurface;
}

namespace av {

// How one video track is drawn: its transform (source pixels to render
// pixels, y down) and opacity, each a list of steps that hold from their time
// (composition time) on; identity and 1 before the first.
class VideoCompositionLayerInstruction {
  public:
    static std::shared_ptr<VideoCompositionLayerInstruction> make(int trackId) {
        auto i = std::make_shared<VideoCompositionLayerInstruction>();
        i->trackId_ = trackId;
        return i;
    }
    int trackId() const { return trackId_; }
    void setTrackId(int trackId) { trackId_ = trackId; }
    void setTransform(const gfx::AffineTransform& transform, const MediaTime& at);
    void setOpacity(float opacity, const MediaTime& at);
    gfx::AffineTransform transformAt(double seconds) const;
    float opacityAt(double seconds) const;

  private:
    int trackId_ = 0;
    std::vector<std::pair<double, gfx::AffineTransform>> transforms_;
    std::vector<std::pair<double, float>> opacities_;
};

// What shows during a time range: the layers, the first on top, over the
// background.
struct VideoCompositionInstruction {
    TimeRange timeRange;
    std::vector<std::shared_ptr<VideoCompositionLayerInstruction>> layerInstructions;
    gfx::Color backgroundColor = gfx::Color::black();
};

// Called with each composed frame before it is encoded, on the export's
// thread: it may draw over the frame or redraw it whole.
class VideoCompositionAnimationTool {
  public:
    virtual ~VideoCompositionAnimationTool() = default;
    // `frame` holds the composed picture at the render size; `time` is its
    // composition time.
    virtual void composeFrame(gfx::BitmapSurface& frame, const MediaTime& time) = 0;
};

// How the video tracks of a source become the pictures of an export.
class VideoComposition {
  public:
    static std::shared_ptr<VideoComposition> make() { return std::make_shared<VideoComposition>(); }
    // Render size = the first video track's upright size; frame duration from
    // its nominal rate (1/30 when 0); one instruction over the whole source
    // with every video track at its preferred transform.
    static std::shared_ptr<VideoComposition> withPropertiesOfAsset(const Composition& source);
    static std::shared_ptr<VideoComposition> withPropertiesOfAsset(const Asset& source);

    gfx::Size renderSize() const { return renderSize_; }
    void setRenderSize(gfx::Size size) { renderSize_ = size; }
    MediaTime frameDuration() const { return frameDuration_; }
    void setFrameDuration(MediaTime duration) { frameDuration_ = duration; }
    const std::vector<VideoCompositionInstruction>& instructions() const { return instructions_; }
    void setInstructions(std::vector<VideoCompositionInstruction> instructions) {
        instructions_ = std::move(instructions);
    }
    const std::shared_ptr<VideoCompositionAnimationTool>& animationTool() const { return tool_; }
    void setAnimationTool(std::shared_ptr<VideoCompositionAnimationTool> tool) {
        tool_ = std::move(tool);
    }

    // The instruction in force at a time: the one whose range holds it, else
    // the last that starts before it; none when there is none.
    const VideoCompositionInstruction* instructionAt(double seconds) const;

  private:
    gfx::Size renderSize_;
    MediaTime frameDuration_ = MediaTime::make(1, 30);
    std::vector<VideoCompositionInstruction> instructions_;
    std::shared_ptr<VideoCompositionAnimationTool> tool_;
};

}  // namespace av
