#pragma once

// FFmpeg for the media layer's sources only; never include from a public header.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <memory>
#include <string>

#include "platform/av/MediaError.h"
#include "platform/av/MediaTime.h"

namespace av::detail {

struct FormatInputDeleter {
    void operator()(AVFormatContext* c) const;
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using InputPtr = std::unique_ptr<AVFormatContext, FormatInputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

inline PacketPtr makePacket() {
    return PacketPtr(av_packet_alloc());
}
inline FramePtr makeFrame() {
    return FramePtr(av_frame_alloc());
}

std::string errorText(int averror);
// FFmpeg's own console chatter is not ours to print: call before using it.
void quietLogs();

// A local path or a URL ("file://…", "http://…") as FFmpeg takes it.
std::string ffmpegUrl(const std::string& pathOrUrl);
bool isRemoteUrl(const std::string& pathOrUrl);
// The file system path of a local path or file URL; empty for a remote URL.
std::string localPath(const std::string& pathOrUrl);

// Opens a container and reads its stream info. The format is found from the
// bytes alone: a name's extension never decides it. `interrupt`, when given,
// aborts blocking network reads once it becomes true.
InputPtr openInput(const std::string& pathOrUrl, foundation::Error* error,
                   const std::atomic<bool>* interrupt = nullptr);

// Opens a decoder for a stream; none when the build has no decoder for it.
CodecPtr openDecoder(const AVStream* stream, int threads = 1);

MediaTime toMediaTime(int64_t ts, AVRational tb);
// The rotation in the stream's display matrix, in degrees clockwise (0, 90, 180, 270).
int streamRotation(const AVStream* stream);
// The stream's display matrix (nine 32-bit values); none when it has none.
const int32_t* displayMatrix(const AVStream* stream);
void setDisplayMatrix(AVStream* stream, const int32_t* matrix);

// A channel layout for a count, the default one.
AVChannelLayout defaultLayout(int channels);
// The codec context's layout, made concrete where the file left it unspecified.
AVChannelLayout concreteLayout(const AVChannelLayout& layout);

}  // namespace av::detail
