#include "platform/av/VideoPlayer.h"

#include <atomic>
#include <cctype>
#include <limits>
#include <string_view>

#include "platform/av/FrameSource.h"
#include "platform/av/MediaError.h"
#include "platform/av/detail/ByteTimeline.h"
#include "platform/av/detail/Download.h"
#include "platform/av/detail/PlaybackEngine.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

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

constexpr double kAll = std::numeric_limits<double>::infinity();

}  // namespace

std::shared_ptr<PlayerItem> PlayerItem::create(std::string url) {
    return std::make_shared<PlayerItem>(std::move(url));
}

MediaTime PlayerItem::duration() const {
    return asset_ ? asset_->duration() : MediaTime::invalid();
}

PlayerItem::PlayerItem(std::string url) : url_(std::move(url)) {}

PlayerItem::~PlayerItem() = default;

std::vector<TimeRange> PlayerItem::loadedTimeRanges() const {
    if (!asset_) return {};
    const MediaTime whole = asset_->duration();
    if (playable_ >= whole.seconds()) return {TimeRange::make(MediaTime::zero(), whole)};
    if (!(playable_ > 0)) return {};
    return {TimeRange::make(MediaTime::zero(), MediaTime::fromSeconds(playable_, 600))};
}

std::shared_ptr<FrameSource> PlayerItem::frameSource() {
    if (!frameSource_ && asset_ && asset_->firstTrack(MediaType::Video))
        frameSource_ = FrameSource::make(asset_);
    return frameSource_;
}

void PlayerItem::load() {
    if (loading_ || status_ != Status::Unknown) return;
    loading_ = true;
    std::weak_ptr<PlayerItem> weak = weak_from_this();
    if (isWebUrl(url_)) {
        // Arrivals come fast: one look on the main thread covers all so far.
        auto pending = std::make_shared<std::atomic<bool>>(false);
        download_ = detail::Download::start(url_, [weak, pending] {
            if (pending->exchange(true)) return;
            foundation::DispatchQueue::main().async([weak, pending] {
                pending->store(false);
                if (auto self = weak.lock()) self->downloadProgressed();
            });
        });
    }
    // Opening a URL downloads its header: never on the main thread.
    foundation::DispatchQueue::global().async([weak, url = url_, web = download_ != nullptr] {
        foundation::Error err;
        auto asset = Asset::open(url, &err);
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
    if (!asset_) download_.reset();
    playable_ = download_ ? 0 : kAll;
    auto self = shared_from_this();
    announce(kPlayerItemStatusDidChangeNotification, self);
    if (download_)
        downloadProgressed();
    else if (asset_)
        announce(kPlayerItemLoadedTimeRangesDidChangeNotification, self);
    if (auto player = player_.lock()) player->itemLoaded();
}

void PlayerItem::downloadProgressed() {
    if (!download_ || !asset_) return;
    double playable = kAll;
    if (!download_->finished())
        playable = timeline_ ? timeline_->playableUntil(download_->received()) : 0;
    if (playable > playable_) {
        playable_ = playable;
        announce(kPlayerItemLoadedTimeRangesDidChangeNotification, shared_from_this());
        if (auto player = player_.lock(); player && player->item_.get() == this)
            player->itemLoadedMore();
    }
    if (auto error = download_->error(); error && !downloadFailureAnnounced_) {
        downloadFailureAnnounced_ = true;
        announce(kPlayerItemFailedToPlayToEndTimeNotification, shared_from_this(),
                 {{kPlayerItemFailedToPlayToEndTimeErrorKey, *error}});
    }
}

std::shared_ptr<Player> Player::create(std::shared_ptr<PlayerItem> item) {
    auto player = std::shared_ptr<Player>(new Player());
    player->replaceCurrentItem(std::move(item));
    return player;
}

std::shared_ptr<Player> Player::create(const std::string& url) {
    return create(PlayerItem::create(url));
}

Player::~Player() {
    if (engine_) engine_->close();
}

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
    if (engine_) engine_->close();
    engine_.reset();
    pendingSeek_.reset();
    if (item_ && item_->player_.lock().get() == this) item_->player_.reset();
    item_ = std::move(item);
    if (!item_) return;
    item_->player_ = weak_from_this();
    if (item_->status() == PlayerItem::Status::Unknown)
        item_->load();
    else
        itemLoaded();
}

void Player::itemLoaded() {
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
    engine_ = PlaybackEngine::make(sound ? item_->url() : std::string(), std::move(events),
                                   asset->duration().seconds());
    engine_->setRewindsAtEnd(false);
    engine_->setAvailable(item_->playableSeconds());
    applyVolume();
    if (pendingSeek_) engine_->seek(*pendingSeek_);
    pendingSeek_.reset();
    engine_->openInBackground();
    if (rate_ > 0) engine_->play();
}

void Player::itemLoadedMore() {
    if (engine_) engine_->setAvailable(item_->playableSeconds());
}

void Player::itemEnded() {
    announce(kPlayerItemDidPlayToEndTimeNotification, item_);
    // With ActionAtItemEnd::None the rate stays; nothing more plays.
    if (actionAtItemEnd_ != ActionAtItemEnd::None && rate_ != 0) {
        rate_ = 0;
        announce(kPlayerRateDidChangeNotification, shared_from_this());
    }
}

void Player::setStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    announce(kPlayerStatusDidChangeNotification, shared_from_this());
}

void Player::setRate(float rate) {
    rate = rate != 0 ? 1.0f : 0.0f;
    if (rate == rate_) return;
    rate_ = rate;
    if (engine_) rate > 0 ? engine_->play() : engine_->pause();
    announce(kPlayerRateDidChangeNotification, shared_from_this());
}

MediaTime Player::currentTime() const {
    if (engine_) return MediaTime::fromSeconds(engine_->position(), 600);
    return MediaTime::fromSeconds(pendingSeek_.value_or(0), 600);
}

void Player::seek(MediaTime time, std::function<void(bool)> completion) {
    const double seconds = time.isValid() ? time.seconds() : 0;
    if (engine_) {
        engine_->seek(seconds);
        // The engine stops at the end even when the rate stays (no action).
        if (rate_ > 0 && !engine_->isPlaying()) engine_->play();
    } else {
        pendingSeek_ = seconds;
    }
    if (completion) foundation::DispatchQueue::main().async([completion] { completion(true); });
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

void Player::applyVolume() {
    if (engine_) engine_->setVolume(muted_ ? 0.0f : volume_);
}

}  // namespace av
