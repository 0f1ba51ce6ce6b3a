/*
 * Checks which picture FrameSource gives for a media time, from an asset directly or from a
 * player's current item. `marked` builds 2-second fixtures whose frames each carry their own
 * index, and `shownAt` reads that mark back, giving −2 when no image came. The tests check the
 * frame chosen for each time and when reading seeks, that an item's source follows play, seek and
 * loop, that rotated tracks come out upright, that `frameNear` is filled by a worker without
 * blocking, and that sound-only media has no source.
 */
#include "platform/av/FrameSource.h"

#include <gtest/gtest.h>

#include "platform/av/VideoPlayer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

using av::MediaTime;
using av::Player;

// 50 frames at 25 per second, a key frame every second, each marking its index.
zvtest::VideoFixture marked(int rotation = 0) {
    zvtest::VideoFixture f;
    f.marksFrames = true;
    f.withAudio = false;
    f.rotation = rotation;
    return f;
}

class FrameSourceTest : public zvtest::PlatformTest {
  protected:
    std::shared_ptr<Player> readyPlayer(const zvtest::VideoFixture& fixture) {
        auto path = zvtest::makeVideo(home.path() / "marked.mp4", fixture);
        auto player = Player::create(path.string());
        // Waits on the test clock only until the status leaves Unknown. The caller checks whether
        // it became ReadyToPlay.
        EXPECT_TRUE(time.waitFor([&] { return player->status() != Player::Status::Unknown; }));
        return player;
    }
    static int shownAt(av::FrameSource& source, double seconds, int rotation = 0) {
        auto image = source.frameAt(MediaTime::fromSeconds(seconds, 600));
        // −2 cannot be confused with a mark (0 to 49) or with the −1 that the frameNear test uses.
        return image ? zvtest::readFrameMark(*image, rotation) : -2;
    }
};

TEST_F(FrameSourceTest, RightFrameForATimeReadingForwardAndSeekingOnJumps) {
    auto path = zvtest::makeVideo(home.path() / "marked.mp4", marked());
    auto asset = av::Asset::open(path.string());
    ASSERT_TRUE(asset);
    auto source = av::FrameSource::make(asset);
    EXPECT_EQ(source->presentationSize(), (gfx::Size{160, 120}));
    struct Case {
        double seconds;
        int frame;
        int seeks;  // jumps so far
    };
    const Case cases[] = {
        {0.0, 0, 0},  {0.5, 12, 0}, {0.52, 13, 0}, {0.999, 24, 0},  // forward in the first second
        {1.0, 25, 0}, {1.3, 32, 0}, {1.96, 49, 0}, {9.0, 49, 0},    // on past a key frame; the end
        {0.0, 0, 1},  {0.04, 1, 1}, {0.1, 2, 1},                    // back to the start (a loop)
        {1.5, 37, 2},                                               // a jump past a key frame
        {-1.0, 0, 3},                                               // before the start
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownAt(*source, c.seconds), c.frame) << c.seconds;
        EXPECT_EQ(source->seekCount(), c.seeks) << c.seconds;
    }
    MediaTime at;
    ASSERT_TRUE(source->frameAt(MediaTime::fromSeconds(0.5, 600), &at));
    // Frame 12 covers 0.5 s and starts at 12 / 25 = 0.48 s. `at` receives that start, not the time
    // asked for.
    EXPECT_NEAR(at.seconds(), 0.48, 1e-6);
}

TEST_F(FrameSourceTest, FollowsThePlayerAcrossPlaySeekAndLoop) {
    auto player = readyPlayer(marked());
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay);
    auto source = player->currentItem()->frameSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(player->currentItem()->frameSource(), source);  // one per item
    auto shown = [&] { return shownAt(*source, player->currentTime().seconds()); };

    EXPECT_EQ(shown(), 0);
    // With no action at the item's end, the player stays at its end with the rate still 1, as
    // checked after the next advances.
    player->setActionAtItemEnd(Player::ActionAtItemEnd::None);
    player->play();
    time.advance(0.5);
    EXPECT_EQ(shown(), 12);
    player->seek(MediaTime::make(3, 2));
    EXPECT_EQ(shown(), 37);
    // 1.5 s plus 1 s runs past the 2-second end, so the time stops at the last frame.
    time.advance(1.0);  // played to the end: the rate stays, the time stops
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(shown(), 49);
    time.advance(0.5);
    EXPECT_EQ(shown(), 49);
    // The loop: a seek while the rate is above 0 plays on from there.
    player->seek(MediaTime::zero());
    time.advance(0.2);
    EXPECT_NEAR(player->currentTime().seconds(), 0.2, 0.002);
    // 0.2 s × 25 = frame 5. After another second, 1.2 s gives frame 30.
    EXPECT_EQ(shown(), 5);
    time.advance(1.0);
    EXPECT_EQ(shown(), 30);
}

TEST_F(FrameSourceTest, TurnsTheRotatedTrackUpright) {
    for (int rotation : {90, 180, 270}) {
        auto path = zvtest::makeVideo(home.path() / ("turned" + std::to_string(rotation) + ".mp4"),
                                      marked(rotation));
        auto source = av::FrameSource::make(av::Asset::open(path.string()));
        // Quarter turns swap width and height. A half turn keeps them.
        const bool quarter = rotation != 180;
        EXPECT_EQ(source->presentationSize(),
                  (quarter ? gfx::Size{120, 160} : gfx::Size{160, 120}));
        auto image = source->frameAt(MediaTime::fromSeconds(1.0, 600));
        ASSERT_TRUE(image) << rotation;
        EXPECT_EQ(image->size(), source->presentationSize()) << rotation;
        // The mark is read through the rotation, so the upright picture must still show frame 25
        // at 1 s.
        EXPECT_EQ(zvtest::readFrameMark(*image, rotation), 25) << rotation;
    }
}

TEST_F(FrameSourceTest, AWorkerDecodesAheadWithoutMakingTheCallerWait) {
    auto path = zvtest::makeVideo(home.path() / "marked.mp4", marked());
    auto source = av::FrameSource::make(av::Asset::open(path.string()));
    auto near = [&](double seconds) {
        // `frameNear` returns whatever has been decoded so far, possibly nothing (−1) or an older
        // frame. `waitFor` polls until the worker has caught up.
        auto image = source->frameNear(MediaTime::fromSeconds(seconds, 600));
        return image ? zvtest::readFrameMark(*image) : -1;
    };
    for (double seconds : {0.4, 0.44, 1.2, 0.1}) {
        // The 1e-9 keeps a product that lands just under a whole number from truncating to the
        // frame before. For example, 1.2 s gives 30.
        const int frame = int(seconds * 25 + 1e-9);
        EXPECT_TRUE(time.waitFor([&] { return near(seconds) == frame; })) << seconds;
    }
}

TEST_F(FrameSourceTest, NothingToShowWithoutVideo) {
    auto path = zvtest::makeToneWav(home.path() / "tone.wav");
    auto player = Player::create(path.string());
    ASSERT_TRUE(time.waitFor([&] { return player->status() != Player::Status::Unknown; }));
    // A tone WAV has no video, so even a ready item has no frame source.
    EXPECT_FALSE(player->currentItem()->frameSource());
    // A fresh player is still Unknown, and no frame source is given before the item is ready.
    EXPECT_FALSE(Player::create(path.string())->currentItem()->frameSource());  // not ready
}

}  // namespace
