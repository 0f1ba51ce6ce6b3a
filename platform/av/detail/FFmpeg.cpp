/*
 * Wraps FFmpeg for the media layer: opening inputs and decoders, converting times, reading display
 * matrices and filling in channel layouts. openInput turns a path or URL into a probed
 * AVFormatContext with its stream info read. It feeds that context through a DownloadReader over
 * an item's running Download, or else through avio_open2, and in both cases attaches the I/O as
 * custom I/O so the bytes alone choose the format. FormatInputDeleter and closeIo free that I/O
 * together, telling the two kinds apart by the read callback. The remaining functions are small
 * conversions: quarter-turn rotation, timestamps to MediaTime, and concrete channel layouts.
 */
#include "platform/av/detail/FFmpeg.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/av/detail/Download.h"

namespace av::detail {

namespace {

// Reads an item's running download (custom I/O of its own).
struct DownloadReader {
    // The reader keeps the shared download alive. pos is the byte offset of the next read; read
    // and seek move it.
    std::shared_ptr<Download> download;
    // Passed on to every Download::read call; it may be null.
    const std::atomic<bool>* interrupt = nullptr;
    std::int64_t pos = 0;

    // Maps Download::read results to AVIO codes: 0 becomes end of file, kStarved becomes EAGAIN,
    // and any other negative value becomes EIO. Only a positive count advances pos.
    static int read(void* opaque, std::uint8_t* buf, int size) {
        auto* r = static_cast<DownloadReader*>(opaque);
        const long n = r->download->read(r->pos, buf, size, r->interrupt);
        if (n == 0) return AVERROR_EOF;
        if (n == Download::kStarved) return AVERROR(EAGAIN);
        if (n < 0) return AVERROR(EIO);
        r->pos += n;
        return int(n);
    }

    // AVSEEK_SIZE returns the total. A size query or an end-relative seek fails with ENOSYS while
    // the total is unknown (negative). AVSEEK_FORCE is masked off. Example: with pos 100, SEEK_CUR
    // by -40 sets pos to 60. A target below 0 gives EINVAL. Targets past the total are accepted.
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* r = static_cast<DownloadReader*>(opaque);
        const std::int64_t total = r->download->total();
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                return total >= 0 ? total : AVERROR(ENOSYS);
            case SEEK_SET:
                break;
            case SEEK_CUR:
                offset += r->pos;
                break;
            case SEEK_END:
                if (total < 0) return AVERROR(ENOSYS);
                offset += total;
                break;
            default:
                return AVERROR(EINVAL);
        }
        if (offset < 0) return AVERROR(EINVAL);
        r->pos = offset;
        return offset;
    }
};

// Builds a read-only context (write flag 0, no write callback) over a 32 KiB av_malloc buffer,
// with a heap DownloadReader as opaque. If allocation fails, both are freed and null is returned.
// On success, closeIo frees them.
AVIOContext* openDownloadReader(std::shared_ptr<Download> download,
                                const std::atomic<bool>* interrupt) {
    constexpr int kBuffer = 32 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    if (!buffer) return nullptr;
    auto* reader = new DownloadReader{std::move(download), interrupt, 0};
    AVIOContext* pb = avio_alloc_context(buffer, kBuffer, 0, reader, DownloadReader::read, nullptr,
                                         DownloadReader::seek);
    if (!pb) {
        av_free(buffer);
        delete reader;
    }
    return pb;
}

// Recognizes a DownloadReader context by its read_packet callback, then frees the reader, the
// buffer the context now holds, and the context itself. Any other context came from avio_open2 and
// goes through avio_closep. Null does nothing, and pb ends up null either way.
void closeIo(AVIOContext*& pb) {
    if (!pb) return;
    if (pb->read_packet == DownloadReader::read) {
        delete static_cast<DownloadReader*>(pb->opaque);
        av_freep(&pb->buffer);
        avio_context_free(&pb);
    } else {
        avio_closep(&pb);
    }
}

// A non-zero result tells FFmpeg to abort the blocking call. A null flag never interrupts.
int interruptCallback(void* opaque) {
    auto* flag = static_cast<const std::atomic<bool>*>(opaque);
    return flag && flag->load() ? 1 : 0;
}

}  // namespace

// The static initializer runs the level change on the first call only. C++ static initialization
// makes this thread-safe.
void quietLogs() {
    // FFmpeg's own console chatter is not ours to print.
    static bool once = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)once;
}

// pb must be read before avformat_close_input, because with AVFMT_FLAG_CUSTOM_IO FFmpeg leaves it
// open.
void FormatInputDeleter::operator()(AVFormatContext* c) const {
    // Custom I/O stays ours to free.
    AVIOContext* pb = (c->flags & AVFMT_FLAG_CUSTOM_IO) ? c->pb : nullptr;
    avformat_close_input(&c);
    closeIo(pb);
}

