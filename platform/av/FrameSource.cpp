/*
 * Produces pictures of a video asset, or of a composition, for given times. State keeps one
 * forward-reading Decoder and the current and next decoded frames under decodeMutex. pictureAt
 * steps forward frame by frame, or seeks when the time goes back, lies past a later key frame, or
 * a download read came up short. It then turns the current frame into an RGB image, cached until
 * the frame changes. frameAt decodes on the calling thread. frameNear returns what a lazily
 * started worker has queued in `ahead`, under aheadMutex, and tells it the wanted time; the worker
 * keeps up to six pictures, or half a second, queued ahead.
 */
#include "platform/av/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/av/MediaError.h"
#include "platform/av/detail/CompositionPictures.h"
#include "platform/av/detail/Download.h"
#include "platform/av/detail/FFmpeg.h"
#include "platform/av/detail/Pictures.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {

using namespace detail;

namespace {

// Tolerance for time comparisons, so timestamp rounding does not put a time on the wrong side of a
// frame boundary.
constexpr double kEpsilon = 1e-6;
constexpr double kNever = std::numeric_limits<double>::infinity();
// The worker keeps this many pictures, and this much time, ready ahead.
constexpr std::size_t kAheadFrames = 6;
constexpr double kAheadSeconds = 0.5;

// A decoded frame and its start in seconds from the stream's origin.
struct Decoded {
    FramePtr frame;
    double start = 0;
};

// The video stream of one input and its decoder, read forward.
class Decoder {
  public:
    bool open(const std::string& url, int threads, const std::atomic<bool>* interrupt,
              foundation::Error* error) {
        input_ = openInput(url, error, interrupt);
        if (!input_) return false;
        index_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index_ < 0) return fail(error, kMediaErrorNoVideoTrack, "No video in " + url);
        stream_ = input_->streams[index_];
        // Only the pictures are read: a download need not wait for the sound.
        for (unsigned i = 0; i < input_->nb_streams; ++i)
            if (int(i) != index_) input_->streams[i]->discard = AVDISCARD_ALL;
        // `threads` comes from FrameSource's caller; the composition path passes 2 to
        // CompositionPictures.
        codec_ = openDecoder(stream_, threads);
        if (!codec_) return fail(error, kMediaErrorDecode, "No decoder for the video of " + url);
        // Times are kept relative to the stream's start_time, so the first frame sits near 0.
        origin_ = stream_->start_time != AV_NOPTS_VALUE ? seconds(stream_->start_time) : 0;
        rotation_ = streamRotation(stream_);
        packet_ = makePacket();
        return true;
    }

    // The next picture in showing order; none at the end.
    std::optional<Decoded> next() {
        FramePtr frame = makeFrame();
        for (;;) {
            const int rc = avcodec_receive_frame(codec_.get(), frame.get());
            if (rc >= 0) {
                const int64_t ts = frame->best_effort_timestamp;
                // A frame without a timestamp is placed at 0.
                const double start = (ts == AV_NOPTS_VALUE ? origin_ : seconds(ts)) - origin_;
                return Decoded{std::move(frame), start};
            }
            // Only EAGAIN asks for more input. Once the decoder has been flushed, any non-success
            // means the stream has ended.
            if (rc != AVERROR(EAGAIN) || flushed_) return std::nullopt;
            const bool read = av_read_frame(input_.get(), packet_.get()) >= 0;
            // Bytes of a download not there yet: not the end, and a sample
            // cut short is no sample.
            if (Download::takeStarved()) {
                av_packet_unref(packet_.get());
                starved_ = true;
                return std::nullopt;
            }
            if (!read) {
                // A null packet drains the decoder; the loop keeps receiving until it reports the
                // end.
                avcodec_send_packet(codec_.get(), nullptr);
                flushed_ = true;
                continue;
            }
            // Other streams are discarded at open; the check still keeps any stray packet out of
            // the video decoder.
            if (packet_->stream_index == index_) avcodec_send_packet(codec_.get(), packet_.get());
            av_packet_unref(packet_.get());
        }
    }

