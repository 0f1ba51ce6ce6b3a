/*
 * Tests for the voice-recording screen, built on VoiceScreenTest, with a new screen in each test
 * and the shared receiver as its delegate. Each test drives the test window's clock and taps to
 * move the screen through the Idle, Recording and Recorded states. It then checks the record and
 * play clock labels, the player, the recorder, the recording file and the send callback. The
 * action of a tap runs kTap after the tap starts, so the timing helpers and expected intervals add
 * or subtract kTap to get exact lengths.
 */
#include "publish/ZVPublishAudioViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/ZVDirectoryManager.h"
#include "messaging/ZVMessageManager.h"
#include "platform/av/Asset.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/publish/VoiceTestSupport.h"

namespace {

namespace fs = std::filesystem;
using State = ZVPublishAudioViewController::RecordState;

// The screen is created but not presented, so each test presents it itself. Some tests first
// change the environment, such as refusing the microphone.
class ZVPublishAudioViewControllerTest : public zvtest::VoiceScreenTest {
  protected:
    ZVPublishAudioViewControllerTest() { screen->setDelegate(receiver); }
    std::string clock() const { return screen->labelRecordTime()->text(); }
    std::string playClock() const { return screen->labelPlayTime()->text(); }
    bool shows(const std::shared_ptr<ui::View>& v) const { return ui::testing::isVisible(*v); }
    // A recording of exactly the given length. The start action runs kTap in, and the stop action
    // runs kTap after its own tap, so waiting seconds - kTap between the taps gives an interval of
    // seconds.
    void record(double seconds) {
        ASSERT_TRUE(window.tap(screen->buttonStartRecord()));
        window.advance(seconds - kTap);
        ASSERT_TRUE(window.tap(screen->buttonStopRecord()));
        window.runUntilIdle();
    }

