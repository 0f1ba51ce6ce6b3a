// The cover chooser's strip of stills side by side with the ffmpeg command-line tool on the same
// 60-second 720p H.264 video, in one run: 8 stills at evenly spaced times, made one after
// another as the chooser asks for them. Reports "ours_over_ffmpeg"; the aim is at most 1.5.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "bench/support/SideBySide.h"
#include "camera/ZVVideoTools.h"

namespace {

using namespace sidebyside;

constexpr int kStills = 8;
constexpr double kSeconds = 60;

const fs::path& video() {
    static const fs::path path = [] {
        const fs::path out = workDir() / "strip.mp4";
        shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -t " +
              std::to_string(static_cast<int>(kSeconds)) +
              " -c:v libx264 -pix_fmt yuv420p -preset veryfast '" + out.string() + "'");
        return out;
    }();
    return path;
}

// One still, waited for: the chooser asks for the next only after the last arrived.
bool still(const std::string& path, double at) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, made = false;
    ZVVideoTools::thumbnailImageForVideo(
        path, at, [&](gfx::ImagePtr image, std::optional<foundation::Error>) {
            std::lock_guard lock(m);
            made = image != nullptr;
            done = true;
            cv.notify_all();
        });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
    return made;
}

void BM_CoverStrip_Ours(benchmark::State& state) {
    const std::string path = video().string();
    timed(state, "strip-ours", [&] {
        for (int i = 0; i < kStills; ++i)
            if (!still(path, kSeconds / kStills * i)) return false;
        return true;
    });
}

void BM_CoverStrip_FfmpegCli(benchmark::State& state) {
    if (!haveTool("ffmpeg")) return state.SkipWithError("no ffmpeg command");
    const fs::path out = workDir() / "strip";
    fs::create_directories(out);
    // One frame every 7.5 s from the start: the same 8 times, in a single run.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -i '" + video().string() +
        "' -vf fps=" + std::to_string(kStills) + "/" + std::to_string(static_cast<int>(kSeconds)) +
        ":round=down -frames:v " + std::to_string(kStills) + " '" + (out / "%d.bmp").string() + "'";
    timed(state, "strip-cli", [&] { return shell(command); });
    compare(state, "strip-ours", "strip-cli", "ours_over_ffmpeg");
}

}  // namespace

BENCHMARK(BM_CoverStrip_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CoverStrip_FfmpegCli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
