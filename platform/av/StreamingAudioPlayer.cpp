/*
 * Drives one PlaybackEngine per played URL and turns its events into state changes and delegate
 * reports. play() stops any current item, bumps a generation counter and builds event callbacks
 * that act only while that generation and an engine are current. finishItem() is the one path that
 * closes an engine and reports the stop. Every delegate call goes through report(), which posts to
 * the main queue holding only weak references. A report therefore reaches the delegate only if
 * both the player and the delegate still exist when it runs.
 */
#include "platform/av/StreamingAudioPlayer.h"

#include <algorithm>

#include "platform/av/MediaError.h"
#include "platform/av/detail/PlaybackEngine.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {

using detail::PlaybackEngine;

namespace {

// Any error code not listed here becomes Other.
StreamingErrorCode codeFor(const foundation::Error& e) {
    switch (e.code) {
        case kMediaErrorNetwork:
            return StreamingErrorCode::DataSource;
        case kMediaErrorFileNotFound:
            return StreamingErrorCode::DataNotFound;
        case kMediaErrorNotMedia:
        case kMediaErrorNoAudioTrack:
            return StreamingErrorCode::StreamParse;
        case kMediaErrorDecode:
            return StreamingErrorCode::Codec;
        default:
            return StreamingErrorCode::Other;
    }
}

}  // namespace

// The player must live in a shared_ptr, because report() and play() rely on weak_from_this().
// Without an owner the weak pointers never lock, and every report and engine event is dropped.
std::shared_ptr<StreamingAudioPlayer> StreamingAudioPlayer::create(
    StreamingAudioPlayerOptions options) {
    return std::make_shared<StreamingAudioPlayer>(std::move(options));
}

StreamingAudioPlayer::StreamingAudioPlayer(StreamingAudioPlayerOptions options)
    : options_(std::move(options)) {}

// Closes the engine directly, so no didFinishPlaying or state change is reported.
StreamingAudioPlayer::~StreamingAudioPlayer() {
    if (engine_) engine_->close();
}

template <typename F>
void StreamingAudioPlayer::report(F&& f) {
    // The queued work holds the player weakly, so a pending report does not keep it alive.
    std::weak_ptr<StreamingAudioPlayer> weak = weak_from_this();
    foundation::DispatchQueue::main().async([weak, f = std::forward<F>(f)] {
        auto self = weak.lock();
        if (!self) return;
        // The delegate is looked up at delivery time, so one cleared before then hears nothing.
        if (auto d = self->delegate_.lock()) f(*d, *self);
    });
}

void StreamingAudioPlayer::setState(StreamingState state) {
    // Setting the current state again sends no report.
    if (state == state_) return;
    const StreamingState previous = state_;
    state_ = state;
    // Both states are captured by value, so each report carries the change as it happened even if
    // the state moves again before delivery.
    report([state, previous](StreamingAudioPlayerDelegate& d, StreamingAudioPlayer& p) {
        d.stateChanged(p, state, previous);
    });
}

void StreamingAudioPlayer::play(const std::string& url) {
    if (state_ == StreamingState::Disposed) return;
    // A current item is finished with UserAction, which reports Stopped before the new item's
    // Buffering.
    if (engine_) finishItem(StreamingStopReason::UserAction);
    itemId_ = url;
    // Incrementing the generation invalidates the callbacks of every earlier item.
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<StreamingAudioPlayer> weak = weak_from_this();
    // Events of an item that was replaced meanwhile are dropped.
    auto current = [weak, generation]() -> std::shared_ptr<StreamingAudioPlayer> {
        auto self = weak.lock();
        // The check also requires engine_, so events of this item arriving after finishItem() has
        // taken the engine are dropped too.
        return self && self->generation_ == generation && self->engine_ ? self : nullptr;
    };
    PlaybackEngine::Events events;
    events.started = [current] {
        auto self = current();
        if (!self) return;
        // Only Buffering moves to Playing; a pause made while buffering stays Paused.
        if (self->state_ == StreamingState::Buffering) self->setState(StreamingState::Playing);
        self->report([id = self->itemId_](StreamingAudioPlayerDelegate& d,
                                          StreamingAudioPlayer& p) { d.didStartPlaying(p, id); });
    };
    events.bufferingFinished = [current] {
        auto self = current();
        if (!self) return;
        self->report(
            [id = self->itemId_](StreamingAudioPlayerDelegate& d, StreamingAudioPlayer& p) {
                d.didFinishBuffering(p, id);
            });
    };
    events.ended = [current] {
        if (auto self = current()) self->finishItem(StreamingStopReason::Eof);
    };
    events.failed = [current](const foundation::Error& error) {
        auto self = current();
        if (!self) return;
        self->report(
            [code = codeFor(error)](StreamingAudioPlayerDelegate& d, StreamingAudioPlayer& p) {
                d.unexpectedError(p, code);
            });
        // The unexpectedError report is queued before didFinishPlaying. The state then goes to
        // Stopped and on to Error, so the delegate sees both changes.
        self->finishItem(StreamingStopReason::Error);
        self->setState(StreamingState::Error);
    };
    engine_ = PlaybackEngine::make(url, std::move(events));
    engine_->setVolume(volume_);
    // Buffering is set before the open starts, so a started event can move it on to Playing.
    setState(StreamingState::Buffering);
    engine_->openInBackground();
    // play() is asked for before the open completes; the engine starts once the source is open.
    engine_->play();  // starts once the source is open
}

