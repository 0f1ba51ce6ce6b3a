/*
 * Writes a movie from at most one video and one audio input, encoding each appended sample with
 * FFmpeg into a temporary file beside the target path. startWriting builds each input's Track (an
 * H.264 or MPEG-4 Visual encoder with a reusable YUV frame, or an AAC AudioEncoder), opens the
 * file and writes the header. append converts and encodes each buffer on the calling thread, and
 * finish flushes the encoders, writes the trailer and renames the temporary file onto the path.
 * One mutex guards the writer's state and every input's Track. Each failure goes through fail,
 * which records the error and deletes the temporary file.
 */
#include "platform/av/AssetWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "platform/av/MediaError.h"
#include "platform/av/detail/AudioEncoder.h"
#include "platform/av/detail/ExportPreset.h"
#include "platform/av/detail/FFmpeg.h"
#include "platform/av/detail/Pictures.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"

namespace av {

using namespace detail;

namespace {

// x264's speed presets: live sources must keep up with the camera.
constexpr const char* kLivePreset = "veryfast";
// Offline sources can take the slower preset for a better picture at the same rate.
constexpr const char* kOfflinePreset = "medium";

struct ProfileLevel {
    std::string profile;  // "main", "high", "baseline"; empty: the encoder's
    int level = 0;        // 31 for 3.1; 0: chosen from the size and rate
};

// "H264_Main_3_1" → main at 3.1; "H264_High_AutoLevel" → high, level left open.
ProfileLevel parseProfileLevel(const std::string& text) {
    // Splits on underscores: "H264_Main_3_1" gives H264, Main, 3, 1.
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, '_');) parts.push_back(part);
    ProfileLevel out;
    // Text with fewer than two parts or not starting with H264 leaves profile and level empty, so
    // the encoder picks both.
    if (parts.size() < 2 || parts[0] != "H264") return out;
    for (char c : parts[1]) out.profile.push_back(char(std::tolower((unsigned char)c)));
    // The level is read only when the third part starts with a digit: 3 and 1 give 3 × 10 + 1 =
    // 31, while "AutoLevel" leaves 0.
    if (parts.size() >= 3 && std::isdigit((unsigned char)parts[2][0])) {
        out.level = std::atoi(parts[2].c_str()) * 10;
        if (parts.size() >= 4) out.level += std::atoi(parts[3].c_str());
    }
    return out;
}

// Rounds to fixed point with the given fraction bits: 1.0 at 16 bits is 65536, -1.0 is -65536.
int32_t fixed(double v, int fractionBits) {
    return int32_t(std::lround(v * double(1 << fractionBits)));
}

}  // namespace

// An input's encoder and stream while the writer writes.
struct AssetWriterInput::Track {
    CodecPtr video;
    // Video ticks default to the capture timescale; startWriting narrows it when the encoder is
    // not libx264.
    AVRational timeBase{1, kCaptureTimescale};
    FramePtr yuv;
    SwsPtr scaler;
    // Starts below any real pts so the first picture is always taken.
    int64_t lastPts = INT64_MIN;
    // Counted so finish can fail a video track that got no picture.
    long frames = 0;
    std::unique_ptr<AudioEncoder> audio;
    // Stays -1 until a buffer with sound at or after the session start arrives.
    long long offset = -1;  // where the first sound lands, in samples
    AVStream* stream = nullptr;
    // Set by markAsFinished; append refuses every buffer afterwards.
    bool finished = false;

    // Sound packets into the file, moved to where the first sound lands.
    AudioEncoder::PacketSink audioSink(AVFormatContext* output) {
        // Offset is still -1 when no sound was taken, which shifts by 0. A first sound at 0.5 s of
        // 48000 Hz makes offset 24000, and that number is added to each packet's pts and dts.
        const long long shift = std::max(0LL, offset);
        const AVRational tb = audio->context()->time_base;
        // The sink captures the output, shift, time base and stream by value, so it holds no
        // reference to the Track.
        return [output, shift, tb, s = stream](AVPacket* p, foundation::Error* e) {
            if (p->pts != AV_NOPTS_VALUE) p->pts += shift;
            if (p->dts != AV_NOPTS_VALUE) p->dts += shift;
            return writePacket(output, p, tb, s, e);
        };
    }
};

