// The record screen's picture path side by side with the ffmpeg command-line
// tool, in one run: 10 s of a 640 × 480 clip at 30 frames/s, read unpaced (a
// file camera on a manual clock moved 10 s at once), stood upright and
// mirrored, skin-smoothed, colour-multiplied and written live to H.264 Main
// 3.1 at 2 Mbit/s with key frames at most 16 apart. ffmpeg does the same with
// `transpose` (upright and mirrored at once), `bilateral` at our smoothing's
// spread on all planes, `colorchannelmixer` and libx264 with the same preset,
// bit rate, key-frame interval and profile. The pair reports
// "ours_over_ffmpeg"; the aim is at most 1.2. Then the CPU milliseconds of one
// 480 × 640 frame through smoothing plus multiplier and through each look
// ("cpu_ms_per_frame", all threads summed: one core's worth; aim under 10).
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "bench/support/SideBySide.h"
#include "platform/av/ChannelMultiplierFilter.h"
#include "platform/av/ImageFilter.h"
#include "platform/av/PipelineCamera.h"
#include "platform/av/PipelineMovieWriter.h"
#include "platform/av/SkinSmoothingFilter.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace {

using namespace sidebyside;

constexpr double kSeconds = 10;
// These must match the colorchannelmixer literals written by hand in BM_Record_FfmpegCli
// (rr=0.875, gg=0.864, bb=0.921); change both together.
constexpr float kRed = 0.875f, kGreen = 0.864f, kBlue = 0.921f;

// The function-local static runs the ffmpeg command once per process, on first call, and every
// later call returns the same path.
const fs::path& clip() {
    static const fs::path path = [] {
        const fs::path out = workDir() / "camera.mp4";
        shell(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=30 "
            "-vf noise=alls=12:allf=t -t 10 -c:v libx264 -preset veryfast -pix_fmt yuv420p '" +
            out.string() + "'");
        return out;
    }();
    return path;
}

// Counts the frames that reach the end of the filter chain. The counter is atomic because the
// runUntil predicate reads it while the pipeline writes it.
struct Count : av::PipelineTarget {
    std::atomic<int> frames{0};
    void newFrame(const std::shared_ptr<const gfx::PixelBuffer>&, av::MediaTime) override {
        ++frames;
    }
};

// Records which delegate callback fired; the second wait in recordOurs stops on either one.
struct Ended : av::PipelineMovieWriterDelegate {
    std::atomic<bool> completed{false}, failed{false};
    void movieRecordingCompleted() override { completed = true; }
    void movieRecordingFailedWithError(const foundation::Error&) override { failed = true; }
};

bool recordOurs(const fs::path& output) {
    fs::remove(output);
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();
    // With a manual clock, nothing moves until advance is called, so the single advance below
    // releases the whole 10 s at once and frames run as fast as the pipeline allows.
    loop.setClock(std::make_shared<foundation::ManualClock>());
    // Points the camera at the clip; it is set before create so the new camera picks it up.
    setenv("ZORVEL_CAMERA_INPUT", clip().c_str(), 1);
    auto camera = av::PipelineCamera::create(av::kCaptureSessionPreset640x480,
                                             av::CaptureDevicePosition::Front);
    if (!camera) return false;
    camera->setOutputImageOrientation(av::CaptureVideoOrientation::Portrait);
    camera->setHorizontallyMirrorFrontFacingCamera(true);
    // Chain: camera → smoothing → colour, and colour feeds both the counter and the writer.
    auto smoothing = std::make_shared<av::SkinSmoothingFilter>(1.0f);
    auto colour = std::make_shared<av::ChannelMultiplierFilter>(kRed, kGreen, kBlue);
    camera->addTarget(smoothing);
    smoothing->addTarget(colour);
    auto count = std::make_shared<Count>();
    colour->addTarget(count);
    av::VideoSettings settings;
    // Width 480 and height 640 because the Portrait orientation turns the 640 × 480 input upright.
    settings.width = 480;
    settings.height = 640;
    settings.averageBitRate = 2000000;
    settings.maxKeyFrameInterval = 16;
    settings.profileLevel = av::kVideoProfileLevelH264Main31;
    auto writer = av::PipelineMovieWriter::create(output.string(), {480, 640},
                                                  av::ExportFileType::QuickTime, settings);
    auto ended = std::make_shared<Ended>();
    writer->setDelegate(ended);
    colour->addTarget(writer);
    writer->startRecording();
    if (!camera->startCameraCapture()) return false;
    loop.advance(kSeconds);
    // 10 s × 30 frames/s = 300 frames expected.
    const int frames = int(kSeconds * 30);
    // Waits until all 300 frames have been counted, or the 600 limit runs out.
    loop.runUntil([&] { return count->frames >= frames; }, 600);
    camera->stopCameraCapture();
    // Detaches the writer so no further frame reaches it, then waits for completion or failure.
    colour->removeTarget(writer);
    loop.runUntil([&] { return ended->completed || ended->failed; }, 600);
    // Puts the system clock back so later benchmarks on the main loop run in real time.
    loop.setClock(std::make_shared<foundation::SystemClock>());
    // The run counts as a success only when the file completed and exactly 300 frames passed, no
    // more and no fewer.
    return ended->completed && count->frames == frames;
}

