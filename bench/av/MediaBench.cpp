// Our encoders side by side with the ffmpeg command-line tool on the same
// input, in one run. Each pair reports "ours_over_ffmpeg": the aim is at
// most 1.1 for AAC encoding of speech and 1.2 for the medium export.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <numbers>
#include <string>

#include "platform/av/Asset.h"
#include "platform/av/AudioConverter.h"
#include "platform/av/AudioFile.h"
#include "platform/av/ExportSession.h"

namespace {

namespace fs = std::filesystem;

const fs::path& workDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("zorvel-bench-av-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

bool shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// 60 s of 16 kHz mono speech: espeak-ng reading where it is installed, else
// a voiced buzz in syllable-like bursts.
const fs::path& speech() {
    static const fs::path path = [] {
        const fs::path out = workDir() / "speech.wav";
        const fs::path raw = workDir() / "espeak.wav";
        std::string text;
        for (int i = 0; i < 40; ++i)
            text +=
                "The quick brown fox jumps over the lazy dog while the voice recorder listens. ";
        if (haveTool("espeak-ng") &&
            shell("espeak-ng -s 150 -w '" + raw.string() + "' \"" + text + "\" > /dev/null 2>&1")) {
            auto pcm = av::AudioFile::readPcm(raw.string(), {16000, 1, av::SampleType::Int16});
            if (pcm && pcm->frameCount() >= 16000 * 60) {
                pcm->bytes.resize(16000 * 60 * 2);
                av::AudioFile::writePcm(out.string(), *pcm, av::AudioFileType::Wav);
                return out;
            }
        }
        av::PcmData pcm;
        pcm.format = {16000, 1, av::SampleType::Int16};
        pcm.bytes.resize(16000 * 60 * 2);
        auto* s = reinterpret_cast<std::int16_t*>(pcm.bytes.data());
        for (int i = 0; i < 16000 * 60; ++i) {
            const double t = i / 16000.0;
            const double envelope = std::max(0.0, std::sin(2 * std::numbers::pi * 3.1 * t));
            double v = 0;
            for (int h = 1; h <= 12; ++h) v += std::sin(2 * std::numbers::pi * 120 * h * t) / h;
            s[i] = std::int16_t(std::lround(6000 * envelope * v));
        }
        av::AudioFile::writePcm(out.string(), pcm, av::AudioFileType::Wav);
        return out;
    }();
    return path;
}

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

// Mean seconds per run of the last benchmark of each name.
std::map<std::string, double>& means() {
    static std::map<std::string, double> m;
    return m;
}

template <class F>
void timed(benchmark::State& state, const std::string& key, F&& run) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            state.SkipWithError("the run failed");
            return;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    means()[key] = total / double(state.iterations());
}

void compare(benchmark::State& state, const std::string& ours, const std::string& cli) {
    if (means().count(ours) && means().count(cli) && means()[cli] > 0)
        state.counters["ours_over_ffmpeg"] = means()[ours] / means()[cli];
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
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        session->exportAsynchronously([&] {
            std::lock_guard lock(m);
            done = true;
            cv.notify_all();
        });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
        return session->status() == av::ExportSession::Status::Completed;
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
