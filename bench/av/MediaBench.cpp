// Our encoders side by side with the ffmpeg command-line tool on the same
// input, in one run. Each pair reports "ours_over_ffmpeg": the aim is at
// most 1.1 for AAC encoding of speech and 1.2 for the medium export.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/support/SideBySide.h"
#include "platform/av/Asset.h"
#include "platform/av/AudioConverter.h"
#include "platform/av/AudioFile.h"
#include "platform/av/ExportSession.h"

namespace {

using namespace sidebyside;

// A 10-second 720p clip with sound, as a phone records one.
const fs::path& clip() {
    static const fs::path path = [] {
        const fs::path out = workDir() / "clip.mp4";
        shell(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=30 "
            "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 10 -c:v libx264 -preset fast "
            "-pix_fmt yuv420p -c:a aac -ac 1 '" +
            out.string() + "'");
        return out;
    }();
    return path;
}

void compare(benchmark::State& state, const std::string& ours, const std::string& cli) {
    sidebyside::compare(state, ours, cli, "ours_over_ffmpeg");
}

constexpr int kSpeechBitRate = 32000;

void BM_AacSpeech_Ours(benchmark::State& state) {
    av::AudioSettings s;
    s.format = av::AudioFormatId::Aac;
    s.sampleRate = 16000;
    s.channels = 1;
    s.bitRate = kSpeechBitRate;
    const auto input = speech().string(), output = (workDir() / "ours.m4a").string();
    timed(state, "aac-ours", [&] {
        return av::AudioConverter::make(input, output, s, av::AudioFileType::M4a)->convert() ==
               av::AudioConverter::Status::Completed;
    });
}

void BM_AacSpeech_FfmpegCli(benchmark::State& state) {
    if (!haveTool("ffmpeg"))
        return state.SkipWithError("no ffmpeg command (scripts/install-bench-deps.sh)");
    const std::string command = "ffmpeg -nostdin -loglevel error -y -i '" + speech().string() +
                                "' -c:a aac -b:a " + std::to_string(kSpeechBitRate) +
                                " -ar 16000 -ac 1 '" + (workDir() / "cli.m4a").string() + "'";
    timed(state, "aac-cli", [&] { return shell(command); });
    compare(state, "aac-ours", "aac-cli");
}

void BM_MediumExport_Ours(benchmark::State& state) {
    if (!haveTool("ffmpeg")) return state.SkipWithError("no ffmpeg command to make the clip");
    auto asset = av::Asset::open(clip().string());
    if (!asset) return state.SkipWithError("no clip");
    const auto output = (workDir() / "ours.mp4").string();
    timed(state, "export-ours", [&] {
        auto session = av::ExportSession::create(asset, av::kExportPresetMediumQuality);
        session->setOutputPath(output);
        session->setShouldOptimizeForNetworkUse(true);
        return exportAndWait(*session);
    });
    state.SetLabel("video encoder " + av::ExportSession::videoEncoderName());
}

void BM_MediumExport_FfmpegCli(benchmark::State& state) {
    if (!haveTool("ffmpeg"))
        return state.SkipWithError("no ffmpeg command (scripts/install-bench-deps.sh)");
    // The medium preset's settings: 640 × 480 at most, H.264 veryfast at
    // CRF 26, AAC at 64 kbit/s a channel, index first.
    const std::string command = "ffmpeg -nostdin -loglevel error -y -i '" + clip().string() +
                                "' -vf scale=640:360 -c:v libx264 -preset veryfast -crf 26 "
                                "-c:a aac -b:a 64k -ac 1 -movflags +faststart '" +
                                (workDir() / "cli.mp4").string() + "'";
    timed(state, "export-cli", [&] { return shell(command); });
    compare(state, "export-ours", "export-cli");
}

BENCHMARK(BM_AacSpeech_Ours)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AacSpeech_FfmpegCli)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediumExport_Ours)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediumExport_FfmpegCli)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
