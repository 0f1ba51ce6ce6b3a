#pragma once

#include <atomic>
#include <string>

#include "platform/av/Composition.h"
#include "platform/foundation/Error.h"

namespace av::detail {

struct CompositionAudioOutput {
    std::string path;  // written here (the caller renames it into place)
    const char* muxer = "ipod";
    long bitRatePerChannel = 64000;
    TimeRange range;  // invalid: the whole composition
};

// Renders the audio tracks of a composition into one AAC stream: every
// segment is decoded and resampled to one rate and channel count, the tracks
// are summed, gaps are silence, and the result is encoded once. False (error
// set) for a composition without audio, a source that cannot be read, or a
// failed write. Runs on the calling thread.
bool renderCompositionAudio(const MutableComposition& composition,
                            const CompositionAudioOutput& output,
                            const std::atomic<bool>& cancelled, std::atomic<float>& progress,
                            foundation::Error* error);

}  // namespace av::detail
