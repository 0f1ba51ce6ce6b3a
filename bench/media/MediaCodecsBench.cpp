// The media codecs side by side with the reference command-line tools on the
// same 60 s of 16 kHz speech, in one run: MP3 encoding against `lame`, the
// voice change against `soundstretch`, AMR to WAV against `ffmpeg`. Each pair
// reports "ours_over_cli"; the aim is at most 1.1. Ours runs from file to
// file too, as the tools do.
#include <opencore-amrnb/interf_enc.h>

#include <string>

#include "bench/support/SideBySide.h"
#include "media/ZVAmr2Wav.h"
#include "media/ZVPcmData.h"
#include "media/ZVSoundTouchObj.h"
#include "media/ZorResourceCompress.h"
#include "platform/av/AudioFile.h"

namespace {

using namespace sidebyside;

void compare(benchmark::State& state, const std::string& ours, const std::string& cli) {
    sidebyside::compare(state, ours, cli, "ours_over_cli");
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The speech as the voice recorder leaves it: PCM in a Core Audio file.
const fs::path& recording() {
    static const fs::path path = [] {
        const fs::path out = workDir() / "speech.caf";
        auto pcm = av::AudioFile::readPcm(speech().string(), {16000, 1, av::SampleType::Int16});
        if (pcm) av::AudioFile::writePcm(out.string(), *pcm, av::AudioFileType::Caf);
        return out;
    }();
    return path;
}

// The speech as an AMR-NB voice message at 12.2 kbit/s.
const fs::path& amr() {
    static const fs::path path = [] {
        const fs::path out = workDir() / "speech.amr";
        auto pcm = av::AudioFile::readPcm(speech().string(), {8000, 1, av::SampleType::Int16});
        if (!pcm) return out;
        std::string bytes = "#!AMR\n";
        void* encoder = Encoder_Interface_init(0);
        unsigned char frame[64];
        const auto* samples = pcm->int16Samples();
        for (std::size_t at = 0; at + 160 <= pcm->frameCount(); at += 160) {
            const int n = Encoder_Interface_Encode(encoder, MR122, samples + at, frame, 0);
            bytes.append(reinterpret_cast<char*>(frame), n);
        }
        Encoder_Interface_exit(encoder);
        std::FILE* file = std::fopen(out.c_str(), "wb");
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return out;
    }();
    return path;
}

bool skipWithoutTool(benchmark::State& state, const char* tool) {
    if (haveTool(tool)) return false;
    state.SkipWithError(
        (std::string("no ") + tool + " command (scripts/install-bench-deps.sh)").c_str());
    return true;
}

void BM_Mp3Speech_Ours(benchmark::State& state) {
    // Inputs are made before the clock runs, as the tools' are.
    const auto input = recording().string();
    const auto output = (workDir() / "ours.mp3").string();
    timed(state, "mp3-ours", [&] { return ZorAudioResourceCompress::encodeMp3(input, output); });
}

void BM_Mp3Speech_LameCli(benchmark::State& state) {
    if (skipWithoutTool(state, "lame")) return;
    // LAME's default VBR mode and quality, as the compressor sets them.
    const std::string command =
        "lame --quiet -V 4 " + quoted(speech()) + " " + quoted(workDir() / "cli.mp3");
    timed(state, "mp3-cli", [&] { return shell(command); });
    compare(state, "mp3-ours", "mp3-cli");
}

// A preset of the video editor: faster, higher.
constexpr sountTouchConfig kPreset{16000, 20, 4, 0};

void BM_VoiceChange_Ours(benchmark::State& state) {
    const auto input = recording().string();
    const auto output = (workDir() / "ours-voice.caf").string();
    timed(state, "voice-ours", [&] {
        auto pcm = ZVPcmData::readPcm16(input);
        bool ok = false;
        if (pcm)
            ZVSoundTouchObj::doUpdate(
                pcm->samples, output, kPreset, [&](const std::string&) { ok = true; }, nullptr);
        return ok;
    });
}

void BM_VoiceChange_SoundstretchCli(benchmark::State& state) {
    if (skipWithoutTool(state, "soundstretch")) return;
    // "-speech" is the tool's nearest to our sequence, seek and overlap of
    // 40, 15 and 6 ms (it overlaps 8).
    const std::string command =
        "soundstretch " + quoted(speech()) + " " + quoted(workDir() / "cli-voice.wav") +
        " -tempo=" + std::to_string(kPreset.tempoChange) +
        " -pitch=" + std::to_string(kPreset.pitch) + " -rate=" + std::to_string(kPreset.rate) +
        " -speech > /dev/null 2>&1";
    timed(state, "voice-cli", [&] { return shell(command); });
    compare(state, "voice-ours", "voice-cli");
}

void BM_AmrToWav_Ours(benchmark::State& state) {
    const auto input = amr().string();
    const auto output = (workDir() / "ours-amr.wav").string();
    timed(state, "amr-ours", [&] { return ZVAmr2Wav::convertAmrFile(input, output) > 0; });
}

void BM_AmrToWav_FfmpegCli(benchmark::State& state) {
    if (skipWithoutTool(state, "ffmpeg")) return;
    const std::string command = "ffmpeg -nostdin -loglevel error -y -i " + quoted(amr()) +
                                " -c:a pcm_s16le " + quoted(workDir() / "cli-amr.wav");
    timed(state, "amr-cli", [&] { return shell(command); });
    compare(state, "amr-ours", "amr-cli");
}

BENCHMARK(BM_Mp3Speech_Ours)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mp3Speech_LameCli)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoiceChange_Ours)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoiceChange_SoundstretchCli)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmrToWav_Ours)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmrToWav_FfmpegCli)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
