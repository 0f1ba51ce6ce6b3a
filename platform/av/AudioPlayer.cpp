/*
 * Wraps a playback engine behind a player API. create wires engine events to the delegate through
 * a shared weak relay, opens the engine synchronously, and only then makes the player. Transport,
 * time, volume and loop calls forward to the engine. Metering snapshots the engine's levels into a
 * per-channel array.
 */
#include "platform/av/AudioPlayer.h"

#include <algorithm>

#include "platform/av/detail/PlaybackEngine.h"

namespace av {

using detail::PlaybackEngine;

std::shared_ptr<AudioPlayer> AudioPlayer::create(const std::string& path,
                                                 foundation::Error* error) {
    // The engine is made first; its events find the player through this.
    auto relay = std::make_shared<std::weak_ptr<AudioPlayer>>();
    PlaybackEngine::Events events;
    // Events act only while both the player and its delegate still live; the end report always
    // passes true.
    events.ended = [relay] {
        auto player = relay->lock();
        if (!player) return;
        if (auto d = player->delegate_.lock()) d->audioPlayerDidFinishPlaying(*player, true);
    };
    events.failed = [relay](const foundation::Error& e) {
        auto player = relay->lock();
        if (!player) return;
        if (auto d = player->delegate_.lock()) d->audioPlayerDecodeErrorDidOccur(*player, e);
    };
    auto engine = PlaybackEngine::make(path, std::move(events));
    // An engine that fails to open yields no player, and the relay stays empty, so its events do
    // nothing.
    if (!engine->openNow(error)) return nullptr;
    auto player = std::make_shared<AudioPlayer>(path, std::move(engine));
    *relay = player;
    return player;
}

AudioPlayer::AudioPlayer(std::string path, std::shared_ptr<PlaybackEngine> engine)
    : path_(std::move(path)), engine_(std::move(engine)) {}

AudioPlayer::~AudioPlayer() {
    if (engine_) engine_->close();
}

bool AudioPlayer::prepareToPlay() {
    return engine_->isOpen();
}

bool AudioPlayer::play() {
    if (!engine_->isOpen()) return false;
    engine_->play();
    return true;
}

void AudioPlayer::pause() {
    engine_->pause();
}

void AudioPlayer::stop() {
    engine_->pause();
}

bool AudioPlayer::isPlaying() const {
    return engine_->isPlaying();
}

double AudioPlayer::currentTime() const {
    return engine_->position();
}

void AudioPlayer::setCurrentTime(double seconds) {
    engine_->seek(seconds);
}

double AudioPlayer::duration() const {
    return engine_->duration();
}

int AudioPlayer::numberOfChannels() const {
    return engine_->channels();
}

float AudioPlayer::volume() const {
    return engine_->volume();
}

void AudioPlayer::setVolume(float volume) {
    // Out-of-range volumes are pinned: 1.5 becomes 1 and -0.2 becomes 0.
    engine_->setVolume(std::clamp(volume, 0.0f, 1.0f));
}

int AudioPlayer::numberOfLoops() const {
    return engine_->numberOfLoops();
}

void AudioPlayer::setNumberOfLoops(int loops) {
    // Every negative count collapses to -1, which repeats until stopped.
    engine_->setNumberOfLoops(loops < 0 ? -1 : loops);
}

void AudioPlayer::updateMeters() {
    // Cleared first, so with metering off every channel reads -160 until an update made with
    // metering on.
    meters_.clear();
    if (!metering_) return;
    for (const auto& level : engine_->levels()) meters_.push_back({level.average, level.peak});
}

float AudioPlayer::averagePower(int channel) const {
    // Channels beyond the last snapshot also read as silence.
    if (channel < 0 || size_t(channel) >= meters_.size()) return -160.0f;
    return meters_[size_t(channel)].average;
}

float AudioPlayer::peakPower(int channel) const {
    if (channel < 0 || size_t(channel) >= meters_.size()) return -160.0f;
    return meters_[size_t(channel)].peak;
}

}  // namespace av
