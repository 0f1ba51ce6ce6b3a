/*
 * Mixes the audio tracks of a composition into interleaved float frames and can encode that mix
 * into one AAC file. CompositionAudioMixer::open probes every audio segment for a shared rate and
 * channel count, then turns each track's segments into output-frame Pieces read by one TrackReader
 * per track. Each mixer read asks every reader for the same span, applies the track's volume and
 * sums the results. Readers move forward only, so reads must follow one another without gaps.
 * renderCompositionAudio pulls chunks from the mixer into an AudioEncoder whose packets Muxer
 * writes to the file.
 */
#include "platform/av/detail/CompositionAudio.h"

#include <soundtouch/SoundTouch.h>
#include <algorithm>
#include <cmath>
#include <memory>

#include <vector>

#include "platform/av/MediaError.h"
#include "platform/av/detail/AudioDecoder.h"
#include "platform/av/detail/AudioEncoder.h"
#include "platform/av/detail/FFmpeg.h"

namespace av::detail {

namespace {

// Frames per step: the size of each decoder read fed to the stretcher, and of each chunk rendered
// to the file.
constexpr long kChunk = 1024;

// A segment in output frames.
struct Piece {
    // Borrowed from the composition, which must outlive the reader because the source URL is read
    // through it when the piece opens.
    const CompositionTrackSegment* segment;
    // Rounded from the target range at the output rate; pieces of a track are expected in this
    // order and not overlapping, since the reader only scans forward.
    long long from, to;  // output frames [from, to)
    double sourceStart;  // seconds of the source at `from`
    double tempo;        // source seconds per output second
};

}  // namespace

// Plays one composition track forward as frames of the output format.
class TrackReader {
  public:
    // Keeps a reference to `cancelled`, which must outlive the reader; it is handed to each
    // decoder it opens.
    TrackReader(int trackId, std::vector<Piece> pieces, int rate, int channels,
                const std::atomic<bool>& cancelled)
        : trackId_(trackId),
          pieces_(std::move(pieces)),
          rate_(rate),
          channels_(channels),
          cancelled_(cancelled) {}

    int trackId() const { return trackId_; }

    // Writes `count` frames starting at output frame `at` into out.
    bool read(float* out, long long at, long count, foundation::Error* error) {
        // Zeroing first means gaps, the time after the last piece and a source that ends early all
        // come out as silence without further writes.
        std::fill(out, out + std::size_t(count) * channels_, 0.0f);
        const long long end = at + count;
        const long long base = at;
        while (at < end) {
            // Pieces that end at or before `at` are finished, so their decoder and stretcher are
            // dropped before moving on; a later piece opens its own.
            while (next_ < pieces_.size() && pieces_[next_].to <= at) {
                close();
                ++next_;
            }
            if (next_ >= pieces_.size()) return true;  // silence to the end
            const Piece& piece = pieces_[next_];
            // The next piece starts after this call's span, so the rest of the span stays silent.
            if (piece.from >= end) return true;
            if (piece.from > at) {  // a gap of silence first
                at = piece.from;
                continue;
            }
            // The decoder stays open across calls, so a piece spanning several reads continues
            // where it stopped; each call must start at the frame where the previous one ended.
            if (!decoder_ && !openPiece(piece, error)) return false;
            // Stops at the piece's end or the span's end; e.g. at 1000, end 2024, piece.to 1500
            // gives 500 frames, then the loop moves to the next piece.
            const long want = long(std::min(end, piece.to) - at);
            float* dst = out + std::size_t(at - base) * channels_;
            if (!(stretch_ ? stretched(dst, want, error) : plain(dst, want, error))) return false;
            at += want;
        }
        return true;
    }

