/*
 * Tests AudioRecorder with the shared AudioSession set to PlayAndRecord and the ZORVEL_AUDIO_INPUT
 * variable naming a one-second tone, which the recorder records as its input. TearDown undoes both
 * settings. A recording is driven by the manual clock: record, advance time, pause or stop, then
 * run queued work so the delegate's finish report arrives. Written files are checked through
 * AudioFile::info and readPcm for container, codec, length and sample content. The failure cases
 * cover refused permission, unsupported settings, a missing directory, a category that cannot
 * record, and a device where writes fail.
 */
#include "platform/av/AudioRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/av/AudioFile.h"
#include "platform/av/AudioSession.h"
#include "platform/av/MediaError.h"
#include "platform/foundation/FileManager.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using av::AudioRecorder;
using av::AudioSession;
using av::AudioSettings;

// Keeps finish flags and encode errors in the order they are reported.
struct Reports : av::AudioRecorderDelegate {
    std::vector<bool> finishes;
    std::vector<foundation::Error> errors;
    void audioRecorderDidFinishRecording(AudioRecorder&, bool ok) override {
        finishes.push_back(ok);
    }
    void audioRecorderEncodeErrorDidOccur(AudioRecorder&, const foundation::Error& e) override {
        errors.push_back(e);
    }
};

AudioSettings voicePcm() {
    return {};
}  // linear PCM, 16 kHz, mono, 16-bit

AudioSettings replyAac() {
    AudioSettings s;
    s.format = av::AudioFormatId::Aac;
    s.sampleRate = 16000;
    // Stereo, so the table's channel check differs between the PCM and AAC cases.
    s.channels = 2;
    return s;
}

class AudioRecorderTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        // The session is process-wide, so resetting it first keeps one test's category or
        // permission answer from carrying into the next.
        AudioSession::shared().reset();
        AudioSession::shared().setCategory(AudioSession::Category::PlayAndRecord);
        input = zvtest::makeToneWav(home.path() / "input.wav", 1.0);
        // Points the recorder at the tone; the final argument replaces any existing value.
        setenv("ZORVEL_AUDIO_INPUT", input.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZORVEL_AUDIO_INPUT");
        AudioSession::shared().reset();
    }
    std::shared_ptr<AudioRecorder> recorder(const std::string& name, const AudioSettings& s) {
        foundation::Error err;
        auto r = AudioRecorder::create((home.path() / name).string(), s, &err);
        EXPECT_TRUE(r) << err.text;
        if (r) r->setDelegate(reports);
        return r;
    }
    // Records `seconds` of clock time, stops, and waits for the report.
    void recordFor(AudioRecorder& r, double seconds) {
        ASSERT_TRUE(r.prepareToRecord());
        ASSERT_TRUE(r.record());
        time.advance(seconds);
        r.stop();
        EXPECT_TRUE(reports->finishes.empty());  // reported later, not inside stop()
        // Runs the queued work, which delivers the deferred finish report.
        time.runUntilIdle();
    }
    fs::path input;
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};

TEST_F(AudioRecorderTest, RecordsTheInputFileForTheClockTime) {
    struct Case {
        const char* name;
        AudioSettings settings;
        const char* container;
        const char* codec;
        double slack;
    };
    const Case cases[] = {
        {"voice.caf", voicePcm(), "caf", "pcm_s16le", 1.0 / 16000},
        {"reply.m4a", replyAac(), "mov,mp4,m4a,3gp,3g2,mj2", "aac", 1024.0 / 16000},
    };
    for (const auto& c : cases) {
        // The delegate is shared across cases, so it is cleared before each one.
        reports->finishes.clear();
        auto r = recorder(c.name, c.settings);
        ASSERT_TRUE(r);
        recordFor(*r, 1.0);
        ASSERT_EQ(reports->finishes, std::vector<bool>{true}) << c.name;
        EXPECT_EQ(r->input(), AudioRecorder::Input::None);  // released with the recording

        foundation::Error err;
        auto info = av::AudioFile::info(r->path(), &err);
        ASSERT_TRUE(info) << c.name << ": " << err.text;
        EXPECT_EQ(info->containerName, c.container);
        EXPECT_EQ(info->codecName, c.codec);
        EXPECT_EQ(info->sampleRate, 16000);
        EXPECT_EQ(info->channels, c.settings.channels);
        // PCM allows one sample at 16 kHz; AAC allows one 1024-sample frame, 0.064 s.
        EXPECT_NEAR(info->duration, 1.0, c.slack) << c.name;
    }
    // The PCM recording holds the input's samples, not silence.
    auto recorded = av::AudioFile::readPcm((home.path() / "voice.caf").string(), {});
    auto original = av::AudioFile::readPcm(input.string(), {});
    ASSERT_TRUE(recorded && original);
    EXPECT_EQ(recorded->bytes, original->bytes);
}

