#pragma once

// Helpers of the benchmarks that run our code side by side with a reference
// command-line tool on the same input, in one run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <numbers>
#include <string>

#include "platform/av/AudioFile.h"
#include "platform/av/ExportSession.h"

namespace sidebyside {

namespace fs = std::filesystem;

// A scratch directory of this run.
inline const fs::path& workDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("zorvel-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

inline bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

inline bool shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Runs an export to its end on this thread's behalf; true when it completed.
inline bool exportAndWait(av::ExportSession& session) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    session.exportAsynchronously([&] {
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
    return session.status() == av::ExportSession::Status::Completed;
}

// 60 s of 16 kHz mono speech in a WAV file: espeak-ng reading where it is
// installed, else a voiced buzz in syllable-like bursts.
inline const fs::path& speech() {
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

// Mean seconds per run of the last benchmark of each key.
inline std::map<std::string, double>& means() {
    static std::map<std::string, double> m;
    return m;
}

// Times each run (wall time, as a command's); a failed run skips the benchmark.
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

// Reports our mean over the tool's as the counter named.
inline void compare(benchmark::State& state, const std::string& ours, const std::string& cli,
                    const std::string& counter) {
    if (means().count(ours) && means().count(cli) && means()[cli] > 0)
        state.counters[counter] = means()[ours] / means()[cli];
}

}  // namespace sidebyside
