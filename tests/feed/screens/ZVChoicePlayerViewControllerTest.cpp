/*
 * Tests the featured video screen, presented modally over a plain screen. While the video reply is
 * stalled, the screen shows the served cover with its loading image spinning. Once the stall is
 * released, the player becomes ready, the cover leaves, the close button sits over the picture,
 * and the screen dismisses itself when the one-second video ends. Addresses that never play keep
 * the cover up until the close button is tapped. The fixture serves the cover when it is built, so
 * every presentation passes the same cover URL.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "camera/ZVPlayerView.h"
#include "feed/screens/ZVChoicePlayerViewController.h"
#include "platform/av/VideoPlayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/feed/screens/DiscoveryTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

using zvtest::FixtureReply;

// The player presented over a plain screen, as the featured screen does.
class ChoicePlayerTest : public feedtest::FeedTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<zvtest::PlainScreen> base = std::make_shared<zvtest::PlainScreen>();
    ui::testing::TestWindow window{base};
    std::string cover;

    // Serving the cover before any test runs lets the player fetch a real picture, which the first
    // test tells apart from the named placeholder.
    ChoicePlayerTest() { cover = discoverytest::servePicture(server, "/cover.png", 0x4a90d9); }

    // Builds a silent, fast-start video of the given length under the test home and serves its
    // bytes as one reply at a fixed path. With stall set, the reply is held until
    // server.releaseStalled(), so a test can observe the loading state.
    std::string serveVideo(double seconds, bool stall = false) {
        zvtest::VideoFixture fixture;
        fixture.seconds = seconds;
        fixture.withAudio = false;
        fixture.fastStart = true;
        const auto path = zvtest::makeVideo(home.path() / "featured.mp4", fixture);
        std::ifstream in(path, std::ios::binary);
        auto reply = FixtureReply::text({std::istreambuf_iterator<char>(in), {}}, "video/mp4");
        reply.stall = stall;
        server.on("GET", "/v/featured.mp4", reply);
        return server.url("/v/featured.mp4");
    }
    // Presents animated, then advances the window one second so the presentation has finished
    // before the test inspects the player.
    std::shared_ptr<ZVChoicePlayerViewController> present(const std::string& url) {
        auto player = std::make_shared<ZVChoicePlayerViewController>(url, cover);
        base->presentViewController(player, true);
        window.advance(1);
        return player;
    }
    // The cover counts as shown only while it is in a view hierarchy and still holds the loading
    // image, not merely when it has a picture.
    bool coverShown(const ZVChoicePlayerViewController& player) {
        return player.imageViewCover()->superview() != nullptr &&
               player.imageViewLoading()->superview() == player.imageViewCover();
    }
    // Runs pending work first so the shot reflects the latest state. A failed write fails the test
    // and reports the path.
    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
};

TEST_F(ChoicePlayerTest, CoverSpinsUntilReadyThenThePictureShowsAndTheEndCloses) {
    auto player = present(serveVideo(1.0, true));
    ASSERT_TRUE(player->player());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    const auto placeholder = gfx::Image::named("headpic_defult");
    // Keeps waiting while the image is null or still the placeholder.
    ASSERT_TRUE(time.waitFor([&] {
        const auto& shown = player->imageViewCover()->image();
        return shown && shown != placeholder;
    }));
    EXPECT_TRUE(coverShown(*player));
    EXPECT_TRUE(player->imageViewLoading()->layer()->animationForKey("360"));
    shoot("featured-player-loading.png");
    // Only after the stalled video reply is released can the player leave the Unknown status.
    server.releaseStalled();

    ASSERT_TRUE(
        time.waitFor([&] { return player->player()->status() != av::Player::Status::Unknown; }));
    window.runUntilIdle();
    ASSERT_EQ(player->player()->status(), av::Player::Status::ReadyToPlay);
    EXPECT_FALSE(player->imageViewCover()->superview());
    EXPECT_EQ(player->playerView()->player(), player->player());
    // The close button lies over the picture, 20 points in from the corner.
    EXPECT_EQ(player->closeButton()->superview(), player->view());
    // 375 is the screen width the layout is checked against, so the right edge sits at 355.
    EXPECT_EQ(player->closeButton()->frame().maxX(), 375 - 20);
    EXPECT_EQ(player->closeButton()->frame().origin.y, 20);
    window.advance(0.3);
    shoot("featured-player-playing.png");

    // The video lasts one second, so two more seconds pass its end. The player must then have
    // dismissed itself and shown the status bar again.
    window.advance(2);
    EXPECT_FALSE(base->presentedViewController());
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
}

TEST_F(ChoicePlayerTest, AnAddressThatCannotPlayKeepsTheCoverUntilClosed) {
    struct Case {
        std::string url;
        bool opened;
    };
    // An unused local port yields a player that opens and then fails. The file address and the
    // empty address are expected to create no player at all.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(zvtest::unusedLocalPort()) + "/v.mp4", true},
        {"file://" + (home.path() / "secret.mp4").string(), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto player = present(c.url);
        EXPECT_EQ(player->player() != nullptr, c.opened);
        if (c.opened) {
            ASSERT_TRUE(time.waitFor(
                [&] { return player->player()->status() == av::Player::Status::Failed; }));
        }
        // Three seconds with the cover still up and the screen still presented show that nothing
        // here closes on its own.
        window.advance(3);
        EXPECT_TRUE(coverShown(*player));
        EXPECT_EQ(base->presentedViewController(), player);
        // Each case must dismiss before the next one presents over the same base screen.
        ASSERT_TRUE(window.tap(player->closeButton()));
        window.advance(1);
        EXPECT_FALSE(base->presentedViewController());
    }
}

}  // namespace
