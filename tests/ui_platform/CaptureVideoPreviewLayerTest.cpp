/*
 * Checks how a preview layer maps a rectangle in its own coordinates to normalised coordinates in
 * the camera picture, across orientations, mirroring and gravity modes. The environment variable
 * selects a test-pattern camera input, and TearDown removes it so later tests do not see it. The
 * 640 × 480 preset fixes the picture size that every expected value is derived from.
 */
#include "platform/ui/CaptureVideoPreviewLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/TestEnvironment.h"

namespace {

using av::CaptureVideoOrientation;
using gfx::Rect;
using ui::VideoGravity;

class CaptureVideoPreviewLayerTest : public zvtest::PlatformTest {
  protected:
    void TearDown() override { unsetenv("ZORVEL_CAMERA_INPUT"); }
};

TEST_F(CaptureVideoPreviewLayerTest, RectOfInterestIsInTheSensorsPicture) {
    setenv("ZORVEL_CAMERA_INPUT", "pattern", 1);
    auto session = av::CaptureSession::create();
    session->setSessionPreset(av::kCaptureSessionPreset640x480);
    session->addInput(
        av::CaptureDeviceInput::create(av::CaptureDevice::defaultDevice(av::MediaType::Video)));
    auto layer = ui::CaptureVideoPreviewLayer::layerWithSession(session);
    struct Case {
        const char* name;
        CaptureVideoOrientation orientation;
        bool mirrored;
        VideoGravity gravity;
        Rect bounds, rect, expected;
    };
    // Upright, the picture is 480 × 640; filling 375 points scales it by 375 / 480 to 375 × 500,
    // which keeps sensor x from 80 to 560 of 640, so x = 0.125 and width = 0.75.
    const Rect square{0, 0, 375, 375};
    // The layer's top half maps to sensor x 0.125–0.5 and its left half to sensor y 0.5–1, which
    // mirroring turns into 0–0.5. ResizeAspect fits 640 × 480 into 320 × 320 as 320 × 240, with 40
    // points above and below, so y = −40 / 240 = −1/6 and height = 320 / 240 = 4/3.
    const Case cases[] = {
        // The sensor gives 640 × 480; turned upright, 480 × 640 filling a
        // square: a band of the sensor's width is cut off.
        {"portrait filling",
         CaptureVideoOrientation::Portrait,
         false,
         VideoGravity::ResizeAspectFill,
         square,
         square,
         {0.125, 0, 0.75, 1}},
        {"portrait top-left quarter",
         CaptureVideoOrientation::Portrait,
         false,
         VideoGravity::ResizeAspectFill,
         square,
         {0, 0, 187.5, 187.5},
         {0.125, 0.5, 0.375, 0.5}},
        {"mirrored top-left quarter",
         CaptureVideoOrientation::Portrait,
         true,
         VideoGravity::ResizeAspectFill,
         square,
         {0, 0, 187.5, 187.5},
         {0.125, 0, 0.375, 0.5}},
        {"landscape stretched",
         CaptureVideoOrientation::LandscapeRight,
         false,
         VideoGravity::Resize,
         {0, 0, 320, 100},
         {0, 0, 320, 100},
         {0, 0, 1, 1}},
        {"landscape fitted, beyond the picture",
         CaptureVideoOrientation::LandscapeRight,
         false,
         VideoGravity::ResizeAspect,
         {0, 0, 320, 320},
         {0, 0, 320, 320},
         {0, -1.0 / 6, 1, 4.0 / 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layer->setFrame(c.bounds);
        layer->setVideoGravity(c.gravity);
        layer->connection()->setVideoOrientation(c.orientation);
        layer->connection()->setVideoMirrored(c.mirrored);
        // Each component is compared within 1e-9, since values such as 1/6 are not exact in
        // floating point.
        const Rect r = layer->metadataOutputRectOfInterestForRect(c.rect);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9);
    }
}

}  // namespace
