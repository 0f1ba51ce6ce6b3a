/*
 * Plays local files and HTTP streams through the streaming player and checks what its delegate
 * hears: states, start, end of buffering, finish reason with progress and duration, and errors.
 * Log keeps every callback in order. Playback runs on the test's virtual clock, so time.advance
 * moves progress, while waitFor gives real time to work such as decoding and serving. HTTP cases
 * serve fixtures from a local FixtureServer, and raw AAC is made by converting a generated WAV.
 * The last test checks that stop and dispose report later, not from inside the call.
 */
#include "platform/av/StreamingAudioPlayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/av/AudioConverter.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using av::StreamingAudioPlayer;
using av::StreamingState;
using av::StreamingStopReason;

// Holds the arguments of one didFinishPlaying call.
struct Finish {
    std::string item;
    StreamingStopReason reason;
    double progress, duration;
};

struct Log : av::StreamingAudioPlayerDelegate {
    std::vector<std::string> started, buffered;
    std::vector<StreamingState> states;
    std::vector<Finish> finishes;
    std::vector<av::StreamingErrorCode> errors;
    void didStartPlaying(StreamingAudioPlayer&, const std::string& id) override {
        started.push_back(id);
    }
    void didFinishBuffering(StreamingAudioPlayer&, const std::string& id) override {
        buffered.push_back(id);
    }
    // Only the new state is recorded, and the previous one is ignored.
    void stateChanged(StreamingAudioPlayer&, StreamingState s, StreamingState) override {
        states.push_back(s);
    }
    void didFinishPlaying(StreamingAudioPlayer&, const std::string& id, StreamingStopReason r,
                          double progress, double duration) override {
        finishes.push_back({id, r, progress, duration});
    }
    void unexpectedError(StreamingAudioPlayer&, av::StreamingErrorCode c) override {
        errors.push_back(c);
    }
};

class StreamingAudioPlayerTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        player = StreamingAudioPlayer::create(
            {false, false, {50, 100, 200, 400, 800, 1600, 2600, 16000}});
        player->setDelegate(log);
    }
    // A voice file as raw AAC frames, the way voice messages arrive.
    fs::path aacVoice(double seconds) {
        // Converts the generated WAV to ADTS AAC. EXPECT rather than ASSERT lets the helper still
        // return the path after a failed conversion while reporting it.
        auto wav = zvtest::makeToneWav(home.path() / "voice.wav", seconds);
        av::AudioSettings aac;
        aac.format = av::AudioFormatId::Aac;
        const auto out = home.path() / "voice.aac";
        EXPECT_EQ(av::AudioConverter::make(wav, out, aac, av::AudioFileType::Adts)->convert(),
                  av::AudioConverter::Status::Completed);
        return out;
    }
    std::shared_ptr<StreamingAudioPlayer> player;
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(StreamingAudioPlayerTest, PlaysAFileUrlToItsEnd) {
    const auto wav = zvtest::makeToneWav(home.path() / "tone.wav", 1.5);
    const std::string url = "file://" + wav.string();
    player->play(url);
    // The state is already Buffering, and counts as running, as soon as play returns.
    EXPECT_EQ(player->state(), StreamingState::Buffering);
    EXPECT_TRUE(av::isRunning(player->state()));
    ASSERT_TRUE(time.waitFor([&] { return player->state() == StreamingState::Playing; }));
    // Flushes queued callbacks so that didStartPlaying has been recorded.
    time.runUntilIdle();
    EXPECT_EQ(log->started, std::vector<std::string>{url});
    EXPECT_DOUBLE_EQ(player->duration(), 1.5);

    // After exactly 1 s of virtual time the progress is 1.0, so progress follows the virtual
    // clock.
    time.advance(1.0);
    EXPECT_NEAR(player->progress(), 1.0, 1e-6);
    // 1.0 + 0.6 = 1.6 s passes the 1.5 s end. The reported progress stops at 1.5.
    time.advance(0.6);
    ASSERT_EQ(log->finishes.size(), 1u);
    EXPECT_EQ(log->finishes[0].item, url);
    EXPECT_EQ(log->finishes[0].reason, StreamingStopReason::Eof);
    EXPECT_NEAR(log->finishes[0].progress, 1.5, 1e-6);
    EXPECT_EQ(player->state(), StreamingState::Stopped);
    // Exactly three states in this order, with nothing in between.
    EXPECT_EQ(log->states,
              (std::vector<StreamingState>{StreamingState::Buffering, StreamingState::Playing,
                                           StreamingState::Stopped}));
}