    std::shared_ptr<ZVPublishAudioViewController> screen =
        std::make_shared<ZVPublishAudioViewController>();
};

// Recording shows the stop button and a spinning image, and the clock counts up once a second.
// After stopping, the play button plays, pauses on the spot and resumes from where it stood. At
// the end the play clock hides and the player is kept.
TEST_F(ZVPublishAudioViewControllerTest, RecordsThenPlaysPausesAndResumes) {
    present(screen);
    EXPECT_EQ(screen->title(), "录语音");
    EXPECT_EQ(screen->recordState(), State::Idle);
    EXPECT_TRUE(shows(screen->buttonStartRecord()));
    EXPECT_FALSE(shows(screen->buttonPlay()));
    EXPECT_EQ(clock(), "00:00");
    shoot("publish_voice_idle.png");

    ASSERT_TRUE(window.tap(screen->buttonStartRecord()));
    EXPECT_EQ(screen->recordState(), State::Recording);
    EXPECT_TRUE(shows(screen->buttonStopRecord()));
    EXPECT_TRUE(shows(screen->imageViewRotation()));
    for (const char* expected : {"00:01", "00:02", "00:03"}) {
        window.advance(1);
        EXPECT_EQ(clock(), expected);
    }
    shoot("publish_voice_recording.png");
    ASSERT_TRUE(window.tap(screen->buttonStopRecord()));
    EXPECT_EQ(screen->recordState(), State::Recorded);
    EXPECT_TRUE(shows(screen->buttonPlay()));
    EXPECT_TRUE(shows(screen->buttonRerecord()));
    EXPECT_FALSE(shows(screen->imageViewRotation()));
    // Three one-second advances, plus the stop action running kTap after its tap, give 3 + kTap.
    EXPECT_NEAR(screen->recordInterval(), 3 + kTap, 1e-6);
    shoot("publish_voice_recorded.png");

    ASSERT_TRUE(window.tap(screen->buttonPlay()));
    EXPECT_TRUE(shows(screen->labelPlayTime()));
    EXPECT_EQ(playClock(), "00:00");
    EXPECT_EQ(screen->buttonPlay()->currentImage(), gfx::Image::named("publish_record_pause"));
    // The play clock shows whole seconds rounded down, so 1.5 seconds in reads 00:01.
    window.advance(1.5);
    EXPECT_EQ(playClock(), "00:01");
    EXPECT_EQ(clock(), "00:03") << "the record clock stays";
    shoot("publish_voice_playing.png");

    ASSERT_TRUE(window.tap(screen->buttonPlay()));  // pause
    const double position = screen->player()->currentTime();
    EXPECT_NEAR(position, 1.5, 0.05);
    window.advance(1);
    EXPECT_EQ(playClock(), "00:01");
    EXPECT_NEAR(screen->player()->currentTime(), position, 1e-9);
    EXPECT_TRUE(shows(screen->labelPlayTime()));
    EXPECT_FALSE(shows(screen->imageViewRotation()));

    ASSERT_TRUE(window.tap(screen->buttonPlay()));  // on from where it stood
    EXPECT_EQ(playClock(), "00:01");
    // Playback resumes at about 1.5, so 0.6 seconds later it stands near 2.1 and reads 00:02.
    window.advance(0.6);
    EXPECT_EQ(playClock(), "00:02");
    // By now playback is near 3.6 seconds, past the end of the clip of about 3 seconds.
    window.advance(1.5);  // past the end
    EXPECT_FALSE(shows(screen->labelPlayTime()));
    EXPECT_EQ(screen->buttonPlay()->currentImage(), gfx::Image::named("publish_record_play"));
    EXPECT_TRUE(screen->player()) << "kept for the next play";
}

// Rerecording returns the screen to Idle, drops the player and zeroes the clock, but keeps the
// file. The next start deletes the old clip and records again with the same recorder object to the
// same path.
TEST_F(ZVPublishAudioViewControllerTest, RerecordingReusesThePathAndTheRecorder) {
    present(screen);
    record(1);
    const std::string path = screen->recordingFilePath();
    const auto recorder = screen->recorder();
    ASSERT_TRUE(fs::exists(path));
    ASSERT_TRUE(window.tap(screen->buttonPlay()));
    ASSERT_TRUE(window.tapText("重录"));
    EXPECT_EQ(screen->recordState(), State::Idle);
    EXPECT_FALSE(screen->player());
    EXPECT_EQ(clock(), "00:00");
    EXPECT_TRUE(fs::exists(path)) << "kept until the next start";

    ASSERT_TRUE(window.tap(screen->buttonStartRecord()));
    EXPECT_FALSE(fs::exists(path)) << "the old clip is gone";
    EXPECT_EQ(screen->recorder(), recorder);
    // No kTap is taken off here, so the clip runs about 2 + kTap, which is within the 0.15 allowed
    // below.
    window.advance(2);
    ASSERT_TRUE(window.tap(screen->buttonStopRecord()));
    EXPECT_EQ(screen->recordingFilePath(), path);
    auto asset = av::Asset::open(path);
    ASSERT_TRUE(asset);
    EXPECT_NEAR(asset->duration().seconds(), 2, 0.15);
}

// "发送" hands over the file and the clock's length; while recording it stops first.
TEST_F(ZVPublishAudioViewControllerTest, SendHandsOverTheClipAndItsLength) {
    struct Case {
        const char* name;
        bool stopFirst;
    } cases[] = {{"stopped", true}, {"still recording", false}};
    // Each case uses a fresh screen and clears the receiver's calls, so calls[0] always belongs to
    // this case.
    for (const auto& c : cases) {
        auto shown = std::make_shared<ZVPublishAudioViewController>();
        shown->setDelegate(receiver);
        receiver->calls.clear();
        present(shown);
        ASSERT_TRUE(window.tap(shown->buttonStartRecord())) << c.name;
        // Whichever tap ends the recording runs its action a tap's length later.
        window.advance(0.4 - kTap);
        if (c.stopFirst) {
            ASSERT_TRUE(window.tap(shown->buttonStopRecord())) << c.name;
        }
        ASSERT_TRUE(window.tapText("发送")) << c.name;
        ASSERT_EQ(receiver->calls.size(), 1u) << c.name;
        EXPECT_EQ(receiver->calls[0].screen, shown.get());
        EXPECT_EQ(receiver->calls[0].path, shown->recordingFilePath()) << c.name;
        // Waiting 0.4 - kTap, and then a tap whose action runs kTap later, gives 0.4 s, or 400 ms.
        // This holds whether the stop tap or the send tap ends the recording.
        EXPECT_EQ(receiver->calls[0].duration, 400) << c.name;
        window.advance(1);
        EXPECT_FALSE(isPresented()) << c.name;

        auto asset = av::Asset::open(receiver->calls[0].path);
        ASSERT_TRUE(asset) << c.name;
        EXPECT_NEAR(asset->duration().seconds(), 0.4, 0.15) << c.name;
        // The clip is AAC at 8000 Hz with two channels.
        const auto* audio = asset->firstTrack(av::MediaType::Audio);
        ASSERT_TRUE(audio) << c.name;
        EXPECT_EQ(audio->codecName, "aac") << c.name;
        EXPECT_EQ(audio->sampleRate, 8000) << c.name;
        EXPECT_EQ(audio->channelCount, 2) << c.name;
    }
}

// With no clip, send neither calls the delegate, closes the screen nor shows an alert.
TEST_F(ZVPublishAudioViewControllerTest, SendWithNothingRecordedDoesNothing) {
    present(screen);
    ASSERT_TRUE(window.tapText("发送"));
    window.advance(1);
    EXPECT_TRUE(receiver->calls.empty());
    EXPECT_TRUE(isPresented());
    EXPECT_FALSE(window.visibleAlert());
}

// The app leaving the foreground ends the recording, leaving a finished clip. Cancel then closes
// the screen without calling the delegate and leaves the file in place. The next screen gets a new
// path in the same folder.
TEST_F(ZVPublishAudioViewControllerTest, LeavingTheAppFinishesTheClipAndCancelKeepsIt) {
    present(screen);
    ASSERT_TRUE(window.tap(screen->buttonStartRecord()));
    window.advance(1);
    foundation::NotificationCenter::defaultCenter().post(
        ui::kApplicationWillResignActiveNotification);
    EXPECT_EQ(screen->recordState(), State::Recorded);
    const std::string path = screen->recordingFilePath();
    ASSERT_TRUE(window.tapText("取消"));
    window.advance(1);
    EXPECT_FALSE(isPresented());
    EXPECT_TRUE(receiver->calls.empty());
    EXPECT_TRUE(fs::exists(path));

    auto second = std::make_shared<ZVPublishAudioViewController>();
    present(second);
    EXPECT_NE(second->recordingFilePath(), path);
    EXPECT_EQ(fs::path(second->recordingFilePath()).parent_path(), fs::path(path).parent_path());
}

// While the screen shows, queued calls wait and the display stays on.
TEST_F(ZVPublishAudioViewControllerTest, HoldsBackCallsAndTheIdleTimerOnlyWhileShown) {
    // The count is raised by exactly one while a screen shows and lowered again on cancel. Two
    // rounds show that it returns to its starting value each time.
    auto& messages = ZVMessageManager::sharedInstance();
    const auto before = messages.voiceForbitCount();
    for (int round = 0; round < 2; ++round) {
        auto shown = std::make_shared<ZVPublishAudioViewController>();
        present(shown);
        EXPECT_EQ(messages.voiceForbitCount(), before + 1) << round;
        EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled()) << round;
        ASSERT_TRUE(window.tapText("取消"));
        window.advance(1);
        EXPECT_EQ(messages.voiceForbitCount(), before) << round;
        EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled()) << round;
    }
}

