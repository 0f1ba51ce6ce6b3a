#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"

// A voice preset as the processor takes it (the name is the system's own).
struct sountTouchConfig {
    std::int32_t sampleRate = 16000;  // Hz
    std::int32_t tempoChange = 0;     // percent
    std::int32_t pitch = 0;           // semitones
    std::int32_t rate = 0;            // percent
};

// Runs one recording through SoundTouch on its own serial queue
// ("com.zorvel.processSoundTouch") and writes the result as WAV content into
// a new ".caf" file of the local audio cache.
class ZVSoundTouchObj : public std::enable_shared_from_this<ZVSoundTouchObj> {
  public:
    using OnFinish = std::function<void(std::string path)>;
    using OnError = std::function<void(const foundation::Error&)>;

    static std::shared_ptr<ZVSoundTouchObj> create() { return std::make_shared<ZVSoundTouchObj>(); }
    ZVSoundTouchObj();
    ~ZVSoundTouchObj();

    // Nothing at all for no path. Otherwise, on the queue: reads the samples
    // and processes them, a Core Audio recording at the rate and channel
    // count its description gives (in place of the config's rate), any other
    // file as 16 kHz mono. An input that cannot be read, or a Core Audio file
    // of anything but 16-bit linear PCM, fails with "变音输入文件不存在" (-2).
    // The object stays alive until it has reported.
    void updataAudioFile(const std::optional<std::string>& path, sountTouchConfig config,
                         OnFinish onFinish, OnError onError);
    // Processes interleaved 16-bit samples at the config's rate and writes
    // header and samples atomically; "变音存储失败" (-1) when the file cannot
    // be written.
    static void doUpdate(const std::string& samples, const std::string& toFile,
                         sountTouchConfig config, const OnFinish& onFinish, const OnError& onError,
                         int channels = 1);
    // The processing alone: interleaved 16-bit samples in, the changed ones
    // out, the processor's tail flushed.
    static std::string process(const std::string& samples, sountTouchConfig config,
                               int channels = 1);

    foundation::DispatchQueue& processQueue() { return *processQueue_; }

  private:
    std::unique_ptr<foundation::DispatchQueue> processQueue_;
};