TEST_F(StreamingAudioPlayerTest, StreamsOverHttpAndLearnsTheExactLength) {
    const auto file = aacVoice(2.0);
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file into a string, which the server returns as the response body.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    zvtest::FixtureServer server;
    server.on("GET", "/voice/1.aac", zvtest::FixtureReply::text(bytes, "audio/aac"));
    server.start();

    player->play(server.url("/voice/1.aac"));
    // Raw AAC states no length; it is known once the whole stream is read.
    ASSERT_TRUE(time.waitFor([&] { return !log->buffered.empty(); }));
    EXPECT_EQ(player->state(), StreamingState::Playing);
    // The slack is 2 × 1024 / 16000 = 0.128 s.
    EXPECT_NEAR(player->duration(), 2.0, 2 * 1024.0 / 16000);
    // Advancing 0.01 s past the learnt duration reaches the end.
    time.advance(player->duration() + 0.01);
    ASSERT_EQ(log->finishes.size(), 1u);
    EXPECT_EQ(log->finishes[0].reason, StreamingStopReason::Eof);
}

TEST_F(StreamingAudioPlayerTest, UnreachableSourceEndsWithAnError) {
    zvtest::FixtureServer server;
    server.on("GET", "/missing.aac", zvtest::FixtureReply::text("gone", "text/plain", 404));
    server.start();
    player->play(server.url("/missing.aac"));
    ASSERT_TRUE(time.waitFor([&] { return !log->finishes.empty(); }));
    EXPECT_EQ(log->finishes[0].reason, StreamingStopReason::Error);
    // Exactly one error, from the data source.
    EXPECT_EQ(log->errors, std::vector<av::StreamingErrorCode>{av::StreamingErrorCode::DataSource});
    EXPECT_EQ(player->state(), StreamingState::Error);
    // A failed source never reports a start.
    EXPECT_TRUE(log->started.empty());
}

TEST_F(StreamingAudioPlayerTest, PauseHoldsProgressAndStaysRunning) {
    const auto wav = zvtest::makeToneWav(home.path() / "tone.wav", 2.0);
    player->play(wav.string());
    ASSERT_TRUE(time.waitFor([&] { return player->state() == StreamingState::Playing; }));
    time.advance(0.5);
    player->pause();
    EXPECT_EQ(player->state(), StreamingState::Paused);
    EXPECT_TRUE(av::isRunning(player->state()));
    // While paused, 3 s of virtual time leave progress at 0.5, and the player does not finish.
    time.advance(3);
    EXPECT_NEAR(player->progress(), 0.5, 1e-6);
    EXPECT_TRUE(log->finishes.empty());
    player->resume();
    EXPECT_EQ(player->state(), StreamingState::Playing);
    // 0.5 s played plus 1.6 s more passes the 2 s end.
    time.advance(1.6);
    ASSERT_EQ(log->finishes.size(), 1u);
    EXPECT_EQ(log->finishes[0].reason, StreamingStopReason::Eof);
}

TEST_F(StreamingAudioPlayerTest, StopAndDisposeReportOnALaterTurn) {
    const auto wav = zvtest::makeToneWav(home.path() / "tone.wav", 2.0);
    player->play(wav.string());
    ASSERT_TRUE(time.waitFor([&] { return player->state() == StreamingState::Playing; }));
    time.advance(0.25);
    player->stop();
    EXPECT_TRUE(log->finishes.empty());  // not from inside stop()
    // Delivers the finish that stop queued.
    time.runUntilIdle();
    ASSERT_EQ(log->finishes.size(), 1u);
    EXPECT_EQ(log->finishes[0].reason, StreamingStopReason::UserAction);
    EXPECT_NEAR(log->finishes[0].progress, 0.25, 1e-6);
    // Stopped is not running, unlike Paused.
    EXPECT_FALSE(av::isRunning(player->state()));

    // A delegate cleared right after dispose hears nothing more.
    player->play(wav.string());
    ASSERT_TRUE(time.waitFor([&] { return player->state() == StreamingState::Playing; }));
    time.runUntilIdle();
    // Queued callbacks from this play were already flushed, so any later increase would come from
    // dispose.
    const auto heard = log->finishes.size();
    player->dispose();
    // Clearing the delegate straight after dispose must drop whatever dispose queued.
    player->setDelegate({});
    time.advance(5);
    EXPECT_EQ(log->finishes.size(), heard);
    EXPECT_EQ(player->state(), StreamingState::Disposed);
    player->play(wav.string());  // unusable now
    EXPECT_EQ(player->state(), StreamingState::Disposed);
}

}  // namespace
