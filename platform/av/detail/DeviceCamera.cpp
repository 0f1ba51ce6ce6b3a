// Cameras that are V4L2 devices, read through FFmpeg's device library.
extern "C" {
#include <libavdevice/avdevice.h>
}

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "platform/av/detail/CameraSource.h"
#include "platform/av/detail/FFmpeg.h"
#include "platform/av/detail/Pictures.h"
#include "platform/foundation/RunLoop.h"

namespace av::detail {

namespace {

// The result of opening a device: the demuxer on the node, a decoder for its best video stream and
// that stream's index; an empty input means the open failed.
struct Opened {
    InputPtr input;
    CodecPtr decoder;
    int stream = -1;
};

// Asks the device for the largest size up to `max`; it answers with what it has.
Opened openDevice(const std::string& node, gfx::Size max, foundation::Error* error) {
    // Device formats are registered once per process through call_once, as cameras may be opened
    // from several threads.
    quietLogs();
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
    Opened o;
    // A build of FFmpeg without the video4linux2 input gives an empty result with an unsupported
    // error.
    const AVInputFormat* format = av_find_input_format("video4linux2");
    if (!format) {
        if (error)
            *error = mediaError(kMediaErrorUnsupported, "This build cannot read V4L2 cameras");
        return o;
    }
    // The size and 30 fps are requests passed as input options; the device may choose another
    // mode, so callers read the real size from the opened stream.
    AVDictionary* opts = nullptr;
    const std::string size = std::to_string(int(max.width)) + "x" + std::to_string(int(max.height));
    av_dict_set(&opts, "video_size", size.c_str(), 0);
    av_dict_set(&opts, "framerate", "30", 0);
    AVFormatContext* ctx = nullptr;
    int rc = avformat_open_input(&ctx, node.c_str(), format, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        if (error)
            *error = mediaError(kMediaErrorFileNotFound,
                                "The camera " + node + " cannot be opened: " + errorText(rc));
        return o;
    }
    o.input.reset(ctx);
    // Without a video stream or a decoder for it the input is reset, so callers detect every
    // failure by an empty input alone.
    o.stream = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (o.stream >= 0) o.decoder = openDecoder(ctx->streams[o.stream], 1);
    if (!o.decoder) {
        if (error)
            *error = mediaError(kMediaErrorDecode, "The camera " + node + " gives no pictures");
        o.input.reset();
    }
    return o;
}

// The largest size up to max with the device's own shape, sides even.
gfx::Size fitted(int w, int h, gfx::Size max) {
    // Scales down only, keeping the device's shape: 1280×720 within 640×480 gives scale 0.5 and
    // 640×360; each side is then floored to even and kept at least 2.
    const double scale = std::min({1.0, max.width / w, max.height / h});
    return {double(std::max(2, int(w * scale) / 2 * 2)),
            double(std::max(2, int(h * scale) / 2 * 2))};
}

// One camera on a device node; frameSize and canOpen open the device briefly, while start opens it
// and hands it to a worker thread that decodes until stop.
class DeviceCamera final : public CameraSource {
  public:
    explicit DeviceCamera(std::string node) : node_(std::move(node)) {}
    ~DeviceCamera() override { stop(); }

    gfx::Size frameSize(gfx::Size max) const override {
        // Known sizes are kept: a running camera cannot be opened a second time.
        std::lock_guard lock(sizesMutex_);
        const auto key = std::pair{int(max.width), int(max.height)};
        if (auto it = sizes_.find(key); it != sizes_.end()) return it->second;
        Opened o = openDevice(node_, max, nullptr);
        // When the device cannot be opened the requested maximum is returned and nothing is
        // cached, so a later call retries.
        if (!o.input) return max;
        const auto* par = o.input->streams[o.stream]->codecpar;
        return sizes_[key] = fitted(par->width, par->height, max);
    }
    bool canOpen(foundation::Error* error) const override {
        // A probe at 640×480 whose opened handles are discarded at once; only success matters.
        return openDevice(node_, {640, 480}, error).input != nullptr;
    }

    bool start(gfx::Size max, FrameSink sink, foundation::Error* error) override {
        // Any earlier worker is stopped and joined before the device is opened again, so only one
        // worker reads at a time.
        stop();
        Opened o = openDevice(node_, max, error);
        if (!o.input) return false;
        // The flag is cleared only once the open succeeded and before the thread starts; the
        // thread takes the Opened handles by move.
        stopping_ = false;
        worker_ = std::thread([this, o = std::move(o), max, sink = std::move(sink)]() mutable {
            read(o, max, sink);
        });
        return true;
    }

    void stop() override {
        // The read loop sees the flag only between reads, so a blocked av_read_frame delays the
        // join until it returns.
        stopping_ = true;
        if (worker_.joinable()) worker_.join();
    }

  private:
    // Reads packets until stopping_ is set or a read fails. Each decoded frame is stamped with the
    // main run loop's clock, scaled to fit max and handed to the sink as a pixel buffer. The
    // scaler is reused across frames.
    void read(Opened& o, gfx::Size max, const FrameSink& sink) {
        PacketPtr packet = makePacket();
        FramePtr frame = makeFrame();
        SwsPtr scaler;
        while (!stopping_) {
            if (av_read_frame(o.input.get(), packet.get()) < 0) break;
            if (packet->stream_index == o.stream &&
                avcodec_send_packet(o.decoder.get(), packet.get()) >= 0) {
                while (avcodec_receive_frame(o.decoder.get(), frame.get()) >= 0) {
                    const double now = foundation::RunLoop::main().now();
                    const gfx::Size size = fitted(frame->width, frame->height, max);
                    Picture picture;
                    if (frameToPicture(frame.get(), int(size.width), int(size.height), picture,
                                       scaler) &&
                        !stopping_) {
                        auto pixels = std::make_shared<gfx::PixelBuffer>();
                        pixels->width = picture.width;
                        pixels->height = picture.height;
                        pixels->pixels = std::move(picture.pixels);
                        sink(std::move(pixels), now);
                    }
                    // The reused frame and packet are unreferenced after each use so they do not
                    // keep earlier buffers.
                    av_frame_unref(frame.get());
                }
            }
            av_packet_unref(packet.get());
        }
    }

    const std::string node_;
    mutable std::mutex sizesMutex_;
    mutable std::map<std::pair<int, int>, gfx::Size> sizes_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace

std::unique_ptr<CameraSource> makeDeviceCamera(std::string node) {
    return std::make_unique<DeviceCamera>(std::move(node));
}

// Lists /dev entries whose names start with video, in sorted order. If /dev cannot be read, ec
// absorbs the error and the list is empty.
std::vector<std::string> workingDeviceNodes() {
    std::vector<std::string> nodes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) == 0) nodes.push_back(entry.path().string());
    }
    std::sort(nodes.begin(), nodes.end());
    // A node is tried once: a camera in use cannot be opened again to check it.
    static std::mutex mutex;
    static std::map<std::string, bool> works;
    std::lock_guard lock(mutex);
    std::vector<std::string> working;
    for (const auto& node : nodes) {
        auto known = works.find(node);
        if (known == works.end()) {
            Opened o = openDevice(node, {640, 480}, nullptr);
            PacketPtr packet = makePacket();
            // A node counts as working only if it opens at 640×480 and yields one packet; failures
            // are remembered as well as successes.
            known = works.emplace(node, o.input && av_read_frame(o.input.get(), packet.get()) >= 0)
                        .first;
        }
        if (known->second) working.push_back(node);
    }
    return working;
}

}  // namespace av::detail
