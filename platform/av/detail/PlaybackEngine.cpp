/*
 * Plays one audio URL, or a silent span of silentDuration when the URL is empty. A worker thread
 * opens the AudioDecoder when asked. It then either feeds decoded blocks into a ring that SDL's
 * callback fill() drains, or, with no device, decodes ahead only to build a level envelope while
 * the position follows the run loop clock. play, pause, seek and callbacks posted through post()
 * handle main-thread state such as playing_, the anchors and the end timer. The ring, duration and
 * levels, shared with the worker and the audio thread, sit under mutex_, and wake_ wakes feedLoop.
 * The destructor calls close.
 */
#include "platform/av/detail/PlaybackEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/av/detail/AudioDecoder.h"
#include "platform/av/detail/SdlAudio.h"
#include "platform/foundation/DispatchQueue.h"

namespace av::detail {

namespace {
// The level envelope is indexed by position × rate / kBlock.
constexpr long kBlock = 1024;  // frames per decode step and per meter entry
double nowSeconds() {
    return foundation::RunLoop::main().now();
}
}  // namespace

// The constructor is private so every engine is held by a shared_ptr, which weak_from_this in post
// and scheduleEnd requires.
std::shared_ptr<PlaybackEngine> PlaybackEngine::make(std::string url, Events events,
                                                     double silentDuration) {
    return std::shared_ptr<PlaybackEngine>(
        new PlaybackEngine(std::move(url), std::move(events), silentDuration));
}

PlaybackEngine::PlaybackEngine(std::string url, Events events, double silentDuration)
    : url_(std::move(url)), events_(std::move(events)), silentDuration_(silentDuration) {}

PlaybackEngine::~PlaybackEngine() {
    close();
}

// fn runs later on the main queue, and only if the engine still exists and is not closed. The weak
// pointer lets worker posts outlive the engine.
void PlaybackEngine::post(std::function<void(PlaybackEngine&)> fn) {
    std::weak_ptr<PlaybackEngine> weak = weak_from_this();
    foundation::DispatchQueue::main().async([weak, fn = std::move(fn)] {
        auto self = weak.lock();
        if (!self || self->closed_) return;
        fn(*self);
    });
}

// Runs on the worker after openInBackground, or on the caller's thread in openNow. An empty URL
// gets no decoder: an exact silentDuration, 44100 Hz and 0 channels, after which workerMain
// returns at once. Rate and channels of 0 ask the decoder for its native format, and quit_ can
// abort the open.
bool PlaybackEngine::openSource(foundation::Error* error) {
    if (url_.empty()) {
        std::lock_guard lock(mutex_);
        duration_ = silentDuration_;
        durationExact_ = true;
        rate_ = 44100;
        channels_ = 0;
        return true;
    }
    auto decoder = AudioDecoder::open(url_, 0, 0, error, &quit_);
    if (!decoder) return false;
    double d = decoder->duration();
    bool exact = !decoder->durationIsEstimate() && d > 0;
    // Remote sources are not scanned; their exact length arrives later from the decode loops
    // through setDuration.
    if (!exact && !isRemoteUrl(url_)) {
        double scanned = scanAudioDuration(url_);
        if (scanned > 0) {
            d = scanned;
            exact = true;
        }
    }
    std::unique_ptr<SdlDevice> device;
    // When the run loop clock drives audio, no device is opened, and the worker runs scanLoop.
    if (!clockDrivesAudio()) {
        device = SdlDevice::openPlayback(decoder->sampleRate(), decoder->channels(),
                                         [this](float* out, int frames) { fill(out, frames); });
    }
    std::lock_guard lock(mutex_);
    rate_ = decoder->sampleRate();
    channels_ = decoder->channels();
    duration_ = d;
    durationExact_ = exact;
    decoder_ = std::move(decoder);
    device_ = std::move(device);
    // The ring holds a quarter second plus one block. At 44100 Hz that is 11025 + 1024 = 12049
    // frames per channel.
    if (device_) ring_.assign(size_t(rate_ / 4 + kBlock) * channels_, 0.0f);
    return true;
}

// This path opens synchronously and starts the worker without reopening; no opened event is
// posted.
bool PlaybackEngine::openNow(foundation::Error* error) {
    if (open_) return true;
    if (!openSource(error)) return false;
    open_ = true;
    startWorker(false);
    return true;
}

// Does nothing if the engine is already open or a worker already exists.
void PlaybackEngine::openInBackground() {
    if (open_ || worker_.joinable()) return;
    startWorker(true);
}

void PlaybackEngine::startWorker(bool openFirst) {
    worker_ = std::thread([this, openFirst] { workerMain(openFirst); });
}

// A failed open posts failed unless close is under way. A successful one posts onOpened, so open_
// is set on the main thread.
void PlaybackEngine::workerMain(bool openFirst) {
    if (openFirst) {
        foundation::Error err;
        if (!openSource(&err)) {
            if (!quit_)
                post([err](PlaybackEngine& e) {
                    if (e.events_.failed) e.events_.failed(err);
                });
            return;
        }
        post([](PlaybackEngine& e) { e.onOpened(); });
    }
    // A silent engine has no decoder, so the worker ends here.
    if (!decoder_) return;
    if (device_)
        feedLoop();
    else
        scanLoop();
}

// Decodes the whole source ahead, storing one level entry per kBlock frames. The frame total gives
// the exact duration. A read error stops playback and reports it.
void PlaybackEngine::scanLoop() {
    const int ch = channels_;
    std::vector<float> buf(size_t(kBlock) * ch);
    long long frames = 0;
    while (!quit_) {
        foundation::Error err;
        long n = decoder_->read(buf.data(), kBlock, &err);
        if (n < 0) {
            if (!quit_)
                post([err](PlaybackEngine& e) {
                    e.playing_ = false;
                    e.cancelEnd();
                    if (e.events_.failed) e.events_.failed(err);
                });
            return;
        }
        if (n == 0) break;
        auto levels = measureLevels(buf.data(), n, ch);
        std::lock_guard lock(mutex_);
        envelope_.push_back(std::move(levels));
        frames += n;
    }
    if (quit_) return;
    // Example: 441000 frames at 44100 Hz give exactly 10 s.
    const double exact = double(frames) / rate_;
    post([exact](PlaybackEngine& e) {
        e.setDuration(exact);
        if (e.events_.bufferingFinished) e.events_.bufferingFinished();
    });
}

// Producer for fill(): it waits for quit, a seek, or room for a whole block. A seek empties the
// ring. At the end of the source it seeks back to 0 while loops_ allows (a negative value loops
// forever), then sets sourceDone_ so fill can report the end.
void PlaybackEngine::feedLoop() {
    const int ch = channels_;
    const size_t capacity = ring_.size() / ch;
    std::vector<float> buf(size_t(kBlock) * ch);
    int loopsDone = 0;
    long long framesThisPass = 0;  // -1 once a seek makes the count partial
    bool reportedBuffered = false;
    for (;;) {
        std::optional<double> seekTo;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] {
                return quit_ || seekRequest_ ||
                       (!sourceDone_ && capacity - ringSize_ >= size_t(kBlock));
            });
            if (quit_) return;
            if (seekRequest_) {
                seekTo = seekRequest_;
                seekRequest_.reset();
                ringRead_ = ringSize_ = 0;
                // A seek to 0 while paused, as in a rewind at the end, restarts the loop count.
                if (*seekTo == 0 && !playing_) loopsDone = 0;
            }
        }
        if (seekTo) {
            // The decoder seek runs outside the lock, so the audio thread keeps running and
            // meanwhile sees an empty ring.
            decoder_->seek(*seekTo);
            framesThisPass = *seekTo == 0 ? 0 : -1;
            continue;
        }
        foundation::Error err;
        long n = decoder_->read(buf.data(), kBlock, &err);
        // Setting sourceDone_ stops further reads through the wait predicate. The thread then
        // waits for a seek or quit.
        if (n < 0) {
            {
                std::lock_guard lock(mutex_);
                sourceDone_ = true;
            }
            post([err](PlaybackEngine& e) {
                e.pause();
                if (e.events_.failed) e.events_.failed(err);
            });
            continue;
        }
        if (n == 0) {
            // The end of the source is reported only once. A duration is derived only from a pass
            // that began at 0.
            if (!reportedBuffered) {
                reportedBuffered = true;
                const double exact = framesThisPass > 0 ? double(framesThisPass) / rate_ : 0;
                post([exact](PlaybackEngine& e) {
                    if (exact > 0) e.setDuration(exact);
                    if (e.events_.bufferingFinished) e.events_.bufferingFinished();
                });
            }
            const int loops = loops_;
            if (loops < 0 || loopsDone < loops) {
                ++loopsDone;
                decoder_->seek(0);
                framesThisPass = 0;
                continue;
            }
            std::lock_guard lock(mutex_);
            sourceDone_ = true;
            continue;
        }
        if (framesThisPass >= 0) framesThisPass += n;
        std::lock_guard lock(mutex_);
        // Writes after the unread frames, wrapping at capacity. The wait made room for kBlock
        // frames, which is as much as one read asks for.
        size_t write = (ringRead_ + ringSize_) % capacity;
        for (long i = 0; i < n; ++i) {
            std::copy_n(buf.data() + size_t(i) * ch, ch, ring_.data() + write * ch);
            write = (write + 1) % capacity;
        }
        ringSize_ += size_t(n);
    }
}