TEST_F(AudioRecorderTest, PausedTimeIsNotRecordedAndTheInputRunsOutIntoSilence) {
    auto r = recorder("voice.caf", voicePcm());
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->record());  // prepares itself
    EXPECT_EQ(r->input(), AudioRecorder::Input::File);
    time.advance(0.5);
    r->pause();
    EXPECT_FALSE(r->isRecording());
    time.advance(3);
    EXPECT_NEAR(r->currentTime(), 0.5, 1e-6);
    ASSERT_TRUE(r->record());
    time.advance(1.0);  // past the end of the 1-second input
    // 0.5 s before the pause plus 1.0 s after it; the 3 paused seconds do not count.
    EXPECT_NEAR(r->currentTime(), 1.5, 1e-6);
    r->stop();
    EXPECT_EQ(r->currentTime(), 0);
    auto pcm = av::AudioFile::readPcm(r->path(), {});
    ASSERT_TRUE(pcm);
    // 1.5 s × 16000 Hz = 24000 frames.
    EXPECT_EQ(pcm->frameCount(), 24000u);
    const auto* s = pcm->int16Samples();
    // Frame 15990 falls within the 16000 frames the one-second input supplies; frame 16010 comes
    // after it.
    EXPECT_NE(s[15990], 0);  // tone
    EXPECT_EQ(s[16010], 0);  // silence after the input ran out
}

TEST_F(AudioRecorderTest, MetersShowTheInputLevelWhileRecording) {
    auto r = recorder("voice.caf", voicePcm());
    ASSERT_TRUE(r);
    r->setMeteringEnabled(true);
    ASSERT_TRUE(r->record());
    time.advance(0.1);
    ASSERT_TRUE(time.waitFor([&] {
        r->updateMeters();
        return r->averagePower(0) > -100;
    }));
    EXPECT_NEAR(r->averagePower(0), -9.03f, 0.5f);
    EXPECT_NEAR(r->peakPower(0), -6.02f, 0.5f);
    r->pause();
    r->updateMeters();
    // A paused recorder reads the -160 dB floor.
    EXPECT_FLOAT_EQ(r->averagePower(0), -160.0f);
    r->stop();

    // No input configured and no device under a manual clock: silence.
    unsetenv("ZORVEL_AUDIO_INPUT");
    auto quiet = recorder("quiet.caf", voicePcm());
    quiet->setMeteringEnabled(true);
    ASSERT_TRUE(quiet->record());
    // With no input variable and no device, the recorder falls back to silence.
    EXPECT_EQ(quiet->input(), AudioRecorder::Input::Silence);
    time.advance(0.1);
    quiet->updateMeters();
    EXPECT_FLOAT_EQ(quiet->averagePower(0), -160.0f);
}

TEST_F(AudioRecorderTest, RefusedPermissionRecordsSilence) {
    AudioSession::shared().setRecordPermissionAnswer(false);
    // The refusal is only recorded once queued work runs.
    AudioSession::shared().requestRecordPermission([](bool) {});
    time.runUntilIdle();
    auto r = recorder("voice.caf", voicePcm());
    ASSERT_TRUE(r->record());
    EXPECT_EQ(r->input(), AudioRecorder::Input::Silence);
    time.advance(0.2);
    r->stop();
    auto pcm = av::AudioFile::readPcm(r->path(), {});
    ASSERT_TRUE(pcm);
    // 0.2 s × 16000 Hz = 3200 frames, and every byte is zero.
    EXPECT_EQ(pcm->frameCount(), 3200u);
    EXPECT_TRUE(std::all_of(pcm->bytes.begin(), pcm->bytes.end(), [](auto b) { return b == 0; }));
}