  private:
    bool openPiece(const Piece& piece, foundation::Error* error) {
        decoder_ =
            AudioDecoder::open(piece.segment->sourceUrl, rate_, channels_, error, &cancelled_);
        if (!decoder_) return false;
        // sourceStart already includes any part cut off at the start of the piece, so decoding
        // resumes at the matching source time.
        if (piece.sourceStart > 0) decoder_->seek(piece.sourceStart);
        sourceDone_ = false;
        flushed_ = false;
        // Unit tempo reads the decoder directly; any other tempo goes through SoundTouch, which
        // changes speed while keeping pitch.
        if (std::abs(piece.tempo - 1.0) > 1e-6) {
            stretch_ = std::make_unique<soundtouch::SoundTouch>();
            stretch_->setSampleRate(unsigned(rate_));
            stretch_->setChannels(unsigned(channels_));
            stretch_->setTempo(piece.tempo);
            // Source frames this piece may consume: e.g. 48000 output frames at tempo 2 allows
            // 96000 source frames.
            sourceLeft_ = std::llround(double(piece.to - piece.from) * piece.tempo);
        }
        return true;
    }
    void close() {
        decoder_.reset();
        stretch_.reset();
    }
    // The source as it is; silence past its end.
    bool plain(float* dst, long want, foundation::Error* error) {
        long got = 0;
        while (!sourceDone_ && got < want) {
            // Fewer frames than asked is not an end; only a zero return marks the source as done.
            const long n = decoder_->read(dst + std::size_t(got) * channels_, want - got, error);
            if (n < 0) return false;
            // The output was zeroed, so stopping here leaves silence for the rest of the piece.
            if (n == 0) sourceDone_ = true;  // the rest of the range is silence
            got += n;
        }
        return true;
    }
    // Through the stretcher: it holds some frames back until flushed.
    bool stretched(float* dst, long want, foundation::Error* error) {
        long got = 0;
        buffer_.resize(std::size_t(kChunk) * channels_);
        while (got < want) {
            // Takes what the stretcher already holds before decoding more, so its buffered frames
            // are used first.
            got += long(
                stretch_->receiveSamples(dst + std::size_t(got) * channels_, unsigned(want - got)));
            if (got >= want) break;
            if (sourceDone_) {
                // After one flush nothing more can come out, so the rest of the piece stays
                // silent.
                if (flushed_) break;  // silence for the rest
                // Flushing pushes out the frames the stretcher holds back, once the source has
                // nothing more to give.
                stretch_->flush();
                flushed_ = true;
                continue;
            }
            // Capped by sourceLeft_ so the stretcher is never fed source beyond what the piece
            // covers; at zero no read happens and the source counts as done.
            const long ask = long(std::min<long long>(kChunk, sourceLeft_));
            const long n = ask > 0 ? decoder_->read(buffer_.data(), ask, error) : 0;
            if (n < 0) return false;
            if (n == 0) {
                sourceDone_ = true;
                continue;
            }
            sourceLeft_ -= n;
            stretch_->putSamples(buffer_.data(), unsigned(n));
        }
        return true;
    }

