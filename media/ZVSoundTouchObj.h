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

// Runs one 16 kHz mono recording through SoundTouch on its own serial queue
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
    // (a Core Audio file's header left out) and processes them; an unreadable
    // input fails with "变音输入文件不存在" (-2). The object stays alive until
    // it has reported.
    void updataAudioFile(const std::optional<std::string>& path, sountTouchConfig config,
                         OnFinish onFinish, OnError onError);
    // Processes 16-bit samples and writes header and samples atomically;
    // "变音存储失败" (-1) when the file cannot be written.
    static void doUpdate(const std::string& samples, const std::string& toFile,
                         sountTouchConfig config, const OnFinish& onFinish, const OnError& onError);
    // The processing alone: 16-bit mono samples in, the changed ones out,
    // the processor's tail flushed.
    static std::string process(const std::string& samples, sountTouchConfig config);

    foundation::DispatchQueue& processQueue() { return *processQueue_; }

  private:
    std::unique_ptr<foundation::DispatchQueue> processQueue_;
};