    void seek(double time) {
        // A starved read left its marks on the input.
        input_->pb->eof_reached = 0;
        input_->pb->error = 0;
        starved_ = false;
        // Seeks back to a key frame at or before the time. pictureAt then decodes forward to the
        // exact picture.
        av_seek_frame(input_.get(), index_, ticks(time + origin_), AVSEEK_FLAG_BACKWARD);
        // Drops frames queued for the old position; flushed_ is reset so reading starts again.
        avcodec_flush_buffers(codec_.get());
        flushed_ = false;
    }

    // The start of the key frame at or before `time`; -infinity when the
    // index does not say.
    double keyFrameBefore(double time) const {
        // Uses the demuxer's index only, without reading, so the question costs no decoding.
        const int i =
            av_index_search_timestamp(stream_, ticks(time + origin_), AVSEEK_FLAG_BACKWARD);
        const AVIndexEntry* e = i >= 0 ? avformat_index_get_entry(stream_, i) : nullptr;
        return e ? seconds(e->timestamp) - origin_ : -kNever;
    }

    int rotation() const { return rotation_; }
    // The last read missed bytes of a download: the demuxer must seek to
    // find its place again.
    bool starved() const { return starved_; }
    void markStarved() { starved_ = true; }

  private:
    static bool fail(foundation::Error* error, MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return false;
    }
    double seconds(int64_t ts) const { return ts * av_q2d(stream_->time_base); }
    // Rounds down: at a 1/1000 time base, 1.2345 s gives 1234.
    int64_t ticks(double s) const { return int64_t(std::floor(s / av_q2d(stream_->time_base))); }

    InputPtr input_;
    CodecPtr codec_;
    PacketPtr packet_;
    AVStream* stream_ = nullptr;
    int index_ = -1;
    double origin_ = 0;
    int rotation_ = 0;
    bool flushed_ = false;
    bool starved_ = false;
};

// One picture ready ahead, for [start, end).
struct Ahead {
    double start = 0;
    double end = kNever;
    bool first = false;  // the stream's first picture: it stands for earlier times too
    gfx::ImagePtr image;
};

}  // namespace

// The source's decoding and caching state, shared by the calling thread and the worker, each part
// under its own mutex.
struct FrameSource::State {
    std::string url;
    int threads = 2;

    // A composition's pictures instead of one file's: a picture per frame
    // duration, `imageStart` the start of the one made last.
    std::unique_ptr<CompositionPictures> composed;
    std::unique_ptr<gfx::BitmapSurface> surface;
    double composedEnd = kNever;

    // The decoder and the pictures around the last time asked: `current` on
    // screen, `next` the one after it (none at the end).
    std::mutex decodeMutex;
    std::optional<Decoder> decoder;
    std::optional<foundation::Error> openError;
    std::optional<Decoded> current, next;
    bool atEnd = false;
    // The earliest start seen. A time before it is shown by the first picture instead of causing a
    // seek.
    double firstStart = kNever;
    // Counts seeks, reported by seekCount.
    int seeks = 0;
    gfx::ImagePtr image;  // `current` as a picture, once made
    // Starts at -infinity so no start matches the empty cache.
    double imageStart = -kNever;
    SwsPtr scaler;
    FramePtr rgb;

    // The worker's pictures ahead of the drawing.
    std::mutex aheadMutex;
    std::condition_variable aheadWake;
    std::deque<Ahead> ahead;
    // The time frameNear last asked for. Null parks the worker until asked again.
    std::optional<double> wanted;
    // Set by a frameNear miss; the worker drops its queue and starts again from `wanted`.
    bool restart = false;
    // A frameNear call found nothing to show; cleared once a picture is queued.
    bool missed = false;
    // What frameNear returned last, repeated while the queue has nothing covering the time.
    gfx::ImagePtr lastNear;
    std::thread worker;
    // Also passed to the decoder as its interrupt flag, so shutting down can stop opening an
    // input.
    std::atomic<bool> quit{false};

    bool ensureOpen(foundation::Error* error);
    gfx::ImagePtr pictureAt(double time, foundation::Error* error);
    gfx::ImagePtr composedAt(double time, foundation::Error* error);
    // [start, end) of the picture made last, and whether it is the first.
    void lastSpan(Ahead& made);
    gfx::ImagePtr picture();
    void advance();
    void work();
};

