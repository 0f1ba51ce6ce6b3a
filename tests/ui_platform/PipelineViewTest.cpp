/*
 * Feeds frames into a PipelineView placed in a test window's root view, both by hand and from a
 * pattern camera run through two filters. A frame reaches the view's shown slot only when the main
 * run loop turns, so the tests turn it or wait on the test clock. TearDown clears the camera input
 * variable that the second test sets.
 */
#include "platform/ui/PipelineView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/av/ChannelMultiplierFilter.h"
#include "platform/av/PipelineCamera.h"
#include "platform/av/SkinSmoothingFilter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

using Frame = std::shared_ptr<const gfx::PixelBuffer>;

class PipelineViewTest : public zvtest::PlatformTest {
  protected:
    PipelineViewTest() : screen(std::make_shared<ui::ViewController>()) {
        screen.rootViewController()->view()->addSubview(view);
    }
    // Leaves ZORVEL_CAMERA_INPUT unset, so the pattern source chosen in one test does not carry
    // into later ones.
    void TearDown() override { unsetenv("ZORVEL_CAMERA_INPUT"); }
    ui::testing::TestWindow screen;
    std::shared_ptr<ui::PipelineView> view = ui::PipelineView::create({0, 0, 375, 500});
};

TEST_F(PipelineViewTest, ShowsOnlyTheNewestOfTheFramesThatArrivedMeanwhile) {
    std::vector<Frame> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(std::make_shared<gfx::PixelBuffer>(4, 4));
        view->newFrame(frames.back(), av::MediaTime::make(i, 30));
    }
    // Delivered frames are only queued; shownFrame stays empty until the main loop runs.
    EXPECT_FALSE(view->shownFrame());  // shown from the main queue only
    foundation::RunLoop::main().runOnce();
    EXPECT_EQ(view->shownFrame(), frames.back());
    // After one turn nothing is left queued: the three frames were served by a single hop that
    // showed only the last.
    EXPECT_EQ(foundation::RunLoop::main().runOnce(), 0u);  // one hop served all three
}

TEST_F(PipelineViewTest, ShowsTheFilteredPatternCamera) {
    // The variable has to be set before create, so the camera reads from the pattern source.
    setenv("ZORVEL_CAMERA_INPUT", "pattern", 1);
    auto camera = av::PipelineCamera::create(av::kCaptureSessionPreset640x480,
                                             av::CaptureDevicePosition::Front);
    ASSERT_TRUE(camera);
    camera->setOutputImageOrientation(av::CaptureVideoOrientation::Portrait);
    camera->setHorizontallyMirrorFrontFacingCamera(true);
    auto smoothing = std::make_shared<av::SkinSmoothingFilter>(1.0f);
    auto colour = std::make_shared<av::ChannelMultiplierFilter>(0.875f, 0.864f, 0.921f);
    camera->addTarget(smoothing);
    smoothing->addTarget(colour);
    // Frames go camera, then smoothing, then the colour multiplier, then the view.
    colour->addTarget(view);
    ASSERT_TRUE(camera->startCameraCapture());
    time.advance(0.5);
    ASSERT_TRUE(time.waitFor([&] {
        const auto& f = view->shownFrame();
        // The 640 × 480 capture turned to portrait is 480 wide, so this width marks a frame that
        // went through the whole chain.
        return f && f->width == 480;
    }));
    camera->stopCameraCapture();
    ASSERT_TRUE(ui::testing::screenshot(
        screen.window(), zvtest::screenshotPath(home.path(), "pipeline-view.png").string(), 2));
}

}  // namespace
