/*
 * Decodes the audio of a file or URL into interleaved float samples at one sample rate and channel
 * count, summing every audio stream it can decode. open makes a Track per stream with its decoder,
 * a resampler to the shared output format and a FIFO; read calls pump, which feeds packets through
 * convertInto into those FIFOs, until enough frames are ready, then mixes them. seek repositions
 * the input and resets each track so the first frames decoded afterwards are trimmed back to the
 * requested time. For AAC in CAF the packet table sets the priming to drop and a cap on total
 * output.
 */
#include "platform/av/detail/AudioDecoder.h"

#include "platform/av/detail/CafFile.h"

#include <algorithm>
#include <cmath>

namespace av::detail {

// Per-stream decoding state; the FIFO holds converted float frames waiting to be mixed.
struct AudioDecoder::Track {
    int streamIndex = -1;
    CodecPtr codec;
    SwrPtr swr;
    FifoPtr fifo;
    bool finished = false;
    // Counts failures since the last decoded frame, so only a run of bad packets fails the stream.
    int failedPackets = 0;
    // After a seek: the first decoded frames before this time are dropped.
    bool trimPending = false;
    double trimTo = 0;
    // Encoder delay and padding the container declares (AAC in CAF).
    double ptsOffset = 0;        // seconds of priming before time 0
    long skipStart = 0;          // output frames still to drop at the start
    // With emitted, caps output at the container's valid length so the trailing padding is never
    // passed on.
    long long totalFrames = -1;  // output frames in all; -1 unknown
    long long emitted = 0;       // output frames passed on since the start
};

namespace {
// A stream that keeps failing is broken; a few bad packets are concealed.
constexpr int kMaxFailedPackets = 8;
}  // namespace

AudioDecoder::~AudioDecoder() = default;

// The interrupt flag is kept so a failed read can be reported as a cancellation rather than an
// error.
std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::string& pathOrUrl, int sampleRate,
                                                 int channels, foundation::Error* error,
                                                 const std::atomic<bool>* interrupt) {
    std::unique_ptr<AudioDecoder> d(new AudioDecoder());
    d->interrupt_ = interrupt;
    d->input_ = openInput(pathOrUrl, error, interrupt);
    if (!d->input_) return nullptr;
    AVFormatContext* ctx = d->input_.get();
    bool sawAudio = false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVStream* s = ctx->streams[i];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
            // Other streams are discarded so the demuxer does not hand their packets to pump.
            s->discard = AVDISCARD_ALL;
            continue;
        }
        sawAudio = true;
        auto t = std::make_unique<Track>();
        t->streamIndex = int(i);
        t->codec = openDecoder(s);
        // A stream with no decoder still counts as audio seen, so the error reports a decode
        // failure rather than no track.
        if (!t->codec) continue;
        d->tracks_.push_back(std::move(t));
    }
    if (d->tracks_.empty()) {
        if (error) {
            *error = sawAudio
                         ? mediaError(kMediaErrorDecode, "No decoder for the audio of " + pathOrUrl)
                         : mediaError(kMediaErrorNoAudioTrack, "No audio track in " + pathOrUrl);
        }
        return nullptr;
    }
    AVCodecContext* first = d->tracks_.front()->codec.get();
    // A rate or channel count of 0 or below takes the first track's own.
    d->rate_ = sampleRate > 0 ? sampleRate : first->sample_rate;
    d->channels_ = channels > 0 ? channels : first->ch_layout.nb_channels;
    if (d->rate_ <= 0 || d->channels_ <= 0) {
        if (error)
            *error = mediaError(kMediaErrorDecode, "Audio of unknown format in " + pathOrUrl);
        return nullptr;
    }
    AVChannelLayout outLayout = defaultLayout(d->channels_);
    for (auto& t : d->tracks_) {
        AVChannelLayout inLayout = concreteLayout(t->codec->ch_layout);
        SwrContext* swr = nullptr;
        int rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLT, d->rate_, &inLayout,
                                     t->codec->sample_fmt, t->codec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        if (rc < 0 || swr_init(swr) < 0) {
            swr_free(&swr);
            if (error)
                *error = mediaError(kMediaErrorDecode, "Cannot convert the audio of " + pathOrUrl);
            return nullptr;
        }
        t->swr.reset(swr);
        // Starts at 4096 frames; av_audio_fifo_write grows it as needed.
        t->fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, d->channels_, 4096));
    }
    av_channel_layout_uninit(&outLayout);
    // Must run after rate_ is set, since it scales frame counts to the output rate.
    d->applyPacketTable(pathOrUrl);
    d->packet_ = makePacket();
    d->frame_ = makeFrame();
    return d;
}