void BM_Record_Ours(benchmark::State& state) {
    // Makes the clip outside the timed part, so its creation is not measured.
    clip();
    const fs::path output = workDir() / "ours.mp4";
    timed(state, "record-ours", [&] { return recordOurs(output); });
}

void BM_Record_FfmpegCli(benchmark::State& state) {
    clip();
    const fs::path output = workDir() / "cli.mp4";
    // transpose=0 stands the picture upright and mirrors it in one step; the bilateral sigmas come
    // from the smoothing filter's own constants so both sides smooth at the same spread.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -i '" + clip().string() +
        "' -vf \"transpose=0,bilateral=sigmaS=" +
        std::to_string(av::SkinSmoothingFilter::kSpatialSigma) +
        ":sigmaR=" + std::to_string(av::SkinSmoothingFilter::kRangeSigma / 255) +
        ":planes=7,colorchannelmixer=rr=0.875:gg=0.864:bb=0.921\" -an -c:v libx264 "
        "-preset veryfast -b:v 2M -g 16 -profile:v main -level 3.1 -pix_fmt yuv420p -f mov '" +
        output.string() + "'";
    timed(state, "record-cli", [&] { return shell(command); });
    // Reads the two timings stored under these names, so it must run after BM_Record_Ours, which
    // is registered first.
    sidebyside::compare(state, "record-ours", "record-cli", "ours_over_ffmpeg");
}

BENCHMARK(BM_Record_Ours)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Record_FfmpegCli)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// A noisy 480 × 640 frame with hard edges, like the camera's.
std::shared_ptr<const gfx::PixelBuffer> cameraFrame() {
    auto f = std::make_shared<gfx::PixelBuffer>(480, 640);
    // The fixed seed 3 makes every run filter the same pixels.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 480; ++x) {
            // A checkerboard of 60 × 80 blocks. For example, x=65, y=10 gives 1+0, which is odd,
            // so base 200. Each pixel is base, base−30 and base−50 with ±12 grain, clamped to
            // 0–255, with alpha in the top byte.
            const int base = (x / 60 + y / 80) % 2 ? 200 : 90;
            auto c = [&](int v) { return std::uint32_t(std::clamp(v + grain(random), 0, 255)); };
            f->pixels[size_t(y) * 480 + x] =
                0xFF000000u | c(base) << 16 | c(base - 30) << 8 | c(base - 50);
        }
    return f;
}

// Process CPU time adds up every thread, so work done on helper threads counts too.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class F>
void cpuPerFrame(benchmark::State& state, F&& run) {
    const double start = cpuSeconds();
    long frames = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run());
        ++frames;
    }
    // Total CPU milliseconds divided by iterations. For example, 2.4 s of CPU over 300 frames
    // gives 8 ms per frame.
    state.counters["cpu_ms_per_frame"] = (cpuSeconds() - start) * 1000 / double(frames);
}

void BM_SmoothingAndMultiplier(benchmark::State& state) {
    const auto frame = cameraFrame();
    av::SkinSmoothingFilter smoothing(1.0f);
    av::ChannelMultiplierFilter colour(kRed, kGreen, kBlue);
    // Smoothing's output feeds the multiplier, as on the record path.
    cpuPerFrame(state, [&] { return colour.filtered(smoothing.filtered(frame)); });
}
BENCHMARK(BM_SmoothingAndMultiplier)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Look(benchmark::State& state, const char* name) {
    const auto frame = cameraFrame();
    // The look is looked up once, outside the measured loop.
    const auto look = av::ImageFilter::named(name);
    cpuPerFrame(state, [&] { return look->apply(frame); });
}
BENCHMARK_CAPTURE(BM_Look, noir, "CIPhotoEffectNoir")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Look, chrome, "CIPhotoEffectChrome")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Look, instant, "CIPhotoEffectInstant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Look, transfer, "CIPhotoEffectTransfer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