// The open output and its temporary name; destroying it closes the output, which is why fail and
// the destructor reset it before deleting the file.
struct AssetWriter::File {
    AVFormatContext* output = nullptr;
    std::string writing;
    PacketPtr packet = makePacket();
    ~File() { closeOutput(output); }
};

AssetWriterInput::AssetWriterInput(MediaType type, VideoSettings video, AudioSettings audio)
    : type_(type), video_(std::move(video)), audio_(audio) {}

AssetWriterInput::~AssetWriterInput() = default;

std::shared_ptr<AssetWriterInput> AssetWriterInput::create(const VideoSettings& settings) {
    return std::make_shared<AssetWriterInput>(MediaType::Video, settings, AudioSettings{});
}

std::shared_ptr<AssetWriterInput> AssetWriterInput::create(const AudioSettings& settings) {
    return std::make_shared<AssetWriterInput>(MediaType::Audio, VideoSettings{}, settings);
}

// Takes the writer's lock because the Track belongs to the writer; an input whose writer is gone
// is never ready.
bool AssetWriterInput::isReadyForMoreMediaData() const {
    auto writer = writer_.lock();
    if (!writer) return false;
    std::lock_guard lock(writer->mutex_);
    return writer->status_ == AssetWriter::Status::Writing && track_ && !track_->finished;
}

bool AssetWriterInput::appendSampleBuffer(const SampleBuffer& buffer) {
    auto writer = writer_.lock();
    return writer && writer->append(*this, buffer);
}

void AssetWriterInput::markAsFinished() {
    auto writer = writer_.lock();
    if (!writer) return;
    std::lock_guard lock(writer->mutex_);
    // Before startWriting there is no Track, so marking then has no effect.
    if (track_) track_->finished = true;
}

std::shared_ptr<AssetWriter> AssetWriter::create(const std::string& path, ExportFileType type,
                                                 foundation::Error* error) {
    std::error_code ec;
    const std::filesystem::path p(path);
    // An existing file at the path is refused, so the final rename never replaces one; an error
    // from exists counts as nothing there.
    if (std::filesystem::exists(p, ec)) {
        if (error) *error = mediaError(kMediaErrorWrite, "A file is already at " + path);
        return nullptr;
    }
    // A bare file name is checked against the current folder.
    const auto folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(folder, ec)) {
        if (error) *error = mediaError(kMediaErrorWrite, "No folder for " + path);
        return nullptr;
    }
    return std::make_shared<AssetWriter>(path, type);
}

AssetWriter::AssetWriter(std::string path, ExportFileType type)
    : path_(std::move(path)), type_(type) {}

// An unfinished writing's temporary file is deleted. The name is copied first, because resetting
// file_ destroys it and closes the output before the removal.
AssetWriter::~AssetWriter() {
    if (file_) {
        std::error_code ec;
        const std::string writing = file_->writing;
        file_.reset();
        std::filesystem::remove(writing, ec);
    }
}

bool AssetWriter::canAddInput(const std::shared_ptr<AssetWriterInput>& input) const {
    // Other-type inputs are refused before locking, since the media type is fixed at creation.
    if (!input || input->mediaType() == MediaType::Other) return false;
    std::lock_guard lock(mutex_);
    // Once writing has started or failed, no input can be added.
    if (status_ != Status::Unknown) return false;
    // Refuses the same input twice and a second input of the same media type.
    return std::none_of(inputs_.begin(), inputs_.end(), [&](const auto& i) {
        return i == input || i->mediaType() == input->mediaType();
    });
}

void AssetWriter::addInput(const std::shared_ptr<AssetWriterInput>& input) {
    // A refused input is ignored silently. The writer must be owned by a shared_ptr for
    // weak_from_this; the input keeps only a weak link, so it does not keep the writer alive.
    if (!canAddInput(input)) return;
    std::lock_guard lock(mutex_);
    input->writer_ = weak_from_this();
    inputs_.push_back(input);
}

AssetWriter::Status AssetWriter::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<foundation::Error> AssetWriter::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Runs with mutex_ held. It always returns false so callers can return its result, and it closes
// the output before deleting the temporary file.
bool AssetWriter::fail(foundation::Error error) {
    status_ = Status::Failed;
    error_ = std::move(error);
    if (file_) {
        const std::string writing = file_->writing;
        file_.reset();
        std::error_code ec;
        std::filesystem::remove(writing, ec);
    }
    return false;
}