bool FrameSource::State::ensureOpen(foundation::Error* error) {
    if (decoder) return true;
    if (!openError) {
        Decoder d;
        foundation::Error err;
        const bool opened = d.open(url, threads, &quit, &err);
        // Opening while a download's bytes are missing is tried again later.
        const bool starved = Download::takeStarved();
        if (opened) {
            decoder.emplace(std::move(d));
            if (starved) decoder->markStarved();
        } else if (!starved) {
            // Only a failure that was not starved is remembered; later calls return it without
            // trying again.
            openError = err;
        } else if (error) {
            *error = mediaError(kMediaErrorNetwork, "Not downloaded yet: " + url);
        }
    }
    if (openError && error) *error = *openError;
    return decoder.has_value();
}

// Fills `next` unless it is already there, the stream has ended, or the last read starved.
void FrameSource::State::advance() {
    if (!next && !atEnd && !decoder->starved()) {
        next = decoder->next();
        // A missing picture means the end only when the decoder did not starve.
        atEnd = !next && !decoder->starved();
    }
}

gfx::ImagePtr FrameSource::State::composedAt(double t, foundation::Error* error) {
    const double step = composed->frameSeconds();
    // Snaps to the start of the frame holding t. At a step of 1/30 s, t = 0.05 gives floor(1.5) ×
    // step ≈ 0.0333. kEpsilon keeps a t that falls just under a boundary from rounding down.
    double start = std::floor(t / step + kEpsilon) * step;
    if (std::isfinite(composedEnd))
        start = std::min(start, std::max(0.0, std::ceil(composedEnd / step - kEpsilon) - 1) * step);
    start = std::max(0.0, start);
    // The same frame as last time reuses the image without composing again.
    if (image && std::abs(imageStart - start) < kEpsilon) return image;
    if (composed->width() == 0) {
        if (error) *error = mediaError(kMediaErrorUnsupported, "Nothing to show");
        return nullptr;
    }
    // Made once at the composition's size and reused for every frame.
    if (!surface)
        surface = std::make_unique<gfx::BitmapSurface>(composed->width(), composed->height(), 1.0);
    if (!composed->compose(start, *surface, error)) return nullptr;
    image = surface->makeImage();
    imageStart = start;
    return image;
}

void FrameSource::State::lastSpan(Ahead& made) {
    if (composed) {
        made.start = imageStart;
        made.first = imageStart <= kEpsilon;
        const double end = imageStart + composed->frameSeconds();
        // The last frame's span is left open, so it covers every later time.
        made.end = end < composedEnd - kEpsilon ? end : kNever;
        return;
    }
    made.start = current->start;
    made.first = made.start <= firstStart + kEpsilon;
    // `next` must be decoded to know where this picture ends; none left means it lasts to the end.
    advance();
    made.end = next ? next->start : kNever;
}

// With decodeMutex held.
gfx::ImagePtr FrameSource::State::pictureAt(double t, foundation::Error* error) {
    if (composed) return composedAt(t, error);
    if (!ensureOpen(error)) return nullptr;
    // t falls before the picture now held.
    const bool before = current && t < current->start - kEpsilon;
    // When the held picture is the first one, it stands for earlier times too, so there is no need
    // to seek back.
    const bool beforeAll = before && current->start <= firstStart + kEpsilon;
    // A key frame past the next picture: seeking there skips decoding.
    const bool farAhead =
        current && !before && next && decoder->keyFrameBefore(t) > next->start + kEpsilon;
    // Any seek clears current, next and atEnd, so the loop below decodes from the new position.
    if ((before && !beforeAll) || farAhead || decoder->starved()) {
        decoder->seek(t);
        current.reset();
        next.reset();
        atEnd = false;
        ++seeks;
    }
    // Moves forward until `next` starts after t. With current at 1.00, next at 1.04 and t = 1.05,
    // current becomes 1.04 and stops once next at 1.08 is read.
    for (;;) {
        advance();
        if (!current) {
            if (!next) break;
            current = std::move(next);
            next.reset();
            firstStart = std::min(firstStart, current->start);
            continue;
        }
        if (next && next->start <= t + kEpsilon) {
            current = std::move(next);
            next.reset();
            continue;
        }
        break;
    }
    if (!current) {
        // Nothing is decoded yet after a starve, so the last image stands in rather than an error.
        if (image) return image;  // a download not there yet: the last picture
        if (error)
            *error = mediaError(kMediaErrorDecode, "No picture could be decoded from " + url);
        return nullptr;
    }
    return picture();
}

