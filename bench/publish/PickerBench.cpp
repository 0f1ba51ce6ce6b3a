// The photo library and the photo-set writer side by side with the ffmpeg
// command-line tool on the same 3000 × 2000 JPEGs, in one run. Each pair
// reports "ours_over_ffmpeg": the aim is at most 1.0 for listing an album
// with its square thumbnails and 1.5 for writing a 30-photo set and cover.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/SideBySide.h"
#include "platform/av/AssetsLibrary.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "ui/UIImage+Extensions.h"

namespace {

using namespace sidebyside;

// Frames written into the album, and the thumbnail count a listing must reach to pass.
constexpr int kAlbumPhotos = 200;
constexpr int kSetPhotos = 30;

// A home whose photo library holds the album "Bench" of camera-sized JPEGs.
const fs::path& album() {
    // Built once per process by the first caller; later calls return the same path without writing
    // the photos again.
    static const fs::path dir = [] {
        const fs::path home = workDir() / "home";
        ::setenv("ZORVEL_HOME", home.c_str(), 1);
        const fs::path out = home / "Library" / "Photos" / "Bench";
        fs::create_directories(out);
        // The %03d pattern names the frames 001.jpg to 200.jpg, the names the set writers open.
        shell(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=3000x2000:rate=1 "
            "-frames:v " +
            std::to_string(kAlbumPhotos) + " -q:v 3 '" + (out / "%03d.jpg").string() + "'");
        return out;
    }();
    return dir;
}

// New change times, so that no thumbnail comes from the library's cache.
void touchAll(const fs::path& dir) {
    // Starts one step back, so the first call stamps 1,700,000,001 and each later call one second
    // more; no two calls stamp the same time.
    static long long second = 1'700'000'000;
    ++second;
    for (const auto& entry : fs::directory_iterator(dir))
        fs::last_write_time(entry.path(),
                            std::chrono::file_clock::from_sys(
                                std::chrono::sys_seconds(std::chrono::seconds(second))));
}

void BM_AlbumListing_Ours(benchmark::State& state) {
    const auto dir = album();
    av::AssetsLibrary library;
    timed(state, "list-ours", [&] {
        touchAll(dir);
        std::vector<av::AssetsGroupPtr> groups;
        std::size_t listed = 0;
        bool done = false;
        // The comma expression stores the groups, then marks the wait done; an error marks it done
        // with no groups.
        library.enumerateGroups([&](auto g) { groups = std::move(g), done = true; },
                                [&](const foundation::Error&) { done = true; });
        // The wait's result is not checked; an unanswered or failed enumeration shows as fewer
        // than two groups below.
        foundation::RunLoop::main().runUntil([&] { return done; }, 600);
        if (groups.size() < 2) return false;
        done = false;
        // Index 1 is taken as the album; each asset counts only if it returns a thumbnail.
        groups[1]->enumerateAssets(true, [&](auto assets) {
            for (const auto& a : assets) listed += a->thumbnail() != nullptr;
            done = true;
        });
        foundation::RunLoop::main().runUntil([&] { return done; }, 600);
        return listed == kAlbumPhotos;
    });
}

void BM_AlbumListing_FfmpegCli(benchmark::State& state) {
    if (!haveTool("ffmpeg")) return state.SkipWithError("no ffmpeg command");
    const fs::path out = workDir() / "thumbs";
    fs::create_directories(out);
    // Crop keeps a centred square, 2000 × 2000 of a 3000 × 2000 frame, then scales it to the
    // thumbnail side; the backslashes keep the commas inside min() from splitting the filter
    // chain.
    const std::string command = "ffmpeg -nostdin -loglevel error -y -i '" +
                                (album() / "%03d.jpg").string() +
                                "' -vf 'crop=min(iw\\,ih):min(iw\\,ih),scale=" +
                                std::to_string(av::LibraryAsset::kThumbnailPixels) + ":" +
                                std::to_string(av::LibraryAsset::kThumbnailPixels) + "' '" +
                                (out / "%03d.jpg").string() + "'";
    timed(state, "list-cli", [&] { return shell(command); });
    compare(state, "list-ours", "list-cli", "ours_over_ffmpeg");
}

// Scales the file to the pixel limit, compresses it to the size budget and writes the bytes
// atomically; false when no image could be made or the write fails.
bool writeJpeg(const fs::path& from, const fs::path& to, unsigned pixels, int kilobytes) {
    auto image = imageForAsset(from.string(), pixels);
    if (!image) return false;
    const auto data = compressToSize(*image, kilobytes);
    return foundation::FileManager::writeAtomically(
        to, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// What sending a photo set writes: each photo at most 2000 px and 2048 KB,
// and a cover at most 750 px and 200 KB.
void BM_PhotoSetWrite_Ours(benchmark::State& state) {
    const auto dir = album();
    const fs::path out = workDir() / "set-ours";
    fs::create_directories(out);
    timed(state, "set-ours", [&] {
        for (int i = 1; i <= kSetPhotos; ++i) {
            // Sixteen bytes hold any of the names 001.jpg to 030.jpg with room to spare.
            char name[16];
            std::snprintf(name, sizeof name, "%03d.jpg", i);
            if (!writeJpeg(dir / name, out / name, 2000, 2048)) return false;
        }
        return writeJpeg(dir / "001.jpg", out / "cover.jpg", 750, 200);
    });
}

void BM_PhotoSetWrite_FfmpegCli(benchmark::State& state) {
    if (!haveTool("ffmpeg")) return state.SkipWithError("no ffmpeg command");
    const fs::path out = workDir() / "set-cli";
    fs::create_directories(out);
    // The && runs the cover only after the set succeeded, so a failure of either fails the run;
    // scale=2000:-1 keeps the aspect ratio, about 2000 × 1333 from 3000 × 2000.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -i '" + (album() / "%03d.jpg").string() +
        "' -frames:v " + std::to_string(kSetPhotos) + " -vf scale=2000:-1 -q:v 3 '" +
        (out / "%03d.jpg").string() + "' && ffmpeg -nostdin -loglevel error -y -i '" +
        (album() / "001.jpg").string() + "' -vf scale=750:-1 -q:v 5 '" +
        (out / "cover.jpg").string() + "'";
    timed(state, "set-cli", [&] { return shell(command); });
    compare(state, "set-ours", "set-cli", "ours_over_ffmpeg");
}

}  // namespace

// Each tool benchmark is registered after its own counterpart, so compare finds both means; fixed
// iteration counts keep each pair at the same number of runs.
BENCHMARK(BM_AlbumListing_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AlbumListing_FfmpegCli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhotoSetWrite_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhotoSetWrite_FfmpegCli)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
