// The personal album's form of a picked photo (at most 1024 pixels on the longer side, JPEG of
// at most 200 KB) made from a 12-megapixel JPEG, side by side with the ffmpeg command-line tool
// scaling the same file to a 1024-pixel JPEG, in one run. Reports "ours_over_ffmpeg"; the aim
// is at most 2.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/SideBySide.h"
#include "people/ZVUserHomeViewController.h"

namespace {

using namespace sidebyside;

// 4000 × 3000 of a busy test picture, so the size budget has work to do.
const fs::path& photo() {
    static const fs::path path = [] {
        const fs::path out = workDir() / "photo12mp.jpg";
        shell(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=4000x3000 "
            "-frames:v 1 -q:v 2 '" +
            out.string() + "'");
        return out;
    }();
    return path;
}

void BM_AlbumPhoto_Ours(benchmark::State& state) {
    if (!haveTool("ffmpeg")) return state.SkipWithError("no ffmpeg command to make the photo");
    const std::string path = photo().string();
    std::size_t bytes = 0;
    timed(state, "album-ours", [&] {
        bytes = ZVUserHomeViewController::albumJpegForAsset(path).size();
        return bytes > 0 && bytes <= 200 * 1024;
    });
    state.counters["jpeg_kb"] = static_cast<double>(bytes) / 1024;
}

void BM_AlbumPhoto_FfmpegCli(benchmark::State& state) {
    if (!haveTool("ffmpeg")) return state.SkipWithError("no ffmpeg command");
    const std::string command = "ffmpeg -nostdin -loglevel error -y -i '" + photo().string() +
                                "' -vf scale=1024:-1 -q:v 5 '" +
                                (workDir() / "cli1024.jpg").string() + "'";
    timed(state, "album-cli", [&] { return shell(command); });
    compare(state, "album-ours", "album-cli", "ours_over_ffmpeg");
}

}  // namespace

BENCHMARK(BM_AlbumPhoto_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AlbumPhoto_FfmpegCli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