gfx::ImagePtr FrameSource::State::picture() {
    // The image is reused only when it came from this very frame.
    if (image && imageStart == current->start) return image;
    const AVFrame* f = current->frame.get();
    // Converts to RGB32 at the same size; any rotation happens after.
    scaler.reset(sws_getCachedContext(scaler.release(), f->width, f->height,
                                      AVPixelFormat(f->format), f->width, f->height,
                                      AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return nullptr;
    Picture p;
    p.width = f->width;
    p.height = f->height;
    p.pixels.resize(size_t(p.width) * p.height);
    // The scaler writes whole vector blocks: rows of a multiple of 64 bytes
    // take its output as they are, others go through a padded frame.
    if (p.strideBytes() % 64 == 0) {
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(p.pixels.data()), nullptr, nullptr, nullptr};
        const int stride[4] = {p.strideBytes(), 0, 0, 0};
        if (sws_scale(scaler.get(), f->data, f->linesize, 0, f->height, dst, stride) <= 0)
            return nullptr;
    } else {
        if (!rgb || rgb->width != f->width || rgb->height != f->height) {
            rgb = makeFrame();
            rgb->format = AV_PIX_FMT_RGB32;
            rgb->width = f->width;
            rgb->height = f->height;
            if (av_frame_get_buffer(rgb.get(), 0) < 0) {
                rgb.reset();
                return nullptr;
            }
        }
        if (sws_scale(scaler.get(), f->data, f->linesize, 0, f->height, rgb->data, rgb->linesize) <=
            0)
            return nullptr;
        // Copies each row without the frame's padding.
        for (int y = 0; y < p.height; ++y)
            std::memcpy(&p.pixels[size_t(y) * p.width], rgb->data[0] + size_t(y) * rgb->linesize[0],
                        size_t(p.width) * 4);
    }
    // The stored rotation is applied to the pixels, so callers get the picture upright.
    if (decoder->rotation() != 0) p = rotatePicture(p, decoder->rotation());
    gfx::PixelBuffer pixels;
    pixels.width = p.width;
    pixels.height = p.height;
    pixels.pixels = std::move(p.pixels);
    image = gfx::Image::fromPixels(std::move(pixels));
    imageStart = current->start;
    return image;
}

void FrameSource::State::work() {
    std::unique_lock lock(aheadMutex);
    for (;;) {
        // Decoding resumes on shutdown, on a restart or an empty queue while a time is wanted, or
        // while the queue holds fewer than six pictures and its last picture ends less than half a
        // second past the wanted time. An open-ended last picture stops it.
        aheadWake.wait(lock, [&] {
            if (quit) return true;
            if (!wanted) return false;
            if (restart || ahead.empty()) return true;
            return ahead.size() < kAheadFrames && ahead.back().end < *wanted + kAheadSeconds &&
                   std::isfinite(ahead.back().end);
        });
        if (quit) return;
        const bool fresh = restart || ahead.empty();
        // A fresh start decodes at the wanted time; otherwise it continues at the end of the last
        // queued picture.
        const double target = fresh ? *wanted : ahead.back().end;
        restart = false;
        // Released while decoding, so frameNear can answer from the queue meanwhile.
        lock.unlock();
        Ahead made;
        {
            std::lock_guard decode(decodeMutex);
            made.image = pictureAt(target, nullptr);
            if (made.image) lastSpan(made);
        }
        lock.lock();
        if (quit) return;
        // A failed decode clears `wanted`; the worker sleeps until frameNear asks again.
        if (!made.image) {
            wanted.reset();  // nothing to decode until asked again
            continue;
        }
        // A jump asked for during the decode makes this picture stale, so it is dropped.
        if (restart) continue;  // asked elsewhere meanwhile
        if (fresh) ahead.clear();
        // Only a later picture is added, so the same frame reached twice, as at the end, is not
        // queued again.
        if (ahead.empty() || made.start > ahead.back().start) ahead.push_back(std::move(made));
        if (missed) {
            missed = false;
            // After a miss, an empty task is posted to the main queue once a picture is ready,
            // which makes the main queue run again.
            foundation::DispatchQueue::main().async([] {});
        }
    }
}

std::shared_ptr<FrameSource> FrameSource::make(std::shared_ptr<Asset> asset, int threads) {
    return std::shared_ptr<FrameSource>(new FrameSource(std::move(asset), threads));
}

FrameSource::FrameSource(std::shared_ptr<Asset> asset, int threads)
    : asset_(std::move(asset)), state_(std::make_shared<State>()) {
    // Without an asset the url is empty; frameAt and frameNear refuse such a source before
    // decoding.
    state_->url = asset_ ? asset_->url() : std::string();
    state_->threads = threads;
}

std::shared_ptr<FrameSource> FrameSource::make(
    std::shared_ptr<Asset> asset, std::shared_ptr<const MutableComposition> composition,
    std::shared_ptr<const VideoComposition> video) {
    return std::shared_ptr<FrameSource>(
        new FrameSource(std::move(asset), std::move(composition), std::move(video)));
}

FrameSource::FrameSource(std::shared_ptr<Asset> asset,
                         std::shared_ptr<const MutableComposition> composition,
                         std::shared_ptr<const VideoComposition> video)
    : asset_(std::move(asset)), state_(std::make_shared<State>()) {
    // The composition must not be null; its duration bounds the frame times in composedAt.
    state_->composedEnd = composition->duration().seconds();
    state_->composed =
        std::make_unique<CompositionPictures>(std::move(composition), std::move(video), 2);
}

FrameSource::~FrameSource() {
    {
        std::lock_guard lock(state_->aheadMutex);
        // Set under aheadMutex, so a worker between its predicate check and its wait cannot miss
        // the notify.
        state_->quit = true;
    }
    state_->aheadWake.notify_all();
    // The worker holds a raw pointer to State, so it must be joined before State can be destroyed.
    if (state_->worker.joinable()) state_->worker.join();
}

gfx::Size FrameSource::presentationSize() const {
    if (state_->composed)
        return {double(state_->composed->width()), double(state_->composed->height())};
    const AssetTrack* track = asset_ ? asset_->firstTrack(MediaType::Video) : nullptr;
    return track ? track->displaySize() : gfx::Size{};
}

gfx::ImagePtr FrameSource::frameAt(MediaTime time, MediaTime* frameTime, foundation::Error* error) {
    if (!asset_) {
        if (error) *error = mediaError(kMediaErrorNotMedia, "No asset");
        return nullptr;
    }
    const double t = time.isValid() ? std::max(0.0, time.seconds()) : 0;
    // The caller draws: it shows what has arrived rather than wait for more.
    Download::Impatience impatience;
    // The worker takes the same mutex, so this call waits while the worker is decoding.
    std::lock_guard lock(state_->decodeMutex);
    auto image = state_->pictureAt(t, error);
    // The frame's own start, at timescale 600.
    if (image && frameTime && (state_->current || state_->composed))
        *frameTime = MediaTime::fromSeconds(
            state_->composed ? state_->imageStart : state_->current->start, 600);
    return image;
}

gfx::ImagePtr FrameSource::frameNear(MediaTime time) {
    if (!asset_) return nullptr;
    const double t = time.isValid() ? std::max(0.0, time.seconds()) : 0;
    auto& s = *state_;
    std::lock_guard lock(s.aheadMutex);
    // Started on first use; it captures a raw State pointer, which the destructor's join keeps
    // valid.
    if (!s.worker.joinable()) s.worker = std::thread([state = state_.get()] { state->work(); });
    s.wanted = t;
    while (s.ahead.size() > 1 && s.ahead[1].start <= t + kEpsilon) s.ahead.pop_front();
    const bool covered = !s.ahead.empty() && t < s.ahead.front().end &&
                         (s.ahead.front().start <= t + kEpsilon || s.ahead.front().first);
    if (covered) {
        s.lastNear = s.ahead.front().image;
    } else {
        // A jump (or nothing yet): the worker starts again from here.
        s.restart = true;
        s.missed = true;
    }
    s.aheadWake.notify_all();
    // May be an older picture, or null before the first one arrives.
    return s.lastNear;
}

int FrameSource::seekCount() const {
    std::lock_guard lock(state_->decodeMutex);
    return state_->seeks;
}

}  // namespace av
