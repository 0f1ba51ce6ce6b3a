#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "platform/av/MediaTime.h"
#include "platform/av/VideoComposition.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"

namespace av {

namespace detail {
class ByteTimeline;
class Download;
class PlaybackEngine;
}  // namespace detail

class FrameSource;

// Posted on the default notification centre, on the main thread, with the
// item (or the player) as the object.
inline constexpr const char* kPlayerItemStatusDidChangeNotification = "PlayerItemStatusDidChange";
inline constexpr const char* kPlayerItemLoadedTimeRangesDidChangeNotification =
    "PlayerItemLoadedTimeRangesDidChange";
inline constexpr const char* kPlayerItemDidPlayToEndTimeNotification = "PlayerItemDidPlayToEndTime";
inline constexpr const char* kPlayerItemFailedToPlayToEndTimeNotification =
    "PlayerItemFailedToPlayToEndTime";
// User info of the failure: the foundation::Error.
inline constexpr const char* kPlayerItemFailedToPlayToEndTimeErrorKey = "error";
inline constexpr const char* kPlayerStatusDidChangeNotification = "PlayerStatusDidChange";
inline constexpr const char* kPlayerRateDidChangeNotification = "PlayerRateDidChange";

class Player;

// One video (or sound) to play: a file or URL, or a composition. It loads
// once a player takes it. An http(s) item downloads once, progressively: its
// loaded range follows the bytes that have arrived and its time holds at the
// range's end while they stall. Files are loaded whole. A composition plays
// a snapshot taken when the item is made; its sound (mixed by the audio mix)
// is rendered while it loads, its pictures composed as they are shown.
class PlayerItem;

// One track of a loaded item as its player plays it (the platform's player
// item track). The item's sound is one mixed stream, so its audio tracks are
// heard together: while any of them is enabled. Main thread.
class PlayerItemTrack {
  public:
    explicit PlayerItemTrack(AssetTrack track, std::weak_ptr<PlayerItem> item)
        : assetTrack_(std::move(track)), item_(std::move(item)) {}
    const AssetTrack& assetTrack() const { return assetTrack_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

  private:
    AssetTrack assetTrack_;
    std::weak_ptr<PlayerItem> item_;
    bool enabled_ = true;
};

class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
  public:
    enum class Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

    static std::shared_ptr<PlayerItem> create(std::string url);
    static std::shared_ptr<PlayerItem> create(const MutableComposition& composition);

    // Set before a player takes the item; they apply when it loads.
    const std::shared_ptr<AudioMix>& audioMix() const { return audioMix_; }
    void setAudioMix(std::shared_ptr<AudioMix> mix) { audioMix_ = std::move(mix); }
    const std::shared_ptr<VideoComposition>& videoComposition() const { return video_; }
    void setVideoComposition(std::shared_ptr<VideoComposition> video) { video_ = std::move(video); }
    // None for a file or URL.
    const std::shared_ptr<const MutableComposition>& composition() const { return composition_; }

    // Values that other code keeps with the item, by key (the platform's
    // associated objects); none when unset. Main thread.
    std::shared_ptr<void> associatedObject(const std::string& key) const {
        const auto found = associated_.find(key);
        return found == associated_.end() ? nullptr : found->second;
    }
    void setAssociatedObject(const std::string& key, std::shared_ptr<void> value) {
        associated_[key] = std::move(value);
    }

    // The time of the player playing it; zero before one takes it.
    MediaTime currentTime() const;
    // A player plays it at a rate above 0.
    bool isPlaying() const;
    // Seeks whose completions have not run yet: they get false and no more.
    void cancelPendingSeeks();

    const std::string& url() const { return url_; }
    Status status() const { return status_; }
    const std::optional<foundation::Error>& error() const { return error_; }
    // Invalid until ready.
    MediaTime duration() const;
    // What can play: a file whole once ready; a download from its start to
    // the end of what has arrived (announced as it grows). Empty before.
    std::vector<TimeRange> loadedTimeRanges() const;
    const std::shared_ptr<Asset>& asset() const { return asset_; }
    // One per track of the asset, once ready; empty before.
    const std::vector<std::shared_ptr<PlayerItemTrack>>& tracks() const { return tracks_; }
    // Whether its sound is heard: it has no audio track, or one is enabled.
    bool isAudible() const;
    // The pictures of the item's video, shared by every layer that shows it;
    // none before the item is ready or when it has no video.
    std::shared_ptr<FrameSource> frameSource();

    explicit PlayerItem(std::string url);
    ~PlayerItem();

