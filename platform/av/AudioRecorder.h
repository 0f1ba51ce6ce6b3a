#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/av/AudioFormat.h"
#include "platform/foundation/Error.h"

namespace foundation {
class Timer;
}

namespace av {

class AudioRecorder;

// Reports of a recorder, on the main thread, on a later turn than the call
// that caused them.
class AudioRecorderDelegate {
  public:
    virtual ~AudioRecorderDelegate() = default;
    virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) {}
    virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder& recorder,
                                                  const foundation::Error& error) {}
};

// Records into a file in the format asked for: linear PCM in CAF or WAV,
// AAC in M4A, CAF or raw AAC; the container follows the path's extension
// (CAF for PCM, M4A for AAC when it names none of those).
//
// Input, chosen when the recording is prepared: the WAV (or any audio) file
// named by the setting "audio_input" (ZORVEL_AUDIO_INPUT) when set; otherwise the default capture
// device through SDL2, unless the run loop runs on a manual clock; otherwise silence. Silence too
// when record permission was refused. A file or silence is fed as fast as the main run loop's clock
// moves, so tests move a manual clock; the input file is followed by silence once it ends. Encoding
// runs on the recorder's own thread. Used from the main thread.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
  public:
    enum class Input { None, Device, File, Silence };

    // None, with the reason, for settings this container or build cannot take.
    static std::shared_ptr<AudioRecorder> create(const std::string& path,
                                                 const AudioSettings& settings,
                                                 foundation::Error* error = nullptr);
    ~AudioRecorder();

    void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Creates the file and opens the input. The file is written under a
    // temporary name beside the path and renamed to it when complete (on stop).
    bool prepareToRecord();
    // Fails unless the audio session's category allows recording.
    bool record();
    void pause();
    // Completes the file (it is whole when stop returns); the finish report follows.
    void stop();
    // Only when not recording.
    bool deleteRecording();

    bool isRecording() const { return recording_; }
    // Seconds recorded so far; 0 when stopped.
    double currentTime() const;
    // Seconds of input the encoding thread has taken in so far (the meters
    // follow it); 0 when stopped.
    double encodedDuration() const;
    const std::string& path() const { return path_; }
    const AudioSettings& settings() const { return settings_; }
    AudioFileType fileType() const { return type_; }
    Input input() const;

    bool isMeteringEnabled() const { return metering_; }
    void setMeteringEnabled(bool enabled) { metering_ = enabled; }
    void updateMeters();
    // dB, -160 (silence) to 0, as of the last updateMeters().
    float averagePower(int channel) const;
    float peakPower(int channel) const;

    AudioRecorder(std::string path, AudioSettings settings, AudioFileType type);

  private:
    struct Core;
    void pace();
    void stopPacer();
    void finishCore(bool report);
    void onEncodeError(const foundation::Error& error);

    std::string path_;
    AudioSettings settings_;
    AudioFileType type_;
    std::weak_ptr<AudioRecorderDelegate> delegate_;
    std::unique_ptr<Core> core_;
    std::shared_ptr<foundation::Timer> pacer_;
    bool recording_ = false;
    bool metering_ = false;
    double recorded_ = 0;  // seconds before the current run
    double runStart_ = 0;  // clock time the current run began
    struct Meter {
        float average = -160.0f, peak = -160.0f;
    };
    std::vector<Meter> meters_;
};

}  // namespace av
