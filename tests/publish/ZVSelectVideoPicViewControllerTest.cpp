/*
 * Tests drive the cover chooser over a 96×96, two-second, 25-frames-a-second video whose frames
 * each carry a readable mark, presented on a 320×480 test window. The fixture's `open` presents a
 * new chooser with a shared recording delegate, and `stripMade` waits until `currentLoadPicIndex`
 * reaches `picCount`, because the selection box stays hidden until then. The tests check the
 * strip's layout and which frames were sampled, how taps and pans turn the box's place into a
 * time, and that Finish writes a jpg of the chosen frame while Back reports nothing. The last test
 * checks that a file that is not a video yields no stills and no callback.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/av/VideoPlayer.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PlayerLayer.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "publish/ZVSelectVideoPicViewController.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Keeps the last path and image passed to `onFinish` and counts the calls, so a test can tell
// "never called" apart from "called once".
struct FrameRecorder : ZVSelectVideoPicDelegate {
    std::string path;
    gfx::ImagePtr image;
    int calls = 0;
    void onFinish(ZVSelectVideoPicViewController&, const std::string& p,
                  const gfx::ImagePtr& i) override {
        path = p;
        image = i;
        ++calls;
    }
};

// A square two-second video with marked frames, chosen from on a 320-point screen.
class CoverChooserTest : public zvtest::PlatformTest {
  protected:
    // The same constant sets the generated video's length and every expected time, so the time
    // checks scale with it.
    static constexpr double kSeconds = 2;
    zvtest::NamedImages images;
    std::shared_ptr<zvtest::PlainScreen> host = std::make_shared<zvtest::PlainScreen>();
    ui::testing::TestWindow window{host, {320, 480}};
    std::shared_ptr<FrameRecorder> delegate = std::make_shared<FrameRecorder>();
    std::shared_ptr<ZVSelectVideoPicViewController> chooser;

    // Each call replaces `chooser` but reuses `delegate`, so a test that opens twice sees the
    // calls of both runs in one count.
    void open(const fs::path& video) {
        chooser = std::make_shared<ZVSelectVideoPicViewController>(video.string());
        chooser->setDelegate(delegate);
        host->presentViewController(chooser, false);
        window.runUntilIdle();
    }
    // `marksFrames` makes each frame carry its own index, which `readFrameMark` reads back from
    // any still or written image.
    fs::path squareVideo() {
        return zvtest::makeVideo(home.path() / "square.mp4", {.width = 96,
                                                              .height = 96,
                                                              .seconds = kSeconds,
                                                              .framesPerSecond = 25,
                                                              .withAudio = false,
                                                              .marksFrames = true});
    }
    // Returns false if the wait times out, so callers wrap it in ASSERT_TRUE instead of checking a
    // half-built strip.
    bool stripMade() {
        return time.waitFor([&] { return chooser->currentLoadPicIndex() == chooser->picCount(); });
    }
    // The x of the box's centre stands in for the chosen place along the strip.
    double boxCenter() const { return chooser->viewSelectSpace()->center().x; }
    // The still tagged i (the strip itself carries tag 0 as well).
    std::shared_ptr<ui::ImageView> still(int i) const {
        // The first subview that is both an ImageView and carries the tag wins; the result is
        // nullptr when nothing matches.
        for (const auto& v : chooser->viewPicList()->subviews())
            if (auto image = std::dynamic_pointer_cast<ui::ImageView>(v); image && v->tag() == i)
                return image;
        return nullptr;
    }
};

TEST_F(CoverChooserTest, StripOfStillsThenTheBoxOverTheFirst) {
    open(squareVideo());
    EXPECT_TRUE(chooser->viewSelectSpace()->isHidden());  // until every still is in
    ASSERT_TRUE(stripMade());
    // Eight stills 45 points wide make a 360-point row, wider than the 320-point strip, so the
    // last still starts at 315.
    EXPECT_DOUBLE_EQ(chooser->picItemWidth(), 45);
    ASSERT_EQ(chooser->picCount(), 8);
    for (int i = 0; i < 8; ++i) {
        auto item = still(i);
        ASSERT_TRUE(item) << i;
        EXPECT_EQ(item->frame(), (gfx::Rect{45.0 * i, 0, 45, 45})) << i;
        ASSERT_TRUE(item->image()) << i;
        // Evenly spaced: still i is the frame at 2 s / 8 × i (25 frames a second).
        EXPECT_EQ(zvtest::readFrameMark(*item->image()), i * 25 * 2 / 8) << i;
    }
    EXPECT_FALSE(chooser->viewSelectSpace()->isHidden());
    // 22.5 is half of 45, so the box starts centred on the first still, which is the frame at time
    // 0.
    EXPECT_DOUBLE_EQ(boxCenter(), 22.5);
    EXPECT_DOUBLE_EQ(chooser->selectedTime(), 0);
    // The strip sits on the bottom edge: its y is 480 − 45 = 435 and it spans the full width.
    EXPECT_EQ(chooser->viewPicList()->frame(), (gfx::Rect{0, 480 - 45, 320, 45}));
    EXPECT_LT(chooser->tipLabel()->frame().maxY(), chooser->viewPicList()->frame().minY());

    // The screenshot waits until the player layer can show a frame, so the saved image is not
    // blank where the video plays.
    ASSERT_TRUE(time.waitFor([&] { return chooser->avPlayerLayer()->isReadyForDisplay(); }));
    window.advance(0.5);
    const auto path = zvtest::screenshotPath(home.path() / "shots", "cover-chooser.png");
    ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string()));
}

TEST_F(CoverChooserTest, TapsAndDragsMoveTheBoxAndTheChosenTime) {
    open(squareVideo());
    ASSERT_TRUE(stripMade());
    // The box's centre can travel from 22.5 to 297.5, a span of 275 points that maps onto the
    // video's length.
    const double span = 320 - 45;

    // Tapping still 2 centres the box at 112.5, which is 90 points into the span, so the time is
    // 90 / 275 × 2 ≈ 0.6545 s.
    ASSERT_TRUE(window.tap(still(2)));
    EXPECT_DOUBLE_EQ(boxCenter(), 2 * 45 + 22.5);
    EXPECT_NEAR(chooser->selectedTime(), 90 / span * kSeconds, 1e-9);
    window.advance(0.1);
    // The player seeks to the chosen time; a looser tolerance allows for seeking to a nearby
    // frame.
    EXPECT_NEAR(chooser->avPlayer()->currentTime().seconds(), 90 / span * kSeconds, 0.01);

    // Past either end the box stops half a still from the edge; the right end is 0.99.
    struct Drag {
        double by, center, time;
    };
    // The two drags run in order, so the −400 pan starts from the right end that the +400 pan
    // left; 0.99 × 2 s gives 1.98 s at the right end.
    for (const Drag& d : {Drag{+400, 320 - 22.5, 0.99 * kSeconds}, Drag{-400, 22.5, 0}}) {
        SCOPED_TRACE(d.by);
        ASSERT_TRUE(window.pan(chooser->viewSelectSpace(), {d.by, 0}));
        EXPECT_DOUBLE_EQ(boxCenter(), d.center);
        EXPECT_NEAR(chooser->selectedTime(), d.time, 1e-9);
    }
    // In between, the time follows the box's place along the strip.
    ASSERT_TRUE(window.pan(chooser->viewSelectSpace(), {100, 0}));
    // Starting from the left stop at 22.5, a 100-point pan must carry the centre more than 50
    // points.
    EXPECT_GT(boxCenter(), 22.5 + 50);
    EXPECT_NEAR(chooser->selectedTime(), (boxCenter() - 22.5) / span * kSeconds, 1e-9);
}

TEST_F(CoverChooserTest, FinishingWritesTheChosenFrameAndBackTellsNothing) {
    open(squareVideo());
    ASSERT_TRUE(stripMade());
    // Back is tried first, on its own chooser, so a callback here would show up as a nonzero count
    // below.
    ASSERT_TRUE(window.tap(chooser->backButton()));
    window.advance(1);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_EQ(delegate->calls, 0);

    open(squareVideo());
    ASSERT_TRUE(stripMade());
    ASSERT_TRUE(window.tap(chooser->finishButton()));
    // The frame is written before the callback fires, so the test waits for the call before it
    // lets the dismissal animate.
    ASSERT_TRUE(time.waitFor([&] { return delegate->calls == 1; }));
    window.advance(1);
    EXPECT_FALSE(host->presentedViewController());
    ASSERT_TRUE(fs::exists(delegate->path));
    EXPECT_EQ(fs::path(delegate->path).extension(), ".jpg");
    auto written = gfx::Image::fromFile(delegate->path);
    ASSERT_TRUE(written);
    EXPECT_EQ(zvtest::readFrameMark(*written), 0);  // the frame at 0, the box never moved
    ASSERT_TRUE(delegate->image);
    EXPECT_EQ(zvtest::readFrameMark(*delegate->image), 0);
}

TEST_F(CoverChooserTest, AFileThatIsNoVideoGivesNoStripAndNoFrame) {
    const fs::path broken = home.path() / "broken.mp4";
    // Plain text under an .mp4 name, so opening it must fail to decode.
    std::ofstream(broken) << "not a video";
    open(broken);
    window.advance(1);
    EXPECT_EQ(chooser->picCount(), 0);
    EXPECT_TRUE(chooser->viewSelectSpace()->isHidden());
    // Finish still closes the chooser even though there is no frame to save.
    ASSERT_TRUE(window.tap(chooser->finishButton()));
    ASSERT_TRUE(time.waitFor([&] {
        window.advance(0.1);  // the dismissal's animation
        return !host->presentedViewController();
    }));
    EXPECT_EQ(delegate->calls, 0);  // nothing to write: the cover stays as it was
}

}  // namespace