    int trackId_;
    std::vector<Piece> pieces_;
    int rate_, channels_;
    const std::atomic<bool>& cancelled_;
    // Index of the first piece not yet finished; it only grows.
    std::size_t next_ = 0;
    std::unique_ptr<AudioDecoder> decoder_;
    std::unique_ptr<soundtouch::SoundTouch> stretch_;
    long long sourceLeft_ = 0;
    bool sourceDone_ = false;
    bool flushed_ = false;
    std::vector<float> buffer_;
};

std::unique_ptr<CompositionAudioMixer> CompositionAudioMixer::open(
    const MutableComposition& composition, const AudioMix* mix, double startSeconds,
    const std::atomic<bool>& cancelled, foundation::Error* error) {
    // Sets the error and yields null, so every failure path returns no mixer.
    auto fail = [&](MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return nullptr;
    };
    int rate = 0, channels = 1;
    // A first pass over every segment, opening each source only to learn the output format; any
    // source with no audio track fails the whole mixer.
    for (const auto& track : composition.tracks(MediaType::Audio)) {
        for (const auto& segment : track->segments()) {
            auto asset = Asset::open(segment.sourceUrl, error);
            if (!asset) return nullptr;
            const AssetTrack* source = asset->firstTrack(MediaType::Audio);
            if (!source) return fail(kMediaErrorNoAudioTrack, "No audio in " + segment.sourceUrl);
            if (rate == 0) rate = source->sampleRate;
            // Mono and stereo sources mixed together give stereo; more than two source channels
            // count as two.
            channels = std::max(channels, std::clamp(source->channelCount, 1, 2));
        }
    }
    if (rate == 0) return fail(kMediaErrorNoAudioTrack, "The composition holds no audio");
    // A rate the AAC encoder rejects falls back to 44100, and every decoder resamples to it.
    if (!aacEncoderTakesRate(rate)) rate = 44100;

    std::unique_ptr<CompositionAudioMixer> mixer(new CompositionAudioMixer());
    mixer->rate_ = rate;
    mixer->channels_ = channels;
    // Negative start times are treated as zero.
    const long long first = std::llround(std::max(0.0, startSeconds) * rate);
    mixer->position_ = first;
    for (const auto& track : composition.tracks(MediaType::Audio)) {
        std::vector<Piece> pieces;
        for (const auto& segment : track->segments()) {
            // Source seconds per output second: 10 s of source placed in 5 s gives tempo 2; a zero
            // target duration gives a non-finite value, which falls back to 1.
            const double tempo =
                segment.sourceRange.duration.seconds() / segment.targetRange.duration.seconds();
            Piece p{&segment, std::llround(segment.targetRange.start.seconds() * rate),
                    std::llround(segment.targetRange.end().seconds() * rate),
                    segment.sourceRange.start.seconds(), std::isfinite(tempo) ? tempo : 1.0};
            // Pieces before the start are trimmed: at 48000 Hz and start 1 s, a piece over frames
            // [0, 96000) at tempo 2 becomes [48000, 96000) with sourceStart moved 2 s later.
            if (p.from < first) {  // the reading starts inside this piece
                const long long cut = std::min(p.to, first) - p.from;
                p.from += cut;
                p.sourceStart += double(cut) / rate * p.tempo;
            }
            // A piece that ends at or before the start is trimmed to nothing and dropped.
            if (p.to > p.from) pieces.push_back(p);
        }
        mixer->readers_.push_back(std::make_unique<TrackReader>(track->trackId(), std::move(pieces),
                                                                rate, channels, cancelled));
        // Without a mix, each track gets default parameters with no volume steps and plays at unit
        // gain.
        mixer->volumes_.push_back(mix ? mix->volumesOfTrack(track->trackId())
                                      : AudioMixInputParameters());
    }
    return mixer;
}

CompositionAudioMixer::~CompositionAudioMixer() = default;

bool CompositionAudioMixer::read(float* out, long count, foundation::Error* error) {
    // `out` must hold count × channels floats; scratch_ is reused and holds one track's frames at
    // a time.
    const std::size_t n = std::size_t(count) * channels_;
    std::fill(out, out + n, 0.0f);
    scratch_.resize(n);
    for (std::size_t r = 0; r < readers_.size(); ++r) {
        if (!readers_[r]->read(scratch_.data(), position_, count, error)) return false;
        const auto& volumes = volumes_[r];
        // A track with no volume steps is summed at gain 1; otherwise the gain is looked up for
        // each frame's time in seconds.
        const bool constant = volumes.volumeSteps().empty();
        for (long i = 0; i < count; ++i) {
            const float gain = constant ? 1.0f : volumes.volumeAt(double(position_ + i) / rate_);
            for (int c = 0; c < channels_; ++c) {
                const std::size_t k = std::size_t(i) * channels_ + c;
                out[k] += gain * scratch_[k];
            }
        }
    }
    // The sum of several tracks can pass full scale, so each sample is clipped to [-1, 1].
    for (std::size_t k = 0; k < n; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
    // Every reader has been asked for this same span, keeping them in step with one output clock.
    position_ += count;
    return true;
}

namespace {

// Holds the output format context for a single audio stream; open, start, then write packets, then
// finish, in that order.
class Muxer {
  public:
    ~Muxer() {
        if (!ctx_) return;
        // Closes the file only if start opened it and finish did not already close it.
        if (ctx_->pb) avio_closep(&ctx_->pb);
        avformat_free_context(ctx_);
    }
    bool open(const CompositionAudioOutput& output, foundation::Error* error) {
        if (avformat_alloc_output_context2(&ctx_, nullptr, output.muxer,
                                           ffmpegUrl(output.path).c_str()) < 0)
            return fail(error, kMediaErrorUnsupported, "No muxer for the output type");
        return true;
    }
    AVFormatContext* context() const { return ctx_; }
    bool start(const AVCodecContext* codec, const std::string& path, foundation::Error* error) {
        stream_ = avformat_new_stream(ctx_, nullptr);
        avcodec_parameters_from_context(stream_->codecpar, codec);
        // Packets arrive in the codec's time base; from_ keeps it because the stream's time base
        // may be changed by the muxer when the header is written.
        stream_->time_base = codec->time_base;
        from_ = codec->time_base;
        int rc = avio_open(&ctx_->pb, ffmpegUrl(path).c_str(), AVIO_FLAG_WRITE);
        if (rc < 0)
            return fail(error, kMediaErrorWrite, "Cannot create the file: " + errorText(rc));
        rc = avformat_write_header(ctx_, nullptr);
        if (rc < 0) return fail(error, kMediaErrorWrite, "Cannot write the file: " + errorText(rc));
        return true;
    }
    bool write(AVPacket* packet, foundation::Error* error) {
        // Converts timestamps from the encoder's time base into the stream's time base before
        // interleaving.
        av_packet_rescale_ts(packet, from_, stream_->time_base);
        packet->stream_index = stream_->index;
        const int rc = av_interleaved_write_frame(ctx_, packet);
        if (rc < 0) return fail(error, kMediaErrorWrite, "Cannot write the file: " + errorText(rc));
        return true;
    }
    bool finish(foundation::Error* error) {
        int rc = av_write_trailer(ctx_);
        // The file is closed only after the trailer is written; either failure is reported as the
        // same finish error.
        if (rc >= 0) rc = avio_closep(&ctx_->pb);
        if (rc < 0)
            return fail(error, kMediaErrorWrite, "Cannot finish the file: " + errorText(rc));
        return true;
    }

  private:
    static bool fail(foundation::Error* error, MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return false;
    }
    AVFormatContext* ctx_ = nullptr;
    AVStream* stream_ = nullptr;
    AVRational from_{1, 1};
};

}  // namespace

bool renderCompositionAudio(const MutableComposition& composition, const AudioMix* mix,
                            const CompositionAudioOutput& output,
                            const std::atomic<bool>& cancelled, std::atomic<float>& progress,
                            foundation::Error* error) {
    auto fail = [&](MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return false;
    };
    const double total = composition.duration().seconds();
    // The range is clamped to [0, duration]; an invalid range means the whole composition.
    const double start = output.range.isValid() ? std::max(0.0, output.range.start.seconds()) : 0;
    const double stop =
        output.range.isValid() ? std::min(total, output.range.end().seconds()) : total;
    // The mixer opens before the range check, so a composition without audio reports that before
    // an empty range.
    auto mixer = CompositionAudioMixer::open(composition, mix, start, cancelled, error);
    if (!mixer) return false;
    if (stop <= start)
        return fail(kMediaErrorUnsupported, "The time range holds nothing to export");
    const int rate = mixer->sampleRate(), channels = mixer->channels();
    // Rounding both ends at the output rate keeps the count consistent with the mixer's start
    // frame: start 0.5 s, stop 2.0 s at 44100 Hz gives 88200 − 22050 = 66150 frames.
    const long long frames = std::llround(stop * rate) - std::llround(start * rate);

    Muxer muxer;
    if (!muxer.open(output, error)) return false;
    auto encoder = AudioEncoder::open(
        avcodec_find_encoder_by_name("aac"), rate, channels, output.bitRatePerChannel * channels,
        muxer.context()->oformat->flags & AVFMT_GLOBALHEADER, rate, channels, error);
    if (!encoder || !muxer.start(encoder->context(), output.path, error)) return false;
    const AudioEncoder::PacketSink sink = [&](AVPacket* p, foundation::Error* e) {
        return muxer.write(p, e);
    };

    std::vector<float> chunk(std::size_t(kChunk) * channels);
    for (long long done = 0; done < frames; done += kChunk) {
        // Cancellation is checked once per chunk, so at most one chunk is encoded after it is set.
        if (cancelled) return fail(kMediaErrorCancelled, "The export was cancelled");
        const long count = long(std::min<long long>(kChunk, frames - done));
        if (!mixer->read(chunk.data(), count, error)) return false;
        if (!encoder->write(chunk.data(), count, sink, error)) return false;
        // Capped below 1 so 1 is reported only after the encoder and the file have finished.
        progress = float(std::clamp(double(done) / double(frames), 0.0, 0.99));
    }
    // The encoder's flush may still produce packets, so it must run before the muxer writes its
    // trailer.
    if (!encoder->finish(sink, error) || !muxer.finish(error)) return false;
    progress = 1.0f;
    return true;
}

}  // namespace av::detail
