#include "platform/av/detail/CompositionAudio.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/av/detail/AudioDecoder.h"
#include "platform/av/detail/AudioEncoder.h"
#include "platform/av/detail/FFmpeg.h"

namespace av::detail {

namespace {

constexpr long kChunk = 1024;

// A segment in output frames.
struct Piece {
    const CompositionTrackSegment* segment;
    long long from, to;  // output frames [from, to)
    double sourceStart;  // seconds of the source at `from`
};

// Plays one composition track forward as frames of the output format.
class TrackReader {
  public:
    TrackReader(std::vector<Piece> pieces, int rate, int channels,
                const std::atomic<bool>& cancelled)
        : pieces_(std::move(pieces)), rate_(rate), channels_(channels), cancelled_(cancelled) {}

    // Adds `count` frames starting at output frame `at` into mix.
    bool addInto(float* mix, long long at, long count, foundation::Error* error) {
        const long long end = at + count;
        while (at < end) {
            while (next_ < pieces_.size() && pieces_[next_].to <= at) {
                decoder_.reset();
                ++next_;
            }
            if (next_ >= pieces_.size()) return true;  // silence to the end
            const Piece& piece = pieces_[next_];
            if (piece.from >= end) return true;
            if (piece.from > at) {  // a gap of silence first
                at = piece.from;
                continue;
            }
            if (!decoder_) {
                decoder_ = AudioDecoder::open(piece.segment->sourceUrl, rate_, channels_, error,
                                              &cancelled_);
                if (!decoder_) return false;
                if (piece.sourceStart > 0) decoder_->seek(piece.sourceStart);
                sourceDone_ = false;
            }
            const long want = long(std::min(end, piece.to) - at);
            buffer_.resize(std::size_t(want) * channels_);
            long got = 0;
            while (!sourceDone_ && got < want) {
                const long n = decoder_->read(buffer_.data() + std::size_t(got) * channels_,
                                              want - got, error);
                if (n < 0) return false;
                if (n == 0) sourceDone_ = true;  // the rest of the range is silence
                got += n;
            }
            float* out = mix + std::size_t(at - (end - count)) * channels_;
            for (long i = 0; i < got * channels_; ++i) out[i] += buffer_[std::size_t(i)];
            at += want;
        }
        return true;
    }

  private:
    std::vector<Piece> pieces_;
    int rate_, channels_;
    const std::atomic<bool>& cancelled_;
    std::size_t next_ = 0;
    std::unique_ptr<AudioDecoder> decoder_;
    bool sourceDone_ = false;
    std::vector<float> buffer_;
};

class Muxer {
  public:
    ~Muxer() {
        if (!ctx_) return;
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
        av_packet_rescale_ts(packet, from_, stream_->time_base);
        packet->stream_index = stream_->index;
        const int rc = av_interleaved_write_frame(ctx_, packet);
        if (rc < 0) return fail(error, kMediaErrorWrite, "Cannot write the file: " + errorText(rc));
        return true;
    }
    bool finish(foundation::Error* error) {
        int rc = av_write_trailer(ctx_);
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

bool renderCompositionAudio(const MutableComposition& composition,
                            const CompositionAudioOutput& output,
                            const std::atomic<bool>& cancelled, std::atomic<float>& progress,
                            foundation::Error* error) {
    auto fail = [&](MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return false;
    };
    // The output takes the first source's rate (where AAC can) and the most
    // channels any source has, up to two.
    int rate = 0, channels = 1;
    for (const auto& track : composition.tracks(MediaType::Audio)) {
        for (const auto& segment : track->segments()) {
            auto asset = Asset::open(segment.sourceUrl, error);
            if (!asset) return false;
            const AssetTrack* source = asset->firstTrack(MediaType::Audio);
            if (!source) return fail(kMediaErrorNoAudioTrack, "No audio in " + segment.sourceUrl);
            if (rate == 0) rate = source->sampleRate;
            channels = std::max(channels, std::clamp(source->channelCount, 1, 2));
        }
    }
    if (rate == 0) return fail(kMediaErrorNoAudioTrack, "The composition holds no audio");
    if (!aacEncoderTakesRate(rate)) rate = 44100;

    const double total = composition.duration().seconds();
    const double start = output.range.isValid() ? std::max(0.0, output.range.start.seconds()) : 0;
    const double stop =
        output.range.isValid() ? std::min(total, output.range.end().seconds()) : total;
    if (stop <= start)
        return fail(kMediaErrorUnsupported, "The time range holds nothing to export");
    const long long first = std::llround(start * rate), last = std::llround(stop * rate);

    std::vector<std::unique_ptr<TrackReader>> readers;
    for (const auto& track : composition.tracks(MediaType::Audio)) {
        std::vector<Piece> pieces;
        for (const auto& segment : track->segments()) {
            Piece p{&segment, std::llround(segment.targetRange.start.seconds() * rate),
                    std::llround(segment.targetRange.end().seconds() * rate),
                    segment.sourceRange.start.seconds()};
            if (p.from < first) {  // the export starts inside this piece
                const long long cut = std::min(p.to, first) - p.from;
                p.from += cut;
                p.sourceStart += double(cut) / rate;
            }
            pieces.push_back(p);
        }
        readers.push_back(
            std::make_unique<TrackReader>(std::move(pieces), rate, channels, cancelled));
    }

    Muxer muxer;
    if (!muxer.open(output, error)) return false;
    auto encoder = AudioEncoder::open(
        avcodec_find_encoder_by_name("aac"), rate, channels, output.bitRatePerChannel * channels,
        muxer.context()->oformat->flags & AVFMT_GLOBALHEADER, rate, channels, error);
    if (!encoder || !muxer.start(encoder->context(), output.path, error)) return false;
    const AudioEncoder::PacketSink sink = [&](AVPacket* p, foundation::Error* e) {
        return muxer.write(p, e);
    };

    std::vector<float> mix(std::size_t(kChunk) * channels);
    for (long long at = first; at < last; at += kChunk) {
        if (cancelled) return fail(kMediaErrorCancelled, "The export was cancelled");
        const long count = long(std::min<long long>(kChunk, last - at));
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (auto& reader : readers)
            if (!reader->addInto(mix.data(), at, count, error)) return false;
        if (!encoder->write(mix.data(), count, sink, error)) return false;
        progress = float(std::clamp(double(at - first) / double(last - first), 0.0, 0.99));
    }
    if (!encoder->finish(sink, error) || !muxer.finish(error)) return false;
    progress = 1.0f;
    return true;
}

}  // namespace av::detail
