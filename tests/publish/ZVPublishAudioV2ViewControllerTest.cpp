#include "publish/ZVPublishAudioV2ViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/av/Asset.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/publish/VoiceTestSupport.h"

namespace {

namespace fs = std::filesystem;
using State = ZVPublishAudioViewController::RecordState;

class ZVPublishAudioV2ViewControllerTest : public zvtest::VoiceScreenTest {
  protected:
    ZVPublishAudioV2ViewControllerTest() {
        screen->setDelegate(receiver);
        present(screen);
    }
    std::string clock() const { return screen->labelRecordTime()->text(); }
    // One part of the given length from the given input, started by a tap and
    // ended by the record button's action at once; the clock never starts
    // again from zero.
    void part(double seconds, const fs::path& input) {
        hear(input);
        ASSERT_TRUE(window.tap(screen->buttonRecord()));
        ASSERT_EQ(screen->recordState(), State::Recording);
        EXPECT_EQ(screen->buttonRecord()->currentImage(), gfx::Image::named("publish_record_stop"));
        const std::string before = clock();
        window.advance(0.01);
        EXPECT_EQ(clock(), before) << "the clock runs on from the parts before";
        window.advance(seconds - 0.01);
        screen->startRecordAction();
        EXPECT_EQ(screen->recordState(), State::Recorded);
    }
    bool joined() {
        return time.waitFor([&] { return !screen->isJoining(); }, 30);
    }
    static double length(const std::string& path) {
        auto asset = av::Asset::open(path);
        return asset ? asset->duration().seconds() : -1;
    }

    std::shared_ptr<ZVPublishAudioV2ViewController> screen =
        std::make_shared<ZVPublishAudioV2ViewController>();
};

// Tone, silence, tone: the published clip holds the three parts one after
// the other, and "发送" during the last join waits for it.
TEST_F(ZVPublishAudioV2ViewControllerTest, PartsJoinInOrderAndSendWaitsForTheLastJoin) {
    EXPECT_EQ(screen->title(), "录制CALL");
    EXPECT_FALSE(screen->buttonPlay()->isEnabled());
    EXPECT_FALSE(ui::testing::isVisible(*screen->buttonRerecord()));
    part(2, tone);
    EXPECT_EQ(clock(), "00:02");
    EXPECT_FALSE(screen->isJoining()) << "the first part is the clip";
    part(3, silence);
    EXPECT_TRUE(screen->isJoining());
    EXPECT_FALSE(screen->buttonRecord()->isEnabled()) << "no part while a join reads the file";
    ASSERT_TRUE(joined());
    EXPECT_TRUE(screen->buttonRecord()->isEnabled());
    EXPECT_NEAR(length(screen->preRecordingFilePath()), 5, 0.2);
    part(4, tone);
    EXPECT_EQ(clock(), "00:09");
    shoot("publish_voice_parts.png");

    // The join's end reaches the screen through the main queue, which has not
    // run since the part ended: "发送" comes while the join runs.
    ASSERT_TRUE(screen->isJoining());
    screen->publishAction();
    EXPECT_TRUE(receiver->calls.empty()) << "waits for the join";
    ASSERT_TRUE(joined());
    window.runUntilIdle();
    ASSERT_EQ(receiver->calls.size(), 1u);
    const auto call = receiver->calls[0];
    EXPECT_EQ(call.screen, screen.get());
    EXPECT_EQ(call.path, screen->preRecordingFilePath());
    EXPECT_EQ(call.duration, 9000);
    EXPECT_NEAR(length(call.path), 9, 0.3);
    // Tone, silence, tone, with half a second at each edge for the codec's delay.
    zvtest::expectLevels(call.path, {{0, 1.5, true}, {2.5, 4.5, false}, {5.5, 8.5, true}});
    window.advance(1);
    EXPECT_FALSE(isPresented());
}

TEST_F(ZVPublishAudioV2ViewControllerTest, OnePartIsSentAsItsOwnFile) {
    const std::string recorded = screen->recordingFilePath();
    part(1.5, tone);
    ASSERT_TRUE(window.tapText("发送"));
    ASSERT_EQ(receiver->calls.size(), 1u);
    EXPECT_EQ(receiver->calls[0].path, recorded);
    EXPECT_EQ(receiver->calls[0].duration, 1500);
    EXPECT_NEAR(length(recorded), 1.5, 0.15);
}

// A join that fails keeps the clip so far; the next part joins onto it.
TEST_F(ZVPublishAudioV2ViewControllerTest, AFailedJoinKeepsTheClipForTheNextPart) {
    part(2, tone);
    const fs::path blocked = screen->exportFilePath();
    fs::create_directories(blocked / "in the way");
    part(1, tone);
    ASSERT_TRUE(joined());
    window.runUntilIdle();
    EXPECT_EQ(screen->recordState(), State::Recorded);
    EXPECT_NEAR(length(screen->preRecordingFilePath()), 2, 0.15);
    EXPECT_NEAR(screen->recordInterval(), 2, 1e-6) << "the lost part does not count";
    EXPECT_EQ(clock(), "00:02");

    fs::remove_all(blocked);
    part(3, silence);
    ASSERT_TRUE(joined());
    window.runUntilIdle();
    EXPECT_NEAR(length(screen->preRecordingFilePath()), 5, 0.2);
    ASSERT_TRUE(window.tapText("发送"));
    ASSERT_EQ(receiver->calls.size(), 1u);
    EXPECT_EQ(receiver->calls[0].duration, 5000);
}

TEST_F(ZVPublishAudioV2ViewControllerTest, PlayPressedDuringAJoinPlaysTheJoinedClip) {
    part(1, tone);
    part(1, tone);
    ASSERT_TRUE(screen->isJoining());
    screen->playAction();
    EXPECT_FALSE(screen->player());
    ASSERT_TRUE(joined());
    window.runUntilIdle();
    ASSERT_TRUE(screen->player());
    EXPECT_EQ(screen->player()->path(), screen->preRecordingFilePath());
    EXPECT_NEAR(screen->player()->duration(), 2, 0.15);
}

}  // namespace
