#include "platform/av/detail/CameraSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "platform/av/Asset.h"
#include "platform/av/FrameSource.h"
#include "platform/av/MediaError.h"
#include "platform/av/detail/Pictures.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Context.h"

namespace av::detail {

namespace {

constexpr double kFrameRate = 30;

// A camera whose frames follow the main run loop's clock: frame k is due at
// start + k/30 and is made on the camera's own queue.
class PacedCamera : public CameraSource {
  public:
    bool start(gfx::Size max, FrameSink sink, foundation::Error* error) override {
        if (!canOpen(error)) return false;
        stop();
        auto run = std::make_shared<Run>();
        run->size = frameSize(max);
        run->sink = std::move(sink);
        run->start = foundation::RunLoop::main().now();
        {
            std::lock_guard lock(mutex_);
            run_ = run;
        }
        schedule(run, 1);
        return true;
    }

    void stop() override {
        std::shared_ptr<Run> run;
        {
            std::lock_guard lock(mutex_);
            run.swap(run_);
        }
        if (!run) return;
        run->stopped = true;
        foundation::RunLoop::main().cancel(run->timer);
        // A frame being made finishes before stop returns; later ones see the flag.
        if (!queue_.isCurrent()) queue_.sync([] {});
    }

    ~PacedCamera() override { stop(); }

  protected:
    struct Run {
        gfx::Size size;
        FrameSink sink;
        double start = 0;
        long made = 0;  // frames handed to the queue
        foundation::RunLoop::TimerId timer = 0;
        std::atomic<bool> stopped{false};
    };
    // Draws frame `number` into `out` (w × h of the run's size).
    virtual void draw(long number, double seconds, gfx::PixelBuffer& out) = 0;

  private:
    void schedule(const std::shared_ptr<Run>& run, long next) {
        const double at = run->start + double(next) / kFrameRate;
        std::weak_ptr<Run> weak = run;
        run->timer = foundation::RunLoop::main().scheduleAt(at, [this, weak] {
            auto r = weak.lock();
            if (r && !r->stopped) tick(r);
        });
    }

    void tick(const std::shared_ptr<Run>& run) {
        const double now = foundation::RunLoop::main().now();
        // The clock's doubles are coarse this far from 1970: a frame is due a
        // hair early rather than never.
        const long due = long(std::floor((now - run->start) * kFrameRate + 1e-3));
        for (long k = run->made + 1; k <= due; ++k) {
            const double t = run->start + double(k) / kFrameRate;
            queue_.async([this, run, k, t] {
                if (run->stopped) return;
                auto pixels =
                    std::make_shared<gfx::PixelBuffer>(int(run->size.width), int(run->size.height));
                draw(k, double(k) / kFrameRate, *pixels);
                if (!run->stopped) run->sink(std::move(pixels), t);
            });
        }
        run->made = std::max(run->made, due);
        schedule(run, run->made + 1);
    }

    std::mutex mutex_;
    std::shared_ptr<Run> run_;
    foundation::DispatchQueue queue_{"com.zorvel.camera"};
};

// Digits of 3 × 5 cells, one row per 3 bits, top row first.
constexpr std::uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9,
                                       0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

std::uint32_t argb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

void fillRect(gfx::PixelBuffer& p, int x0, int y0, int x1, int y1, std::uint32_t c) {
    x0 = std::clamp(x0, 0, p.width), x1 = std::clamp(x1, 0, p.width);
    y0 = std::clamp(y0, 0, p.height), y1 = std::clamp(y1, 0, p.height);
    for (int y = y0; y < y1; ++y)
        std::fill(p.pixels.begin() + long(y) * p.width + x0,
                  p.pixels.begin() + long(y) * p.width + x1, c);
}

class PatternCamera final : public PacedCamera {
  public:
    explicit PatternCamera(bool front) : front_(front) {}
    ~PatternCamera() override { stop(); }
    gfx::Size frameSize(gfx::Size max) const override { return max; }
    bool canOpen(foundation::Error*) const override { return true; }
    void setTorch(bool on) override { torch_ = on; }
    void setFocusMark(std::optional<gfx::Point> point) override {
        std::lock_guard lock(mark_);
        focus_ = point;
    }