bool AssetWriter::startWriting() {
    std::lock_guard lock(mutex_);
    // Only the first call from Unknown proceeds; a second call, or one after cancelling, returns
    // false.
    if (status_ != Status::Unknown) return false;
    quietLogs();
    if (inputs_.empty())
        return fail(mediaError(kMediaErrorInvalidState, "The writer has no input"));
    auto file = std::make_unique<File>();
    // The temporary file sits in the target's folder, so the final rename stays within one folder.
    file->writing = foundation::FileManager::temporaryPathBeside(path_).string();
    if (avformat_alloc_output_context2(&file->output, nullptr, muxerName(type_),
                                       ffmpegUrl(file->writing).c_str()) < 0)
        return fail(mediaError(kMediaErrorUnsupported, "No muxer for the output type"));
    // For formats that ask for a global header, every encoder is opened with
    // AV_CODEC_FLAG_GLOBAL_HEADER.
    const bool globalHeader = file->output->oformat->flags & AVFMT_GLOBALHEADER;
    for (auto& input : inputs_) {
        auto track = std::make_unique<AssetWriterInput::Track>();
        foundation::Error err;
        if (input->mediaType() == MediaType::Video) {
            const VideoSettings& s = input->videoSettings();
            // 4:2:0 chroma halves both sides, so each side must be even and at least 2; 1919 wide
            // is refused.
            if (s.width < 2 || s.height < 2 || s.width % 2 || s.height % 2)
                return fail(mediaError(kMediaErrorUnsupported, "The video size must be even"));
            // Each check below fails the whole writer, and status stays Failed.
            const AVCodec* codec = videoEncoder();
            if (!codec)
                return fail(mediaError(kMediaErrorUnsupported, "This build has no video encoder"));
            const bool x264 = std::string(codec->name) == "libx264";
            // MPEG-4 Visual takes time bases up to 65535 only.
            if (!x264) track->timeBase = AVRational{1, 30000};
            CodecPtr c(avcodec_alloc_context3(codec));
            c->width = s.width;
            c->height = s.height;
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            c->sample_aspect_ratio = AVRational{1, 1};
            c->framerate = AVRational{30, 1};
            c->time_base = track->timeBase;
            // The default rate is 6 bits per pixel each second: 1280×720 gives 5529600 bps.
            c->bit_rate = s.averageBitRate > 0 ? s.averageBitRate : long(s.width) * s.height * 6;
            // The default key frame interval of 30 is one per second at the nominal 30 fps.
            c->gop_size = s.maxKeyFrameInterval > 0 ? s.maxKeyFrameInterval : 30;
            // Zero lets FFmpeg choose the thread count.
            c->thread_count = 0;
            if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            AVDictionary* opts = nullptr;
            if (x264) {
                const ProfileLevel pl = parseProfileLevel(s.profileLevel);
                av_dict_set(&opts, "preset",
                            input->expectsMediaDataInRealTime() ? kLivePreset : kOfflinePreset, 0);
                if (!pl.profile.empty()) av_dict_set(&opts, "profile", pl.profile.c_str(), 0);
                // The parsed level is FFmpeg's ten-times form, e.g. 31 for 3.1.
                if (pl.level > 0) c->level = pl.level;
                // Key frames no further apart than asked, scene cuts included.
                c->keyint_min = std::min(c->gop_size, 4);
            }
            // The options are freed whether or not opening succeeded.
            const int rc = avcodec_open2(c.get(), codec, &opts);
            av_dict_free(&opts);
            if (rc < 0)
                return fail(mediaError(kMediaErrorEncode,
                                       "Cannot open the video encoder: " + errorText(rc)));
            track->stream = avformat_new_stream(file->output, nullptr);
            avcodec_parameters_from_context(track->stream->codecpar, c.get());
            track->stream->time_base = c->time_base;
            track->stream->avg_frame_rate = c->framerate;
            const gfx::AffineTransform t = input->transform();
            if (!t.isIdentity()) {
                // Display matrix layout: the 2×2 part and the translation are 16.16 fixed point,
                // and the third column is 0, 0 and 1.0 in 2.30 (1 << 30).
                const int32_t matrix[9] = {fixed(t.a, 16),  fixed(t.b, 16),  0,
                                           fixed(t.c, 16),  fixed(t.d, 16),  0,
                                           fixed(t.tx, 16), fixed(t.ty, 16), 1 << 30};
                setDisplayMatrix(track->stream, matrix);
            }
            // One frame per track is reused for every picture and rewritten in place.
            track->yuv = makeFrame();
            track->yuv->format = AV_PIX_FMT_YUV420P;
            track->yuv->width = s.width;
            track->yuv->height = s.height;
            if (av_frame_get_buffer(track->yuv.get(), 0) < 0)
                return fail(mediaError(kMediaErrorEncode, "Out of memory"));
            // The encoder joins the Track only once all setup succeeded; on an earlier fail the
            // CodecPtr frees it.
            track->video = std::move(c);
        } else {
            const AudioSettings& s = input->audioSettings();
            const int rate = int(s.sampleRate);
            // The default is 64 kbps per channel: stereo gets 128000.
            const long bitRate = s.bitRate > 0 ? s.bitRate : 64000L * s.channels;
            // The input and output rate and channels are the same, so the encoder does no
            // conversion.
            track->audio = AudioEncoder::open(avcodec_find_encoder_by_name("aac"), rate, s.channels,
                                              bitRate, globalHeader, rate, s.channels, &err);
            if (!track->audio) return fail(err);
            track->stream = avformat_new_stream(file->output, nullptr);
            avcodec_parameters_from_context(track->stream->codecpar, track->audio->context());
            track->stream->time_base = track->audio->context()->time_base;
        }
        // Tracks made before a later input fails stay attached, but status is Failed, so append
        // refuses them.
        input->track_ = std::move(track);
    }
    // The file appears on disk only here, after every encoder has opened.
    int rc = avio_open(&file->output->pb, ffmpegUrl(file->writing).c_str(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return fail(mediaError(kMediaErrorWrite, "Cannot create the file: " + errorText(rc)));
    // file_ is set before the header so a failure from here on deletes the file avio_open created.
    file_ = std::move(file);
    rc = avformat_write_header(file_->output, nullptr);
    if (rc < 0)
        return fail(mediaError(kMediaErrorWrite, "Cannot write the file: " + errorText(rc)));
    status_ = Status::Writing;
    return true;
}

void AssetWriter::startSessionAtSourceTime(MediaTime time) {
    std::lock_guard lock(mutex_);
    // Only the first call counts; later times are ignored.
    if (!sessionStart_) sessionStart_ = time;
}

bool AssetWriter::append(AssetWriterInput& input, const SampleBuffer& buffer) {
    std::lock_guard lock(mutex_);
    auto* track = input.track_.get();
    // Buffers before a session start are refused without failing the writer.
    if (status_ != Status::Writing || !track || track->finished || !sessionStart_) return false;
    const double at = (buffer.presentationTime - *sessionStart_).seconds();
    foundation::Error err;
    if (input.mediaType() == MediaType::Video) {
        const auto& pixels = buffer.imageBuffer;
        if (!pixels || buffer.mediaType != MediaType::Video) return false;
        if (at < 0) return true;  // before the movie's start
        // The time in ticks: 1.5 s at 1/30000 is 45000.
        const int64_t pts = std::llround(at * track->timeBase.den / track->timeBase.num);
        // Same-tick or earlier pictures are dropped but reported as taken, so pts strictly
        // increases.
        if (pts <= track->lastPts) return true;  // a picture for a moment already shown
        // The encoder may still hold the frame's previous buffer, so it is made writable before
        // the conversion. The pixels are read as 4 bytes each, rows width × 4 apart, and scaled
        // with the track's reused scaler.
        if (av_frame_make_writable(track->yuv.get()) < 0 ||
            !pixelsToFrame(reinterpret_cast<const std::uint8_t*>(pixels->pixels.data()),
                           pixels->width * 4, pixels->width, pixels->height, track->yuv.get(),
                           track->scaler))
            return fail(mediaError(kMediaErrorEncode, "Cannot convert the picture"));
        track->yuv->pts = pts;
        if (!encodeVideoFrame(file_->output, track->video.get(), track->yuv.get(), track->stream,
                              file_->packet.get(), &err))
            return fail(err);
        // lastPts and the count advance only after a successful encode.
        track->lastPts = pts;
        ++track->frames;
        return true;
    }
    // A buffer of the wrong kind is refused without failing the writer, but a format mismatch
    // below fails it.
    if (buffer.mediaType != MediaType::Audio || !buffer.samples) return false;
    const int rate = int(input.audioSettings().sampleRate),
              channels = input.audioSettings().channels;
    if (buffer.sampleRate != rate || buffer.channels != channels)
        return fail(mediaError(kMediaErrorUnsupported, "The sound is not in the input's format"));
    long skip = 0;
    // Only the first sound sets the offset; later buffers follow it back to back, whatever their
    // own times.
    if (track->offset < 0) {
        // At -0.25 s of 48000 Hz, start is -12000: 12000 frames are skipped and offset is 0. At
        // +0.5 s nothing is skipped and offset is 24000.
        const long long start = std::llround(at * rate);
        skip = long(std::clamp<long long>(-start, 0, buffer.frameCount()));
        // A wholly early buffer leaves offset at -1, so the next buffer tries again.
        if (skip == buffer.frameCount()) return true;  // all before the movie's start
        track->offset = std::max(0LL, start);
    }
    // Samples are interleaved, so the skip moves skip × channels floats.
    if (!track->audio->write(buffer.samples->data() + size_t(skip) * channels,
                             buffer.frameCount() - skip, track->audioSink(file_->output), &err))
        return fail(err);
    return true;
}

void AssetWriter::finishWritingWithCompletionHandler(std::function<void()> handler) {
    // The worker holds its own reference, so the writer lives until finish returns.
    auto self = shared_from_this();
    foundation::DispatchQueue::global().async([self, handler = std::move(handler)] {
        self->finish();
        // The handler runs on the worker whatever the outcome; the status tells which.
        if (handler) handler();
    });
}

void AssetWriter::finish() {
    std::lock_guard lock(mutex_);
    // From Unknown the writer fails; Completed, Failed and Cancelled are left as they are.
    if (status_ != Status::Writing) {
        if (status_ == Status::Unknown)
            fail(mediaError(kMediaErrorInvalidState, "Writing never started"));
        return;
    }
    foundation::Error err;
    for (auto& input : inputs_) {
        auto* track = input->track_.get();
        if (track->video) {
            // A null frame drains the encoder's delayed packets.
            if (!encodeVideoFrame(file_->output, track->video.get(), nullptr, track->stream,
                                  file_->packet.get(), &err)) {
                fail(err);
                return;
            }
            // Frames are counted again after draining, so a track that got none fails here.
            if (track->frames == 0) {
                fail(mediaError(kMediaErrorInvalidState, "No frame was written"));
                return;
            }
        } else if (track->audio) {
            // Remaining sound is flushed through a sink with the same shift as the earlier
            // packets.
            if (!track->audio->finish(track->audioSink(file_->output), &err)) {
                fail(err);
                return;
            }
        }
    }
    int rc = av_write_trailer(file_->output);
    // The I/O is closed only when the trailer was written; either error fails and deletes the
    // file.
    if (rc >= 0) rc = avio_closep(&file_->output->pb);
    if (rc < 0) {
        fail(mediaError(kMediaErrorWrite, "Cannot finish the file: " + errorText(rc)));
        return;
    }
    std::error_code ec;
    // The temporary file takes the target name only now; a failed rename deletes it through fail.
    std::filesystem::rename(file_->writing, path_, ec);
    if (ec) {
        fail(mediaError(kMediaErrorWrite, "Cannot finish the file: " + ec.message()));
        return;
    }
    // file_ is cleared after the rename, so no later reset or destructor removes anything.
    file_.reset();
    status_ = Status::Completed;
}

void AssetWriter::cancelWriting() {
    std::lock_guard lock(mutex_);
    // Writing that has not finished or failed is failed, which deletes its file, and the status is
    // then overwritten to Cancelled.
    if (status_ == Status::Completed || status_ == Status::Failed) return;
    fail(mediaError(kMediaErrorCancelled, "Writing was cancelled"));
    status_ = Status::Cancelled;
}

}  // namespace av
