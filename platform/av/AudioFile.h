#pragma once

#include <optional>
#include <string>

#include "platform/av/AudioFormat.h"
#include "platform/foundation/Error.h"

namespace av {

struct AudioFileInfo {
    std::string
        containerName;  // as the content shows it: "wav", "caf", "mov,mp4,m4a,…", "mp3", "amr"
    std::string codecName;  // of the first audio track: "pcm_s16le", "aac", "mp3", "amrnb"
    int sampleRate = 0;
    int channels = 0;
    int audioTrackCount = 0;
    double duration = 0;  // seconds
};

// Whole-file audio work. Formats are recognised by their content, never by
// the name's extension. Synchronous; call off the main thread for big files.
class AudioFile {
  public:
    static std::optional<AudioFileInfo> info(const std::string& path,
                                             foundation::Error* error = nullptr);

    // Every audio track decoded and mixed, resampled to `format`.
    static std::optional<PcmData> readPcm(const std::string& pathOrUrl, const PcmFormat& format,
                                          foundation::Error* error = nullptr);

    // Linear PCM in a WAV or CAF file, samples as in `pcm`.
    static bool writePcm(const std::string& path, const PcmData& pcm, AudioFileType type,
                         foundation::Error* error = nullptr);
};

}  // namespace av
