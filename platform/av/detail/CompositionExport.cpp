/*
 * Exports a composition to one file holding its rendered video and, when any audio segment exists,
 * its mixed AAC audio. CompositionExporter::run clamps the time range, creates the output, adds
 * the video stream, then the audio stream, and writes the header. It then alternates between
 * stepVideo, which composes, converts and encodes one frame, and stepAudio, which encodes one
 * chunk from CompositionAudioMixer. Each round picks whichever stream is behind in time, so
 * packets reach the muxer roughly interleaved. Both streams end by flushing their encoders, and
 * only then is the trailer written.
 */
#include "platform/av/detail/CompositionExport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/av/MediaError.h"
#include "platform/av/detail/AudioEncoder.h"
#include "platform/av/detail/CompositionAudio.h"
#include "platform/av/detail/CompositionPictures.h"
#include "platform/av/detail/FFmpeg.h"
#include "platform/av/detail/Pictures.h"
#include "platform/graphics/Context.h"

namespace av::detail {

namespace {

// Audio frames mixed and encoded per audio step.
constexpr long kAudioChunk = 1024;

class CompositionExporter {
  public:
    CompositionExporter(const MutableComposition& composition,
                        const CompositionExportOptions& options, const std::atomic<bool>& cancelled,
                        std::atomic<float>& progress)
        : composition_(composition),
          options_(options),
          cancelled_(cancelled),
          progress_(progress) {}
    // Hands output_ to closeOutput on every path, including a failure part way through run.
    ~CompositionExporter() { closeOutput(output_); }

    bool run(foundation::Error* error);

  private:
    bool fail(foundation::Error* error, MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return false;
    }
    bool openVideo(foundation::Error* error);
    bool openAudio(foundation::Error* error);
    bool stepVideo(foundation::Error* error);
    bool stepAudio(foundation::Error* error);
    // Every video frame, and the final flush, goes through here to the one video stream.
    bool encode(AVFrame* frame, foundation::Error* error) {
        return encodeVideoFrame(output_, videoEncoder_.get(), frame, videoOut_, packet_.get(),
                                error);
    }

    const MutableComposition& composition_;
    const CompositionExportOptions& options_;
    const std::atomic<bool>& cancelled_;
    std::atomic<float>& progress_;

    // Seconds of the composition covered by the export, set by run before either stream opens.
    double start_ = 0, stop_ = 0;
    AVFormatContext* output_ = nullptr;
    PacketPtr packet_ = makePacket();

    std::unique_ptr<CompositionPictures> pictures_;
    std::unique_ptr<gfx::BitmapSurface> surface_;
    CodecPtr videoEncoder_;
    AVStream* videoOut_ = nullptr;
    FramePtr yuv_;
    SwsPtr scaler_;
    double frameSeconds_ = 1.0 / 30;
    // frameCount_ is the number of frames to render; framesDone_ is both the next frame's index
    // and its pts.
    long long frameCount_ = 0, framesDone_ = 0;
    bool videoDone_ = false;

