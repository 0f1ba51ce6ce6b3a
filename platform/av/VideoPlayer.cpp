/*
 * Implements the player item and the player. An item loads its media off the main thread and
 * reports back on the main thread through loaded(). It either opens a URL, with a background
 * download for http(s), or renders a composition's audio to a temporary file. A Player creates one
 * PlaybackEngine per loaded item in itemLoaded() and feeds it the item's playable seconds as the
 * download grows. Item and player point at each other, the item's pointer weak, and each acts only
 * if the player's current item is that item. State changes go out through the default notification
 * center. Periodic time observers are main run-loop timers, rescheduled after each change of time
 * or rate and each item load.
 */
#include "platform/av/VideoPlayer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>

#include "platform/av/FrameSource.h"
#include "platform/av/MediaError.h"
#include "platform/av/detail/ByteTimeline.h"
#include "platform/av/detail/CompositionAudio.h"
#include "platform/av/detail/Download.h"
#include "platform/av/detail/PlaybackEngine.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UUID.h"

namespace av {

using detail::PlaybackEngine;

namespace {

template <class T>
void announce(const char* name, const std::shared_ptr<T>& object, foundation::UserInfo info = {}) {
    foundation::NotificationCenter::defaultCenter().post(name, object, std::move(info));
}

bool isWebUrl(const std::string& url) {
    auto starts = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower((unsigned char)url[i]) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// Infinity as playable seconds means the whole item is available.
constexpr double kAll = std::numeric_limits<double>::infinity();

}  // namespace

std::shared_ptr<PlayerItem> PlayerItem::create(std::string url) {
    return std::make_shared<PlayerItem>(std::move(url));
}

std::shared_ptr<PlayerItem> PlayerItem::create(const MutableComposition& composition) {
    // A composition item has an empty URL; its sound comes from renderedSound_ once rendering
    // finishes.
    auto item = std::make_shared<PlayerItem>(std::string());
    item->composition_ = composition.copy();
    return item;
}

MediaTime PlayerItem::currentTime() const {
    auto player = player_.lock();
    // The item reports the player's time only while it is that player's current item; otherwise it
    // reports zero.
    if (player && player->item_.get() == this) return player->currentTime();
    return MediaTime::zero();
}

bool PlayerItem::isPlaying() const {
    auto player = player_.lock();
    return player && player->item_.get() == this && player->rate() > 0;
}

void PlayerItem::cancelPendingSeeks() {
    // The list is moved out first, so a completion that starts a new seek adds to a fresh list and
    // is not cancelled here. clear() leaves the moved-from vector empty. Each cancelled completion
    // gets false.
    auto pending = std::move(pendingSeeks_);
    pendingSeeks_.clear();
    for (auto& [number, completion] : pending)
        if (completion) completion(false);
}

std::string PlayerItem::soundUrl() const {
    // A composition item plays its rendered file, which is empty until rendering succeeds.
    return composition_ ? renderedSound_ : url_;
}

MediaTime PlayerItem::duration() const {
    return asset_ ? asset_->duration() : MediaTime::invalid();
}

PlayerItem::PlayerItem(std::string url) : url_(std::move(url)) {}

PlayerItem::~PlayerItem() {
    // Deletes the temporary rendered file; a failed removal is ignored through the error_code.
    if (!renderedSound_.empty()) {
        std::error_code ec;
        std::filesystem::remove(renderedSound_, ec);
    }
}

std::vector<TimeRange> PlayerItem::loadedTimeRanges() const {
    if (!asset_) return {};
    const MediaTime whole = asset_->duration();
    // A finished download covers the whole duration. Otherwise, for example, 12.5 playable seconds
    // give the range 0–12.5 at timescale 600.
    if (playable_ >= whole.seconds()) return {TimeRange::make(MediaTime::zero(), whole)};
    // The negated test also treats NaN as nothing loaded.
    if (!(playable_ > 0)) return {};
    return {TimeRange::make(MediaTime::zero(), MediaTime::fromSeconds(playable_, 600))};
}

std::shared_ptr<FrameSource> PlayerItem::frameSource() {
    // The frame source is built lazily, only once an asset with a video track exists.
    if (!frameSource_ && asset_ && asset_->firstTrack(MediaType::Video))
        frameSource_ = composition_ ? FrameSource::make(asset_, composition_, video_)
                                    : FrameSource::make(asset_);
    return frameSource_;
}

void PlayerItem::loadComposition() {
    // The work gets copies: the mix's parameters stay the caller's to change.
    std::shared_ptr<AudioMix> mix;
    // Only non-null input parameters are copied; null entries are dropped from the mix.
    if (audioMix_) {
        std::vector<std::shared_ptr<AudioMixInputParameters>> copies;
        for (const auto& p : audioMix_->inputParameters())
            if (p) copies.push_back(std::make_shared<AudioMixInputParameters>(*p));
        mix = AudioMix::make(std::move(copies));
    }
    std::weak_ptr<PlayerItem> weak = weak_from_this();
    foundation::DispatchQueue::global().async([weak, composition = composition_, mix] {
        std::vector<AssetTrack> tracks;
        bool sound = false;
        for (const auto& t : composition->tracks()) {
            // Tracks without segments are left out of the asset.
            if (t->segments().empty()) continue;
            AssetTrack track;
            track.trackId = t->trackId();
            track.mediaType = t->mediaType();
            track.timeRange = t->timeRange();
            track.naturalSize = t->naturalSize();
            track.preferredTransform = t->preferredTransform();
            track.nominalFrameRate = t->nominalFrameRate();
            sound |= track.mediaType == MediaType::Audio;
            tracks.push_back(track);
        }
        std::string path;
        std::optional<foundation::Error> failure;
        // Audio is rendered only when some kept track is audio; otherwise the path stays empty.
        if (sound) {
            path = (foundation::FileManager::temporaryDirectory() /
                    ("composition-" + foundation::UUID::create() + ".m4a"))
                       .string();
            // The cancel flag is never set; the progress value is not read afterwards.
            const std::atomic<bool> never{false};
            std::atomic<float> progress{0};
            foundation::Error err;
            if (!detail::renderCompositionAudio(*composition, mix.get(), {path, "ipod", 64000, {}},
                                                never, progress, &err)) {
                failure = err;
                std::error_code ec;
                std::filesystem::remove(path, ec);
                path.clear();
            }
        }
        auto asset =
            failure ? nullptr
                    : std::make_shared<Asset>(path, "composition", composition->duration(), tracks);
        foundation::DispatchQueue::main().async([weak, asset, path, failure] {
            auto self = weak.lock();
            // When the item is gone no one owns the rendered file, so it is deleted here.
            if (!self) {
                std::error_code ec;
                if (!path.empty()) std::filesystem::remove(path, ec);
                return;
            }
            self->renderedSound_ = path;
            self->loaded(asset, nullptr, failure);
        });
    });
}

void PlayerItem::load() {
    // Loading runs once: calls while loading or after a result are ignored.
    if (loading_ || status_ != Status::Unknown) return;
    loading_ = true;
    if (composition_) return loadComposition();
    std::weak_ptr<PlayerItem> weak = weak_from_this();
    if (isWebUrl(url_)) {
        // Arrivals come fast: one look on the main thread covers all so far.
        auto pending = std::make_shared<std::atomic<bool>>(false);
        download_ = detail::Download::start(url_, [weak, pending] {
            // exchange returns true when a main-thread look is already queued, so a burst of
            // arrivals causes a single downloadProgressed().
            if (pending->exchange(true)) return;
            foundation::DispatchQueue::main().async([weak, pending] {
                // The flag is cleared before reading the progress, so an arrival during the read
                // queues another look instead of being lost.
                pending->store(false);
                if (auto self = weak.lock()) self->downloadProgressed();
            });
        });
    }
    // Opening a URL downloads its header: never on the main thread.
    foundation::DispatchQueue::global().async([weak, url = url_, web = download_ != nullptr] {
        foundation::Error err;
        auto asset = Asset::open(url, &err);
        // A byte timeline is read only for web URLs whose asset opened; it maps received bytes to
        // playable time.
        auto timeline = asset && web ? detail::ByteTimeline::read(url) : nullptr;
        foundation::DispatchQueue::main().async([weak, asset, timeline, err] {
            if (auto self = weak.lock())
                self->loaded(asset, timeline, asset ? std::nullopt : std::optional(err));
        });
    });
}

void PlayerItem::loaded(std::shared_ptr<Asset> asset,
                        std::shared_ptr<detail::ByteTimeline> timeline,
                        std::optional<foundation::Error> error) {
    loading_ = false;
    asset_ = std::move(asset);
    timeline_ = std::move(timeline);
    error_ = std::move(error);
    status_ = asset_ ? Status::ReadyToPlay : Status::Failed;
    tracks_.clear();
    if (asset_)
        for (const auto& track : asset_->tracks())
            tracks_.push_back(std::make_shared<PlayerItemTrack>(track, weak_from_this()));
    // A failed item drops its download.
    if (!asset_) download_.reset();
    // Local files and compositions are playable at once; a web item starts at 0 and grows through
    // downloadProgressed().
    playable_ = download_ ? 0 : kAll;
    auto self = shared_from_this();
    announce(kPlayerItemStatusDidChangeNotification, self);
    if (download_)
        downloadProgressed();
    else if (asset_)
        announce(kPlayerItemLoadedTimeRangesDidChangeNotification, self);
    // An attached player builds its engine now; a failed item sets the player to Failed.
    if (auto player = player_.lock()) player->itemLoaded();
}

void PlayerItemTrack::setEnabled(bool enabled) {
    // A call that changes nothing does not touch the player's volume.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (auto item = item_.lock()) item->tracksChanged();
}

bool PlayerItem::isAudible() const {
    // An item is audible if any audio track is enabled, or if it has no audio tracks at all, which
    // includes an item not yet loaded. It is silent only when every audio track is disabled.
    bool hasAudio = false;
    for (const auto& track : tracks_) {
        if (track->assetTrack().mediaType != MediaType::Audio) continue;
        if (track->isEnabled()) return true;
        hasAudio = true;
    }
    return !hasAudio;
}

void PlayerItem::tracksChanged() {
    if (auto player = player_.lock(); player && player->item_.get() == this) player->applyVolume();
}

void PlayerItem::downloadProgressed() {
    if (!download_ || !asset_) return;
    double playable = kAll;
    if (!download_->finished())
        playable = timeline_ ? timeline_->playableUntil(download_->received()) : 0;
    // Playable time only grows, and it is announced and passed to the player only when it
    // increases.
    if (playable > playable_) {
        playable_ = playable;
        announce(kPlayerItemLoadedTimeRangesDidChangeNotification, shared_from_this());
        if (auto player = player_.lock(); player && player->item_.get() == this)
            player->itemLoadedMore();
    }
    // A download error is announced once per item.
    if (auto error = download_->error(); error && !downloadFailureAnnounced_) {
        downloadFailureAnnounced_ = true;
        announce(kPlayerItemFailedToPlayToEndTimeNotification, shared_from_this(),
                 {{kPlayerItemFailedToPlayToEndTimeErrorKey, *error}});
    }
}

std::shared_ptr<Player> Player::create(std::shared_ptr<PlayerItem> item) {
    // The player is owned by a shared_ptr before replaceCurrentItem, because that call hands
    // weak_from_this() to the item.
    auto player = std::shared_ptr<Player>(new Player());
    player->replaceCurrentItem(std::move(item));
    return player;
}

std::shared_ptr<Player> Player::create(const std::string& url) {
    return create(PlayerItem::create(url));
}

Player::~Player() {
    // Pending observer timers are cancelled along with the engine.
    if (engine_) engine_->close();
    for (const auto& o : observers_)
        if (o.timer) foundation::RunLoop::main().cancel(o.timer);
}

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
    if (engine_) engine_->close();
    engine_.reset();
    pendingSeek_.reset();
    // The old item is detached only if it still points at this player, since another player may
    // have taken it.
    if (item_ && item_->player_.lock().get() == this) item_->player_.reset();
    item_ = std::move(item);
    if (!item_) return;
    item_->player_ = weak_from_this();
    // An unloaded item loads and later reaches itemLoaded() through loaded(). An item still
    // loading ignores load() and arrives the same way. A loaded item is set up at once.
    if (item_->status() == PlayerItem::Status::Unknown)
        item_->load();
    else
        itemLoaded();
}

void Player::itemLoaded() {
    // A failed item sets the player to Failed and no engine is built.
    if (item_->status() == PlayerItem::Status::Failed) {
        setStatus(Status::Failed);
        return;
    }
    const auto& asset = item_->asset();
    std::weak_ptr<Player> weak = weak_from_this();
    std::weak_ptr<PlayerItem> weakItem = item_;
    PlaybackEngine::Events events;
    // Ready once the sound is open too, so play() starts at once.
    events.opened = [weak] {
        if (auto self = weak.lock()) self->setStatus(Status::ReadyToPlay);
    };
    events.ended = [weak] {
        if (auto self = weak.lock()) self->itemEnded();
    };
    events.failed = [weak, weakItem](const foundation::Error& error) {
        auto self = weak.lock();
        // A failure before the engine opens fails the player; later failures are announced on the
        // item instead.
        if (self && self->status_ == Status::Unknown) {
            self->setStatus(Status::Failed);
            return;
        }
        if (auto item = weakItem.lock())
            announce(kPlayerItemFailedToPlayToEndTimeNotification, item,
                     {{kPlayerItemFailedToPlayToEndTimeErrorKey, error}});
    };
    // A video without sound keeps time by the clock alone.
    const bool sound = asset->firstTrack(MediaType::Audio) != nullptr;
    // With no audio track the engine gets an empty URL and the asset's duration to time against.
    engine_ = PlaybackEngine::make(sound ? item_->soundUrl() : std::string(), std::move(events),
                                   asset->duration().seconds());
    // At the end the engine holds its position instead of rewinding, so the player's time stays at
    // the end.
    engine_->setRewindsAtEnd(false);
    // The engine may play only up to the seconds downloaded so far.
    engine_->setAvailable(item_->playableSeconds());
    applyVolume();
    // A seek made before the engine existed is applied now and then forgotten.
    if (pendingSeek_) engine_->seek(*pendingSeek_);
    pendingSeek_.reset();
    engine_->openInBackground();
    // A rate set before loading starts playback as soon as the engine exists.
    if (rate_ > 0) engine_->play();
    scheduleObservers();
}

void Player::itemLoadedMore() {
    if (engine_) engine_->setAvailable(item_->playableSeconds());
}

void Player::itemEnded() {
    // With ActionAtItemEnd::None the rate stays; nothing more plays. The
    // pause comes before the end is announced, so an observer of the end
    // may seek back and play again (a loop).
    if (actionAtItemEnd_ != ActionAtItemEnd::None && rate_ != 0) {
        rate_ = 0;
        announce(kPlayerRateDidChangeNotification, shared_from_this());
    }
    announce(kPlayerItemDidPlayToEndTimeNotification, item_);
    // Time observers get the end time, and their timers stop because the rate is 0.
    timeChanged();
}

void Player::setStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    announce(kPlayerStatusDidChangeNotification, shared_from_this());
}