// With the microphone refused, the first start shows a one-button alert and the screen still moves
// to Recording.
TEST_F(ZVPublishAudioViewControllerTest, RefusedMicrophoneWarnsAndStillRecords) {
    refuseMicrophone();
    present(screen);
    ASSERT_TRUE(window.tap(screen->buttonStartRecord()));
    auto alert = window.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "");
    EXPECT_EQ(alert->message, "应用需要访问您的麦克风。\n请启用麦克风-设置/隐私/麦克风");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"好"}));
    EXPECT_EQ(screen->recordState(), State::Recording);
}

// A recorder that cannot start leaves the screen as it was and says so.
TEST_F(ZVPublishAudioViewControllerTest, ARecorderThatCannotStartRecordsNothing) {
    present(screen);
    const fs::path folder = fs::path(screen->recordingFilePath()).parent_path();
    // The error_code overload keeps remove_all from throwing if the folder is already gone.
    std::error_code ec;
    fs::remove_all(folder, ec);
    // A file now stands where the recording folder should be, so the recorder has nowhere to
    // write.
    ASSERT_TRUE(foundation::FileManager::writeAtomically(folder, "not a folder"));
    ASSERT_TRUE(window.tap(screen->buttonStartRecord()));
    // The failed start leaves the screen Idle with the start button shown, and the failure text
    // appears.
    EXPECT_EQ(screen->recordState(), State::Idle);
    EXPECT_TRUE(shows(screen->buttonStartRecord()));
    EXPECT_TRUE(window.viewWithText(ZVPublishAudioViewController::kRecordFailedText));
    window.advance(3);  // the banner has gone from the bar
    EXPECT_EQ(clock(), "00:00");
    ASSERT_TRUE(window.tapText("发送"));
    EXPECT_TRUE(receiver->calls.empty());
}

}  // namespace
