/*
 * Tests that a layer synchronized with a player item runs its animation on the item's media time,
 * together with periodic time observers, exact and cancelled seeks, and the end-of-play
 * notification. SetUp joins two generated one-second clips into a two-second composition and shows
 * it through a player-layer view. A synchronized overlay view sits on top of it and holds a green
 * square whose position animation spans those two seconds. expectMoment saves a screenshot and
 * renders the window to check the picture's colour and the square's x. Tests drive playback by
 * advancing the fixture's time.
 */
#include "platform/ui/SynchronizedLayer.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/PlayerLayer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/render/Renderer.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

using av::MediaTime;

MediaTime seconds(double s) {
    // Timescale 600: seconds(1.5) is 900/600 and seconds(0.25) is 150/600.
    return MediaTime::fromSeconds(s, 600);
}

// A composition of a red second and a blue second (with their tones) in a
// view backed by a player layer, under an overlay view backed by a
// synchronized layer whose square slides across in the media's two seconds.
class SynchronizedLayerTest : public zvtest::PlatformTest {
  protected:
    // The window is 200 by 200 points, the same size as both views.
    SynchronizedLayerTest() : screen(std::make_shared<ui::ViewController>(), {200, 200}) {}

    void SetUp() override {
        auto composition = av::MutableComposition::composition();
        auto video = composition->addMutableTrack(av::MediaType::Video);
        auto audio = composition->addMutableTrack(av::MediaType::Audio);
        // Each clip's start in the composition: red at 0, blue at 1, so the total is two seconds.
        double at = 0;
        for (const auto& [name, colour] :
             {std::pair{"red", gfx::Color::red()}, std::pair{"blue", gfx::Color::blue()}}) {
            zvtest::VideoFixture fixture;
            fixture.width = fixture.height = 96;
            fixture.seconds = 1;
            fixture.framesPerSecond = 30;
            fixture.solid = colour;
            auto clip = av::Asset::open(
                zvtest::makeVideo(home.path() / (std::string(name) + ".mp4"), fixture).string());
            ASSERT_TRUE(clip);
            const auto whole = av::TimeRange::make(MediaTime::zero(), seconds(1));
            ASSERT_TRUE(video->insertTimeRange(whole, *clip, 1, seconds(at)));
            ASSERT_TRUE(audio->insertTimeRange(whole, *clip, 2, seconds(at)));
            at += 1;
        }
        item = av::PlayerItem::create(*composition);
        player = av::Player::create(item);

        auto root = screen.rootViewController()->view();
        auto picture = std::make_shared<ui::View>(gfx::Rect{0, 0, 200, 200},
                                                  ui::PlayerLayer::playerLayer(player));
        root->addSubview(picture);
        auto overlay = std::make_shared<ui::View>(
            gfx::Rect{0, 0, 200, 200},
            ui::SynchronizedLayer::synchronizedLayerWithPlayerItem(item));
        root->addSubview(overlay);
        time.advance(3);  // the clock is well past the media's start
        // The model position is the animation's end point. The check at x=145 right after a seek,
        // which takes no clock time, only passes if the animation is evaluated at the item's time.
        square->setBackgroundColor(gfx::Color::green());
        square->setBounds({0, 0, 20, 20});
        square->setPosition({190, 30});
        auto slide = ui::BasicAnimation::animationWithKeyPath("position");
        slide->setFromValue(gfx::Point{10, 30});
        slide->setToValue(gfx::Point{190, 30});
        slide->setDuration(2);
        // Kept after it completes, so the square still reads from the animation at and after the
        // item's end.
        slide->setRemovedOnCompletion(false);
        square->addAnimation(slide);
        overlay->layer()->addSublayer(square);
        // Playback checks need a ready player; 30 is the limit handed to waitFor.
        ASSERT_TRUE(
            time.waitFor([&] { return player->status() == av::Player::Status::ReadyToPlay; }, 30));
    }

