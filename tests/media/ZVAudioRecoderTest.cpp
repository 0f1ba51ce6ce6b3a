/*
 * Tests ZVAudioRecoder, which records from the audio session into a draft's directory and reports
 * through a ZVAudioRecoderDelegate. It splits the recording into alternating silent and speaking
 * segments by measured level, with time nodes in milliseconds from the start. The fixture drives
 * the virtual clock in 10 ms steps and waits for the encoding thread after each step, because the
 * level meter reads what that thread has taken in. Tests feed levels directly, or replace the
 * input with a synthetic WAV, and check the nodes, the file, the session category and start-up
 * failure.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>

#include "app/ZVDirectoryManager.h"
#include "media/ZVAudioRecoder.h"
#include "media/ZVPcmData.h"
#include "platform/av/AudioSession.h"
#include "tests/media/MediaTestSupport.h"

namespace {

namespace fs = std::filesystem;
using mediatest::MediaTest;

// Delegate that keeps the last finish report and error, so tests can read them after stopRecoder.
struct Report : ZVAudioRecoderDelegate {
    int finishes = 0;
    std::string pcm, codec;
    double wholeTime = 0;
    std::vector<double> silent, speak;
    std::optional<foundation::Error> error;
    void onAudioRecoderFinish(ZVAudioRecoder&, const std::string& pcmFilePath,
                              const std::string& codecFilePath, double audioWholeTime,
                              const std::vector<double>& silentTimeNodes,
                              const std::vector<double>& speakTimeNodes) override {
        ++finishes;
        pcm = pcmFilePath;
        codec = codecFilePath;
        wholeTime = audioWholeTime;
        silent = silentTimeNodes;
        speak = speakTimeNodes;
    }
    void onAudioRecoderError(ZVAudioRecoder&, const foundation::Error& e) override { error = e; }
};

class ZVAudioRecoderTest : public MediaTest {
  protected:
    ZVAudioRecoderTest() {
        // The shared audio session is reset on both construction and destruction, so a category
        // set by one test cannot leak into the next.
        av::AudioSession::shared().reset();
        recoder->setDelegate(report);
    }
    ~ZVAudioRecoderTest() override { av::AudioSession::shared().reset(); }
    // Sections of silence (amplitude 0) and tone, 16 kHz mono.
    std::string input(const std::vector<std::pair<double, double>>& sections) {
        av::PcmData pcm;
        pcm.format = {16000, 1, av::SampleType::Int16};
        for (const auto& [seconds, amplitude] : sections) {
            for (int i = 0; i < int(seconds * 16000); ++i) {
                const auto v = std::int16_t(std::lround(
                    amplitude * 32767 * std::sin(2 * std::numbers::pi * 300 * i / 16000.0)));
                pcm.bytes.push_back(std::uint8_t(v & 0xff));
                pcm.bytes.push_back(std::uint8_t((v >> 8) & 0xff));
            }
        }
        const std::string path = (home.path() / "input.wav").string();
        EXPECT_TRUE(av::AudioFile::writePcm(path, pcm, av::AudioFileType::Wav));
        return path;
    }
    // Lets the encoding thread take in the input up to the clock (a real-time bound).
    bool catchUp(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The 1e-6 slack keeps floating-point drift in i × 0.01 from making an exact target
        // unreachable; the wait gives up after five real seconds.
        while (recoder->recorder()->encodedDuration() < seconds - 1e-6) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }
    void record(double seconds) {
        // Each step waits for the encoding thread, whose level the meter reads.
        for (int i = 1; i <= int(std::lround(seconds * 100)); ++i) {
            time.advance(0.01);
            ASSERT_TRUE(catchUp(i * 0.01));
        }
        recoder->stopRecoder();
        ASSERT_TRUE(waitFor([&] { return report->finishes == 1; }));
    }
    std::shared_ptr<ZVAudioRecoder> recoder = ZVAudioRecoder::create();
    std::shared_ptr<Report> report = std::make_shared<Report>();
};

TEST_F(ZVAudioRecoderTest, LevelsBecomeAlternatingTimeNodes) {
    recoder->startRecoderForDraftId(std::nullopt);
    ASSERT_FALSE(report->error);
    struct Step {
        double at;  // seconds from the start
        float power;
    };
    // Amplitude 0.02 is about -33.98 dB: -40 is silence, -30 and -20 speech.
    const Step steps[] = {{0.10, -40}, {0.25, -20}, {0.40, -30}, {0.60, -50},
                          {0.90, -20}, {1.00, -40}, {1.20, -10}};
    for (const auto& step : steps) {
        // recordStartTime is in milliseconds, so it is divided by 1000 to compare with the clock's
        // seconds; the clock moves on by whatever is left until step.at.
        time.advance(step.at - (time.now() - recoder->recordStartTime() / 1000.0));
        recoder->stopTimer();  // the level comes from the step alone
        recoder->updateSpeechInfo(step.power);
    }
    // Starting silent at 0: -20 at 250 begins speech, -30 continues it, -50 at 600 is silence, -20
    // at 900 speech, -40 at 1000 silence, -10 at 1200 speech.
    EXPECT_EQ(recoder->speakTimeNodes(), (std::vector<double>{250, 900, 1200}));
    EXPECT_EQ(recoder->silentTimeNodes(), (std::vector<double>{0, 600, 1000}));
    EXPECT_FALSE(recoder->isSilent());
    time.advance(0.3);
    recoder->stopRecoder();
    ASSERT_TRUE(waitFor([&] { return report->finishes == 1; }));
    // Ended while speaking: the whole time closes the last segment.
    EXPECT_DOUBLE_EQ(report->wholeTime, 1500);
    EXPECT_EQ(report->silent, (std::vector<double>{0, 600, 1000, 1500}));
    EXPECT_EQ(report->speak, (std::vector<double>{250, 900, 1200}));
}

TEST_F(ZVAudioRecoderTest, SilenceRecordsIntoTheDraftDirectory) {
    // A missing draft id records into draft 0's directory, and the session is switched to
    // play-and-record while recording.
    recoder->startRecoderForDraftId(std::nullopt);
    EXPECT_EQ(av::AudioSession::shared().category(), av::AudioSession::Category::PlayAndRecord);
    record(0.5);
    EXPECT_EQ(report->silent, std::vector<double>{0});
    EXPECT_TRUE(report->speak.empty());
    // The recorder reports the same .caf path for both the PCM and the codec file.
    EXPECT_EQ(report->pcm, report->codec);
    EXPECT_EQ(fs::path(report->pcm).parent_path().string() + "/",
              ZVDirectoryManager::sharedDirectoryManager().getUserDataRemixDirectoryForDraftId(0));
    EXPECT_EQ(fs::path(report->pcm).extension(), ".caf");
    const auto data = ZVPcmData::locate(report->pcm);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->isPcm16(16000, 1));
    // 0.5 s at 16 kHz, 16-bit mono is 16000 bytes; the 320-byte tolerance is one 10 ms step.
    EXPECT_NEAR(double(data->length), 0.5 * 32000, 320);
    // After stopping, the session is back in the playback category.
    EXPECT_EQ(av::AudioSession::shared().category(), av::AudioSession::Category::Playback);
}

TEST_F(ZVAudioRecoderTest, SpeechInTheInputIsNoted) {
    // The tone starts at 300 ms, ends at 900, and starts again at 1400 for a 2.0 s input.
    setSetting("audio_input", input({{0.3, 0}, {0.6, 0.5}, {0.5, 0}, {0.6, 0.5}}));
    recoder->startRecoderForDraftId(5);
    record(1.7);  // stops while the second utterance goes on
    ASSERT_EQ(report->speak.size(), 2u);
    ASSERT_EQ(report->silent.size(), 3u);
    // The meter reads the level of this step or, when the encoding thread
    // has not taken it in yet, of the step before.
    EXPECT_NEAR(report->speak[0], 315, 5.01);
    EXPECT_NEAR(report->silent[1], 915, 5.01);
    EXPECT_NEAR(report->speak[1], 1415, 5.01);
    // The recording ends mid-speech, so the closing silent node equals the whole time.
    EXPECT_DOUBLE_EQ(report->silent[2], report->wholeTime);
    EXPECT_NEAR(report->wholeTime, 1700, 0.01);
}

TEST_F(ZVAudioRecoderTest, RecorderThatCannotStartReportsAndRunsNoTimer) {
    // A file where the draft's directory would be.
    const std::string dir =
        ZVDirectoryManager::sharedDirectoryManager().getUserDataRemixDirectoryForDraftId(9);
    fs::remove_all(dir);
    // Strips the trailing slash and writes a file at that path, so the draft's directory cannot be
    // created.
    foundation::FileManager::writeAtomically(dir.substr(0, dir.size() - 1), "x");
    recoder->startRecoderForDraftId(9);
    ASSERT_TRUE(report->error);
    EXPECT_EQ(report->error->text, "音频采集启动失败");
    EXPECT_EQ(report->error->code, -1);
    // A failed start leaves no metering timer on the main run loop.
    EXPECT_EQ(foundation::RunLoop::main().pendingTimerCount(), 0u);
}

}  // namespace