// Runs on SDL's audio thread. It copies up to `frames` frames from the ring, scaled by volume_.
// consumed_ counts the frames heard since play or the last seek and serves as the device clock.
// started is posted once per play, and the end once, when the ring runs dry after the source is
// done.
void PlaybackEngine::fill(float* out, int frames) {
    bool postStart = false, postEnd = false;
    {
        std::lock_guard lock(mutex_);
        // While paused, or for a channelless engine, out is left unwritten.
        if (!deviceRunning_ || channels_ <= 0) return;
        const int ch = channels_;
        const size_t capacity = ring_.size() / ch;
        const size_t n = std::min<size_t>(size_t(frames), ringSize_);
        const float gain = volume_;
        for (size_t i = 0; i < n; ++i) {
            const float* src = ring_.data() + ((ringRead_ + i) % capacity) * ch;
            for (int c = 0; c < ch; ++c) out[i * ch + c] = src[c] * gain;
        }
        ringRead_ = (ringRead_ + n) % capacity;
        ringSize_ -= n;
        consumed_ += (long long)n;
        if (n > 0) {
            deviceLevels_ = measureLevels(out, long(n), ch);
            if (!startedPosted_) postStart = startedPosted_ = true;
        }
        if (n < size_t(frames) && sourceDone_ && ringSize_ == 0 && !endPosted_)
            postEnd = endPosted_ = true;
    }
    // Notifying outside the lock wakes feedLoop, which may now have room for another block.
    wake_.notify_all();
    if (postStart)
        post([](PlaybackEngine& e) {
            if (e.events_.started) e.events_.started();
        });
    if (postEnd) post([](PlaybackEngine& e) { e.onEnded(); });
}

