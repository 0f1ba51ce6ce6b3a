#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/av/detail/Levels.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"

namespace av::detail {

class AudioDecoder;
class SdlDevice;

// Plays one source: decodes on a worker thread and sounds through an SDL
// device, or, headless or under a manual clock, lets the main run loop's
// clock carry the position. Driven from the main thread; its events arrive
// there too.
class PlaybackEngine : public std::enable_shared_from_this<PlaybackEngine> {
  public:
    struct Events {
        std::function<void()> opened;             // duration known (maybe a guess)
        std::function<void()> started;            // sound began after play()
        std::function<void()> bufferingFinished;  // the whole source is read
        std::function<void()> ended;              // played to its end, loops included
        std::function<void(const foundation::Error&)> failed;
    };

    // An empty url plays silence for `silentDuration` seconds (a video
    // without sound).
    static std::shared_ptr<PlaybackEngine> make(std::string url, Events events,
                                                double silentDuration = 0);
    ~PlaybackEngine();

    bool openNow(foundation::Error* error);
    void openInBackground();
    bool isOpen() const { return open_; }

    void play();
    void pause();
    void seek(double seconds);
    // Stops every thread and timer; no event follows.
    void close();

    bool isPlaying() const { return playing_; }
    double position() const;
    double duration() const;
    void setVolume(float volume) { volume_ = volume; }
    float volume() const { return volume_; }
    // -1 loops forever.
    void setNumberOfLoops(int loops);
    int numberOfLoops() const { return loops_; }
    int channels() const { return channels_; }
    // After the end the position goes back to 0 (audio players) or stays
    // at the end (video players).
    void setRewindsAtEnd(bool rewinds) { rewindsAtEnd_ = rewinds; }
    // How far the source has arrived (seconds; infinity: all of it). Time
    // kept by the clock holds there until more arrives; through the device
    // it holds by itself, the decoder waiting for the bytes.
    void setAvailable(double seconds);
    bool soundsThroughDevice() const { return device_ != nullptr; }
    std::vector<ChannelLevel> levels() const;

  private:
    PlaybackEngine(std::string url, Events events, double silentDuration);
    bool openSource(foundation::Error* error);  // any thread
    void startWorker(bool openFirst);
    void workerMain(bool openFirst);
    void scanLoop();
    void feedLoop();
    void fill(float* out, int frames);  // SDL's thread
    void post(std::function<void(PlaybackEngine&)> fn);
    void onOpened();
    void onEnded();
    void setDuration(double seconds);

    double unwrapped() const;
    double totalLength() const;
    void scheduleEnd();
    void cancelEnd();

    const std::string url_;
    Events events_;
    double silentDuration_ = 0;

    // Main thread.
    bool open_ = false;
    std::atomic<bool> playing_{false};
    bool wantPlay_ = false;
    bool rewindsAtEnd_ = true;
    std::optional<double> pendingSeek_;  // asked before the source was open
    double anchorPos_ = 0;               // seconds since the first loop's start
    double anchorClock_ = 0;
    foundation::RunLoop::TimerId endTimer_ = 0;
    double available_ = std::numeric_limits<double>::infinity();
    std::atomic<int> loops_{0};
    std::atomic<float> volume_{1.0f};
    std::atomic<bool> closed_{false};

    // Shared with the worker and the device.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::unique_ptr<AudioDecoder> decoder_;
    std::unique_ptr<SdlDevice> device_;
    std::thread worker_;
    std::atomic<bool> quit_{false};
    double duration_ = 0;
    bool durationExact_ = false;
    int rate_ = 0;
    int channels_ = 0;
    std::vector<std::vector<ChannelLevel>> envelope_;  // per block, scanned
    std::vector<float> ring_;
    size_t ringRead_ = 0, ringSize_ = 0;
    bool sourceDone_ = false;
    std::optional<double> seekRequest_;
    long long consumed_ = 0;  // frames sounded since the anchor
    bool startedPosted_ = false;
    bool endPosted_ = false;
    bool deviceRunning_ = false;
    std::vector<ChannelLevel> deviceLevels_;
};

}  // namespace av::detail
