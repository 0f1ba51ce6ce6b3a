#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace av {

namespace detail {
class PlaybackEngine;
}

class StreamingAudioPlayer;

// States as flags: playing, buffering and paused all carry Running.
enum class StreamingState : int {
    Ready = 1 << 0,
    Running = 1 << 1,
    Playing = (1 << 2) | Running,
    Buffering = (1 << 3) | Running,
    Paused = (1 << 4) | Running,
    Stopped = 1 << 5,
    Error = 1 << 6,
    Disposed = 1 << 7,
};

inline bool isRunning(StreamingState s) {
    return (int(s) & int(StreamingState::Running)) != 0;
}

enum class StreamingStopReason { None, Eof, UserAction, PendingNext, Disposed, Error };

enum class StreamingErrorCode {
    None,
    DataSource,
    StreamParse,
    AudioSystem,
    Codec,
    DataNotFound,
    Other
};

// Reports of a streaming player, on the main thread. All optional.
class StreamingAudioPlayerDelegate {
  public:
    virtual ~StreamingAudioPlayerDelegate() = default;
    virtual void didStartPlaying(StreamingAudioPlayer& player, const std::string& itemId) {}
    virtual void didFinishBuffering(StreamingAudioPlayer& player, const std::string& itemId) {}
    virtual void stateChanged(StreamingAudioPlayer& player, StreamingState state,
                              StreamingState previous) {}
    virtual void didFinishPlaying(StreamingAudioPlayer& player, const std::string& itemId,
                                  StreamingStopReason reason, double progress, double duration) {}
    virtual void unexpectedError(StreamingAudioPlayer& player, StreamingErrorCode code) {}
};

struct StreamingAudioPlayerOptions {
    bool flushQueueOnSeek = false;
    bool enableVolumeMixer = true;
    // Bands of the equaliser, Hz. Their gains stay at 0 dB, which leaves the
    // sound as it is.
    std::vector<float> equalizerBandFrequencies;
};

// Plays a URL (http(s) through FFmpeg's network protocol, file://, or a
// plain path) while it downloads. Used from the main thread; its reports
// arrive there on a later turn, so a delegate cleared right after stop()
// or dispose() hears nothing more.
class StreamingAudioPlayer : public std::enable_shared_from_this<StreamingAudioPlayer> {
  public:
    static std::shared_ptr<StreamingAudioPlayer> create(StreamingAudioPlayerOptions options = {});
    ~StreamingAudioPlayer();

    void setDelegate(std::weak_ptr<StreamingAudioPlayerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const StreamingAudioPlayerOptions& options() const { return options_; }

    // The URL is the item's id. A current item stops first.
    void play(const std::string& url);
    void pause();
    void resume();
    void stop();
    // Stops and frees everything; the player is unusable afterwards.
    void dispose();
    void seekToTime(double seconds);

    StreamingState state() const { return state_; }
    // Seconds into the current item.
    double progress() const;
    // Seconds; 0 until known.
    double duration() const;
    const std::string& currentItemId() const { return itemId_; }

    float volume() const { return volume_; }
    void setVolume(float volume);
    bool meteringEnabled() const { return metering_; }
    void setMeteringEnabled(bool enabled) { metering_ = enabled; }
    // dB, -160…0, now.
    float averagePowerInDecibels(int channel) const;
    float peakPowerInDecibels(int channel) const;

    explicit StreamingAudioPlayer(StreamingAudioPlayerOptions options);

  private:
    void setState(StreamingState state);
    void finishItem(StreamingStopReason reason);
    template <typename F>
    void report(F&& f);

    StreamingAudioPlayerOptions options_;
    std::weak_ptr<StreamingAudioPlayerDelegate> delegate_;
    std::shared_ptr<detail::PlaybackEngine> engine_;
    std::string itemId_;
    StreamingState state_ = StreamingState::Ready;
    float volume_ = 1.0f;
    bool metering_ = false;
    std::uint64_t generation_ = 0;  // tells events of an old item from the current one
};

}  // namespace av