// Runs on the main thread after a background open: applies a seek queued before the open, then
// plays if play was requested.
void PlaybackEngine::onOpened() {
    open_ = true;
    if (pendingSeek_) {
        const double to = *pendingSeek_;
        pendingSeek_.reset();
        seek(to);
    }
    if (events_.opened) events_.opened();
    if (wantPlay_ && !closed_) play();
}

// Only the first exact duration is kept, and the end timer is rescheduled for it.
void PlaybackEngine::setDuration(double seconds) {
    {
        std::lock_guard lock(mutex_);
        if (durationExact_) return;
        duration_ = seconds;
        durationExact_ = true;
    }
    scheduleEnd();
}

// wantPlay_ is set even before the engine opens, so onOpened can start playback. With a device,
// the counters reset and the clock comes from consumed_; otherwise the run loop time is anchored.
void PlaybackEngine::play() {
    if (closed_) return;
    wantPlay_ = true;
    if (!open_ || playing_) return;
    playing_ = true;
    if (device_) {
        {
            std::lock_guard lock(mutex_);
            consumed_ = 0;
            startedPosted_ = false;
            endPosted_ = false;
            deviceRunning_ = true;
        }
        device_->setPaused(false);
    } else {
        anchorClock_ = nowSeconds();
        scheduleEnd();
        post([](PlaybackEngine& e) {
            if (e.playing_ && e.events_.started) e.events_.started();
        });
    }
}

// The position is frozen into anchorPos_ before consumed_ is reset, because unwrapped() reads
// consumed_ while playing_ is still true.
void PlaybackEngine::pause() {
    wantPlay_ = false;
    if (!playing_) return;
    if (device_) {
        device_->setPaused(true);
        anchorPos_ = unwrapped();
        std::lock_guard lock(mutex_);
        consumed_ = 0;
        deviceRunning_ = false;
    } else {
        anchorPos_ = unwrapped();
        cancelEnd();
    }
    playing_ = false;
}

// Before the engine opens, the seek is stored for onOpened and also reported as the position.
// After that, the target is clamped to 0…duration.
void PlaybackEngine::seek(double seconds) {
    if (!open_) {
        pendingSeek_ = std::max(0.0, seconds);
        anchorPos_ = *pendingSeek_;
        return;
    }
    const double d = duration();
    seconds = std::max(0.0, d > 0 ? std::min(seconds, d) : seconds);
    // Within the loop now playing; at the very end, within the last one.
    double loopIndex = d > 0 ? std::floor(std::min(unwrapped(), totalLength()) / d) : 0;
    // Example: with d = 10, loops_ = 1 and unwrapped 25, the total is 20, so floor(20 / 10) = 2 is
    // capped to 1 and loopStart is 10.
    if (loops_ >= 0) loopIndex = std::min(loopIndex, double(loops_));
    const double loopStart = loopIndex * d;
    // The device is paused around the request so fill does not play stale ring data. feedLoop
    // performs the decoder seek.
    if (device_) {
        const bool running = playing_;
        if (running) device_->setPaused(true);
        {
            std::lock_guard lock(mutex_);
            seekRequest_ = seconds;
            ringRead_ = ringSize_ = 0;
            sourceDone_ = false;
            consumed_ = 0;
            endPosted_ = false;
        }
        wake_.notify_all();
        anchorPos_ = loopStart + seconds;
        if (running) device_->setPaused(false);
    } else {
        anchorPos_ = loopStart + seconds;
        anchorClock_ = nowSeconds();
        scheduleEnd();
    }
}