  private:
    friend class Player;
    friend class PlayerItemTrack;
    void tracksChanged();
    void load();
    void loadComposition();
    // What the engine sounds: the URL, or a composition's rendered mix.
    std::string soundUrl() const;
    void loaded(std::shared_ptr<Asset> asset, std::shared_ptr<detail::ByteTimeline> timeline,
                std::optional<foundation::Error> error);
    void downloadProgressed();
    // Seconds that can play from the start; infinity when all can.
    double playableSeconds() const { return playable_; }

    std::string url_;
    Status status_ = Status::Unknown;
    std::optional<foundation::Error> error_;
    std::shared_ptr<Asset> asset_;
    bool loading_ = false;
    std::weak_ptr<Player> player_;
    std::shared_ptr<detail::Download> download_;
    std::shared_ptr<detail::ByteTimeline> timeline_;
    double playable_ = 0;
    bool downloadFailureAnnounced_ = false;
    std::shared_ptr<FrameSource> frameSource_;
    std::shared_ptr<const MutableComposition> composition_;
    std::shared_ptr<AudioMix> audioMix_;
    std::shared_ptr<VideoComposition> video_;
    std::string renderedSound_;  // a temporary file, removed with the item
    // Completions of seeks still to run, by seek number.
    std::vector<std::pair<std::uint64_t, std::function<void(bool)>>> pendingSeeks_;
    std::uint64_t seekNumber_ = 0;
    std::map<std::string, std::shared_ptr<void>> associated_;
    std::vector<std::shared_ptr<PlayerItemTrack>> tracks_;
};

// Plays one item: its time runs with the sound (through the audio device)
// or, headless and for silent videos, with the main run loop's clock. The
// pictures are for the view layer to fetch. Used from the main thread.
class Player : public std::enable_shared_from_this<Player> {
  public:
    enum class Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };
    enum class ActionAtItemEnd { Advance = 0, Pause = 1, None = 2 };

    static std::shared_ptr<Player> create(std::shared_ptr<PlayerItem> item);
    static std::shared_ptr<Player> create(const std::string& url);
    ~Player();

    const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }
    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);

    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    // 0 stops, anything else plays at normal speed.
    void setRate(float rate);
    float rate() const { return rate_; }

    MediaTime currentTime() const;
    // While the rate is above 0 the item plays on from the new time, also
    // after it has ended with ActionAtItemEnd::None (a loop). Seeks land
    // exactly (no tolerance is ever used); the completion runs on the main
    // queue with true, or with false once the item cancels pending seeks.
    void seek(MediaTime time, std::function<void(bool finished)> completion = {});
    void seek(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter,
              std::function<void(bool finished)> completion = {});

    // `callback` gets the item's time on `queue`: every `interval` of item
    // time while playing, and once whenever playback starts or stops or
    // the time jumps (a seek). Keep the token to remove it.
    using TimeObserverToken = std::uint64_t;
    TimeObserverToken addPeriodicTimeObserver(MediaTime interval, foundation::DispatchQueue& queue,
                                              std::function<void(MediaTime)> callback);
    void removeTimeObserver(TimeObserverToken token);

    Status status() const { return status_; }
    std::optional<foundation::Error> error() const;
    ActionAtItemEnd actionAtItemEnd() const { return actionAtItemEnd_; }
    void setActionAtItemEnd(ActionAtItemEnd action) { actionAtItemEnd_ = action; }
    float volume() const { return volume_; }
    void setVolume(float volume);
    bool isMuted() const { return muted_; }
    void setMuted(bool muted);
    // What the sound plays at now: 0 while muted or while the item's audio
    // tracks are all disabled, else the volume.
    float outputVolume() const;

  private:
    friend class PlayerItem;
    void itemLoaded();
    void itemLoadedMore();
    void itemEnded();
    void setStatus(Status status);
    void applyVolume();
    // Tells every time observer now, then schedules the next interval.
    void timeChanged();
    void scheduleObservers();

    std::shared_ptr<PlayerItem> item_;
    std::shared_ptr<detail::PlaybackEngine> engine_;
    Status status_ = Status::Unknown;
    ActionAtItemEnd actionAtItemEnd_ = ActionAtItemEnd::Pause;
    float rate_ = 0;
    std::optional<double> pendingSeek_;  // before the item is ready
    float volume_ = 1.0f;
    bool muted_ = false;
    struct TimeObserver {
        TimeObserverToken token;
        double interval;
        foundation::DispatchQueue* queue;
        std::function<void(MediaTime)> callback;
        foundation::RunLoop::TimerId timer = 0;
    };
    std::vector<TimeObserver> observers_;
    TimeObserverToken nextToken_ = 1;
};

}  // namespace av
