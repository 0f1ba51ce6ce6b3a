/*
 * Table tests for two geometry functions. CenterCropRect must return the largest rect of the
 * target's shape centred in the source, keeping the source's offset. CaptureVideoTransform must
 * return a pure 2 × 2 turn per device orientation and camera position, with no translation.
 */
#include "camera/KTCaptureGeometry.h"

#include <gtest/gtest.h>

namespace {

using O = ui::DeviceOrientation;
using P = av::CaptureDevicePosition;

TEST(KTCaptureGeometryTest, CenterCropRectTakesTheLargestCentredRectOfTheTargetShape) {
    struct Case {
        gfx::Rect source, target, expected;
    };
    // For a 1920 × 1080 source and a square target, the side is 1080 and x is (1920 − 1080) / 2 =
    // 420. For a 3:4 target on 1280 × 720, the crop is 540 × 720 and x is 10 + (1280 − 540) / 2. A
    // 4:3 target keeps all of 640 × 480, and a 4:1 target gives 640 × 160 at y = 160.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 750, 750}, {420, 0, 1080, 1080}},
        {{0, 0, 1080, 1920}, {0, 0, 300, 300}, {0, 420, 1080, 1080}},
        // A source away from the origin keeps its offset.
        {{10, 20, 1280, 720}, {0, 0, 600, 800}, {10 + 370, 20, 540, 720}},
        {{0, 0, 640, 480}, {0, 0, 800, 600}, {0, 0, 640, 480}},
        {{0, 0, 640, 480}, {0, 0, 1000, 250}, {0, 160, 640, 160}},
    };
    for (const auto& c : cases) {
        const gfx::Rect r = CenterCropRect(c.source, c.target);
        SCOPED_TRACE(testing::Message()
                     << "target " << c.target.width() << "x" << c.target.height());
        // The results are compared with a tolerance because centring divides in floating point.
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9);
    }
}

TEST(KTCaptureGeometryTest, CaptureVideoTransformTurnsUprightAndMirrorsTheFrontCamera) {
    // (a, b, c, d) of x' = a x + c y, y' = b x + d y; mirrored ones flip x'
    // after the turn.
    struct Case {
        O orientation;
        P position;
        double a, b, c, d;
    };
    // Portrait back maps x' = −y and y' = x, and the front camera negates x'. FaceUp and FaceDown
    // follow portrait. LandscapeLeft, Unknown and the out-of-range O(9) give the identity. An
    // unspecified position is treated like the back camera.
    const Case cases[] = {
        {O::Portrait, P::Back, 0, 1, -1, 0},
        {O::Portrait, P::Front, 0, 1, 1, 0},
        {O::FaceUp, P::Back, 0, 1, -1, 0},
        {O::FaceDown, P::Front, 0, 1, 1, 0},
        {O::PortraitUpsideDown, P::Back, 0, -1, 1, 0},
        {O::PortraitUpsideDown, P::Front, 0, -1, -1, 0},
        {O::LandscapeRight, P::Back, -1, 0, 0, -1},
        {O::LandscapeRight, P::Front, 1, 0, 0, -1},
        {O::LandscapeLeft, P::Back, 1, 0, 0, 1},
        {O::LandscapeLeft, P::Front, 1, 0, 0, 1},
        {O::Unknown, P::Front, 1, 0, 0, 1},
        {O(9), P::Back, 1, 0, 0, 1},
        {O::Portrait, P::Unspecified, 0, 1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "orientation " << int(c.orientation) << " position " << int(c.position));
        const auto t = CaptureVideoTransform(c.orientation, c.position);
        EXPECT_NEAR(t.a, c.a, 1e-12);
        EXPECT_NEAR(t.b, c.b, 1e-12);
        EXPECT_NEAR(t.c, c.c, 1e-12);
        EXPECT_NEAR(t.d, c.d, 1e-12);
        EXPECT_EQ(t.tx, 0);
        EXPECT_EQ(t.ty, 0);
    }
}

}  // namespace