void Player::setRate(float rate) {
    // Any non-zero rate becomes 1: 0.5 and -1 both play forward at normal speed.
    rate = rate != 0 ? 1.0f : 0.0f;
    if (rate == rate_) return;
    rate_ = rate;
    if (engine_) rate > 0 ? engine_->play() : engine_->pause();
    announce(kPlayerRateDidChangeNotification, shared_from_this());
    timeChanged();
}

MediaTime Player::currentTime() const {
    if (engine_) return MediaTime::fromSeconds(engine_->position(), 600);
    // Before an engine exists, the time is the pending seek target, or 0.
    return MediaTime::fromSeconds(pendingSeek_.value_or(0), 600);
}

void Player::seek(MediaTime time, std::function<void(bool)> completion) {
    // An invalid time seeks to 0.
    const double seconds = time.isValid() ? time.seconds() : 0;
    if (engine_) {
        engine_->seek(seconds);
        // The engine stops at the end even when the rate stays (no action).
        if (rate_ > 0 && !engine_->isPlaying()) engine_->play();
    } else {
        // The target is kept until itemLoaded() builds the engine.
        pendingSeek_ = seconds;
    }
    timeChanged();
    if (!completion) return;
    if (!item_) {
        // With no item, the completion still runs with true, on a later main-thread turn.
        foundation::DispatchQueue::main().async([completion] { completion(true); });
        return;
    }
    // Each completion is numbered so that cancelPendingSeeks() can take it first. Otherwise it
    // runs with true on a later main-thread turn.
    const std::uint64_t number = ++item_->seekNumber_;
    item_->pendingSeeks_.emplace_back(number, std::move(completion));
    std::weak_ptr<PlayerItem> weak = item_;
    foundation::DispatchQueue::main().async([weak, number] {
        auto item = weak.lock();
        if (!item) return;
        auto& pending = item->pendingSeeks_;
        auto it = std::find_if(pending.begin(), pending.end(),
                               [&](const auto& p) { return p.first == number; });
        if (it == pending.end()) return;  // cancelled
        auto done = std::move(it->second);
        pending.erase(it);
        if (done) done(true);
    });
}

