/*
 * Tests the PocketSphinx recogniser end to end with speech made by espeak-ng, configured the way a
 * subtitle queue configures it. Audio is resampled to the session rate, padded with silence, and
 * written in chunks. The recording delegate then collects results and the single end notice that
 * every session gets, including a successful one with code kSpeechErrorNone. Tests that need
 * speech skip themselves when espeak-ng is absent. Other cases check silence detection,
 * cancelling, parameter refusal, logging through SpeechSetting, and creation of SpeechUtility from
 * key=value text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <sstream>

#include "platform/kits/speech/PcmResampler.h"
#include "platform/kits/speech/PocketSphinxRecognizer.h"
#include "platform/kits/speech/SpeechSetting.h"
#include "tests/kits/speech/PcmSamples.h"
#include "tests/support/TestEnvironment.h"

namespace {

using zvtest::bytesOf;
using zvtest::silence;
using zvtest::tone;

using kits::SpeechResults;
namespace key = kits::speech_key;

struct RecordingDelegate : kits::SpeechRecognizerDelegate {
    std::vector<std::pair<SpeechResults, bool>> results;
    // Each session end is reported through onError, so a normal finish also appears here, with
    // kSpeechErrorNone.
    std::vector<foundation::Error> ends;
    void onResults(const SpeechResults& r, bool isLast) override {
        results.emplace_back(r, isLast);
    }
    void onError(const foundation::Error& e) override { ends.push_back(e); }
};

// Words of a result text, read the way its consumers read it: every "w" of
// every "cw" of every "ws" slot.
std::vector<std::string> wordsOf(const std::string& json) {
    std::vector<std::string> words;
    auto doc = nlohmann::json::parse(json);
    for (const auto& slot : doc.at("ws"))
        for (const auto& cw : slot.at("cw")) {
            std::string w = cw.at("w").get<std::string>();
            // Strips the leading space that every word after the first carries, so words compare
            // as bare text.
            words.push_back(w.erase(0, w.find_first_not_of(' ')));
        }
    return words;
}

// Mono 16-bit PCM of a WAV file and its sample rate.
std::optional<std::pair<std::vector<std::int16_t>, int>> readWav(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24;
    };
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0) return std::nullopt;
    int rate = 0;
    // Walks the RIFF chunks after the 12-byte header. The fmt chunk's sample rate sits 12 bytes
    // into the chunk, and the walk stops at the first data chunk.
    for (std::size_t at = 12; at + 8 <= data.size();) {
        std::string id = data.substr(at, 4);
        std::size_t size = u32(at + 4);
        if (id == "fmt ") rate = static_cast<int>(u32(at + 12));
        if (id == "data") {
            // Clamps a declared data size that runs past the end of the file to the bytes actually
            // present.
            size = std::min(size, data.size() - at - 8);
            std::vector<std::int16_t> samples(size / 2);
            std::memcpy(samples.data(), data.data() + at + 8, samples.size() * 2);
            return std::make_pair(samples, rate);
        }
        // Chunks are padded to an even length, so an odd size skips one extra byte.
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

constexpr char kPhrase[] = "one two three four five";

class SpeechRecognizerTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        recognizer = std::make_shared<kits::PocketSphinxRecognizer>();
        recognizer->setDelegate(delegate);
    }

    // The phrase spoken by espeak-ng, at `rate`, with a little silence around it.
    std::optional<std::vector<std::int16_t>> spokenPhrase(int rate) {
        // Returning nullopt when espeak-ng cannot be found lets the calling test skip instead of
        // fail.
        if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0) return std::nullopt;
        auto wav = home.path() / "phrase.wav";
        std::string command = "espeak-ng -v en-us+klatt -s 140 -w '" + wav.string() + "' '" +
                              kPhrase + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return std::nullopt;
        auto pcm = readWav(wav);
        if (!pcm) return std::nullopt;
        auto speech = kits::resamplePcm16(pcm->first, pcm->second, rate);
        auto audio = silence(rate, 0.3);
        audio.insert(audio.end(), speech.begin(), speech.end());
        auto tail = silence(rate, 0.3);
        audio.insert(audio.end(), tail.begin(), tail.end());
        return audio;
    }

    // The parameters the subtitle queue sets, for English.
    void configure(const std::string& sampleRate) {
        // Setting kParams first clears every earlier parameter, so each call starts from the same
        // state.
        recognizer->setParameter(key::kParams, "");
        recognizer->setParameter(key::kDomain, "iat");
        recognizer->setParameter(key::kSpeechTimeout, "60000");
        recognizer->setParameter(key::kVadEos, "10000");
        recognizer->setParameter(key::kVadBos, "10000");
        recognizer->setParameter(key::kNetTimeout, "20000");
        recognizer->setParameter(key::kSampleRate, sampleRate);
        recognizer->setParameter(key::kLanguage, "en_us");
        recognizer->setParameter(key::kPunctuation, "1");
        recognizer->setParameter(key::kResultType, "json");
        recognizer->setParameter(key::kAudioSource, "-1");
    }

    // Writes the audio in five chunks as the subtitle queue does.
    void writeInFiveChunks(const std::vector<std::int16_t>& samples) {
        auto bytes = bytesOf(samples);
        std::size_t size = bytes.size() / 5;
        for (int i = 0; i < 5; ++i) {
            std::size_t begin = i * size;
            // The last chunk also takes the remainder: 1003 bytes split as four chunks of 200 and
            // one of 203.
            std::size_t count = i < 4 ? size : bytes.size() - begin;
            ASSERT_TRUE(recognizer->writeAudio({bytes.data() + begin, count}));
        }
    }

    bool waitForEnd(std::size_t count = 1) {
        // Allows up to 60 seconds, because decoding runs off the calling thread.
        return time.waitFor([&] { return delegate->ends.size() >= count; }, 60);
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<kits::PocketSphinxRecognizer> recognizer;
};

TEST_F(SpeechRecognizerTest, RecognisesSpokenPhraseAsJsonWords) {
    // 8000 also goes through the engine's own resampling to 16 kHz.
    for (int rate : {16000, 8000}) {
        SCOPED_TRACE(rate);
        auto audio = spokenPhrase(rate);
        if (!audio) GTEST_SKIP() << "espeak-ng is not installed: no speech to recognise";
        delegate->results.clear();
        delegate->ends.clear();
        configure(std::to_string(rate));
        ASSERT_TRUE(recognizer->startListening());
        EXPECT_TRUE(recognizer->isListening());
        writeInFiveChunks(*audio);
        recognizer->stopListening();
        // Once stopped, the recogniser refuses further audio.
        EXPECT_FALSE(recognizer->writeAudio(bytesOf(silence(rate, 0.1))));
        ASSERT_TRUE(waitForEnd());

        ASSERT_EQ(delegate->results.size(), 1u);
        auto& [results, isLast] = delegate->results[0];
        EXPECT_TRUE(isLast);
        ASSERT_EQ(results.size(), 1u);
        ASSERT_EQ(results[0].size(), 1u);
        // Each result holds one map per result, and its only key is the result text.
        const std::string& json = results[0].begin()->first;
        EXPECT_TRUE(nlohmann::json::parse(json).at("ls").get<bool>());
        auto words = wordsOf(json);
        ASSERT_FALSE(words.empty()) << json;
        // Punctuation was on, so the final slot is the period.
        EXPECT_EQ(words.back(), ".") << json;
        int known = 0;
        for (const char* w : {"one", "two", "three", "four", "five"})
            known += std::count(words.begin(), words.end(), w) > 0;
        // Needing three of the five words allows for a few recognition errors in synthetic speech.
        EXPECT_GE(known, 3) << json;

        ASSERT_EQ(delegate->ends.size(), 1u);
        EXPECT_EQ(delegate->ends[0].code, kits::kSpeechErrorNone);
    }
}

TEST_F(SpeechRecognizerTest, SilenceAfterSpeechEndsTheSessionByItself) {
    auto audio = spokenPhrase(16000);
    if (!audio) GTEST_SKIP() << "espeak-ng is not installed: no speech to recognise";
    configure("16000");
    // 1000 ms of trailing silence ends the session, and the 2-second tail passes it.
    recognizer->setParameter(key::kVadEos, "1000");
    recognizer->setParameter(key::kResultType, "plain");
    ASSERT_TRUE(recognizer->startListening());
    auto longTail = silence(16000, 2);
    audio->insert(audio->end(), longTail.begin(), longTail.end());
    ASSERT_TRUE(recognizer->writeAudio(bytesOf(*audio)));
    ASSERT_TRUE(waitForEnd());  // no stopListening
    EXPECT_FALSE(recognizer->isListening());
    EXPECT_FALSE(recognizer->writeAudio(bytesOf(silence(16000, 0.1))));
    EXPECT_EQ(delegate->ends[0].code, kits::kSpeechErrorNone);
    ASSERT_EQ(delegate->results.size(), 1u);
    const std::string& text = delegate->results[0].first[0].begin()->first;
    EXPECT_NE(text.find("five"), std::string::npos) << text;
    // The plain result type must produce text, not the JSON form.
    EXPECT_EQ(text.find('{'), std::string::npos) << "plain text expected: " << text;
}

TEST_F(SpeechRecognizerTest, NoSpeechWithinBeginSilenceEndsWithError) {
    configure("16000");
    // With only 500 ms allowed before speech, a second of hum runs past the limit.
    recognizer->setParameter(key::kVadBos, "500");
    ASSERT_TRUE(recognizer->startListening());
    // A steady hum is background, not speech.
    ASSERT_TRUE(recognizer->writeAudio(bytesOf(tone(16000, 100, 1, 300))));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(delegate->ends[0].code, kits::kSpeechErrorNoSpeech);
    EXPECT_FALSE(delegate->ends[0].text.empty());
    EXPECT_TRUE(delegate->results.empty());
    EXPECT_FALSE(recognizer->isListening());
}

TEST_F(SpeechRecognizerTest, CancelledSessionReportsNothing) {
    configure("16000");
    ASSERT_TRUE(recognizer->startListening());
    ASSERT_TRUE(recognizer->writeAudio(bytesOf(tone(16000, 300, 0.5, 8000))));
    recognizer->stopListening();
    // Cancel after stop suppresses the report of decoding that is already under way.
    recognizer->cancel();  // before the decoding has been delivered
    EXPECT_FALSE(recognizer->isListening());

    // A later session ends normally; by then the first would have reported.
    ASSERT_TRUE(recognizer->startListening());
    recognizer->stopListening();
    ASSERT_TRUE(waitForEnd());
    // Draining the run loop gives any late report from the cancelled session a chance to arrive,
    // so the single end seen belongs to the second session.
    time.runUntilIdle();
    ASSERT_EQ(delegate->ends.size(), 1u);
    EXPECT_EQ(delegate->ends[0].code, kits::kSpeechErrorNone);
    ASSERT_EQ(delegate->results.size(), 1u);
    // A session stopped with no audio still ends normally, with one result that holds no words.
    EXPECT_TRUE(wordsOf(delegate->results[0].first[0].begin()->first).empty());
}

TEST_F(SpeechRecognizerTest, RefusesWhatItCannotServe) {
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {key::kSampleRate, "sixteen"},
        {key::kSampleRate, "1000"},
        {key::kAudioSource, "1"},  // microphone: audio must be written
        {key::kResultType, "xml"},
        {key::kLanguage, "xx_yy"},  // no model installed
        // A language is a name, never a path, even one that leads to a model.
        {key::kLanguage, "en_us/../en_us"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Reconfiguring each loop clears the previous case's bad value before the next one is set.
        configure("16000");
        recognizer->setParameter(c.key, c.value);
        EXPECT_FALSE(recognizer->startListening());
        EXPECT_FALSE(recognizer->isListening());
        EXPECT_FALSE(recognizer->writeAudio(bytesOf(silence(16000, 0.1))));
    }
    configure("16000");
    ASSERT_TRUE(recognizer->startListening());
    // A second start while one session is listening is refused.
    EXPECT_FALSE(recognizer->startListening()) << "one session at a time";
    recognizer->cancel();
}

TEST_F(SpeechRecognizerTest, ParametersAreTextsClearedByEmptyParams) {
    recognizer->setParameter(key::kLanguage, "en_us");
    EXPECT_EQ(recognizer->parameter(key::kLanguage), "en_us");
    // An empty key is rejected.
    EXPECT_FALSE(recognizer->setParameter("", "x"));
    recognizer->setParameter(key::kParams, "");
    // Clearing with kParams empties every parameter, so the language reads back as an empty text.
    EXPECT_EQ(recognizer->parameter(key::kLanguage), "");
}

TEST_F(SpeechRecognizerTest, LogsToTheLogDirectoryAtItsLevel) {
    auto dir = home.path() / "Library/Caches/ZorCache/tmp";
    kits::SpeechSetting::setLogDirectory(dir);
    kits::SpeechSetting::setConsoleLog(false);
    kits::SpeechSetting::setLogLevel(kits::kSpeechLogNone);
    recognizer->setParameter(key::kLanguage, "xx_yy");
    // An unknown language makes the start fail, which gives something to log.
    EXPECT_FALSE(recognizer->startListening());
    // At kSpeechLogNone nothing is written, and the log file is not even created.
    EXPECT_FALSE(std::filesystem::exists(dir / "speech.log"));

    kits::SpeechSetting::setLogLevel(kits::kSpeechLogAll);
    EXPECT_FALSE(recognizer->startListening());
    std::ifstream log(dir / "speech.log");
    std::stringstream text;
    text << log.rdbuf();
    // At kSpeechLogAll the failure is logged, and the log names the requested language.
    EXPECT_NE(text.str().find("xx_yy"), std::string::npos) << text.str();

    // The settings are static, so they are restored for later tests.
    kits::SpeechSetting::setLogDirectory({});
    kits::SpeechSetting::setLogLevel(kits::kSpeechLogNormal);
}

TEST(SpeechUtilityTest, NeedsAnApplicationId) {
    // Text without an appid entry creates no utility.
    EXPECT_EQ(kits::SpeechUtility::createUtility("timeout=2000"), nullptr);
    auto utility = kits::SpeechUtility::createUtility("appid=e9b3f7a2,timeout=2000");
    ASSERT_NE(utility, nullptr);
    EXPECT_EQ(utility->parameter("appid"), "e9b3f7a2");
    EXPECT_EQ(utility->parameter("timeout"), "2000");
    // The created utility becomes the one that utility() returns.
    EXPECT_EQ(kits::SpeechUtility::utility(), utility);
}

}  // namespace
