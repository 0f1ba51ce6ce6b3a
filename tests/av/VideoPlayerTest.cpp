/*
 * Drives a file-backed or HTTP-backed player with the test's `time` and checks status, position,
 * rate and the "Player…" notifications it posts. The fixture listens to every notification from
 * SetUp on and keeps only the names that begin with "Player" in `heard`, so `count` can tell how
 * often each was posted. `readyPlayer` writes a generated clip into the test home and waits until
 * the player leaves Unknown. Tests then play, seek or stall a download and compare positions
 * against the clip's length of about 2 s.
 */
#include "platform/av/VideoPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/av/FrameSource.h"
#include "platform/av/MediaError.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

using av::Player;
using av::PlayerItem;

class VideoPlayerTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        token = foundation::NotificationCenter::defaultCenter().addObserver(
            "", {}, [this](const foundation::Notification& n) {
                // `rfind` anchored at position 0 only matches at the very start, so this is a
                // prefix test: names that merely contain "Player" later on are dropped.
                if (n.name.rfind("Player", 0) == 0) heard.push_back(n.name);
            });
    }
    // Returns once the status is anything but Unknown, which includes Failed, so callers still
    // assert ReadyToPlay. Each call rewrites clip.mp4 at the same path.
    std::shared_ptr<Player> readyPlayer(const zvtest::VideoFixture& fixture = {}) {
        auto path = zvtest::makeVideo(home.path() / "clip.mp4", fixture);
        auto player = Player::create(path.string());
        EXPECT_EQ(player->status(), Player::Status::Unknown);
        EXPECT_TRUE(time.waitFor([&] { return player->status() != Player::Status::Unknown; }));
        return player;
    }
    // Counts exact matches of `name` among the recorded names; `heard` only grows until a test
    // clears it.
    int count(const char* name) const { return int(std::count(heard.begin(), heard.end(), name)); }

    // Registration handle returned by addObserver in SetUp.
    foundation::NotificationCenter::Token token;
    std::vector<std::string> heard;
};

TEST_F(VideoPlayerTest, PlaysToTheEndAndStaysThere) {
    // Runs the same checks on a clip with an audio track and on one without. `heard` is cleared
    // each round so the notification counts belong to that round's player only.
    for (bool sound : {true, false}) {
        heard.clear();
        zvtest::VideoFixture fixture;
        fixture.withAudio = sound;
        auto player = readyPlayer(fixture);
        ASSERT_EQ(player->status(), Player::Status::ReadyToPlay);
        auto item = player->currentItem();
        EXPECT_EQ(item->status(), PlayerItem::Status::ReadyToPlay);
        EXPECT_EQ(count(av::kPlayerItemStatusDidChangeNotification), 1);
        ASSERT_EQ(item->loadedTimeRanges().size(), 1u);
        // The local file is fully loaded before play, so its single range spans the whole clip of
        // about 2 s.
        EXPECT_NEAR(item->loadedTimeRanges()[0].duration.seconds(), 2.0, 0.03);

        player->play();
        EXPECT_EQ(player->rate(), 1.0f);
        time.advance(1.0);
        EXPECT_NEAR(player->currentTime().seconds(), 1.0, 0.002) << sound;
        // 1.0 + 1.1 = 2.1 s runs past the 2 s end: the end is posted once, the default end action
        // stops the rate, and the time stays at the duration instead of reaching 2.1.
        time.advance(1.1);
        EXPECT_EQ(count(av::kPlayerItemDidPlayToEndTimeNotification), 1) << sound;
        EXPECT_EQ(player->rate(), 0.0f);
        EXPECT_NEAR(player->currentTime().seconds(), item->duration().seconds(), 0.002);
    }
}

// The usual loop: an observer of the end seeks back and plays again.
TEST_F(VideoPlayerTest, AnObserverOfTheEndCanPlayAgain) {
    auto player = readyPlayer({});
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay);
    int ends = 0;
    auto loop = foundation::NotificationCenter::defaultCenter().addObserver(
        av::kPlayerItemDidPlayToEndTimeNotification, {}, [&](const foundation::Notification&) {
            ++ends;
            player->seek(av::MediaTime::zero());
            player->play();
        });
    player->play();
    // The end comes at 2.0 s, so the observer has already restarted from zero and 0.1 s has played
    // again by 2.1 s.
    time.advance(2.1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 1.0f);
    time.advance(1.0);
    // 0.1 s after the restart plus the further 1.0 s gives about 1.1.
    EXPECT_NEAR(player->currentTime().seconds(), 1.1, 0.05);
    // The observer captures `player` and `ends` by reference, so it is removed before they go out
    // of scope.
    foundation::NotificationCenter::defaultCenter().removeObserver(loop);
}

TEST_F(VideoPlayerTest, SeekAndEndActions) {
    auto path = zvtest::makeVideo(home.path() / "clip.mp4");
    auto player = Player::create(path.string());
    // 3/2 = 1.5 s, requested while the status is still Unknown; the check after the wait shows the
    // seek is held and applied once the item is ready.
    player->seek(av::MediaTime::make(3, 2));  // before the item is ready
    player->setActionAtItemEnd(Player::ActionAtItemEnd::None);
    player->play();
    ASSERT_TRUE(time.waitFor([&] { return player->status() == Player::Status::ReadyToPlay; }));
    EXPECT_NEAR(player->currentTime().seconds(), 1.5, 0.002);
    // 1.5 + 0.6 = 2.1 s passes the end. With the action None the end is still posted, but the rate
    // stays 1, unlike the first test.
    time.advance(0.6);
    EXPECT_EQ(count(av::kPlayerItemDidPlayToEndTimeNotification), 1);
    EXPECT_EQ(player->rate(), 1.0f);  // no action at the end

    bool sought = false;
    player->pause();
    player->seek(av::MediaTime::make(1, 2), [&](bool finished) { sought = finished; });
    // Lets the seek's completion run; `finished` true means the seek was not cut short.
    time.runUntilIdle();
    EXPECT_TRUE(sought);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 0.002);
    time.advance(5);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 0.002);  // paused
}

