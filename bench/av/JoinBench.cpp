// Joining recorded voice parts, as the recorder in parts does, side by side
// with the ffmpeg command-line tool doing the same join and AAC encode on the
// same files, in one run. The pair reports "ours_over_ffmpeg"; the aim is at
// most 1.0.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/SideBySide.h"
#include "platform/av/Asset.h"
#include "platform/av/Composition.h"
#include "platform/av/ExportSession.h"

namespace {

using namespace sidebyside;

// Three 20-second parts as the voice recorder writes them: AAC in M4A,
// 8000 Hz, two channels.
const std::vector<fs::path>& parts() {
    static const std::vector<fs::path> paths = [] {
        std::vector<fs::path> out;
        for (int i = 0; i < 3; ++i) {
            const fs::path p = workDir() / ("part" + std::to_string(i) + ".m4a");
            shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=" +
                  std::to_string(300 + 100 * i) + ":sample_rate=8000 -t 20 -ac 2 -c:a aac '" +
                  p.string() + "'");
            out.push_back(p);
        }
        return out;
    }();
    return paths;
}

bool joinOurs(const std::string& output) {
    auto composition = av::MutableComposition::composition();
    av::MediaTime at = av::MediaTime::zero();
    for (const auto& p : parts()) {
        auto asset = av::Asset::open(p.string());
        if (!asset) return false;
        auto track = composition->addMutableTrack(av::MediaType::Audio);
        if (!track->insertTimeRange(av::TimeRange::make(av::MediaTime::zero(), asset->duration()),
                                    *asset, *asset->firstTrack(av::MediaType::Audio), at))
            return false;
        at = at + asset->duration();
    }
    auto session = av::ExportSession::create(composition, av::kExportPresetAppleM4A);
    session->setOutputPath(output);
    return exportAndWait(*session);
}

void BM_JoinParts_Ours(benchmark::State& state) {
    if (!haveTool("ffmpeg")) return state.SkipWithError("no ffmpeg command to make the parts");
    parts();
    const auto output = (workDir() / "joined-ours.m4a").string();
    timed(state, "join-ours", [&] { return joinOurs(output); });
}

void BM_JoinParts_FfmpegCli(benchmark::State& state) {
    if (!haveTool("ffmpeg"))
        return state.SkipWithError("no ffmpeg command (scripts/install-bench-deps.sh)");
    std::string command = "ffmpeg -nostdin -loglevel error -y";
    for (const auto& p : parts()) command += " -i '" + p.string() + "'";
    // The M4A preset's settings: AAC at 64 kbit/s a channel.
    command += " -filter_complex concat=n=3:v=0:a=1 -c:a aac -b:a 128k '" +
               (workDir() / "joined-cli.m4a").string() + "'";
    timed(state, "join-cli", [&] { return shell(command); });
    sidebyside::compare(state, "join-ours", "join-cli", "ours_over_ffmpeg");
}

BENCHMARK(BM_JoinParts_Ours)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinParts_FfmpegCli)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