void AudioDecoder::applyPacketTable(const std::string& pathOrUrl) {
    // FFmpeg reads AAC in CAF as if every frame of every packet were sound.
    if (std::string(input_->iformat->name) != "caf" || tracks_.size() != 1) return;
    Track& t = *tracks_.front();
    if (t.codec->codec_id != AV_CODEC_ID_AAC) return;
    const std::string local = localPath(pathOrUrl);
    // The table is read from disk, so a URL without a local path keeps FFmpeg's timing.
    if (local.empty()) return;
    auto table = readCafPacketTable(local);
    if (!table || table->validFrames <= 0) return;
    const double source = t.codec->sample_rate;
    exactDuration_ = double(table->validFrames) / source;
    t.ptsOffset = table->primingFrames / source;
    t.skipStart = std::lround(table->primingFrames * rate_ / source);
    t.totalFrames = std::llround(table->validFrames * rate_ / source);
}

// Prefers the packet table's exact length, then the container's, then the longest stream's; 0 when
// none is known.
double AudioDecoder::duration() const {
    if (exactDuration_ > 0) return exactDuration_;
    AVFormatContext* ctx = input_.get();
    if (ctx->duration > 0) return double(ctx->duration) / AV_TIME_BASE;
    double best = 0;
    for (auto& t : tracks_) {
        AVStream* s = ctx->streams[t->streamIndex];
        if (s->duration > 0) best = std::max(best, s->duration * av_q2d(s->time_base));
    }
    return best;
}

bool AudioDecoder::durationIsEstimate() const {
    return input_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
}

bool AudioDecoder::allFinished() const {
    for (auto& t : tracks_)
        if (!t->finished) return false;
    return true;
}

// Example: unfinished tracks holding 100 and 300 frames give 100; once every track is finished the
// fullest FIFO's count is returned.
long AudioDecoder::available() const {
    long most = 0, least = -1;
    for (auto& t : tracks_) {
        long n = av_audio_fifo_size(t->fifo.get());
        most = std::max(most, n);
        if (!t->finished) least = least < 0 ? n : std::min(least, n);
    }
    // While any track still decodes, mix only as far as all have come.
    return least < 0 ? most : least;
}

// A null frame flushes the resampler's buffered tail.
void AudioDecoder::convertInto(Track& t, const AVFrame* frame) {
    const int outMax = swr_get_out_samples(t.swr.get(), frame ? frame->nb_samples : 0);
    if (outMax <= 0) return;
    scratch_.resize(size_t(outMax) * channels_);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(scratch_.data())};
    int got = swr_convert(t.swr.get(), out, outMax,
                          frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                          frame ? frame->nb_samples : 0);
    if (got <= 0) return;
    long skip = 0;
    // Example: trimTo 10.0 s and a frame starting at 9.98 s at 48000 Hz drop lround(0.02 × 48000)
    // = 960 frames, clamped to what was converted.
    if (t.trimPending && frame) {
        t.trimPending = false;
        AVStream* s = input_->streams[t.streamIndex];
        int64_t pts = frame->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            double at = pts * av_q2d(s->time_base) - t.ptsOffset;
            skip = std::lround((t.trimTo - at) * rate_);
            skip = std::clamp<long>(skip, 0, got);
        }
        // Restarts the emitted count at the seek time so the totalFrames cap still holds after a
        // seek.
        t.emitted = std::llround(t.trimTo * rate_);
    }
    // Priming is dropped only from frames the trim has not already skipped.
    if (t.skipStart > 0) {
        long more = std::min<long>(t.skipStart, got - skip);
        skip += more;
        t.skipStart -= more;
    }
    long keep = got - skip;
    // Keeps at most the frames left before totalFrames; 0 once it is reached.
    if (t.totalFrames >= 0) keep = long(std::clamp<long long>(t.totalFrames - t.emitted, 0, keep));
    t.emitted += keep;
    void* data[1] = {scratch_.data() + size_t(skip) * channels_};
    if (keep > 0) av_audio_fifo_write(t.fifo.get(), data, int(keep));
}

// Drains each unfinished decoder and resampler and marks it finished, so available then reports
// the fullest FIFO.
void AudioDecoder::finishAll() {
    for (auto& t : tracks_) {
        if (t->finished) continue;
        avcodec_send_packet(t->codec.get(), nullptr);
        while (avcodec_receive_frame(t->codec.get(), frame_.get()) >= 0) {
            convertInto(*t, frame_.get());
            av_frame_unref(frame_.get());
        }
        convertInto(*t, nullptr);  // the resampler's tail
        t->finished = true;
    }
}