    gfx::BitmapSurface render() {
        ui::RenderOptions options;
        options.scale = 1;
        options.drawsStatusBar = false;
        return renderer.render(*screen.window(), options);
    }
    // Each channel may differ by under 0.15 so that encoded video colours still match the pure
    // reds and blues.
    static bool near(const gfx::Color& a, const gfx::Color& b) {
        return std::abs(a.r - b.r) < 0.15 && std::abs(a.g - b.g) < 0.15 &&
               std::abs(a.b - b.b) < 0.15;
    }
    // The picture's colour below the square's row, and where the square is.
    void expectMoment(const std::string& shot, gfx::Color picture, double squareX) {
        ASSERT_TRUE(ui::testing::screenshot(screen.window(),
                                            zvtest::screenshotPath(home.path(), shot).string(), 1));
        auto frame = render();
        // (100,150) lies below the square, which spans y 20 to 40, so it samples only the picture.
        EXPECT_TRUE(near(frame.colorAt(100, 150), picture)) << shot;
        // The square is 20 wide and centred on its position x. Green at squareX and not 40 points
        // to the right places it there, not merely somewhere on the row.
        EXPECT_TRUE(near(frame.colorAt(int(squareX), 30), gfx::Color::green())) << shot;
        EXPECT_FALSE(near(frame.colorAt(int(squareX) + 40, 30), gfx::Color::green())) << shot;
    }

    ui::testing::TestWindow screen;
    ui::Renderer renderer;
    std::shared_ptr<av::PlayerItem> item;
    std::shared_ptr<av::Player> player;
    std::shared_ptr<ui::Layer> square = ui::Layer::layer();
};

TEST_F(SynchronizedLayerTest, ObserversSeeksAndTheOverlayFollowTheItemsTime) {
    std::vector<double> calls;
    const auto token =
        player->addPeriodicTimeObserver(seconds(0.25), foundation::DispatchQueue::main(),
                                        [&](MediaTime t) { calls.push_back(t.seconds()); });
    bool ended = false;
    auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
        av::kPlayerItemDidPlayToEndTimeNotification, nullptr,
        [&](const foundation::Notification&) { ended = true; });

    player->play();
    time.advance(0.5);
    player->pause();
    time.advance(0.5);  // paused: nothing more
    // One call at 0 when play starts, at 0.25 and 0.5 while playing, and one more at 0.5 on
    // pausing; the paused half second adds none.
    const std::vector<double> expected{0, 0.25, 0.5, 0.5};
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_NEAR(calls[i], expected[i], 0.02) << i;
    EXPECT_TRUE(square->hasAnimations());
    // Half a second of two: 10 + 180 × 0.25 = 55, still in the red second.
    expectMoment("compose_paused_at_half.png", gfx::Color::red(), 10 + 180 * 0.25);

    // An exact seek lands where asked; its completion says so.
    calls.clear();
    std::vector<bool> finished;
    // Zero tolerances before and after make the seek exact, so it lands at 1.5 and not at a nearby
    // frame.
    player->seek(seconds(1.5), MediaTime::zero(), MediaTime::zero(),
                 [&](bool done) { finished.push_back(done); });
    // Advancing by zero runs pending work, which delivers the seek's completion and the observer's
    // jump call.
    time.advance(0);
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 1.5);
    ASSERT_EQ(calls.size(), 1u) << "one call for the jump";
    EXPECT_NEAR(calls[0], 1.5, 1e-6);
    // 1.5 is in the blue second, and 0.75 of the slide gives 10 + 180 × 0.75 = 145.
    expectMoment("compose_after_seek.png", gfx::Color::blue(), 10 + 180 * 0.75);

    // A seek cancelled before it completes reports false, once.
    finished.clear();
    player->seek(seconds(0.2), [&](bool done) { finished.push_back(done); });
    // Cancelled before any time advances, so the completion runs once, with false.
    item->cancelPendingSeeks();
    time.advance(0);
    EXPECT_EQ(finished, std::vector<bool>{false});

    // Playing to the end posts the end and stops.
    player->seek(seconds(1.5));
    calls.clear();
    player->play();
    time.advance(0.6);
    EXPECT_TRUE(ended);
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_GE(calls.size(), 3u);  // start, 1.75, end
    EXPECT_NEAR(calls.back(), 2.0, 0.05);
    // The observers capture this test's locals by reference, so they are removed before those go
    // away.
    player->removeTimeObserver(token);
    foundation::NotificationCenter::defaultCenter().removeObserver(observer);
}

}  // namespace