TEST_F(AudioRecorderTest, RefusesWhatItCannotRecord) {
    AudioSettings aacInWav = replyAac();
    AudioSettings oddRate = replyAac();
    oddRate.sampleRate = 12345;
    foundation::Error err;
    // These are replyAac's settings unchanged; the refusal comes from pairing AAC with a ".wav"
    // name.
    EXPECT_FALSE(AudioRecorder::create((home.path() / "x.wav").string(), aacInWav, &err));
    EXPECT_EQ(err.code, av::kMediaErrorUnsupported);
    // Only the refusal is checked here, not the error code.
    EXPECT_FALSE(AudioRecorder::create((home.path() / "x.m4a").string(), oddRate, &err));

    // A directory that does not exist.
    auto lost = recorder("no/such/dir/voice.caf", voicePcm());
    ASSERT_TRUE(lost);
    // Creation succeeds; the missing directory only shows when preparing or recording.
    EXPECT_FALSE(lost->prepareToRecord());
    EXPECT_FALSE(lost->record());

    // Recording needs a category that records.
    AudioSession::shared().setCategory(AudioSession::Category::Playback);
    auto r = recorder("voice.caf", voicePcm());
    EXPECT_FALSE(r->record());
    EXPECT_FALSE(r->isRecording());
}

TEST_F(AudioRecorderTest, WriteFailureIsAnEncodeError) {
    // A device that is always full: writes fail once the buffer flushes.
    foundation::Error err;
    auto r = AudioRecorder::create("/dev/full", voicePcm(), &err);
    ASSERT_TRUE(r) << err.text;
    r->setDelegate(reports);
    // Skips the test where the device cannot be opened.
    if (!r->record()) GTEST_SKIP() << "cannot open /dev/full here";
    time.advance(20);  // 640 kB of samples, far more than the write buffers hold
    ASSERT_TRUE(time.waitFor([&] { return !reports->errors.empty(); }));
    EXPECT_EQ(reports->errors[0].code, av::kMediaErrorWrite);
    // An encode error stops the recording by itself.
    EXPECT_FALSE(r->isRecording());
    r->stop();
    time.runUntilIdle();
    // Stopping after the failure reports a single unsuccessful finish.
    EXPECT_EQ(reports->finishes, std::vector<bool>{false});
}

TEST_F(AudioRecorderTest, DeleteRecordingRemovesTheFile) {
    auto r = recorder("voice.caf", voicePcm());
    recordFor(*r, 0.3);
    ASSERT_TRUE(fs::exists(r->path()));
    ASSERT_TRUE(r->record());
    EXPECT_FALSE(r->deleteRecording());  // not while recording
    r->stop();
    EXPECT_TRUE(r->deleteRecording());
    EXPECT_FALSE(fs::exists(r->path()));
}

// A crash mid-recording leaves the earlier file whole: the recording takes
// the name only once complete.
TEST_F(AudioRecorderTest, TheFileTakesItsNameOnlyWhenComplete) {
    const auto path = home.path() / "voice.caf";
    ASSERT_TRUE(foundation::FileManager::writeAtomically(path, "an earlier take"));
    auto r = recorder("voice.caf", voicePcm());
    ASSERT_TRUE(r->prepareToRecord());
    ASSERT_TRUE(r->record());
    time.advance(0.5);
    // While recording, the earlier file at the target path is still intact.
    EXPECT_EQ(foundation::FileManager::readFile(path), "an earlier take");
    r->stop();
    foundation::Error err;
    auto pcm = av::AudioFile::readPcm(path.string(), {}, &err);
    ASSERT_TRUE(pcm) << err.text;
    EXPECT_NEAR(pcm->duration(), 0.5, 0.05);
    // No file whose name starts with a dot is left in the directory once the take is in place.
    for (const auto& entry : fs::directory_iterator(home.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

}  // namespace