TEST_F(VideoPlayerTest, MissingMediaFails) {
    auto player = Player::create((home.path() / "gone.mp4").string());
    player->play();
    ASSERT_TRUE(time.waitFor([&] { return player->status() != Player::Status::Unknown; }));
    EXPECT_EQ(player->status(), Player::Status::Failed);
    EXPECT_EQ(player->currentItem()->status(), PlayerItem::Status::Failed);
    ASSERT_TRUE(player->error());
    // Besides the Failed status on both the player and the item, the error must carry the
    // file-not-found code.
    EXPECT_EQ(player->error()->code, av::kMediaErrorFileNotFound);
    time.advance(10);
    // A play request on a failed item never reaches an end, even after 10 s.
    EXPECT_EQ(count(av::kPlayerItemDidPlayToEndTimeNotification), 0);
}

// A download that stalls part way: what has arrived plays, the time holds at
// its end, and both go on when the rest comes.
TEST_F(VideoPlayerTest, HttpItemPlaysAsItsDownloadArrives) {
    zvtest::VideoFixture fixture;
    fixture.withAudio = false;
    fixture.fastStart = true;
    fixture.marksFrames = true;  // pictures that differ spread the bytes over time
    auto path = zvtest::makeVideo(home.path() / "clip.mp4", fixture);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    zvtest::FixtureServer server;
    server.start();
    auto reply = zvtest::FixtureReply::text(bytes, "video/mp4");
    // Half way through the samples, after the index at the front.
    const auto samples = bytes.find("mdat");
    ASSERT_NE(samples, std::string::npos);
    // The stall point is `mdat` plus half of the bytes from there to the end. For example, with
    // `mdat` at 1000 in a 9000-byte file, the server stops after 5000 bytes.
    reply.stallAfterBytes = long(samples + (bytes.size() - samples) / 2);
    server.on("GET", "/v/clip.mp4", reply);

    auto player = Player::create(server.url("/v/clip.mp4"));
    auto item = player->currentItem();
    auto loadedEnd = [&] {
        auto ranges = item->loadedTimeRanges();
        // End of the first loaded range, or 0 while nothing is loaded.
        return ranges.empty() ? 0.0 : ranges[0].end().seconds();
    };
    ASSERT_TRUE(time.waitFor([&] { return player->status() != Player::Status::Unknown; }));
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay);
    // Wait (real time) until the download has stood still a while.
    double held = -1;
    // Stops once two samples 0.1 s apart give the same non-zero end. At most 100 rounds, about 10
    // s, are spent.
    for (int i = 0; i < 100 && (held <= 0 || held != loadedEnd()); ++i) {
        held = loadedEnd();
        time.waitFor([] { return false; }, 0.1);
    }
    EXPECT_GT(held, 0.0);
    // Under 1.9 of a 2 s clip shows that the download really stopped short of the end.
    EXPECT_LT(held, 1.9);
    const int announced = count(av::kPlayerItemLoadedTimeRangesDidChangeNotification);
    EXPECT_GE(announced, 1);

    player->play();
    time.advance(5);
    // Five seconds of play cannot move the time past what has arrived. The rate stays 1, so the
    // player is still playing rather than paused, and no end is posted.
    EXPECT_NEAR(player->currentTime().seconds(), held, 0.002);
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(count(av::kPlayerItemDidPlayToEndTimeNotification), 0);

    // Drawing meanwhile shows what has arrived; it does not wait for the rest.
    // Waiting would last until the download's 20 s read timeout; the bound
    // stays well under that yet leaves room for a slow, loaded machine.
    auto source = item->frameSource();
    ASSERT_TRUE(source);
    const auto asked = std::chrono::steady_clock::now();
    auto picture = source->frameAt(player->currentTime());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(12));
    ASSERT_TRUE(picture);
    const int shown = zvtest::readFrameMark(*picture);
    EXPECT_GE(shown, 0);
    // At 25 marks per second, a frame at or before the held time carries a mark of at most held ×
    // 25; for example, held = 1.0 allows marks 0 to 25.
    EXPECT_LE(shown, int(held * 25));

    // Lets the server send the rest of the bytes; the loaded end must then reach the duration and
    // post further range changes.
    server.releaseStalled();
    ASSERT_TRUE(time.waitFor([&] { return loadedEnd() >= item->duration().seconds(); }));
    EXPECT_GT(count(av::kPlayerItemLoadedTimeRangesDidChangeNotification), announced);
    time.advance(0.2);
    EXPECT_NEAR(player->currentTime().seconds(), held + 0.2, 0.002);
    picture = source->frameAt(player->currentTime());
    ASSERT_TRUE(picture);
    // The mark is the truncated (held + 0.2) × 25. The 1e-6 keeps a product that lands a hair
    // below a whole number from dropping to the previous frame.
    EXPECT_EQ(zvtest::readFrameMark(*picture), int((held + 0.2) * 25 + 1e-6));
    time.advance(2);
    // The roughly 2 s left is more than the remaining part of the clip, so the end is posted
    // exactly once and the time rests at the duration.
    EXPECT_EQ(count(av::kPlayerItemDidPlayToEndTimeNotification), 1);
    EXPECT_NEAR(player->currentTime().seconds(), item->duration().seconds(), 0.002);
}

}  // namespace