std::string errorText(int averror) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(averror, buf, sizeof buf);
    return buf;
}

bool isRemoteUrl(const std::string& s) {
    auto scheme = s.find("://");
    if (scheme == std::string::npos) return false;
    return s.compare(0, scheme, "file") != 0;
}

namespace {

// Each % followed by two hex digits becomes one byte, so "a%20b" becomes "a b". A % without two
// hex digits after it is kept as is.
std::string percentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
            std::isxdigit((unsigned char)s[i + 2])) {
            out.push_back(char(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

std::string localPath(const std::string& s) {
    if (s.rfind("file://", 0) != 0) return isRemoteUrl(s) ? std::string() : s;
    std::string path = s.substr(7);
    if (path.rfind("localhost/", 0) == 0) path.erase(0, 9);
    // File URLs come both escaped and as the bare path; an existing path wins.
    std::error_code ec;
    // Decoding only when the raw path is missing keeps real names that contain '%'. When neither
    // path exists, the raw one is returned.
    if (path.find('%') != std::string::npos && !std::filesystem::exists(path, ec)) {
        std::string decoded = percentDecoded(path);
        if (std::filesystem::exists(decoded, ec)) return decoded;
    }
    return path;
}

// File URLs become "file:" plus the decoded file system path from localPath. Other URLs pass
// through unchanged.
std::string ffmpegUrl(const std::string& s) {
    if (s.rfind("file://", 0) == 0) return "file:" + localPath(s);
    if (s.find("://") != std::string::npos) return s;
    // A plain path; "file:" keeps a colon in a name from reading as a protocol.
    return "file:" + s;
}

// Steps in order: check a local file exists, open the I/O, probe the format from its bytes, open
// with custom I/O, read the stream info, then reject still pictures and containers without audio
// or video. Each failure fills error when it is given and returns an empty pointer.
InputPtr openInput(const std::string& pathOrUrl, foundation::Error* error,
                   const std::atomic<bool>* interrupt) {
    quietLogs();
    auto fail = [&](MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return InputPtr();
    };
    // Checking a local file first reports a missing file as kMediaErrorFileNotFound before FFmpeg
    // opens anything.
    const bool remote = isRemoteUrl(pathOrUrl);
    if (!remote) {
        std::string local = localPath(pathOrUrl);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(local, ec))
            return fail(kMediaErrorFileNotFound, "No media file at " + local);
    }

    // The const_cast is needed only because the callback's opaque field is non-const.
    // interruptCallback only loads the flag.
    AVIOInterruptCB cb{interruptCallback, const_cast<std::atomic<bool>*>(interrupt)};
    AVDictionary* opts = nullptr;
    if (remote) {
        // The timeout and reconnect options apply to remote URLs only, and only avio_open2 uses
        // them; the download reader ignores opts.
        av_dict_set(&opts, "rw_timeout", "20000000", 0);  // microseconds
        av_dict_set(&opts, "reconnect", "1", 0);
    }
    AVIOContext* pb = nullptr;
    // A remote URL with a running Download reads through it; everything else goes through
    // avio_open2. A failed reader allocation is reported as ENOMEM.
    int rc = 0;
    // An item's download serves every reader of its URL.
    if (auto download = remote ? Download::find(pathOrUrl) : nullptr)
        rc = (pb = openDownloadReader(std::move(download), interrupt)) ? 0 : AVERROR(ENOMEM);
    else
        rc = avio_open2(&pb, ffmpegUrl(pathOrUrl).c_str(), AVIO_FLAG_READ, &cb, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        return fail(remote ? kMediaErrorNetwork : kMediaErrorFileNotFound,
                    "Cannot open " + pathOrUrl + ": " + errorText(rc));
    }
    // Probe with no file name so only the content decides.
    const AVInputFormat* fmt = nullptr;
    // No context owns pb yet, so each failure from here until avformat_open_input must close it by
    // hand.
    rc = av_probe_input_buffer2(pb, &fmt, "", nullptr, 0, 0);
    if (rc < 0 || !fmt) {
        closeIo(pb);
        return fail(kMediaErrorNotMedia, "Not a media file we can read: " + pathOrUrl);
    }
    AVFormatContext* ctx = avformat_alloc_context();
    // Setting pb and AVFMT_FLAG_CUSTOM_IO before opening makes FFmpeg use this I/O without closing
    // it. FormatInputDeleter relies on that flag.
    ctx->pb = pb;
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    ctx->interrupt_callback = cb;
    // Passing fmt skips a second probe.
    rc = avformat_open_input(&ctx, "", fmt, nullptr);
    if (rc < 0) {
        // avformat_open_input frees the context on failure, not custom I/O.
        closeIo(pb);
        return fail(kMediaErrorNotMedia,
                    "Not a media file we can read: " + pathOrUrl + " (" + errorText(rc) + ")");
    }
    // From here on, the InputPtr frees both ctx and pb, so later failures need no manual cleanup.
    InputPtr input(ctx);
    rc = avformat_find_stream_info(ctx, nullptr);
    if (rc < 0)
        return fail(kMediaErrorNotMedia,
                    "Cannot read the streams of " + pathOrUrl + ": " + errorText(rc));
    // A still picture (JPEG, PNG…) is an image, not media to play.
    const std::string name = fmt->name;
    // image2 and the *_pipe demuxers, such as png_pipe, are FFmpeg's still-image readers.
    if (name == "image2" || (name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0))
        return fail(kMediaErrorNotMedia, "A picture, not audio or video: " + pathOrUrl);
    // Only audio or video streams count; a file with only subtitle or data streams is refused.
    bool anyMedia = false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        auto type = ctx->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO) anyMedia = true;
    }
    if (!anyMedia) return fail(kMediaErrorNotMedia, "No audio or video in " + pathOrUrl);
    return input;
}

