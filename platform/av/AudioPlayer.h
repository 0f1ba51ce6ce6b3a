#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace av {

namespace detail {
class PlaybackEngine;
}

class AudioPlayer;

// Reports of a file player, on the main thread.
class AudioPlayerDelegate {
  public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) {}
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& player,
                                                const foundation::Error& error) {}
};

// Plays one local audio file (WAV, CAF, AAC/M4A, MP3, AMR…). Used from the
// main thread. Without a sound device, or under a manual clock, playback
// time follows the main run loop's clock.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
  public:
    // None, with the reason, when the file is missing or not audio we can decode.
    static std::shared_ptr<AudioPlayer> create(const std::string& path,
                                               foundation::Error* error = nullptr);
    ~AudioPlayer();

    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    bool prepareToPlay();
    bool play();
    void pause();
    // Stops and releases the output; the position stays where it was.
    void stop();
    bool isPlaying() const;

    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;
    int numberOfChannels() const;
    const std::string& path() const { return path_; }

    float volume() const;
    void setVolume(float volume);
    // Extra plays after the first; -1 repeats until stopped.
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);

    bool isMeteringEnabled() const { return metering_; }
    void setMeteringEnabled(bool enabled) { metering_ = enabled; }
    void updateMeters();
    // dB, -160 (silence) to 0, as of the last updateMeters().
    float averagePower(int channel) const;
    float peakPower(int channel) const;

    AudioPlayer(std::string path, std::shared_ptr<detail::PlaybackEngine> engine);

  private:
    std::string path_;
    std::shared_ptr<detail::PlaybackEngine> engine_;
    std::weak_ptr<AudioPlayerDelegate> delegate_;
    bool metering_ = false;
    struct Meter {
        float average = -160.0f, peak = -160.0f;
    };
    std::vector<Meter> meters_;
};

}  // namespace av