    std::unique_ptr<CompositionAudioMixer> mixer_;
    std::unique_ptr<AudioEncoder> audioEncoder_;
    AVStream* audioOut_ = nullptr;
    std::vector<float> audioBuffer_;
    long long audioLeft_ = 0, audioDone_ = 0;
    // Starts true so a composition without audio never waits on an audio stream; openAudio clears
    // it.
    bool audioFinished_ = true;
};

bool CompositionExporter::openVideo(foundation::Error* error) {
    // The exporter reads the composition only while it runs.
    std::shared_ptr<const MutableComposition> composition(&composition_,
                                                          [](const MutableComposition*) {});
    // Decoded on this worker alone, as a file's export is.
    pictures_ = std::make_unique<CompositionPictures>(composition, options_.videoComposition, 1);
    const int renderW = pictures_->width(), renderH = pictures_->height();
    if (renderW == 0)
        return fail(error, kMediaErrorUnsupported, "The video composition has no render size");
    int outW = renderW, outH = renderH;
    // The output may be resized for the preset, while composition still happens at the render
    // size.
    fitToPreset(*options_.preset, outW, outH);

    MediaTime fd = pictures_->videoComposition().frameDuration();
    // A missing, zero or negative frame duration falls back to 1/30 s.
    if (!fd.isValid() || fd <= MediaTime::zero()) fd = MediaTime::make(1, 30);
    frameSeconds_ = fd.seconds();
    AVRational tick{0, 1};
    // The frame duration as a reduced fraction serves as the time base, with its inverse as the
    // frame rate: 1001/30000 s gives 30000/1001 fps.
    av_reduce(&tick.num, &tick.den, fd.value, fd.timescale, INT32_MAX);
    videoEncoder_ = openVideoEncoder(*options_.preset, outW, outH, av_inv_q(tick), tick,
                                     output_->oformat->flags & AVFMT_GLOBALHEADER, error);
    if (!videoEncoder_) return false;
    videoOut_ = avformat_new_stream(output_, nullptr);
    avcodec_parameters_from_context(videoOut_->codecpar, videoEncoder_.get());
    videoOut_->time_base = videoEncoder_->time_base;
    videoOut_->avg_frame_rate = av_inv_q(tick);
    yuv_ = makeFrame();
    yuv_->format = AV_PIX_FMT_YUV420P;
    yuv_->width = outW;
    yuv_->height = outH;
    if (av_frame_get_buffer(yuv_.get(), 0) < 0)
        return fail(error, kMediaErrorEncode, "Out of memory");
    // Frames are composed at the render size and scaled to the output size when converted to YUV.
    surface_ = std::make_unique<gfx::BitmapSurface>(renderW, renderH, 1.0);
    // The small epsilon keeps rounding error from adding a frame: 2 s at 1/30 s gives exactly 60
    // frames, not 61; at least one frame is always made.
    frameCount_ = std::max(1LL, (long long)std::ceil((stop_ - start_) / frameSeconds_ - 1e-6));
    return true;
}

bool CompositionExporter::openAudio(foundation::Error* error) {
    bool any = false;
    for (const auto& t : composition_.tracks(MediaType::Audio)) any |= !t->segments().empty();
    // With no audio segments, no audio stream is added and the file has video only.
    if (!any) return true;  // a silent composition stays silent
    mixer_ = CompositionAudioMixer::open(composition_, options_.audioMix.get(), start_, cancelled_,
                                         error);
    if (!mixer_) return false;
    const int rate = mixer_->sampleRate(), channels = mixer_->channels();
    audioEncoder_ =
        AudioEncoder::open(avcodec_find_encoder_by_name("aac"), rate, channels,
                           options_.preset->audioBitRatePerChannel * channels,
                           output_->oformat->flags & AVFMT_GLOBALHEADER, rate, channels, error);
    if (!audioEncoder_) return false;
    audioOut_ = avformat_new_stream(output_, nullptr);
    avcodec_parameters_from_context(audioOut_->codecpar, audioEncoder_->context());
    audioOut_->time_base = audioEncoder_->context()->time_base;
    audioBuffer_.resize(std::size_t(kAudioChunk) * channels);
    // Counted the same way as in the mixer, so the audio ends at the rounded stop frame.
    audioLeft_ = std::llround(stop_ * rate) - std::llround(start_ * rate);
    audioFinished_ = false;
    return true;
}

bool CompositionExporter::stepVideo(foundation::Error* error) {
    // After the last frame, a null frame is sent to ask the encoder to drain; videoDone_ is set
    // first so this happens once.
    if (framesDone_ >= frameCount_) {
        videoDone_ = true;
        return encode(nullptr, error);
    }
    // Frame times are taken from the frame index rather than summed, so no error builds up over a
    // long export.
    const double t = start_ + double(framesDone_) * frameSeconds_;
    if (!pictures_->compose(t, *surface_, error)) return false;
    if (const auto& tool = pictures_->videoComposition().animationTool())
        tool->composeFrame(*surface_, MediaTime::fromSeconds(t, 90000));
    // The encoder may still hold the previous frame's buffer, so yuv_ gets its own buffer before
    // it is overwritten.
    if (av_frame_make_writable(yuv_.get()) < 0)
        return fail(error, kMediaErrorEncode, "Out of memory");
    if (!pixelsToFrame(surface_->data(), surface_->stride(), surface_->pixelWidth(),
                       surface_->pixelHeight(), yuv_.get(), scaler_))
        return fail(error, kMediaErrorEncode, "Cannot convert the video");
    yuv_->pts = framesDone_++;
    return encode(yuv_.get(), error);
}

bool CompositionExporter::stepAudio(foundation::Error* error) {
    // Packets are rescaled from the encoder's time base to the audio stream's.
    const AudioEncoder::PacketSink sink = [this](AVPacket* p, foundation::Error* e) {
        return writePacket(output_, p, audioEncoder_->context()->time_base, audioOut_, e);
    };
    // Called once when all frames are mixed; setting audioFinished_ keeps the loop from calling it
    // again.
    if (audioLeft_ <= 0) {
        audioFinished_ = true;
        return audioEncoder_->finish(sink, error);
    }
    const long n = long(std::min<long long>(kAudioChunk, audioLeft_));
    if (!mixer_->read(audioBuffer_.data(), n, error)) return false;
    audioLeft_ -= n;
    audioDone_ += n;
    return audioEncoder_->write(audioBuffer_.data(), n, sink, error);
}

bool CompositionExporter::run(foundation::Error* error) {
    bool anyVideo = false;
    for (const auto& t : composition_.tracks(MediaType::Video)) anyVideo |= !t->segments().empty();
    if (!anyVideo) return fail(error, kMediaErrorNoVideoTrack, "The composition holds no video");
    const double total = composition_.duration().seconds();
    const TimeRange range = options_.range;
    start_ = range.isValid() ? std::max(0.0, range.start.seconds()) : 0;
    stop_ = range.isValid() ? std::min(total, range.end().seconds()) : total;
    if (stop_ <= start_)
        return fail(error, kMediaErrorUnsupported, "The time range holds nothing to export");

    // Streams must be added to this context before the file is opened and the header written.
    if (avformat_alloc_output_context2(&output_, nullptr, options_.muxer,
                                       ffmpegUrl(options_.path).c_str()) < 0)
        return fail(error, kMediaErrorUnsupported, "No muxer for the output type");
    if (!openVideo(error) || !openAudio(error)) return false;
    int rc = avio_open(&output_->pb, ffmpegUrl(options_.path).c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) return fail(error, kMediaErrorWrite, "Cannot create the file: " + errorText(rc));
    AVDictionary* opts = nullptr;
    // The faststart flag has the muxer move the index to the front of the file when it writes the
    // trailer.
    if (options_.fastStart) av_dict_set(&opts, "movflags", "+faststart", 0);
    rc = avformat_write_header(output_, &opts);
    av_dict_free(&opts);
    if (rc < 0) return fail(error, kMediaErrorWrite, "Cannot write the file: " + errorText(rc));

    const double length = stop_ - start_;
    // A rate of 1 only avoids division by zero when there is no audio; audioTime is then not used.
    const int audioRate = mixer_ ? mixer_->sampleRate() : 1;
    while (!videoDone_ || !audioFinished_) {
        if (cancelled_) return fail(error, kMediaErrorCancelled, "The export was cancelled");
        const double videoTime = double(framesDone_) * frameSeconds_;
        const double audioTime = double(audioDone_) / audioRate;
        // The stream that is behind goes next, with video winning ties, and only video runs once
        // audio has finished.
        const bool video = !videoDone_ && (audioFinished_ || videoTime <= audioTime);
        if (!(video ? stepVideo(error) : stepAudio(error))) return false;
        // Progress follows the slower stream, counting a finished stream as complete, and stays at
        // most 0.99 until the trailer is written.
        const double done =
            std::min(videoDone_ ? length : videoTime, audioFinished_ ? length : audioTime);
        progress_ = float(std::clamp(done / length, 0.0, 0.99));
    }
    rc = av_write_trailer(output_);
    // The file is closed only after the trailer is written successfully.
    if (rc >= 0) rc = avio_closep(&output_->pb);
    if (rc < 0) return fail(error, kMediaErrorWrite, "Cannot finish the file: " + errorText(rc));
    progress_ = 1.0f;
    return true;
}

}  // namespace

bool exportComposition(const MutableComposition& composition,
                       const CompositionExportOptions& options, const std::atomic<bool>& cancelled,
                       std::atomic<float>& progress, foundation::Error* error) {
    CompositionExporter exporter(composition, options, cancelled, progress);
    return exporter.run(error);
}

}  // namespace av::detail