// Reads and decodes one packet. A failed read is a cancellation if the flag is set, an error if
// the I/O context reports one short of end of file, and otherwise the end, which drains every
// track and returns true.
bool AudioDecoder::pump(foundation::Error* error) {
    AVFormatContext* ctx = input_.get();
    int rc = av_read_frame(ctx, packet_.get());
    if (rc < 0) {
        if (interrupt_ && interrupt_->load()) {
            if (error) *error = mediaError(kMediaErrorCancelled, "Reading was cancelled");
            return false;
        }
        if (rc != AVERROR_EOF && ctx->pb && ctx->pb->error < 0 && !avio_feof(ctx->pb)) {
            if (error) *error = mediaError(kMediaErrorDecode, "Read error: " + errorText(rc));
            return false;
        }
        finishAll();
        return true;
    }
    Track* track = nullptr;
    // Packets of streams without a track, or of finished tracks, are released unused.
    for (auto& t : tracks_)
        if (t->streamIndex == packet_->stream_index) track = t.get();
    if (track && !track->finished) {
        rc = avcodec_send_packet(track->codec.get(), packet_.get());
        // EAGAIN only means frames must be received first, so it is not counted as a failure.
        if (rc < 0 && rc != AVERROR(EAGAIN)) {
            if (++track->failedPackets > kMaxFailedPackets) {
                av_packet_unref(packet_.get());
                if (error)
                    *error =
                        mediaError(kMediaErrorDecode, "Cannot decode the audio: " + errorText(rc));
                return false;
            }
        }
        for (;;) {
            rc = avcodec_receive_frame(track->codec.get(), frame_.get());
            if (rc < 0) break;
            track->failedPackets = 0;
            convertInto(*track, frame_.get());
            av_frame_unref(frame_.get());
        }
        // EAGAIN and EOF end the receive loop normally; other codes count towards the failure
        // limit.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF &&
            ++track->failedPackets > kMaxFailedPackets) {
            av_packet_unref(packet_.get());
            if (error)
                *error = mediaError(kMediaErrorDecode, "Cannot decode the audio: " + errorText(rc));
            return false;
        }
    }
    av_packet_unref(packet_.get());
    return true;
}

// Returns the frames written to dst, 0 at the end, or -1 when pump fails.
long AudioDecoder::read(float* dst, long maxFrames, foundation::Error* error) {
    if (maxFrames <= 0) return 0;
    while (available() < maxFrames && !allFinished()) {
        if (!pump(error)) return -1;
    }
    long n = std::min(available(), maxFrames);
    if (n <= 0) return 0;
    // Zeroed first because each FIFO is added in and a finished track may hold fewer than n
    // frames.
    std::fill(dst, dst + size_t(n) * channels_, 0.0f);
    std::vector<float>& buf = mix_;
    buf.resize(size_t(n) * channels_);
    for (auto& t : tracks_) {
        void* data[1] = {buf.data()};
        int got = av_audio_fifo_read(t->fifo.get(), data, int(n));
        for (size_t i = 0; i < size_t(std::max(got, 0)) * channels_; ++i) dst[i] += buf[i];
    }
    // A single track is copied unchanged; a sum of several can leave [-1, 1] and is clamped.
    if (tracks_.size() > 1) {
        for (size_t i = 0; i < size_t(n) * channels_; ++i) dst[i] = std::clamp(dst[i], -1.0f, 1.0f);
    }
    return n;
}

// Seeks in AV_TIME_BASE units to a key point at or before the time, then tries avformat_seek_file;
// false when both fail. Negative times become 0.
bool AudioDecoder::seek(double seconds) {
    if (seconds < 0) seconds = 0;
    int64_t ts = int64_t(seconds * AV_TIME_BASE);
    if (av_seek_frame(input_.get(), -1, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(input_.get(), -1, INT64_MIN, ts, INT64_MAX, 0) < 0)
        return false;
    for (auto& t : tracks_) {
        avcodec_flush_buffers(t->codec.get());
        av_audio_fifo_reset(t->fifo.get());
        // Re-initialising the resampler discards samples converted before the seek.
        swr_init(t->swr.get());  // drops buffered samples
        t->finished = false;
        t->failedPackets = 0;
        t->trimPending = true;
        t->trimTo = seconds;
        // Priming is not skipped again; the trim already aligns the output to the requested time.
        t->skipStart = 0;
    }
    return true;
}

// Finds the duration by reading every packet of the best audio stream and summing their durations;
// -1 when the input cannot be opened or has no audio.
double scanAudioDuration(const std::string& pathOrUrl) {
    foundation::Error err;
    InputPtr in = openInput(pathOrUrl, &err);
    if (!in) return -1;
    int best = av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (best < 0) return -1;
    AVStream* s = in->streams[best];
    PacketPtr pkt = makePacket();
    int64_t total = 0;
    while (av_read_frame(in.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == best) total += pkt->duration;
        av_packet_unref(pkt.get());
    }
    return total * av_q2d(s->time_base);
}

// Example: 0.5 gives 16384; 1.0 gives 32768, clamped to 32767.
void floatToInt16(const float* in, std::int16_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // The same scale as the resampler's, so 16-bit samples survive a round trip.
        long v = std::lrint(in[i] * 32768.0f);
        out[i] = std::int16_t(std::clamp(v, -32768L, 32767L));
    }
}

// Example: -32768 gives -1.0 and 32767 gives about 0.99997.
void int16ToFloat(const std::int16_t* in, float* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out[i] = float(in[i]) / 32768.0f;
}

}  // namespace av::detail
