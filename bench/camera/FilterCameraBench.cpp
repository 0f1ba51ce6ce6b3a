// The filter camera's preview work per frame on its capture queue: a
// 1280 × 720 camera frame through a look (or none), its centre cut to the
// drawable's shape and drawn into the 1334 × 750 drawable of a full-screen
// preview at scale 2. At 30 frames/s the queue has 33 ms per frame for this
// and the movie writer's filtering and encoding together; the aim here is
// under 10 ms.
#include <benchmark/benchmark.h>

#include <random>

#include "camera/KTCaptureGeometry.h"
#include "camera/KTPhotoFilters.h"
#include "camera/KTSharedContext.h"

namespace {

std::shared_ptr<const gfx::PixelBuffer> cameraFrame() {
    auto frame = std::make_shared<gfx::PixelBuffer>(1280, 720);
    std::mt19937 noise(7);
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
            const std::uint32_t bar = 0x202020u * std::uint32_t(1 + x * 7 / frame->width);
            frame->pixels[std::size_t(y) * frame->width + x] =
                0xFF000000u | ((bar + (noise() & 0x0F0F0F)) & 0xFFFFFF);
        }
    return frame;
}

void previewFrame(benchmark::State& state, const char* look) {
    const auto frame = cameraFrame();
    const auto filter = KTPhotoFilters::filterForDisplayName(look);
    const gfx::Rect drawable{0, 0, 1334, 750};
    auto& context = KTSharedContext::shared();
    for (auto _ : state) {
        const auto output = filter ? filter->apply(frame) : frame;
        const auto crop = CenterCropRect({0, 0, 1280, 720}, drawable);
        benchmark::DoNotOptimize(context.drawImage(output, crop, drawable.size, 2));
    }
}

BENCHMARK_CAPTURE(previewFrame, none, "无")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(previewFrame, noir, "黑白")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
