// Our encoders and decoders side by side with the ffmpeg command-line tool on
// the same input, in one run. Each pair reports "ours_over_ffmpeg": the aim
// is at most 1.1 for AAC encoding of speech, 1.2 for the medium export and
// 1.3 for every picture of the 720p clip through the frame source (as
// drawable pictures) against `ffmpeg -i clip -f null -` at the same decoder
// thread count (sound left out on both sides: the frame source reads none);
// and 1.3 for the call screen's video, a 20-second 640 × 360 clip, into
// player-layer pictures against the tool writing BGRA pictures to nowhere.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "bench/support/SideBySide.h"
#include "platform/av/Asset.h"
#include "platform/av/AudioConverter.h"
#include "platform/av/AudioFile.h"
#include "platform/av/ExportSession.h"
#include "platform/av/FrameSource.h"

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

// A 20-second 640 × 360 clip, as a video message arrives.
const fs::path& callClip() {
    static const fs::path path = [] {
        const fs::path out = workDir() / "call.mp4";
        shell(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=30 "
            "-t 20 -c:v libx264 -preset fast -pix_fmt yuv420p -an '" +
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

// Every picture of the clip in order, as the player layer asks for them.
void framesOurs(benchmark::State& state, const fs::path& path, const std::string& label) {
    if (!haveTool("ffmpeg")) return state.SkipWithError("no ffmpeg command to make the clip");
    auto asset = av::Asset::open(path.string());
    const av::AssetTrack* video = asset ? asset->firstTrack(av::MediaType::Video) : nullptr;
    if (!video) return state.SkipWithError("no clip");
    const double fps = video->nominalFrameRate;
    const long frames = std::lround(asset->duration().seconds() * fps);
    const int threads = int(state.range(0));
    timed(state, label + "-ours-" + std::to_string(threads), [&] {
        auto source = av::FrameSource::make(asset, threads);
        for (long i = 0; i < frames; ++i)
            if (!source->frameAt(av::MediaTime::fromSeconds((i + 0.5) / fps, 600000))) return false;
        return source->seekCount() == 0;
    });
    state.counters["frames"] = double(frames);
}

void BM_FrameSource_Ours(benchmark::State& state) {
    framesOurs(state, clip(), "frames");
}

void BM_CallVideo_Ours(benchmark::State& state) {
    framesOurs(state, callClip(), "call");
}

void BM_CallVideo_FfmpegCli(benchmark::State& state) {
    if (!haveTool("ffmpeg"))
        return state.SkipWithError("no ffmpeg command (scripts/install-bench-deps.sh)");
    const int threads = int(state.range(0));
    const std::string command = "ffmpeg -nostdin -loglevel error -threads " +
                                std::to_string(threads) + " -i '" + callClip().string() +
                                "' -an -f rawvideo -pix_fmt bgra -y /dev/null";
    timed(state, "call-cli-" + std::to_string(threads), [&] { return shell(command); });
    compare(state, "call-ours-" + std::to_string(threads), "call-cli-" + std::to_string(threads));
}

void BM_FrameSource_FfmpegCli(benchmark::State& state) {
    if (!haveTool("ffmpeg"))
        return state.SkipWithError("no ffmpeg command (scripts/install-bench-deps.sh)");
    const int threads = int(state.range(0));
    const std::string command = "ffmpeg -nostdin -loglevel error -threads " +
                                std::to_string(threads) + " -i '" + clip().string() +
                                "' -an -f null -";
    timed(state, "frames-cli-" + std::to_string(threads), [&] { return shell(command); });
    compare(state, "frames-ours-" + std::to_string(threads),
            "frames-cli-" + std::to_string(threads));
}

BENCHMARK(BM_AacSpeech_Ours)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AacSpeech_FfmpegCli)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediumExport_Ours)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediumExport_FfmpegCli)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// Ours and the tool's in turn at each thread count, so each pair compares.
BENCHMARK(BM_FrameSource_Ours)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSource_FfmpegCli)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSource_Ours)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSource_FfmpegCli)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallVideo_Ours)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallVideo_FfmpegCli)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallVideo_Ours)->Arg(2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallVideo_FfmpegCli)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
