/*
 * Tests ZVSoundChange::changeAudio, which applies a voice preset's tempo, pitch and rate to each
 * item's recording. For each item it writes a WAV-formatted result to the item's audio path and
 * sets its rate, then reports one success or one error once every item has ended. The tests
 * measure each result's length and its tone's frequency from zero crossings, and check the header
 * against ZVAudioCodec::wavHeader. They also check stereo recordings and how missing, empty,
 * unsuitable or damaged inputs are reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "media/ZVAudioCodec.h"
#include "media/ZVPcmData.h"
#include "media/ZVSoundChange.h"
#include "tests/media/MediaTestSupport.h"

namespace {

namespace fs = std::filesystem;
using mediatest::AudioItem;
using mediatest::MediaTest;
using mediatest::Outcome;

// What the voice change reads of a voice preset.
struct Preset {
    // Each value may be absent; a Case with {} leaves all three absent.
    std::optional<long long> tempo_, pitch_, rate_;
    std::optional<long long> tempo() const { return tempo_; }
    std::optional<long long> pitch() const { return pitch_; }
    std::optional<long long> rate() const { return rate_; }
};

// Frequency of a tone from its rising zero crossings.
double frequency(const std::string& samples, int sampleRate) {
    const auto* s = reinterpret_cast<const std::int16_t*>(samples.data());
    const std::size_t n = samples.size() / 2;
    int crossings = 0;
    std::size_t first = 0, last = 0;
    // Only the middle 80 % of samples is scanned, so fades and edge effects at either end do not
    // count.
    for (std::size_t i = n / 10 + 1; i < n * 9 / 10; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (!crossings) first = i;
            last = i;
            ++crossings;
        }
    }
    // Full cycles between the first and last rising crossings over their distance in samples. For
    // a 440 Hz tone at 16000 Hz, each cycle is about 36.4 samples. With fewer than two crossings,
    // the result is 0.
    return crossings > 1 ? (crossings - 1) * double(sampleRate) / double(last - first) : 0;
}

class ZVSoundChangeTest : public MediaTest {
  protected:
    std::shared_ptr<AudioItem> item(double seconds, const std::string& name = "voice.caf") {
        auto i = std::make_shared<AudioItem>();
        // The recording helper writes a 16 kHz mono recording by default, as the header check in
        // the presets test relies on.
        i->pcm = recording(seconds, name);  // a 440 Hz tone
        return i;
    }
    void change(const std::vector<std::shared_ptr<AudioItem>>& items, const Preset& preset,
                Outcome& outcome) {
        ZVSoundChange::changeAudio<AudioItem, Preset>(
            items, std::make_shared<Preset>(preset), [&outcome] { outcome.succeed(); },
            outcome.onError());
    }
};

TEST_F(ZVSoundChangeTest, PresetsChangeDurationAndPitchAsConfigured) {
    struct Case {
        Preset preset;
        double duration;   // seconds, of 2 s of voice
        double frequency;  // Hz, of the 440 Hz tone
    };
    const Case cases[] = {
        {{}, 2.0, 440},  // unchanged, nothing lost at the end
        {{0, 0, 0}, 2.0, 440},
        {{100, 0, 0}, 1.0, 440},             // tempo +100 %: half as long, same pitch
        {{0, 12, 0}, 2.0, 880},              // an octave up, same length
        {{0, 0, 100}, 1.0, 880},             // rate +100 %: both
        {{-50, std::nullopt, 0}, 4.0, 440},  // absent numbers count as 0
    };
    for (const auto& c : cases) {
        auto voice = item(2.0);
        Outcome outcome;
        change({voice}, c.preset, outcome);
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
        ASSERT_FALSE(outcome.error()) << outcome.error()->text;
        const std::string out = *foundation::FileManager::readFile(voice->audio);
        ASSERT_GE(out.size(), 44u);
        EXPECT_EQ(out.substr(0, 4), "RIFF");
        // Although the output path ends in ".caf", the file holds a WAV header at the recording's
        // rate and channels.
        EXPECT_EQ(out.substr(0, 44),
                  ZVAudioCodec::wavHeader(std::uint32_t(out.size() - 44), 1, 16000, 16));
        EXPECT_TRUE(voice->audio.ends_with(".caf"));
        const std::string samples = out.substr(44);
        // 32000 bytes per second of 16-bit 16 kHz mono, compared within 1 % of the expected
        // length.
        EXPECT_NEAR(samples.size() / 32000.0, c.duration, 0.01 * c.duration)
            << c.preset.tempo_.value_or(0) << "/" << c.preset.rate_.value_or(0);
        EXPECT_NEAR(frequency(samples, 16000), c.frequency, 0.03 * c.frequency);
        ASSERT_TRUE(voice->rate);
        // rate is the input length over the output length; for example, tempo +100 % makes 2 s
        // into 1 s, so rate = 2.0.
        EXPECT_NEAR(*voice->rate, 2.0 / c.duration, 0.05 * 2.0 / c.duration);
    }
}

TEST_F(ZVSoundChangeTest, ARecordingIsChangedAtItsOwnRateAndChannels) {
    auto voice = std::make_shared<AudioItem>();
    voice->pcm = recording(2.0, "stereo.caf", {44100, 2, av::SampleType::Int16});
    Outcome outcome;
    change({voice}, {100, 0, 0}, outcome);  // tempo +100 %: half as long, same pitch
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    ASSERT_FALSE(outcome.error()) << outcome.error()->text;
    const std::string out = *foundation::FileManager::readFile(voice->audio);
    ASSERT_GE(out.size(), 44u);
    EXPECT_EQ(out.substr(0, 44),
              ZVAudioCodec::wavHeader(std::uint32_t(out.size() - 44), 2, 44100, 16));
    // Stereo 16-bit at 44100 Hz is 176400 bytes per second; tempo +100 % turns 2 s into 1 s.
    EXPECT_NEAR((out.size() - 44) / (44100.0 * 4), 1.0, 0.01);
    std::string left;
    // Takes the first 2 bytes of each 4-byte frame, which is the left channel, so the frequency is
    // measured on one channel.
    for (std::size_t at = 44; at + 4 <= out.size(); at += 4) left += out.substr(at, 2);
    EXPECT_NEAR(frequency(left, 44100), 440, 0.03 * 440);
    ASSERT_TRUE(voice->rate);
    EXPECT_NEAR(*voice->rate, 2.0, 0.1);
}

TEST_F(ZVSoundChangeTest, FirstErrorIsReportedAfterEveryItemEnded) {
    auto missing = std::make_shared<AudioItem>();
    missing->pcm = (home.path() / "deleted.caf").string();
    auto good = item(0.5);
    Outcome outcome;
    // The missing input comes first, yet the good item is still processed before the single error
    // is reported.
    change({missing, good}, {}, outcome);
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.calls(), 1);
    EXPECT_EQ(outcome.error()->text, "变音输入文件不存在");
    EXPECT_EQ(outcome.error()->code, -2);
    EXPECT_FALSE(good->audio.empty());  // processed all the same

    Outcome empty;
    // An empty item list fails before any processing, with code -1.
    change({}, {}, empty);
    ASSERT_EQ(empty.calls(), 1);
    EXPECT_EQ(empty.error()->text, "参数错误");
    EXPECT_EQ(empty.error()->code, -1);

    Outcome noPath;
    // An item with no input path fails the parameter check.
    change({std::make_shared<AudioItem>()}, {}, noPath);
    ASSERT_EQ(noPath.calls(), 1);
    EXPECT_EQ(noPath.error()->text, "变音参数检测错误");
}

TEST_F(ZVSoundChangeTest, RecordingWithout16BitPcmFailsInsteadOfNoise) {
    auto inputs = recordingsOfOtherSamples();
    // A Core Audio file whose chunk runs past the end of the file.
    inputs.push_back(
        {"damaged", writeFile("damaged.caf", std::string("caff\0\1\0\0desc\0\0\0\0\0\0\1\0", 20))});
    for (const auto& input : inputs) {
        auto voice = std::make_shared<AudioItem>();
        voice->pcm = input.path;
        Outcome outcome;
        change({voice}, {}, outcome);
        ASSERT_TRUE(waitFor([&] { return outcome.done(); })) << input.what;
        ASSERT_TRUE(outcome.error()) << input.what;
        // Unsuitable or damaged recordings are reported with the same text and code -2 as a
        // missing file, and no output path is set.
        EXPECT_EQ(outcome.error()->text, "变音输入文件不存在") << input.what;
        EXPECT_EQ(outcome.error()->code, -2);
        EXPECT_TRUE(voice->audio.empty()) << input.what;
    }
}

}  // namespace
