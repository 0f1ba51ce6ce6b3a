#include "camera/VideoViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

class VideoViewControllerTest : public zvtest::PlatformTest {
  protected:
    VideoViewControllerTest() {
        zvtest::VideoFixture fixture;
        fixture.width = 160;
        fixture.height = 120;
        fixture.seconds = 1;
        video = zvtest::makeVideo(home.path() / "clip.mp4", fixture).string();
    }

    // Presents the viewer over a plain screen and waits for its video.
    std::shared_ptr<VideoViewController> present(std::shared_ptr<VideoViewController> viewer) {
        // Presenting without animation and advancing by zero settles the presentation in one turn,
        // before any playback time passes.
        root->presentViewController(viewer, false);
        window.advance(0);
        EXPECT_EQ(window.presentedViewController(), viewer);
        EXPECT_TRUE(time.waitFor(
            [&] { return viewer->avPlayer()->status() == av::Player::Status::ReadyToPlay; }, 30));
        return viewer;
    }

    std::string video;
    std::shared_ptr<zvtest::PlainScreen> root = std::make_shared<zvtest::PlainScreen>();
    ui::testing::TestWindow window{root};
};

TEST_F(VideoViewControllerTest, APlainPathPlaysAndATapClosesTheViewerAtOnce) {
    auto viewer = present(std::make_shared<VideoViewController>(video));
    EXPECT_EQ(viewer->videoUrl(), "file://" + video);
    EXPECT_EQ(viewer->avPlayerLayer()->frame(), (gfx::Rect{0, 0, 375, 375}));
    EXPECT_EQ(viewer->avPlayerLayer()->videoGravity(), ui::VideoGravity::ResizeAspectFill);
    EXPECT_TRUE(viewer->prefersStatusBarHidden());
    window.advance(0.5);
    EXPECT_NEAR(viewer->avPlayer()->currentTime().seconds(), 0.5, 0.05) << "it plays";
    EXPECT_TRUE(viewer->avPlayerLayer()->isReadyForDisplay());
    // Without results there is no caption strip and no timer.
    EXPECT_FALSE(viewer->labelText()->superview());
    EXPECT_FALSE(viewer->textTimer());
    ASSERT_TRUE(ui::testing::screenshot(
        window.window(), zvtest::screenshotPath(home.path(), "video_viewer.png").string()));

    // A tap below the 375-point video square also closes the viewer and stops its player.
    ASSERT_TRUE(window.tapAt({200, 550}));
    EXPECT_FALSE(window.presentedViewController()) << "closed without animation";
    EXPECT_EQ(viewer->avPlayer()->rate(), 0);
}

TEST_F(VideoViewControllerTest, TheVideosEndClosesTheViewer) {
    auto viewer = present(std::make_shared<VideoViewController>("file://" + video));
    EXPECT_EQ(viewer->videoUrl(), "file://" + video) << "kept as given";
    // The clip lasts 1 s: at 0.8 s the viewer is still up, and by 1.2 s it has closed itself.
    window.advance(0.8);
    EXPECT_TRUE(window.presentedViewController());
    window.advance(0.4);
    EXPECT_FALSE(window.presentedViewController());
}

TEST_F(VideoViewControllerTest, SpeechResultsBringTheCaptionStrip) {
    const struct {
        const char* what;
        std::optional<std::vector<ZVVoiceSpeechResult>> results;
        bool timer;
    } cases[] = {{"results", std::vector<ZVVoiceSpeechResult>{{"你好", {0, 500}}}, true},
                 {"an empty list", std::vector<ZVVoiceSpeechResult>{}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case presents a fresh viewer, and the tap at the end dismisses it, so the next case
        // starts over the plain screen again.
        auto viewer = present(std::make_shared<VideoViewController>(video, c.results));
        EXPECT_EQ(viewer->labelText()->superview(), viewer->view());
        EXPECT_EQ(viewer->labelText()->frame(), (gfx::Rect{0, 607, 375, 60}));
        EXPECT_EQ(viewer->labelText()->text(), "") << "nothing is ever written there";
        // An empty result list still adds the strip but starts no timer.
        EXPECT_EQ(bool(viewer->textTimer()), c.timer);
        ASSERT_TRUE(window.tapAt({200, 500}));
        EXPECT_FALSE(viewer->textTimer()) << "closing stops it";
    }
}

TEST_F(VideoViewControllerTest, AnAudioFilePlaysBesideTheVideo) {
    // The 2 s tone outlasts the 1 s clip and is also stored as a file URL.
    const std::string sound = zvtest::makeToneWav(home.path() / "voice.wav", 2.0).string();
    auto viewer = present(std::make_shared<VideoViewController>(video, sound));
    EXPECT_EQ(viewer->audioUrl(), "file://" + sound);
    ASSERT_TRUE(viewer->audioPlayer());
    EXPECT_TRUE(viewer->audioPlayer()->isPlaying());
}

}  // namespace