// Reached from fill's posted end or from the end timer. rewindsAtEnd_ picks whether the position
// returns to 0 or stays at the total.
void PlaybackEngine::onEnded() {
    if (!playing_) return;
    pause();
    anchorPos_ = rewindsAtEnd_ ? 0 : totalLength();
    if (device_ && rewindsAtEnd_) seek(0);
    wantPlay_ = false;
    if (events_.ended) events_.ended();
}

void PlaybackEngine::setNumberOfLoops(int loops) {
    loops_ = loops;
    scheduleEnd();
}

double PlaybackEngine::duration() const {
    std::lock_guard lock(mutex_);
    return duration_;
}

// loops_ = n means n + 1 passes; a negative value is endless.
double PlaybackEngine::totalLength() const {
    const int loops = loops_;
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return duration() * (loops + 1);
}

// Time is counted across all loops. Without a device, the clock is capped at available_ so it
// cannot run past what is buffered, but it never drops below the anchor.
double PlaybackEngine::unwrapped() const {
    if (!playing_) return anchorPos_;
    if (device_) {
        std::lock_guard lock(mutex_);
        return anchorPos_ + (rate_ > 0 ? double(consumed_) / rate_ : 0);
    }
    const double run = anchorPos_ + (nowSeconds() - anchorClock_);
    return std::min(run, std::max(anchorPos_, available_));
}

// The end is scheduled only once the whole total is available.
void PlaybackEngine::setAvailable(double seconds) {
    if (seconds == available_) return;
    if (playing_ && !device_) {
        // Go on from where the time held, not from where the clock is.
        anchorPos_ = unwrapped();
        anchorClock_ = nowSeconds();
    }
    available_ = seconds;
    scheduleEnd();
}

// Example: with d = 10, loops_ = 1 and u = 20, fmod gives 0, which reads as 10.
double PlaybackEngine::position() const {
    const double d = duration();
    double u = unwrapped();
    if (d <= 0) return u;
    u = std::min(u, totalLength());
    double p = std::fmod(u, d);
    // The very end of the last loop reads as the end, not as 0.
    if (p == 0 && u > 0 && u >= totalLength()) p = d;
    return p;
}

// Only clock mode with a finite, fully available total gets a timer. Example: anchorPos_ 3 and
// total 20 fire 17 s after anchorClock_.
void PlaybackEngine::scheduleEnd() {
    cancelEnd();
    if (!playing_ || device_ || closed_) return;
    const double d = duration();
    const double total = totalLength();
    if (d <= 0 || !std::isfinite(total) || available_ < total) return;
    const double at = anchorClock_ + std::max(0.0, total - anchorPos_);
    std::weak_ptr<PlaybackEngine> weak = weak_from_this();
    endTimer_ = foundation::RunLoop::main().scheduleAt(at, [weak] {
        auto self = weak.lock();
        if (!self || self->closed_) return;
        self->endTimer_ = 0;
        self->onEnded();
    });
}

void PlaybackEngine::cancelEnd() {
    if (endTimer_) foundation::RunLoop::main().cancel(endTimer_);
    endTimer_ = 0;
}

// With a device, the result is the levels of the last block fill() played. Otherwise it is the
// envelope entry at the position, e.g. 2.0 s at 44100 Hz gives index 88200 / 1024 = 86.
std::vector<ChannelLevel> PlaybackEngine::levels() const {
    std::vector<ChannelLevel> silent(std::max(channels_, 1));
    if (!playing_) return silent;
    if (device_) {
        std::lock_guard lock(mutex_);
        return deviceLevels_.empty() ? silent : deviceLevels_;
    }
    const double p = position();
    std::lock_guard lock(mutex_);
    if (rate_ <= 0) return silent;
    size_t index = size_t(p * rate_ / kBlock);
    if (index >= envelope_.size()) return silent;
    return envelope_[index];
}

// exchange makes any second call a no-op. quit_ is set under the lock so the wait predicate sees
// it. If close runs on the worker thread itself, the worker is detached instead of joined.
// Resetting the device stops fill callbacks.
void PlaybackEngine::close() {
    if (closed_.exchange(true)) return;
    cancelEnd();
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        deviceRunning_ = false;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        if (worker_.get_id() == std::this_thread::get_id())
            worker_.detach();
        else
            worker_.join();
    }
    device_.reset();
    playing_ = false;
}

}  // namespace av::detail
