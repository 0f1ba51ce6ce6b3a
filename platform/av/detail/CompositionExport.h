#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "platform/av/VideoComposition.h"
#include "platform/av/detail/ExportPreset.h"
#include "platform/foundation/Error.h"

namespace av::detail {

struct CompositionExportOptions {
    std::string path;  // written here (the caller renames it into place)
    const char* muxer = "mp4";
    const ExportPreset* preset = nullptr;  // a video preset
    TimeRange range;                       // invalid: the whole composition
    bool fastStart = false;
    std::shared_ptr<VideoComposition> videoComposition;  // none: the first video track upright
    std::shared_ptr<AudioMix> audioMix;
};

// Renders a composition into one H.264 + AAC file: each output frame is the
// composed picture of the video tracks at its time (each source decoded
// forward), handed to the animation tool, then encoded; the sound is the
// mixed audio tracks (no audio stream without them). Runs on the calling
// thread; false (error set) on failure or cancellation.
bool exportComposition(const MutableComposition& composition,
                       const CompositionExportOptions& options, const std::atomic<bool>& cancelled,
                       std::atomic<float>& progress, foundation::Error* error);

}  // namespace av::detail
