/*
 * Drives AudioPlayer on the fixture's manual clock. A player is made from a generated tone WAV and
 * given a RecordingDelegate, then played, paused, seeked, stopped and metered while the test
 * advances time by hand. The delegate only stores what it is told, so each test asserts on its
 * lists afterwards. Failure cases cover unreadable or missing files, and an M4A whose coded audio
 * is scrambled while its container bytes are kept.
 */
#include "platform/av/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/av/AudioConverter.h"
#include "platform/av/MediaError.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using av::AudioPlayer;

// Keeps every finish flag and decode error in the order they arrive.
struct RecordingDelegate : av::AudioPlayerDelegate {
    std::vector<bool> finishes;
    std::vector<foundation::Error> errors;
    void audioPlayerDidFinishPlaying(AudioPlayer&, bool ok) override { finishes.push_back(ok); }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const foundation::Error& e) override {
        errors.push_back(e);
    }
};

class AudioPlayerTest : public zvtest::PlatformTest {
  protected:
    // Returns null and fails the test if creation fails; the delegate is attached before any play.
    std::shared_ptr<AudioPlayer> player(double seconds = 1.0) {
        auto wav = zvtest::makeToneWav(home.path() / "tone.wav", seconds);
        foundation::Error err;
        auto p = AudioPlayer::create(wav, &err);
        EXPECT_TRUE(p) << err.text;
        if (p) p->setDelegate(delegate);
        return p;
    }
    // The fixture holds the delegate; each player receives it through setDelegate.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AudioPlayerTest, FinishesOnTheManualClock) {
    auto p = player();
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->duration(), 1.0);
    ASSERT_TRUE(p->prepareToPlay());
    ASSERT_TRUE(p->play());
    time.advance(0.4);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_NEAR(p->currentTime(), 0.4, 1e-6);
    EXPECT_TRUE(delegate->finishes.empty());
    // 0.4 + 0.7 = 1.1 s passes the 1.0 s end, so exactly one successful finish is reported, and
    // the position returns to 0.
    time.advance(0.7);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(delegate->finishes, std::vector<bool>{true});
    EXPECT_DOUBLE_EQ(p->currentTime(), 0.0);
}

TEST_F(AudioPlayerTest, PauseSeekAndLoopsMoveTheEnd) {
    auto p = player();
    ASSERT_TRUE(p);
    p->setNumberOfLoops(2);  // three plays in all
    p->play();
    time.advance(0.5);
    // Pausing freezes the position at 0.5 s.
    p->pause();
    time.advance(10);  // paused time does not count
    EXPECT_TRUE(delegate->finishes.empty());
    EXPECT_NEAR(p->currentTime(), 0.5, 1e-6);

    p->setCurrentTime(0.25);
    // From 0.25 s, 0.75 s of the first play remains, so advancing 1.0 s ends it and runs 0.25 s
    // into the second.
    p->play();
    time.advance(1.0);
    EXPECT_NEAR(p->currentTime(), 0.25, 1e-6);  // second play, same place
    // Another 1.7 s: 0.75 s ends the second play and 0.95 s runs into the third, so nothing is
    // reported yet.
    time.advance(1.7);
    EXPECT_TRUE(delegate->finishes.empty());
    // 0.1 s more reaches 1.05 s into the third play, past its end; a single finish covers all
    // three plays.
    time.advance(0.1);
    EXPECT_EQ(delegate->finishes.size(), 1u);
}

TEST_F(AudioPlayerTest, StopKeepsThePositionAndReportsNothing) {
    auto p = player();
    ASSERT_TRUE(p);
    p->play();
    time.advance(0.3);
    // Stop freezes the position and, unlike reaching the end, sends no finish report.
    p->stop();
    time.advance(5);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_NEAR(p->currentTime(), 0.3, 1e-6);
    EXPECT_TRUE(delegate->finishes.empty());
}

TEST_F(AudioPlayerTest, MetersFollowTheSoundWhilePlaying) {
    auto p = player();
    ASSERT_TRUE(p);
    p->setMeteringEnabled(true);
    p->updateMeters();
    // Before playing, the meter reads the -160 dB floor.
    EXPECT_FLOAT_EQ(p->averagePower(0), -160.0f);
    p->play();
    time.advance(0.2);
    // The level envelope is read on a worker thread.
    ASSERT_TRUE(time.waitFor([&] {
        p->updateMeters();
        return p->averagePower(0) > -100;
    }));
    EXPECT_NEAR(p->averagePower(0), -9.03f, 0.3f);  // RMS of a 0.5 sine
    EXPECT_NEAR(p->peakPower(0), -6.02f, 0.3f);
    EXPECT_FLOAT_EQ(p->averagePower(1), -160.0f);  // no such channel
}

TEST_F(AudioPlayerTest, UnreadableFilesGiveNoPlayer) {
    const auto text = home.path() / "ding.mp3";
    std::ofstream(text) << "not audio at all";
    foundation::Error err;
    EXPECT_FALSE(AudioPlayer::create(text, &err));
    EXPECT_EQ(err.code, av::kMediaErrorNotMedia);
    EXPECT_FALSE(AudioPlayer::create(home.path() / "none.mp3", &err));
    EXPECT_EQ(err.code, av::kMediaErrorFileNotFound);
}

TEST_F(AudioPlayerTest, CorruptAudioReportsADecodeError) {
    auto wav = zvtest::makeToneWav(home.path() / "tone.wav", 2.0);
    av::AudioSettings aac;
    aac.format = av::AudioFormatId::Aac;
    const auto m4a = home.path() / "voice.m4a";
    ASSERT_EQ(av::AudioConverter::make(wav, m4a, aac, av::AudioFileType::M4a)->convert(),
              av::AudioConverter::Status::Completed);
    // Scramble the coded audio inside "mdat", keep the container.
    std::string bytes;
    {
        std::ifstream in(m4a, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto mdat = bytes.find("mdat");
    ASSERT_NE(mdat, std::string::npos);
    // Reads the four bytes before "mdat" as the big-endian box size, which counts the box's own
    // 8-byte header.
    const auto boxSize = (std::uint32_t(std::uint8_t(bytes[mdat - 4])) << 24) |
                         (std::uint32_t(std::uint8_t(bytes[mdat - 3])) << 16) |
                         (std::uint32_t(std::uint8_t(bytes[mdat - 2])) << 8) |
                         std::uint32_t(std::uint8_t(bytes[mdat - 1]));
    unsigned seed = 7;
    // Scrambles from just after the type field up to the box end; every byte outside the box is
    // left alone.
    for (std::size_t at = mdat + 4; at < mdat - 4 + boxSize; ++at) {
        // A fixed seed, so each run writes the same scrambled bytes.
        seed = seed * 1103515245 + 12345;
        bytes[at] = char(seed >> 16);
    }
    std::ofstream(m4a, std::ios::binary) << bytes;
    foundation::Error err;
    auto p = AudioPlayer::create(m4a, &err);
    // If probing already rejects the file, there is no player to test.
    if (!p) GTEST_SKIP() << "the container did not survive: " << err.text;
    p->setDelegate(delegate);
    p->play();
    // The decode error arrives asynchronously while playing, so the test polls for it.
    ASSERT_TRUE(time.waitFor([&] { return !delegate->errors.empty(); }));
    EXPECT_EQ(delegate->errors.front().code, av::kMediaErrorDecode);
    EXPECT_FALSE(p->isPlaying());
}

}  // namespace
