/*
 * Exports a media asset or a composition to a new file and tracks the export's status for any
 * thread. A shared session holds the source, preset and output settings. exportAsynchronously
 * hands one run to the global dispatch queue. run waits out any test hold, checks the file type
 * against the preset, and has write pick one of three routes: audio rendering of a composition, a
 * full composition export, or Exporter, which decodes a plain asset and re-encodes it. Output goes
 * to a temporary path beside the final one and is renamed only on success. Status and error sit in
 * State under its mutex; the cancel flag and progress are atomics the worker touches without it.
 */
#include "platform/av/ExportSession.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>

#include "platform/av/ExportSessionTesting.h"
#include "platform/av/detail/AudioDecoder.h"
#include "platform/av/detail/AudioEncoder.h"
#include "platform/av/detail/CompositionAudio.h"
#include "platform/av/detail/CompositionExport.h"
#include "platform/av/detail/ExportPreset.h"
#include "platform/av/detail/FFmpeg.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"

namespace av {

using namespace detail;

namespace {

using Preset = ExportPreset;

// Returns null for an unknown name. create rejects such names before constructing a session, and
// the constructors, write and supportedFileTypes dereference the result without a check.
const Preset* findPreset(const std::string& name) {
    return findExportPreset(name);
}

// One export, on the worker thread.
class Exporter {
  public:
    // Writes to `writing`; the session's output path only names the result.
    Exporter(const Preset& preset, const ExportSession& session, std::string writing,
             const std::atomic<bool>& cancelled, std::atomic<float>& progress)
        : preset_(preset),
          session_(session),
          writing_(std::move(writing)),
          cancelled_(cancelled),
          progress_(progress) {}
    // Runs on every exit from run, failures included, so output_ is handed to closeOutput
    // whichever step stopped the export, even if it was never allocated.
    ~Exporter() { closeOutput(output_); }

    // Returns false with *error set on failure. progress_ reaches 1 only after the trailer is
    // written and the file is closed.
    bool run(foundation::Error* error);

  private:
    // Returns false so callers can write `return fail(...)`; a null error only drops the message.
    bool fail(foundation::Error* error, MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return false;
    }
    bool openVideo(foundation::Error* error);
    bool openAudio(foundation::Error* error);
    bool openOutput(foundation::Error* error);
    bool stepVideo(foundation::Error* error);
    bool stepAudio(foundation::Error* error);
    bool encodeVideo(AVFrame* frame, foundation::Error* error);
    bool writePacket(AVPacket* packet, AVRational from, AVStream* to, foundation::Error* error);
    bool convertFrame(const AVFrame* in, foundation::Error* error);

    const Preset& preset_;
    const ExportSession& session_;
    const std::string writing_;
    const std::atomic<bool>& cancelled_;
    std::atomic<float>& progress_;

    // end_ stays infinite when neither the time range nor the asset's duration bounds it.
    double start_ = 0, end_ = 0;  // seconds of the source
    InputPtr input_;
    AVFormatContext* output_ = nullptr;

    int videoIndex_ = -1;
    CodecPtr videoDecoder_;
    CodecPtr videoEncoder_;
    AVStream* videoOut_ = nullptr;
    SwsPtr scaler_;
    FramePtr picture_;
    // The lowest value, so the first frame's computed pts passes the monotonic check unchanged.
    int64_t lastPts_ = std::numeric_limits<int64_t>::min();
    // The done flags start true, so a stream that is never opened counts as finished in run's
    // loop.
    bool videoDone_ = true;
    double videoTime_ = 0;

    std::unique_ptr<AudioDecoder> audioDecoder_;
    std::unique_ptr<AudioEncoder> audioEncoder_;
    AVStream* audioOut_ = nullptr;
    std::vector<float> audioBuffer_;
    // Frames still allowed before the range ends. It is the largest long long when the end is
    // unbounded.
    long long audioFramesLeft_ = 0;
    // Frames handed to the encoder; dividing by the sample rate gives the audio clock that run
    // weighs against videoTime_.
    long long audioFramesDone_ = 0;
    bool audioDone_ = true;

