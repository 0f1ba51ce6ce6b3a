/*
 * Drives the camera pipeline and its filters with synthetic input. The pattern camera, and a
 * generated file used as camera input, check portrait orientation, front-camera mirroring and
 * switching between cameras. Flat colours check the channel multiplier's exact arithmetic, and a
 * noisy two-level image checks that smoothing quietens noise but keeps the edge. A FilterChain
 * group checks that a changed parameter applies to the next frame. Collector gathers frames under
 * a mutex, and the helpers read 0xAARRGGBB pixels channel by channel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <random>

#include "platform/av/ChannelMultiplierFilter.h"
#include "platform/av/PipelineCamera.h"
#include "platform/av/SkinSmoothingFilter.h"
#include "tests/av/PipelineTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

using av::CaptureDevicePosition;
using av::CaptureVideoOrientation;
using Frame = std::shared_ptr<const gfx::PixelBuffer>;

// Frames are appended under the mutex, and count reads under the same mutex, so waitFor predicates
// can poll it while frames arrive.
struct Collector : av::PipelineTarget {
    std::mutex mutex;
    std::vector<Frame> frames;
    void newFrame(const Frame& frame, av::MediaTime) override {
        std::lock_guard lock(mutex);
        frames.push_back(frame);
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return frames.size();
    }
};

// A shift of 16 gives red, 8 gives green and 0 gives blue. For example, 0xFFC86432 shifted by 16
// gives 200.
int channel(std::uint32_t p, int shift) {
    return int(p >> shift & 0xFF);
}

Frame flat(int w, int h, std::uint32_t colour) {
    auto f = std::make_shared<gfx::PixelBuffer>(w, h);
    std::fill(f->pixels.begin(), f->pixels.end(), colour);
    return f;
}

// Clamps first so that noise pushed outside 0..255 cannot spill into the neighbouring channel. For
// example, grey(60) gives 0xFF3C3C3C.
std::uint32_t grey(int v) {
    v = std::clamp(v, 0, 255);
    return 0xFF000000u | std::uint32_t(v) << 16 | std::uint32_t(v) << 8 | std::uint32_t(v);
}

// The mean column of the pattern's marker (its pure black ring).
double markerColumn(const gfx::PixelBuffer& f) {
    // Counts only pixels whose red, green and blue are all zero, ignoring alpha. The result is -1
    // when there are none, which fails the later check that the column is above 0.
    double sum = 0;
    long n = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if ((f.pixels[size_t(y) * f.width + x] & 0xFFFFFF) == 0) sum += x, ++n;
    return n ? sum / double(n) : -1;
}

std::uint32_t meanColour(const gfx::PixelBuffer& f) {
    long r = 0, g = 0, b = 0;
    for (auto p : f.pixels) r += channel(p, 16), g += channel(p, 8), b += channel(p, 0);
    // Each channel's mean is an integer division, so it truncates.
    const long n = long(f.pixels.size());
    return 0xFF000000u | std::uint32_t(r / n) << 16 | std::uint32_t(g / n) << 8 |
           std::uint32_t(b / n);
}

class PipelineTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override { setenv("ZORVEL_CAMERA_INPUT", "pattern", 1); }
    void TearDown() override { unsetenv("ZORVEL_CAMERA_INPUT"); }

    // One frame of the front camera, then one of the back, through the
    // portrait connection that mirrors the front camera (as the record
    // screen's); none when the camera does not run.
    std::vector<Frame> frontThenBack() {
        // Every failure path returns an empty list, so the caller's size assertion reports it.
        auto camera = av::PipelineCamera::create(av::kCaptureSessionPreset640x480,
                                                 CaptureDevicePosition::Front);
        if (!camera) return {};
        camera->setOutputImageOrientation(CaptureVideoOrientation::Portrait);
        camera->setHorizontallyMirrorFrontFacingCamera(true);
        auto frames = std::make_shared<Collector>();
        camera->addTarget(frames);
        if (!camera->startCameraCapture()) return {};
        // Advances exactly one frame interval (1/30 s) of virtual time so that one frame is
        // produced before waiting for it.
        time.advance(1.0 / 30);
        if (!time.waitFor([&] { return frames->count() == 1; })) return {};
        // Switches to the back camera between the two frames.
        camera->rotateCamera();
        EXPECT_EQ(camera->cameraPosition(), CaptureDevicePosition::Back);
        time.advance(1.0 / 30);
        if (!time.waitFor([&] { return frames->count() == 2; })) return {};
        camera->stopCameraCapture();
        return frames->frames;
    }
};

TEST_F(PipelineTest, CameraTurnsMirrorsAndSwitchesSides) {
    const auto frames = frontThenBack();
    ASSERT_EQ(frames.size(), 2u);
    const auto& front = *frames[0];
    const auto& back = *frames[1];
    for (const auto* f : {&front, &back}) {
        // The 640×480 preset, turned to portrait, gives 480 columns by 640 rows.
        EXPECT_EQ(f->width, 480);
        EXPECT_EQ(f->height, 640);
    }
    // The marker runs in the sensor's upper half: right of the middle once
    // stood upright, left of it when mirrored.
    EXPECT_GT(markerColumn(back), 240);
    EXPECT_LT(markerColumn(front), 240);
    EXPECT_GT(markerColumn(front), 0);
    // The two cameras produce different pictures, so the second frame really did come from the
    // other side.
    EXPECT_NE(meanColour(front), meanColour(back));
}

// A file as the camera reads as the file does through the portrait
// connection, on the front camera (mirrored by it) and the back one: the
// file's white top-left quarter stays at the top left.
TEST_F(PipelineTest, AFileCameraShowsTheFileUpright) {
    // The 120×160 clip is scaled by 4 to fill 480×640. The sampled points (120,160), (360,160),
    // (120,480) and (360,480) are the centres of its four quarters.
    const auto clip = zvtest::makeVideo(home.path() / "upright.mp4",
                                        {.width = 120, .height = 160, .withAudio = false});
    // Replaces the "pattern" input set in SetUp with this file.
    setenv("ZORVEL_CAMERA_INPUT", clip.c_str(), 1);
    const auto frames = frontThenBack();
    ASSERT_EQ(frames.size(), 2u);
    for (const auto& frame : frames) {
        ASSERT_EQ(frame->width, 480);
        ASSERT_EQ(frame->height, 640);
        // Uses the green channel as brightness. The white quarter reads above 200, and the other
        // quarters read below 60.
        auto at = [&](int x, int y) { return channel(frame->pixels[size_t(y) * 480 + x], 8); };
        EXPECT_GT(at(120, 160), 200) << "top left";
        EXPECT_LT(at(360, 160), 60) << "top right";
        EXPECT_LT(at(120, 480), 60) << "bottom left";
        EXPECT_LT(at(360, 480), 60) << "bottom right";
    }
}

TEST_F(PipelineTest, MultiplierIsExactOnFlatColours) {
    struct Case {
        std::uint32_t in;
        float r, g, b;
        std::uint32_t out;
    };
    // Results round to the nearest value. For example, 255 × 0.921 = 234.9 gives 235, and 100 ×
    // 0.864 = 86.4 gives 86. In the third row, 128 × 1.5 = 192, while 128 × 2 = 256 clips to 255.
    const Case cases[] = {
        {0xFFC86432, 0.875f, 0.864f, 0.921f, 0xFFAF562E},  // 200,100,50 -> 175,86,46
        {0xFFFFFFFF, 0.875f, 0.864f, 0.921f, 0xFFDFDCEB},  // 255 -> 223,220,235
        {0xFF808080, 1.5f, 2.0f, 0.0f, 0xFFC0FF00},        // clipped at 255, zeroed
        {0xFF102030, 1.0f, 1.0f, 1.0f, 0xFF102030},
    };
    for (const auto& c : cases) {
        av::ChannelMultiplierFilter filter(c.r, c.g, c.b);
        auto out = filter.filtered(flat(7, 5, c.in));
        // ASSERT stops at the first wrong pixel instead of reporting all 35.
        for (auto p : out->pixels) ASSERT_EQ(p, c.out) << std::hex << c.in;
    }
}

TEST_F(PipelineTest, SmoothingQuietensFlatNoiseAndKeepsEdges) {
    constexpr int w = 64, h = 64, edge = 32;
    // The fixed seed makes the noise, and so every measured spread, repeatable.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 8);
    // Left half dark, right half light, both noisy.
    auto in = std::make_shared<gfx::PixelBuffer>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            in->pixels[size_t(y) * w + x] =
                grey(int(std::lround((x < edge ? 60 : 190) + noise(random))));

    // Returns the mean and the standard deviation of green over columns [x0, x1) across all rows.
    // The deviation is computed as sqrt(E[v²] − mean²).
    auto spread = [&](const gfx::PixelBuffer& f, int x0, int x1) {
        double sum = 0, sq = 0;
        long n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = x0; x < x1; ++x) {
                const double v = channel(f.pixels[size_t(y) * w + x], 8);
                sum += v, sq += v * v, ++n;
            }
        const double mean = sum / n;
        return std::pair{mean, std::sqrt(sq / n - mean * mean)};
    };
    av::SkinSmoothingFilter filter(1.0f);
    auto out = filter.filtered(in);
    // With a non-zero amount the filter returns a new buffer. With amount 0 it returns the input
    // itself, as the end of the test checks.
    ASSERT_NE(out, in);
    // Columns 4 to 23 stay clear of the image border and of the edge at column 32, so they measure
    // only the flat noise.
    const auto [darkBefore, noiseBefore] = spread(*in, 4, edge - 8);
    const auto [darkAfter, noiseAfter] = spread(*out, 4, edge - 8);
    // The noise must at least halve, while the dark level stays within 2.
    EXPECT_LE(noiseAfter, noiseBefore / 2);
    EXPECT_NEAR(darkAfter, darkBefore, 2);
    // Two columns from the edge each side already has its own level.
    EXPECT_NEAR(spread(*out, edge - 2, edge - 1).first, 60, 8);
    EXPECT_NEAR(spread(*out, edge + 1, edge + 2).first, 190, 8);

    filter.setAmount(0);
    // Amount 0 passes the same buffer through untouched.
    EXPECT_EQ(filter.filtered(in), in);
}

TEST_F(PipelineTest, GroupRunsItsChainAndParametersChangeBetweenFrames) {
    // The arguments give smoothing amount 0 and a multiplier of red 0.5, green 1 and blue 1.
    zvtest::FilterChain chain(0.0f, 0.5f, 1, 1);
    auto& group = chain.group;
    auto& colour = chain.colour;
    auto frames = std::make_shared<Collector>();
    group->addTarget(frames);
    // Adding a target to the group attaches it to the terminal colour filter.
    EXPECT_EQ(colour->targets().size(), 1u);

    group->newFrame(flat(4, 4, 0xFF804020), av::MediaTime::zero());
    colour->setRed(1.0f);
    colour->setBlue(0.5f);
    group->newFrame(flat(4, 4, 0xFF804020), av::MediaTime::zero());
    // This is checked without waiting, so the group delivers inside each newFrame call.
    ASSERT_EQ(frames->count(), 2u);
    // In the first frame, red 0x80 × 0.5 = 0x40.
    EXPECT_EQ(frames->frames[0]->pixels[0], 0xFF404020u);
    // After the changes, red is back to 0x80, and blue 0x20 × 0.5 = 0x10.
    EXPECT_EQ(frames->frames[1]->pixels[0], 0xFF804010u);
}

}  // namespace