  protected:
    void draw(long number, double, gfx::PixelBuffer& p) override {
        static const std::uint32_t kBack[7] = {
            argb(235, 235, 235), argb(235, 235, 16), argb(16, 235, 235), argb(16, 235, 16),
            argb(235, 16, 235),  argb(235, 16, 16),  argb(16, 16, 235)};
        static const std::uint32_t kFront[7] = {
            argb(250, 210, 180), argb(230, 150, 120), argb(200, 110, 90), argb(160, 80, 120),
            argb(110, 70, 150),  argb(70, 90, 170),   argb(40, 60, 110)};
        const std::uint32_t* bars = front_ ? kFront : kBack;
        const int w = p.width, h = p.height, barsBottom = h * 2 / 3;
        for (int i = 0; i < 7; ++i) fillRect(p, w * i / 7, 0, w * (i + 1) / 7, barsBottom, bars[i]);
        fillRect(p, 0, barsBottom, w, h, front_ ? argb(60, 30, 40) : argb(24, 24, 24));

        // The marker crosses the upper half once every four seconds.
        const int side = std::max(4, h / 8);
        const int x = int((number % 120) * (w - side) / 119), y = h / 4 - side / 2;
        fillRect(p, x, y, x + side, y + side, argb(0, 0, 0));
        fillRect(p, x + side / 4, y + side / 4, x + side - side / 4, y + side - side / 4,
                 argb(255, 255, 255));

        // The frame number in the dark band.
        const int cell = std::max(1, h / 60);
        const std::string digits = std::to_string(number);
        for (size_t d = 0; d < digits.size(); ++d) {
            const std::uint16_t glyph = kDigits[digits[d] - '0'];
            const int gx = cell * 2 + int(d) * cell * 4, gy = barsBottom + cell * 2;
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (glyph >> (14 - row * 3 - col) & 1)
                        fillRect(p, gx + col * cell, gy + row * cell, gx + (col + 1) * cell,
                                 gy + (row + 1) * cell, argb(255, 255, 255));
        }

        std::optional<gfx::Point> focus;
        {
            std::lock_guard lock(mark_);
            focus = focus_;
        }
        if (focus) {
            const int fx = int(focus->x * w), fy = int(focus->y * h), arm = std::max(6, h / 20);
            const std::uint32_t yellow = argb(255, 220, 0);
            fillRect(p, fx - arm, fy - 1, fx + arm, fy + 1, yellow);
            fillRect(p, fx - 1, fy - arm, fx + 1, fy + arm, yellow);
        }
        // Sensor grain, new in every frame, as a real camera picture has.
        std::uint32_t seed = std::uint32_t(number) * 2654435761u + (front_ ? 1 : 2);
        for (auto& px : p.pixels) {
            seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
            auto grain = [&](int shift) {
                const int v = int(px >> shift & 0xFF) + int(seed >> shift & 0x1F) - 16;
                return std::uint32_t(std::clamp(v, 0, 255)) << shift;
            };
            px = 0xFF000000u | grain(16) | grain(8) | grain(0);
        }
        if (torch_) {
            // The torch lights the scene: every channel 40% of the way to white.
            for (auto& px : p.pixels) {
                const std::uint32_t r = px >> 16 & 0xFF, g = px >> 8 & 0xFF, b = px & 0xFF;
                px = argb(std::uint8_t(r + (255 - r) * 2 / 5), std::uint8_t(g + (255 - g) * 2 / 5),
                          std::uint8_t(b + (255 - b) * 2 / 5));
            }
        }
    }

  private:
    const bool front_;
    std::atomic<bool> torch_{false};
    std::mutex mark_;
    std::optional<gfx::Point> focus_;
};

// A file stands for the scene in front of a phone held upright: the sensor,
// mounted a quarter-turn from the screen, sees it turned, and the front one
// also mirrored, so that the portrait connection (mirroring the front camera,
// as the record screen does) turns it back to the file as it plays.
class FileCamera final : public PacedCamera {
  public:
    FileCamera(std::string path, bool front) : path_(std::move(path)), front_(front) {}
    ~FileCamera() override { stop(); }
    gfx::Size frameSize(gfx::Size max) const override { return max; }
    bool canOpen(foundation::Error* error) const override {
        auto asset = Asset::open(path_, error);
        if (asset && !asset->firstTrack(MediaType::Video)) {
            if (error) *error = mediaError(kMediaErrorNoVideoTrack, "No pictures in " + path_);
            return false;
        }
        return asset != nullptr;
    }

  protected:
    void draw(long, double seconds, gfx::PixelBuffer& p) override {
        if (!frames_) {
            auto asset = Asset::open(path_);
            if (asset) frames_ = FrameSource::make(asset, 1);
            if (!frames_) return;  // black, as a camera that lost its file
        }
        const double length = frames_->asset()->duration().seconds();
        const double t = length > 0 ? std::fmod(seconds, length) : 0;
        auto image = frames_->frameAt(MediaTime::fromSeconds(t, 600));
        if (!image) return;
        // The upright picture, as tall as the sensor's frame is wide.
        const int w = p.height, h = p.width;
        std::vector<std::uint32_t> upright;
        if (image->pixelWidth() == w && image->pixelHeight() == h &&
            image->orientation() == gfx::ImageOrientation::Up) {
            upright = image->pixels().pixels;  // already the frame's size
        } else {
            // Fills the frame, the overflow cut off evenly.
            const gfx::Size s = image->size();
            const double scale = std::max(w / s.width, h / s.height);
            const gfx::Rect to{(w - s.width * scale) / 2, (h - s.height * scale) / 2,
                               s.width * scale, s.height * scale};
            gfx::BitmapSurface surface(w, h);
            surface.context().drawImage(*image, to);
            upright.resize(std::size_t(w) * h);
            for (int y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    surface.data() + size_t(y) * surface.stride());
                std::copy(row, row + w, upright.begin() + long(y) * w);
            }
        }
        // The connection turns a quarter clockwise, then mirrors the front
        // camera: a quarter back (the front one mirrored first) undoes that.
        turnPixels(upright.data(), w, h, front_ ? 90 : 270, front_, p.pixels.data());
        for (auto& px : p.pixels) px |= 0xFF000000u;
    }

  private:
    const std::string path_;
    const bool front_;
    std::shared_ptr<FrameSource> frames_;
};

}  // namespace

std::unique_ptr<CameraSource> makePatternCamera(bool front) {
    return std::make_unique<PatternCamera>(front);
}

std::unique_ptr<CameraSource> makeFileCamera(std::string path, bool front) {
    return std::make_unique<FileCamera>(std::move(path), front);
}

}  // namespace av::detail