    PacketPtr packet_ = makePacket();
    FramePtr frame_ = makeFrame();
};

bool Exporter::openVideo(foundation::Error* error) {
    // Needs a valid videoIndex_ and an allocated output_, which openOutput makes, because a stream
    // is added to output_ here.
    AVStream* in = input_->streams[videoIndex_];
    // Decoded on this worker alone: the encoder's threads already use the
    // machine, and codec threads would hand every frame across threads.
    videoDecoder_ = openDecoder(in, 1);
    if (!videoDecoder_)
        return fail(error, kMediaErrorDecode,
                    "No decoder for the video of " + session_.asset()->url());
    int outW = in->codecpar->width, outH = in->codecpar->height;
    fitToPreset(preset_, outW, outH);
    // avg_frame_rate is used when it is known (num > 0); otherwise r_frame_rate.
    AVRational rate = in->avg_frame_rate.num > 0 ? in->avg_frame_rate : in->r_frame_rate;
    videoEncoder_ = openVideoEncoder(preset_, outW, outH, rate, in->time_base,
                                     output_->oformat->flags & AVFMT_GLOBALHEADER, error);
    if (!videoEncoder_) return false;
    AVCodecContext* c = videoEncoder_.get();
    videoOut_ = avformat_new_stream(output_, nullptr);
    // The encoder's parameters go onto the output stream so the header describes what will be
    // muxed. packets are later rescaled from the encoder's time base.
    avcodec_parameters_from_context(videoOut_->codecpar, c);
    videoOut_->time_base = c->time_base;
    videoOut_->avg_frame_rate = c->framerate;
    // Frames are scaled but not turned, so the source's display matrix is copied to keep the
    // picture upright on playback.
    if (const int32_t* matrix = displayMatrix(in)) setDisplayMatrix(videoOut_, matrix);
    // One YUV420P frame at output size, allocated once and reused as the scaler's target for every
    // frame.
    picture_ = makeFrame();
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = outW;
    picture_->height = outH;
    if (av_frame_get_buffer(picture_.get(), 0) < 0)
        return fail(error, kMediaErrorEncode, "Out of memory");
    videoDone_ = false;
    return true;
}

bool Exporter::openAudio(foundation::Error* error) {
    const AssetTrack* track = session_.asset()->firstTrack(MediaType::Audio);
    if (!track) return true;  // a silent video stays silent
    // When the AAC encoder does not take the source rate, 44100 is used, and the decoder is asked
    // for that rate.
    const int rate = aacEncoderTakesRate(track->sampleRate) ? track->sampleRate : 44100;
    // Output is mono or stereo: 6 channels become 2, and 0 becomes 1.
    const int channels = std::clamp(track->channelCount, 1, 2);
    audioDecoder_ = AudioDecoder::open(session_.asset()->url(), rate, channels, error, &cancelled_);
    if (!audioDecoder_) return false;
    // Audio is read from its own decoder, so it is positioned at the range start separately from
    // the video seek in run.
    if (start_ > 0) audioDecoder_->seek(start_);
    // The bit rate scales with the channel count: a per-channel rate of 64000 gives 128000 for
    // stereo.
    audioEncoder_ =
        AudioEncoder::open(avcodec_find_encoder_by_name("aac"), rate, channels,
                           preset_.audioBitRatePerChannel * channels,
                           output_->oformat->flags & AVFMT_GLOBALHEADER, rate, channels, error);
    if (!audioEncoder_) return false;
    audioOut_ = avformat_new_stream(output_, nullptr);
    avcodec_parameters_from_context(audioOut_->codecpar, audioEncoder_->context());
    audioOut_->time_base = audioEncoder_->context()->time_base;
    // Room for 1024 frames of `channels` samples, the most stepAudio reads per call.
    audioBuffer_.resize(size_t(1024) * channels);
    // The range length in sample frames: 2.5 s at 44100 gives 110250.
    audioFramesLeft_ = std::isfinite(end_) ? std::llround((end_ - start_) * rate)
                                           : std::numeric_limits<long long>::max();
    audioDone_ = false;
    return true;
}

bool Exporter::writePacket(AVPacket* packet, AVRational from, AVStream* to,
                           foundation::Error* error) {
    return detail::writePacket(output_, packet, from, to, error);
}

bool Exporter::encodeVideo(AVFrame* frame, foundation::Error* error) {
    return encodeVideoFrame(output_, videoEncoder_.get(), frame, videoOut_, packet_.get(), error);
}

bool Exporter::convertFrame(const AVFrame* in, foundation::Error* error) {
    AVFrame* out = picture_.get();
    // The encoder may still hold a reference to picture_'s buffers from the last frame sent.
    // Making it writable first keeps that frame intact.
    if (av_frame_make_writable(out) < 0) return fail(error, kMediaErrorEncode, "Out of memory");
    // The cached context is reused while sizes and formats match and is replaced otherwise.
    // release and reset pass ownership through the call.
    scaler_.reset(sws_getCachedContext(scaler_.release(), in->width, in->height,
                                       AVPixelFormat(in->format), out->width, out->height,
                                       AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) return fail(error, kMediaErrorEncode, "Cannot scale the video");
    sws_scale(scaler_.get(), in->data, in->linesize, 0, in->height, out->data, out->linesize);
    return true;
}

bool Exporter::stepVideo(foundation::Error* error) {
    AVStream* in = input_->streams[videoIndex_];
    // Each call reads one packet and drains every frame that packet yields, so run can switch
    // streams between calls.
    int rc = av_read_frame(input_.get(), packet_.get());
    const bool atEnd = rc < 0;
    // A failed read counts as the end when it is AVERROR_EOF or the I/O reports end of file. Any
    // other error fails the export.
    if (atEnd && rc != AVERROR_EOF && !avio_feof(input_->pb))
        return fail(error, kMediaErrorDecode, "Cannot read the video: " + errorText(rc));
    if (!atEnd && packet_->stream_index != videoIndex_) {
        av_packet_unref(packet_.get());
        return true;
    }
    // At the end a null packet puts the decoder into draining so its held frames come out.
    rc = avcodec_send_packet(videoDecoder_.get(), atEnd ? nullptr : packet_.get());
    av_packet_unref(packet_.get());
    // EAGAIN, EOF and damaged data are let through, so one bad packet does not stop the export.
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && rc != AVERROR_INVALIDDATA)
        return fail(error, kMediaErrorDecode, "Cannot decode the video: " + errorText(rc));
    // Frame times are measured from the stream's start_time, matching the range, which counts from
    // zero.
    const double origin =
        in->start_time != AV_NOPTS_VALUE ? in->start_time * av_q2d(in->time_base) : 0;
    while (avcodec_receive_frame(videoDecoder_.get(), frame_.get()) >= 0) {
        const int64_t ts = frame_->best_effort_timestamp;
        const double t = (ts == AV_NOPTS_VALUE ? 0 : ts * av_q2d(in->time_base)) - origin;
        // Frames before start_ come from the backward seek to a key frame and are dropped. For
        // example, start 3 s with a key frame at 2 s drops the frames from 2.0 s on. A frame at or
        // past end_ sets videoTime_ to the full length, so the step below finishes the stream.
        if (t < start_ - 1e-6 || t >= end_ - 1e-6) {
            av_frame_unref(frame_.get());
            if (t >= end_ - 1e-6) videoTime_ = end_ - start_;
            continue;
        }
        videoTime_ = t - start_;
        const bool ok = convertFrame(frame_.get(), error);
        av_frame_unref(frame_.get());
        if (!ok) return false;
        AVCodecContext* c = videoEncoder_.get();
        // The source-relative time in the encoder's ticks: 1.5 s at 1/30 gives 45.
        int64_t pts = std::llround(videoTime_ / av_q2d(c->time_base));
        // pts must rise strictly. If two frames round to 45, the second gets 46.
        if (pts <= lastPts_) pts = lastPts_ + 1;
        lastPts_ = pts;
        picture_->pts = pts;
        if (!encodeVideo(picture_.get(), error)) return false;
    }
    // Once input runs out or the range is covered, a null frame flushes the encoder's remaining
    // packets.
    if (atEnd || videoTime_ >= end_ - start_ - 1e-6) {
        videoDone_ = true;
        return encodeVideo(nullptr, error);
    }
    return true;
}

bool Exporter::stepAudio(foundation::Error* error) {
    // Routes the encoder's packets to the audio stream, converting from the encoder's time base.
    const AudioEncoder::PacketSink sink = [this](AVPacket* p, foundation::Error* e) {
        return writePacket(p, audioEncoder_->context()->time_base, audioOut_, e);
    };
    // Reads up to 1024 frames. With nothing left in the range it skips the read and takes the
    // finishing path.
    long n = audioFramesLeft_ > 0 ? audioDecoder_->read(audioBuffer_.data(), 1024, error) : 0;
    if (n < 0) return false;
    // Trims the last read to the range: 300 frames left and 1024 read writes 300.
    n = long(std::min<long long>(n, audioFramesLeft_));
    // Zero means either the decoder has ended or the range is used up; either way the encoder is
    // flushed once.
    if (n == 0) {
        audioDone_ = true;
        return audioEncoder_->finish(sink, error);
    }
    audioFramesLeft_ -= n;
    audioFramesDone_ += n;
    return audioEncoder_->write(audioBuffer_.data(), n, sink, error);
}

// Only allocates the muxer context by format. The file itself is opened in run after both streams
// exist.
bool Exporter::openOutput(foundation::Error* error) {
    const std::string& path = session_.outputPath();
    // writing_ is derived from the output path, so an empty path is refused here.
    if (path.empty()) return fail(error, kMediaErrorWrite, "No output path");
    // The muxer reopens the file by name to move the index to the front.
    if (avformat_alloc_output_context2(&output_, nullptr, muxerName(session_.outputFileType()),
                                       ffmpegUrl(writing_).c_str()) < 0)
        return fail(error, kMediaErrorUnsupported, "No muxer for the output type");
    return true;
}

// Order matters: the output context exists before openVideo and openAudio add streams to it, and
// the file is opened and the header written only after both are set.
bool Exporter::run(foundation::Error* error) {
    const auto& asset = session_.asset();
    input_ = openInput(asset->url(), error, &cancelled_);
    if (!input_) return false;
    const double total = asset->duration().isValid() ? asset->duration().seconds() : 0;
    const TimeRange range = session_.timeRange();
    start_ = range.isValid() ? std::max(0.0, range.start.seconds()) : 0;
    end_ = range.isValid() ? range.end().seconds() : std::numeric_limits<double>::infinity();
    // The range end is cut to the asset's length: 5–20 s on a 12 s asset exports 5–12 s. An
    // unknown duration gives total 0 and leaves end_ as it is.
    if (total > 0) end_ = std::min(end_, total);
    // An empty or reversed range fails before any output context exists.
    if (end_ <= start_)
        return fail(error, kMediaErrorUnsupported, "The time range holds nothing to export");

    if (!openOutput(error)) return false;
    if (preset_.video) {
        videoIndex_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex_ < 0)
            return fail(error, kMediaErrorNoVideoTrack, "No video in " + asset->url());
        // Only video packets are wanted from this input; the sound is read through AudioDecoder.
        for (unsigned i = 0; i < input_->nb_streams; ++i)
            if (int(i) != videoIndex_) input_->streams[i]->discard = AVDISCARD_ALL;
        if (!openVideo(error)) return false;
        if (start_ > 0) {
            AVStream* in = input_->streams[videoIndex_];
            // The seek goes backward to a key frame at or before start_, and stepVideo drops the
            // frames that precede it.
            av_seek_frame(input_.get(), videoIndex_, int64_t(start_ / av_q2d(in->time_base)),
                          AVSEEK_FLAG_BACKWARD);
        }
    }
    if (!openAudio(error)) return false;
    // Both flags are still true only when no stream opened, for instance an audio preset on an
    // asset without sound.
    if (videoDone_ && audioDone_)
        return fail(error, kMediaErrorNoAudioTrack, "Nothing to export in " + asset->url());

