/*
 * Tests the speech audio helpers directly. The resampler must keep a tone's duration, pitch and
 * level and filter out content above the new Nyquist rate. The activity detector must separate
 * steady background from sustained loud sound and track trailing silence in milliseconds. The
 * result formatter must produce a JSON shape with a slot per word and an optional trailing period.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/kits/speech/PcmResampler.h"
#include "platform/kits/speech/SpeechActivityDetector.h"
#include "platform/kits/speech/SpeechResultText.h"
#include "tests/kits/speech/PcmSamples.h"

namespace {

using zvtest::tone;

// Skips `skip` samples at each end, to avoid resampler edge effects, and averages the squares over
// the rest. A sine of amplitude 10000 gives about 7071.
double rms(const std::vector<std::int16_t>& s, std::size_t skip) {
    double sum = 0;
    for (std::size_t i = skip; i + skip < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(s.size() - 2 * skip));
}

int zeroCrossings(const std::vector<std::int16_t>& s) {
    int n = 0;
    // A sample at zero counts as non-negative, so only sign changes between negative and
    // non-negative are counted.
    for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

TEST(PcmResamplerTest, KeepsDurationPitchAndLevel) {
    struct Case {
        int from, to;
        double hz;
    };
    for (auto c : {Case{22050, 16000, 440}, Case{8000, 16000, 1000}, Case{16000, 8000, 700},
                   Case{44100, 16000, 3000}}) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        auto in = tone(c.from, c.hz, 1.0, 10000);
        auto out = kits::resamplePcm16(in, c.from, c.to);
        // One second of input must yield one second at the new rate, within one sample.
        EXPECT_NEAR(double(out.size()), c.to, 1);
        // One second of the tone crosses zero twice per cycle.
        EXPECT_NEAR(zeroCrossings(out), 2 * c.hz, 4);
        EXPECT_NEAR(rms(out, 100), 10000 / std::sqrt(2.0), 150);
    }
}

TEST(PcmResamplerTest, DownsamplingRemovesWhatTheNewRateCannotHold) {
    // 7 kHz does not fit under 8 kHz's Nyquist of 4 kHz: it must not fold back.
    auto out = kits::resamplePcm16(tone(22050, 7000, 1.0, 10000), 22050, 8000);
    // Unfiltered, 7 kHz sampled at 8 kHz would fold back to 1 kHz at full level, near 7071 RMS.
    // Below 200 means it was removed.
    EXPECT_LT(rms(out, 100), 200);
}

TEST(PcmResamplerTest, SameRateAndBadRates) {
    std::vector<std::int16_t> in{1, -2, 3};
    EXPECT_EQ(kits::resamplePcm16(in, 16000, 16000), in);
    // A zero source rate yields no output instead of a division.
    EXPECT_TRUE(kits::resamplePcm16(in, 0, 16000).empty());
}

TEST(SpeechActivityDetectorTest, FindsSpeechAboveTheBackground) {
    constexpr int kRate = 16000;
    kits::SpeechActivityDetector vad(kRate);
    // Steady background hum: the noise floor, not speech.
    vad.feed(tone(kRate, 120, 1.0, 300));
    EXPECT_FALSE(vad.speechStarted());
    // 16000 samples at 16 kHz count as 1000 ms of audio.
    EXPECT_DOUBLE_EQ(vad.audioMs(), 1000);
    EXPECT_DOUBLE_EQ(vad.trailingSilenceMs(), 0);

    // A short click is not speech either.
    vad.feed(tone(kRate, 500, 0.02, 12000));
    vad.feed(tone(kRate, 120, 0.1, 300));
    EXPECT_FALSE(vad.speechStarted());

    vad.feed(tone(kRate, 500, 0.3, 12000));
    EXPECT_TRUE(vad.speechStarted());
    EXPECT_DOUBLE_EQ(vad.trailingSilenceMs(), 0);

    vad.feed(tone(kRate, 120, 0.7, 300));
    // 0.7 s of background after speech counts as about 700 ms of trailing silence.
    EXPECT_NEAR(vad.trailingSilenceMs(), 700, 10);
    vad.feed(tone(kRate, 500, 0.1, 12000));
    // Any new speech resets the trailing silence to zero.
    EXPECT_DOUBLE_EQ(vad.trailingSilenceMs(), 0);
}

TEST(SpeechResultTextTest, JsonShapeAndPunctuation) {
    std::vector<kits::RecognizedWord> words{{"hello", 120}, {"world", 480}};
    struct Case {
        std::vector<kits::RecognizedWord> words;
        bool punctuation;
        std::vector<std::string> expected;
    };
    // With punctuation on, a "." slot follows the words. Every word after the first carries a
    // leading space.
    for (const auto& c : {Case{words, true, {"hello", " world", "."}},
                          Case{words, false, {"hello", " world"}}, Case{{}, true, {}}}) {
        auto doc = nlohmann::json::parse(kits::speechResultJson(c.words, 1, true, c.punctuation));
        EXPECT_EQ(doc.at("sn"), 1);
        EXPECT_EQ(doc.at("ls"), true);
        std::vector<std::string> got;
        for (const auto& slot : doc.at("ws")) {
            ASSERT_EQ(slot.at("cw").size(), 1u);
            got.push_back(slot.at("cw")[0].at("w"));
        }
        EXPECT_EQ(got, c.expected);
    }
    auto doc = nlohmann::json::parse(kits::speechResultJson(words, 2, false, false));
    EXPECT_EQ(doc.at("ls"), false);
    // Each word slot keeps the word's second field as "bg", so "world" shows 480.
    EXPECT_EQ(doc.at("ws")[1].at("bg"), 480);
    EXPECT_EQ(kits::speechResultPlain(words, true), "hello world.");
}

}  // namespace