// The tolerances are ignored; the seek is always exact.
void Player::seek(MediaTime time, MediaTime, MediaTime, std::function<void(bool)> completion) {
    seek(time, std::move(completion));
}

Player::TimeObserverToken Player::addPeriodicTimeObserver(MediaTime interval,
                                                          foundation::DispatchQueue& queue,
                                                          std::function<void(MediaTime)> callback) {
    // An invalid or non-positive interval becomes 1 second.
    const double seconds = interval.isValid() && interval.seconds() > 0 ? interval.seconds() : 1;
    observers_.push_back({nextToken_, seconds, &queue, std::move(callback)});
    scheduleObservers();
    // Returns the token used and advances the counter for the next observer.
    return nextToken_++;
}

void Player::removeTimeObserver(TimeObserverToken token) {
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [&](const auto& o) { return o.token == token; });
    if (it == observers_.end()) return;
    if (it->timer) foundation::RunLoop::main().cancel(it->timer);
    observers_.erase(it);
}

void Player::timeChanged() {
    const MediaTime now = currentTime();
    // Every observer hears the new time right away on its own queue.
    for (const auto& o : observers_)
        o.queue->async([callback = o.callback, now] { callback(now); });
    scheduleObservers();
}

void Player::scheduleObservers() {
    auto& loop = foundation::RunLoop::main();
    // Timers run only while the rate is positive and the engine is actually playing.
    const bool running = rate_ > 0 && engine_ && engine_->isPlaying();
    const double now = currentTime().seconds();
    for (auto& o : observers_) {
        if (o.timer) loop.cancel(o.timer);
        o.timer = 0;
        if (!running) continue;
        // The next whole multiple of the interval in item time.
        const double next = (std::floor(now / o.interval + 1e-6) + 1) * o.interval;
        std::weak_ptr<Player> weak = weak_from_this();
        o.timer = loop.scheduleAfter(next - now, [weak, token = o.token] {
            auto self = weak.lock();
            if (!self) return;
            for (auto& observer : self->observers_) {
                if (observer.token != token) continue;
                observer.timer = 0;
                const MediaTime at = self->currentTime();
                observer.queue->async([callback = observer.callback, at] { callback(at); });
            }
            // This reschedules every observer from the current time, restarting the other
            // observers' timers too.
            self->scheduleObservers();
        });
    }
}

std::optional<foundation::Error> Player::error() const {
    return item_ ? item_->error() : std::nullopt;
}

void Player::setVolume(float volume) {
    volume_ = volume;
    applyVolume();
}

void Player::setMuted(bool muted) {
    muted_ = muted;
    applyVolume();
}

float Player::outputVolume() const {
    // The output is silent when muted or when the current item has audio tracks that are all
    // disabled.
    return muted_ || (item_ && !item_->isAudible()) ? 0.0f : volume_;
}

void Player::applyVolume() {
    if (engine_) engine_->setVolume(outputVolume());
}

}  // namespace av