    const std::string& path = session_.outputPath();
    // The file is created only after every stream is set up, so earlier failures create nothing at
    // writing_.
    int rc = avio_open(&output_->pb, ffmpegUrl(writing_).c_str(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return fail(error, kMediaErrorWrite, "Cannot create " + path + ": " + errorText(rc));
    AVDictionary* opts = nullptr;
    if (session_.shouldOptimizeForNetworkUse()) av_dict_set(&opts, "movflags", "+faststart", 0);
    rc = avformat_write_header(output_, &opts);
    av_dict_free(&opts);
    if (rc < 0) return fail(error, kMediaErrorWrite, "Cannot write " + path + ": " + errorText(rc));

    const double length = end_ - start_;
    // The rate is 1 without audio only to keep the division defined. audioDone_ is then true and
    // audioTime is not used.
    const int audioRate = audioEncoder_ ? audioEncoder_->context()->sample_rate : 1;
    while (!videoDone_ || !audioDone_) {
        if (cancelled_) return fail(error, kMediaErrorCancelled, "The export was cancelled");
        const double audioTime = double(audioFramesDone_) / audioRate;
        // Steps whichever stream is behind, so packets interleave. With video at 1.00 s and audio
        // at 0.98 s, audio goes next.
        const bool video = !videoDone_ && (audioDone_ || videoTime_ <= audioTime);
        if (!(video ? stepVideo(error) : stepAudio(error))) return false;
        // Progress follows the slower stream and stops at 0.99 until the trailer is written. An
        // unbounded length leaves progress unchanged.
        double done = std::min(videoDone_ ? length : videoTime_, audioDone_ ? length : audioTime);
        if (std::isfinite(length) && length > 0)
            progress_ = float(std::clamp(done / length, 0.0, 0.99));
    }
    rc = av_write_trailer(output_);
    if (rc < 0)
        return fail(error, kMediaErrorWrite, "Cannot finish " + path + ": " + errorText(rc));
    // The file is closed here, so the rename in ExportSession::run moves a complete file.
    rc = avio_closep(&output_->pb);
    if (rc < 0)
        return fail(error, kMediaErrorWrite, "Cannot finish " + path + ": " + errorText(rc));
    progress_ = 1.0f;
    return true;
}

// What holdExports sets; exports waiting on it are woken by a release or by
// their own cancel.
struct ExportHold {
    std::mutex mutex;
    std::condition_variable changed;
    // Set only through holdExports; read by waiting exports under mutex.
    bool held = false;
};

ExportHold& exportHold() {
    static auto* hold = new ExportHold();  // never destroyed: exports may outlive main
    return *hold;
}

void waitWhileHeld(const std::atomic<bool>& cancelled) {
    auto& hold = exportHold();
    std::unique_lock lock(hold.mutex);
    // The predicate is rechecked on each wake, so spurious wakeups are harmless. A cancel ends the
    // wait even while held.
    hold.changed.wait(lock, [&] { return !hold.held || cancelled; });
}

// cancelled is set outside hold.mutex. Taking the mutex before notifying keeps a waiter that has
// just tested the predicate from missing this wake.
void wakeHeldExports() {
    auto& hold = exportHold();
    std::lock_guard lock(hold.mutex);
    hold.changed.notify_all();
}

}  // namespace

namespace testing {
// Letting go of the hold wakes every waiting export at once.
void holdExports(bool held) {
    auto& hold = exportHold();
    std::lock_guard lock(hold.mutex);
    hold.held = held;
    hold.changed.notify_all();
}
}  // namespace testing

struct ExportSession::State {
    // Atomic because Exporter and the helpers poll it on the worker without the mutex.
    std::atomic<bool> cancelled{false};
    std::atomic<float> progress{0};
    mutable std::mutex mutex;
    // Goes Unknown, then Waiting, Exporting and one of the final three; cancelExport can skip
    // straight to Cancelled.
    Status status = Status::Unknown;
    std::optional<foundation::Error> error;
    // Marks that exportAsynchronously has run, so a second call does nothing.
    bool started = false;
};

std::vector<std::string> ExportSession::allExportPresets() {
    std::vector<std::string> out;
    // Names come in preset-table order.
    for (auto* p = exportPresetsBegin(); p != exportPresetsEnd(); ++p) out.push_back(p->name);
    return out;
}

std::vector<std::string> ExportSession::exportPresetsCompatibleWithAsset(const Asset& asset) {
    std::vector<std::string> out;
    // Video presets need both a video track and a video encoder in this build.
    const bool video = asset.firstTrack(MediaType::Video) && videoEncoder();
    const bool audio = asset.firstTrack(MediaType::Audio) != nullptr;
    for (auto* p = exportPresetsBegin(); p != exportPresetsEnd(); ++p)
        if (p->video ? video : audio) out.push_back(p->name);
    return out;
}

std::vector<std::string> ExportSession::exportPresetsCompatibleWithAsset(
    const MutableComposition& composition) {
    // A track counts only if it has segments; an empty track adds nothing to export.
    auto filled = [&](MediaType type) {
        for (const auto& t : composition.tracks(type))
            if (!t->segments().empty()) return true;
        return false;
    };
    const bool video = filled(MediaType::Video) && videoEncoder();
    const bool audio = filled(MediaType::Audio);
    std::vector<std::string> out;
    for (auto* p = exportPresetsBegin(); p != exportPresetsEnd(); ++p)
        if (p->video ? video : audio) out.push_back(p->name);
    return out;
}

std::shared_ptr<ExportSession> ExportSession::create(std::shared_ptr<Asset> asset,
                                                     const std::string& preset) {
    if (!asset || !findPreset(preset)) return nullptr;
    auto compatible = exportPresetsCompatibleWithAsset(*asset);
    // A preset that does not fit the asset gives no session, as the header promises.
    if (std::find(compatible.begin(), compatible.end(), preset) == compatible.end()) return nullptr;
    return std::make_shared<ExportSession>(std::move(asset), preset);
}

std::shared_ptr<ExportSession> ExportSession::create(
    std::shared_ptr<MutableComposition> composition, const std::string& preset) {
    if (!composition || !findPreset(preset)) return nullptr;
    // An empty composition fails when it runs, saying so.
    auto compatible = exportPresetsCompatibleWithAsset(*composition);
    // A zero-length composition skips the fit check; the export fails later, when it runs.
    const bool empty = composition->duration() == MediaTime::zero();
    if (!empty && std::find(compatible.begin(), compatible.end(), preset) == compatible.end())
        return nullptr;
    // The session keeps a copy, so later edits to the caller's composition do not change the
    // export.
    return std::make_shared<ExportSession>(composition->copy(), preset);
}

std::string ExportSession::videoEncoderName() {
    const AVCodec* c = videoEncoder();
    return c ? c->name : "";
}

ExportSession::ExportSession(std::shared_ptr<Asset> asset, std::string preset)
    : asset_(std::move(asset)), preset_(std::move(preset)), state_(std::make_unique<State>()) {
    // An audio-only preset defaults to M4A; the default Mpeg4 would fail the file-type check in
    // run.
    if (!findPreset(preset_)->video) fileType_ = ExportFileType::M4a;
}

ExportSession::ExportSession(std::shared_ptr<MutableComposition> composition, std::string preset)
    : composition_(std::move(composition)),
      preset_(std::move(preset)),
      state_(std::make_unique<State>()) {
    if (!findPreset(preset_)->video) fileType_ = ExportFileType::M4a;
}

ExportSession::~ExportSession() = default;

bool ExportSession::write(const std::string& writing, foundation::Error* error) {
    State& s = *state_;
    const Preset& preset = *findPreset(preset_);
    // An audio-only preset with a composition or mix renders the sound alone; a plain asset is
    // first turned into a one-asset composition.
    if (!preset.video && (composition_ || audioMix_)) {
        auto source = composition_ ? composition_ : compositionOfAsset(*asset_);
        detail::CompositionAudioOutput output{writing, muxerName(fileType_),
                                              preset.audioBitRatePerChannel, timeRange_};
        return detail::renderCompositionAudio(*source, audioMix_.get(), output, s.cancelled,
                                              s.progress, error);
    }
    // Any composition, audio mix or video composition takes the composition exporter. That
    // includes an audio preset whose only extra is a video composition.
    if (composition_ || audioMix_ || videoComposition_) {
        auto source = composition_ ? composition_ : compositionOfAsset(*asset_);
        detail::CompositionExportOptions options{
            writing,    muxerName(fileType_), &preset,
            timeRange_, optimizeForNetwork_,  videoComposition_,
            audioMix_};
        return detail::exportComposition(*source, options, s.cancelled, s.progress, error);
    }
    // Left: a plain asset with a video preset, or an audio preset with none of the extras, which
    // Exporter handles directly.
    Exporter exporter(preset, *this, writing, s.cancelled, s.progress);
    return exporter.run(error);
}

std::vector<ExportFileType> ExportSession::supportedFileTypes() const {
    if (findPreset(preset_)->video) return {ExportFileType::Mpeg4, ExportFileType::QuickTime};
    return {ExportFileType::M4a};
}

void ExportSession::exportAsynchronously(std::function<void()> completion) {
    {
        std::lock_guard lock(state_->mutex);
        // A repeated call returns without running, and its completion is not called.
        if (state_->started) return;  // one export per session
        state_->started = true;
        // A status already Cancelled by an earlier cancelExport is kept.
        if (state_->status == Status::Unknown) state_->status = Status::Waiting;
    }
    // The captured pointer keeps the session alive until the worker's run and completion end.
    // shared_from_this needs the session to be owned by a shared_ptr, as create's are.
    auto self = shared_from_this();
    foundation::DispatchQueue::global().async([self, completion = std::move(completion)] {
        self->run();
        if (completion) completion();
    });
}

void ExportSession::run() {
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        // A cancel that came before the worker started ends the run here without touching the file
        // system.
        if (s.cancelled) {
            s.status = Status::Cancelled;
            return;
        }
        s.status = Status::Exporting;
    }
    // Blocks only while a test holds exports and this export is not cancelled.
    waitWhileHeld(s.cancelled);
    foundation::Error err;
    bool ok;
    const auto types = supportedFileTypes();
    // The file type is checked here, not in setOutputFileType, so a mismatch is reported as a
    // failed export.
    if (std::find(types.begin(), types.end(), fileType_) == types.end()) {
        err = mediaError(kMediaErrorUnsupported, "This preset cannot write that file type");
        ok = false;
    } else {
        // A crash mid-export must not leave a cut-off file under the final name.
        const auto writing = foundation::FileManager::temporaryPathBeside(outputPath_);
        ok = write(writing, &err);  // the file is closed before the rename
        std::error_code ec;
        if (ok) {
            // Renaming over outputPath_ replaces any existing file in one step.
            std::filesystem::rename(writing, outputPath_, ec);
            if (ec) {
                ok = false;
                err = mediaError(kMediaErrorWrite, "Cannot write " + outputPath_);
            }
        }
        // The error code absorbs a missing temporary file, such as when setup failed before the
        // file was created.
        if (!ok) std::filesystem::remove(writing, ec);
    }
    std::lock_guard lock(s.mutex);
    if (ok) {
        s.status = Status::Completed;
    } else if (s.cancelled) {
        s.status = Status::Cancelled;
    } else {
        s.status = Status::Failed;
        s.error = err;
    }
}

void ExportSession::cancelExport() {
    std::lock_guard lock(state_->mutex);
    state_->cancelled = true;
    // Before the start the status is final at once. After it, the worker sees the flag and sets
    // the status itself.
    if (!state_->started) state_->status = Status::Cancelled;
    // Releases this export if it is parked in waitWhileHeld.
    wakeHeldExports();
}

ExportSession::Status ExportSession::status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

float ExportSession::progress() const {
    // Read without the mutex; the worker writes it as it goes.
    return state_->progress;
}

std::optional<foundation::Error> ExportSession::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

}  // namespace av
