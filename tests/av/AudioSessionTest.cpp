/*
 * Checks the shared AudioSession's output routing and its record-permission flow. The fixture
 * resets the singleton before and after each test so that settings do not carry over. Permission
 * answers are chosen in advance with setRecordPermissionAnswer and are delivered only when the
 * manual clock runs queued work.
 */
#include "platform/av/AudioSession.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/TestEnvironment.h"

namespace {

using av::AudioSession;

class AudioSessionTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override { session.reset(); }
    void TearDown() override { session.reset(); }
    // A reference to the process-wide session, not a copy.
    AudioSession& session = AudioSession::shared();
};

TEST_F(AudioSessionTest, RouteFollowsCategoryAndOverride) {
    EXPECT_TRUE(session.setCategory(AudioSession::Category::PlayAndRecord));
    EXPECT_TRUE(session.allowsRecording());
    // PlayAndRecord routes to the receiver until a speaker override is set.
    EXPECT_EQ(session.outputRoute(), AudioSession::Route::Receiver);
    EXPECT_TRUE(session.overrideOutputAudioPort(AudioSession::PortOverride::Speaker));
    EXPECT_EQ(session.outputRoute(), AudioSession::Route::Speaker);

    // A category change drops the override.
    session.setCategory(AudioSession::Category::Playback);
    EXPECT_FALSE(session.allowsRecording());
    EXPECT_EQ(session.outputOverride(), AudioSession::PortOverride::None);
    EXPECT_EQ(session.outputRoute(), AudioSession::Route::Speaker);
    session.setCategory(AudioSession::Category::PlayAndRecord);
    EXPECT_EQ(session.outputRoute(), AudioSession::Route::Receiver);

    foundation::Error err;
    session.setCategory(AudioSession::Category::Playback);
    // With Playback, a speaker override is refused, and the error must carry a message.
    EXPECT_FALSE(session.overrideOutputAudioPort(AudioSession::PortOverride::Speaker, &err));
    EXPECT_FALSE(err.text.empty());
}

TEST_F(AudioSessionTest, PermissionIsAnsweredLaterOnTheMainQueue) {
    struct Case {
        bool answer;
        AudioSession::RecordPermission state;
    };
    for (const Case c : {Case{true, AudioSession::RecordPermission::Granted},
                         Case{false, AudioSession::RecordPermission::Denied}}) {
        // Resets between cases so the permission state starts undetermined again.
        session.reset();
        session.setRecordPermissionAnswer(c.answer);
        std::optional<bool> granted;
        session.requestRecordPermission([&](bool g) { granted = g; });
        // Not from inside the request, and undetermined until the answer.
        EXPECT_FALSE(granted);
        EXPECT_EQ(session.recordPermission(), AudioSession::RecordPermission::Undetermined);
        time.runUntilIdle();
        EXPECT_EQ(granted, c.answer);
        EXPECT_EQ(session.recordPermission(), c.state);
    }
    // A given answer stands for later requests.
    std::optional<bool> again;
    // The loop ended on the refused case, so this new request is answered false without asking
    // again.
    session.requestRecordPermission([&](bool g) { again = g; });
    time.runUntilIdle();
    EXPECT_EQ(again, false);
}

}  // namespace