void StreamingAudioPlayer::finishItem(StreamingStopReason reason) {
    if (!engine_) return;
    const double total = engine_->duration();
    // At the end the engine has rewound already.
    const double progress = reason == StreamingStopReason::Eof ? total : engine_->position();
    // engine_ is emptied before close() and before the report, so any later event of this item
    // fails the current() check.
    auto engine = std::move(engine_);
    engine->close();
    report([id = itemId_, reason, progress, total](StreamingAudioPlayerDelegate& d,
                                                   StreamingAudioPlayer& p) {
        d.didFinishPlaying(p, id, reason, progress, total);
    });
    // Stopped is set on every path, including Eof, Error and Disposed; callers then override it
    // where needed.
    setState(StreamingState::Stopped);
}

void StreamingAudioPlayer::pause() {
    // Only Playing or Buffering can pause, because those carry Running and are not Paused.
    if (!engine_ || !isRunning(state_) || state_ == StreamingState::Paused) return;
    engine_->pause();
    setState(StreamingState::Paused);
}

void StreamingAudioPlayer::resume() {
    if (!engine_ || state_ != StreamingState::Paused) return;
    engine_->play();
    // If the source is not open yet the state goes back to Buffering, and the started event later
    // moves it to Playing.
    setState(engine_->isOpen() ? StreamingState::Playing : StreamingState::Buffering);
}

void StreamingAudioPlayer::stop() {
    finishItem(StreamingStopReason::UserAction);
}

void StreamingAudioPlayer::dispose() {
    // A second dispose does nothing; later play() calls are ignored by the Disposed check.
    if (state_ == StreamingState::Disposed) return;
    finishItem(StreamingStopReason::Disposed);
    setState(StreamingState::Disposed);
}

// A seek with no current item is dropped, not remembered.
void StreamingAudioPlayer::seekToTime(double seconds) {
    if (engine_) engine_->seek(seconds);
}

double StreamingAudioPlayer::progress() const {
    return engine_ ? engine_->position() : 0;
}

double StreamingAudioPlayer::duration() const {
    return engine_ ? engine_->duration() : 0;
}

void StreamingAudioPlayer::setVolume(float volume) {
    // The volume is kept even without an engine, and play() applies it to the next engine.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (engine_) engine_->setVolume(volume_);
}

float StreamingAudioPlayer::averagePowerInDecibels(int channel) const {
    // Metering off, no engine, or a negative channel all read as silence; so does a channel at or
    // past the engine's level count.
    if (!metering_ || !engine_ || channel < 0) return detail::kSilenceDecibels;
    auto levels = engine_->levels();
    return size_t(channel) < levels.size() ? levels[size_t(channel)].average
                                           : detail::kSilenceDecibels;
}

float StreamingAudioPlayer::peakPowerInDecibels(int channel) const {
    if (!metering_ || !engine_ || channel < 0) return detail::kSilenceDecibels;
    auto levels = engine_->levels();
    return size_t(channel) < levels.size() ? levels[size_t(channel)].peak
                                           : detail::kSilenceDecibels;
}

}  // namespace av