// Any failure returns an empty pointer, and CodecPtr frees a half-built context. pkt_timebase lets
// the decoder read packet timestamps in the stream's own base.
CodecPtr openDecoder(const AVStream* stream, int threads) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return {};
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) return {};
    if (avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return {};
    ctx->pkt_timebase = stream->time_base;
    ctx->thread_count = threads;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return {};
    return ctx;
}

// A 1/den base stays exact; any other base is rescaled to 1/600000. Example: ts 30 in 1001/30000
// is 1.001 s, which is 600600 ticks.
MediaTime toMediaTime(int64_t ts, AVRational tb) {
    if (ts == AV_NOPTS_VALUE || tb.den <= 0) return MediaTime::invalid();
    if (tb.num == 1) return MediaTime::make(ts, tb.den);
    return MediaTime::make(av_rescale_q(ts, tb, AVRational{1, 600000}), 600000);
}

// libavformat 61 moved side data into codecpar; older versions keep it on the stream. Both paths
// return nine int32 values or null.
const int32_t* displayMatrix(const AVStream* stream) {
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    const AVPacketSideData* sd =
        av_packet_side_data_get(stream->codecpar->coded_side_data,
                                stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    return sd ? reinterpret_cast<const int32_t*>(sd->data) : nullptr;
#else
    return reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
#endif
}

// If allocation fails, the stream is left without a matrix.
void setDisplayMatrix(AVStream* stream, const int32_t* matrix) {
    constexpr size_t kSize = sizeof(int32_t) * 9;
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    AVPacketSideData* sd = av_packet_side_data_new(&stream->codecpar->coded_side_data,
                                                   &stream->codecpar->nb_coded_side_data,
                                                   AV_PKT_DATA_DISPLAYMATRIX, kSize, 0);
    if (sd) std::memcpy(sd->data, matrix, kSize);
#else
    uint8_t* data = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, kSize);
    if (data) std::memcpy(data, matrix, kSize);
#endif
}

// av_display_rotation_get gives counterclockwise degrees, so the value is negated, wrapped to
// 0…359, and rounded to a quarter turn. Examples: 46 becomes 90, 44 becomes 0, and 316 gives (361
// / 90) % 4 = 0. A NaN from a degenerate matrix gives 0.
int streamRotation(const AVStream* stream) {
    const int32_t* matrix = displayMatrix(stream);
    if (!matrix) return 0;
    double ccw = av_display_rotation_get(matrix);
    if (std::isnan(ccw)) return 0;
    int cw = int(std::lround(-ccw));
    cw = ((cw % 360) + 360) % 360;
    // Only quarter turns are meaningful for pictures; round to the nearest.
    return ((cw + 45) / 90 % 4) * 90;
}

// A count of 0 or less gives mono.
AVChannelLayout defaultLayout(int channels) {
    AVChannelLayout l;
    av_channel_layout_default(&l, channels > 0 ? channels : 1);
    return l;
}

// An unspecified order or a zero count gets the default layout for that count. Otherwise the
// result is a copy, which the caller frees with av_channel_layout_uninit.
AVChannelLayout concreteLayout(const AVChannelLayout& layout) {
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || layout.nb_channels <= 0)
        return defaultLayout(layout.nb_channels);
    AVChannelLayout copy;
    av_channel_layout_copy(&copy, &layout);
    return copy;
}

}  // namespace av::detail
