/*
 * Drives Vantacam on the generated "pattern" camera input with manual time. Reports records every
 * delegate call in order. The running helper embeds a camera in a new test window, starts it and
 * checks that its session runs. The tests cover error codes for refusals and misuse, the turned
 * and mirrored preview, stills and cropping, filtered recording, failed writes, camera switching,
 * point-of-interest conversion, tap-to-focus and connection orientation. Permission and input come
 * from environment variables and the shared audio session, and SetUp and TearDown reset both so
 * they do not carry over between tests.
 */
#include "camera/Vantacam.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "camera/KTPhotoFilters.h"
#include "platform/av/Asset.h"
#include "platform/av/AudioSession.h"
#include "platform/av/ImageGenerator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using av::CaptureDevicePosition;

// Everything the camera tells its delegate, in order.
struct Reports : VantacamDelegate {
    struct Photo {
        gfx::ImagePtr image;
        std::optional<av::ExifDictionary> metadata;
        std::optional<foundation::Error> error;
    };
    struct Movie {
        std::string url;
        std::optional<foundation::Error> error;
    };
    std::vector<foundation::Error> errors;
    std::vector<Photo> photos;
    std::vector<Movie> movies;
    // Every device passed to onDeviceChange, in order; tests compare these pointers with the
    // camera's own devices.
    std::vector<std::shared_ptr<av::CaptureDevice>> devices;

    void onError(Vantacam&, const foundation::Error& error) override { errors.push_back(error); }
    void onCapturePhoto(Vantacam&, gfx::ImagePtr image, std::optional<av::ExifDictionary> metadata,
                        std::optional<foundation::Error> error) override {
        photos.push_back({std::move(image), std::move(metadata), std::move(error)});
    }
    void onRecordVideo(Vantacam&, const std::string& url,
                       std::optional<foundation::Error> error) override {
        movies.push_back({url, std::move(error)});
    }
    void onDeviceChange(Vantacam&, std::shared_ptr<av::CaptureDevice> device) override {
        devices.push_back(std::move(device));
    }
    // Codes are returned in report order so a whole sequence can be compared with a case's list.
    std::vector<long> errorCodes() const {
        std::vector<long> codes;
        for (const auto& e : errors) codes.push_back(e.code);
        return codes;
    }
};

// Channels are 0–1 while the targets are 0–255; 0.12 is about 31 steps. For example, a target of
// 235 (0.92) accepts a channel of 0.85.
bool near(const gfx::Color& c, int r, int g, int b, double tolerance = 0.12) {
    return std::abs(c.r - r / 255.0) < tolerance && std::abs(c.g - g / 255.0) < tolerance &&
           std::abs(c.b - b / 255.0) < tolerance;
}

// Channels are scaled to 0–255 and truncated for failure messages.
std::string describe(const gfx::Color& c) {
    return testing::PrintToString(std::vector<int>{int(c.r * 255), int(c.g * 255), int(c.b * 255)});
}

// The camera on the generated pattern cameras: seven upright bars over a dark
// band on the sensor's (landscape) picture, at 640 × 480.
class VantacamTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        setenv("ZORVEL_CAMERA_INPUT", "pattern", 1);
        // Resetting the shared audio session clears any microphone answer a previous test set.
        av::AudioSession::shared().reset();
    }
    void TearDown() override {
        // The window and its views go first, before the environment they were built under is
        // cleared. The sensed orientation is put back because the connection test changes it.
        window.reset();
        unsetenv("ZORVEL_CAMERA_INPUT");
        unsetenv("ZORVEL_CAMERA_PERMISSION");
        ui::Device::current().setSensedOrientation(ui::DeviceOrientation::Portrait);
        av::AudioSession::shared().reset();
    }

    // Uses the 640 × 480 preset. Position 0 is the back camera and 1 the front, as the switching
    // test expects. The delegate is set before start so the first reports are caught.
    std::shared_ptr<Vantacam> makeCamera(unsigned position, bool video) {
        auto camera =
            Vantacam::createWithQuality(av::kCaptureSessionPreset640x480, position, video);
        camera->setDelegate(reports);
        return camera;
    }
    // Embedded in a plain host screen at the frame, started and running.
    std::shared_ptr<Vantacam> running(unsigned position, bool video,
                                      gfx::Rect frame = {0, 0, 375, 667}) {
        auto camera = makeCamera(position, video);
        // Each call replaces host and window, so every table case gets its own screen and the
        // previous window is destroyed.
        host = std::make_shared<zvtest::PlainScreen>();
        window = std::make_unique<ui::testing::TestWindow>(host);
        // The camera is attached and laid out before start, and the window runs again afterwards
        // so the session can reach running.
        camera->attachToViewController(host, frame);
        window->runUntilIdle();
        camera->start();
        window->runUntilIdle();
        EXPECT_TRUE(camera->session() && camera->session()->isRunning());
        return camera;
    }
    // Advances three frames at 30 fps, waits until the preview holds a picture, then drains the
    // camera queue and lets the window settle. Callers wrap this in ASSERT_NO_FATAL_FAILURE
    // because its ASSERT only leaves the helper.
    void waitForPicture(const Vantacam& camera) {
        window->advance(3.0 / 30);
        ASSERT_TRUE(time.waitFor([&] { return camera.previewView()->shownPicture() != nullptr; }));
        camera.dispatchQueue()->drain();
        window->runUntilIdle();
    }
    // Returns the screenshot read back from disk, or null when reading fails; a failed write is
    // recorded by the EXPECT.
    gfx::ImagePtr shoot(const std::string& name) {
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        EXPECT_TRUE(ui::testing::screenshot(window->window(), path.string())) << path;
        return gfx::Image::fromFile(path.string());
    }

    // Table tests replace this per case so counts start from empty.
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    std::shared_ptr<zvtest::PlainScreen> host;
    std::unique_ptr<ui::testing::TestWindow> window;
};

TEST_F(VantacamTest, RefusalsAndMisuseAreReportedWithTheirCodes) {
    enum class Act { Start, StartThenCapture, Record, Toggle };
    struct Case {
        const char* name;
        bool cameraDenied, microphoneDenied, video;
        unsigned position;
        Act act;
        std::vector<long> errors;
        std::optional<long> photoError;
        bool sessionRuns;
    };
    const Case cases[] = {
        {"camera refused", true, false, false, 0, Act::StartThenCapture, {10}, 12, false},
        {"camera refused, video", true, false, true, 0, Act::Start, {10}, {}, false},
        {"microphone refused, video", false, true, true, 0, Act::Start, {11}, {}, false},
        {"microphone refused, no video", false, true, false, 0, Act::Start, {}, {}, true},
        {"recording without video", false, false, false, 0, Act::Record, {13}, {}, false},
        {"toggle before start", false, false, true, 1, Act::Toggle, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets fresh reports, a reset audio session, and the camera permission and
        // microphone answer it names.
        reports = std::make_shared<Reports>();
        av::AudioSession::shared().reset();
        if (c.cameraDenied)
            setenv("ZORVEL_CAMERA_PERMISSION", "denied", 1);
        else
            unsetenv("ZORVEL_CAMERA_PERMISSION");
        av::AudioSession::shared().setRecordPermissionAnswer(!c.microphoneDenied);
        // The recording case uses the default camera, because the error comes from recording
        // without video.
        auto camera = c.act == Act::Record ? Vantacam::create() : makeCamera(c.position, c.video);
        camera->setDelegate(reports);
        switch (c.act) {
            case Act::Start:
            case Act::StartThenCapture:
                camera->start();
                // Lets any reports from start arrive before capture is tried or results are
                // checked.
                time.runUntilIdle();
                if (c.act == Act::StartThenCapture) camera->capture(true);
                break;
            case Act::Record:
                camera->startRecordingWithOutputUrl((home.path() / "never.mp4").string());
                EXPECT_FALSE(camera->isRecording());
                break;
            case Act::Toggle:
                EXPECT_EQ(camera->togglePosition(), c.position);
                EXPECT_EQ(camera->position(), c.position);
                EXPECT_FALSE(camera->movieWriter());
                EXPECT_FALSE(camera->previewView());
                break;
        }
        EXPECT_EQ(reports->errorCodes(), c.errors);
        for (const auto& e : reports->errors) EXPECT_EQ(e.domain, "VantacamErrorDomain");
        // A photo report is expected only with a photo error, and then it carries no image or
        // metadata.
        ASSERT_EQ(reports->photos.size(), c.photoError ? 1u : 0u);
        if (c.photoError) {
            EXPECT_FALSE(reports->photos[0].image);
            EXPECT_FALSE(reports->photos[0].metadata);
            ASSERT_TRUE(reports->photos[0].error);
            EXPECT_EQ(reports->photos[0].error->code, *c.photoError);
        }
        // A session exists, runs and reports exactly one device only in the case expected to run;
        // here a refused microphone does not stop a camera without video.
        EXPECT_EQ(camera->session() != nullptr, c.sessionRuns);
        EXPECT_EQ(camera->session() && camera->session()->isRunning(), c.sessionRuns);
        EXPECT_EQ(reports->devices.size(), c.sessionRuns ? 1u : 0u);
    }
}

// The screenshot shows the front camera in a host's box: the bars run top to
// bottom and the dark band sits on the right (mirrored), as in a mirror.
TEST_F(VantacamTest, PreviewShowsTheFramesTurnedUprightAndMirroredForTheFrontCamera) {
    struct Case {
        unsigned position;
        double bandX;                    // where the dark band lies across the box
        int top[3], bottom[3], band[3];  // the first bar, the last bar, the band
    };
    const Case cases[] = {
        {0, 0.1, {235, 235, 235}, {16, 16, 235}, {24, 24, 24}},
        {1, 0.9, {250, 210, 180}, {40, 60, 110}, {60, 30, 40}},
    };
    // A 300 × 400 box placed at (37.5, 100) on the 375-point-wide screen.
    const gfx::Rect box{37.5, 100, 300, 400};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        auto camera = running(c.position, true, box);
        auto preview = camera->previewView();
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->superview(), camera->preview());
        EXPECT_EQ(camera->preview()->frame(), (gfx::Rect{0, 0, 300, 400}));
        // A landscape drawable at the screen's scale, shown turned into the box.
        EXPECT_EQ(preview->drawableBounds(), (gfx::Rect{0, 0, 800, 600}));
        // The drawable is landscape and twice the turned box's 400 × 300, while the preview view
        // fills the box itself.
        EXPECT_EQ(preview->frame(), (gfx::Rect{0, 0, 300, 400}));
        ASSERT_NO_FATAL_FAILURE(waitForPicture(*camera));
        EXPECT_EQ(preview->shownPicture()->pixelWidth(), 800);
        EXPECT_EQ(preview->shownPicture()->pixelHeight(), 600);

        const auto shot = shoot(c.position ? "vantacam_front.png" : "vantacam_back.png");
        ASSERT_TRUE(shot);
        // s is screenshot pixels per point, taken from the 375-point screen width, with 2 used
        // when no scale is reported.
        const double s = shot->scale() > 0 ? double(shot->pixelWidth()) / 375 : 2;
        // Maps fractions of the box to screenshot pixels; for example, fx 0.1 gives x = (37.5 +
        // 30) × s, which is 135 at s = 2.
        auto at = [&](double fx, double fy) {
            return shot->colorAt(int((box.x() + fx * box.width()) * s),
                                 int((box.y() + fy * box.height()) * s));
        };
        // The bars are sampled on opposite sides of centre for the two cameras, because the front
        // camera's picture is mirrored.
        const double barsX = c.position ? 0.45 : 0.55;
        EXPECT_TRUE(near(at(barsX, 0.04), c.top[0], c.top[1], c.top[2]))
            << describe(at(barsX, 0.04));
        EXPECT_TRUE(near(at(barsX, 0.96), c.bottom[0], c.bottom[1], c.bottom[2]))
            << describe(at(barsX, 0.96));
        EXPECT_TRUE(near(at(c.bandX, 0.5), c.band[0], c.band[1], c.band[2]))
            << describe(at(c.bandX, 0.5));
        camera->stop();
    }
}

TEST_F(VantacamTest, StillsComeUprightWithTheirExifAndCropToWhatThePreviewShows) {
    struct Case {
        gfx::Rect frame;
        bool crop;
        gfx::Size size;
    };
    // Uncropped, the upright still is 480 × 640. Cropped, it keeps width 480 and takes the frame's
    // shape: 300 × 200 gives 480 × 200 / 300 × 480 = 480 × 320, and 300 × 400 already matches.
    const Case cases[] = {
        {{0, 0, 300, 300}, false, {480, 640}},
        {{0, 0, 300, 300}, true, {480, 480}},
        {{0, 0, 300, 200}, true, {480, 320}},
        {{0, 0, 300, 400}, true, {480, 640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frame.width() << "x" << c.frame.height() << (c.crop ? " cropped" : ""));
        reports->photos.clear();
        auto camera = running(0, false, c.frame);
        camera->capture(c.crop);
        // One frame at 30 fps is enough to reach the capture.
        window->advance(1.0 / 30);
        ASSERT_TRUE(time.waitFor([&] { return !reports->photos.empty(); }));
        const auto& photo = reports->photos[0];
        EXPECT_FALSE(photo.error);
        ASSERT_TRUE(photo.image);
        EXPECT_EQ(photo.image->orientation(), gfx::ImageOrientation::Up);
        EXPECT_EQ(photo.image->size(), c.size);
        ASSERT_TRUE(photo.metadata);
        // The EXIF keeps the sensor's 640 width even after the picture is turned and cropped.
        EXPECT_EQ(photo.metadata->at("PixelXDimension"), "640");
        // Upright: the sensor's dark band lies along the left side.
        const auto band = photo.image->colorAt(int(c.size.width * 0.1), int(c.size.height / 2));
        const auto bar = photo.image->colorAt(int(c.size.width * 0.7), int(c.size.height / 2));
        EXPECT_TRUE(near(band, 24, 24, 24)) << describe(band);
        // A channel above 0.8 shows that a bright bar, not the band, lies at 70 % of the width.
        EXPECT_GT(std::max({bar.r, bar.g, bar.b}), 0.8) << describe(bar);
        camera->stop();
    }
}

TEST_F(VantacamTest, RecordingUnderTheNoirLookWritesAGreyTurnedMpeg4WithSound) {
    auto camera = running(0, true);
    auto writer = camera->movieWriter();
    ASSERT_TRUE(writer);
    // Posting the selection puts one filter object on both the writer and the preview.
    foundation::NotificationCenter::defaultCenter().post(
        kFilterSelectionChangedNotification,
        foundation::NotificationObject(KTPhotoFilters::filterForDisplayName("黑白")));
    ASSERT_TRUE(writer->filter());
    EXPECT_EQ(camera->previewView()->filter(), writer->filter());

    const fs::path path = home.path() / "movie.mp4";
    camera->startRecordingWithOutputUrl(path.string());
    EXPECT_TRUE(camera->isRecording());
    // Two seconds at 30 fps gives about 60 frames, which is the count awaited below.
    window->advance(2.0);
    // Generous: under a thread checker each frame costs many times more.
    ASSERT_TRUE(time.waitFor([&] { return writer->videoFramesWritten() >= 60; }, 600));
    camera->stopRecording();
    ASSERT_TRUE(time.waitFor([&] { return !reports->movies.empty(); }, 60));
    ASSERT_EQ(reports->movies.size(), 1u);
    EXPECT_EQ(reports->movies[0].url, path.string());
    EXPECT_FALSE(reports->movies[0].error);
    EXPECT_FALSE(camera->isRecording());
    // The preview shows the look too.
    camera->dispatchQueue()->drain();
    // After the queue drains, the preview's last picture reflects the filter; grey shows as r, g
    // and b within 0.03 of each other.
    window->runUntilIdle();
    const auto shown = camera->previewView()->shownPicture();
    ASSERT_TRUE(shown);
    for (double fy : {0.1, 0.5, 0.9}) {
        const auto c = shown->colorAt(shown->pixelWidth() / 2, int(shown->pixelHeight() * fy));
        EXPECT_NEAR(c.r, c.g, 0.03) << describe(c);
        EXPECT_NEAR(c.g, c.b, 0.03) << describe(c);
    }
    shoot("vantacam_noir.png");

    const auto probe = zvtest::probeMovie(path);
    ASSERT_TRUE(probe.opened);
    // The file's brand must not be the QuickTime one.
    EXPECT_NE(probe.brand, "qt  ");
    EXPECT_EQ(probe.videoCodec, "h264");
    EXPECT_EQ(probe.audioCodec, "aac");
    EXPECT_EQ(probe.width, 640);
    EXPECT_EQ(probe.height, 480);
    EXPECT_NEAR(probe.duration, 2.0, 0.1);

    foundation::Error err;
    auto asset = av::Asset::open(path.string(), &err);
    ASSERT_TRUE(asset) << err.text;
    const auto* track = asset->firstTrack(av::MediaType::Video);
    ASSERT_TRUE(track);
    // The frames are stored as 640 × 480, and the preferred transform turns them by 90° so they
    // display as 480 × 640.
    const auto expected = av::transformForRotation(90, track->naturalSize);
    EXPECT_EQ(track->preferredTransform.b, expected.b);
    EXPECT_EQ(track->preferredTransform.c, expected.c);
    EXPECT_EQ(track->displaySize(), (gfx::Size{480, 640}));

    // The pattern's coloured bars come out grey.
    av::ImageGenerator generator(asset);
    // The frame at one second is sampled at each bar's centre, (2k + 1) / 14 of the width, for
    // example 1/14 for the first bar and 13/14 for the last.
    auto picture = generator.copyImage(av::MediaTime::fromSeconds(1.0, 600), nullptr, &err);
    ASSERT_TRUE(picture) << err.text;
    for (int bar = 0; bar < 7; ++bar) {
        const auto c = picture->colorAt(picture->pixelWidth() * (2 * bar + 1) / 14,
                                        picture->pixelHeight() / 2);
        SCOPED_TRACE(describe(c));
        EXPECT_NEAR(c.r, c.g, 0.05);
        EXPECT_NEAR(c.g, c.b, 0.05);
    }
}

TEST_F(VantacamTest, AFailedWriteEndsTheRecordingWithTheError) {
    struct Case {
        const char* name;
        fs::path path;
        double recordFor;  // seconds of frames
    };
    // A folder at taken.mp4 blocks the writer from creating a file there.
    fs::create_directories(home.path() / "taken.mp4");
    const Case cases[] = {
        {"folder missing", home.path() / "missing" / "m.mp4", 0.5},
        {"something at the path", home.path() / "taken.mp4", 0.5},
        {"no frame", home.path() / "empty.mp4", 0},
    };
    auto camera = running(0, true);
    auto back = camera->videoCaptureDevice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports->movies.clear();
        // The torch is turned on before each recording so the test can check the failed recording
        // turns it off.
        camera->enableTorch(true);
        ASSERT_EQ(back->torchMode(), av::CaptureTorchMode::On);
        camera->startRecordingWithOutputUrl(c.path.string());
        EXPECT_TRUE(camera->isRecording());
        // With zero seconds the recording stops before any frame is advanced.
        if (c.recordFor > 0) window->advance(c.recordFor);
        camera->stopRecording();
        ASSERT_TRUE(time.waitFor([&] { return !reports->movies.empty(); }, 60));
        ASSERT_EQ(reports->movies.size(), 1u);
        EXPECT_EQ(reports->movies[0].url, c.path.string());
        ASSERT_TRUE(reports->movies[0].error);
        EXPECT_FALSE(reports->movies[0].error->text.empty());
        EXPECT_FALSE(camera->isRecording());
        EXPECT_EQ(back->torchMode(), av::CaptureTorchMode::Off);
        // A failed recording must leave no regular file at its path.
        EXPECT_FALSE(fs::is_regular_file(c.path));
    }
    // The reports were cleared for each case, so after further time exactly one report for the
    // last recording must remain.
    window->advance(0.5);
    time.runUntilIdle();
    EXPECT_EQ(reports->movies.size(), 1u) << "one report per recording";
}

TEST_F(VantacamTest, SwitchingCamerasRemakesWriterAndPreviewAndOnlyTheBackHasATorch) {
    auto camera = running(0, true);
    auto back = camera->videoCaptureDevice();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->position(), CaptureDevicePosition::Back);
    ASSERT_EQ(reports->devices, (std::vector{back}));
    EXPECT_TRUE(camera->isTorchAvailable());
    camera->enableTorch(true);
    EXPECT_EQ(back->torchMode(), av::CaptureTorchMode::On);
    camera->enableTorch(false);
    EXPECT_EQ(back->torchMode(), av::CaptureTorchMode::Off);
    EXPECT_FALSE(camera->isFlashAvailable());
    // updateFlashMode fails and the flash stays 0 when the device has no flash.
    EXPECT_FALSE(camera->updateFlashMode(1)) << "no camera here has a flash";
    EXPECT_EQ(camera->flash(), 0u);

    auto oldWriter = camera->movieWriter();
    auto oldPreview = camera->previewView();
    // togglePosition returns the new position and reports the new device after the back one.
    EXPECT_EQ(camera->togglePosition(), 1u);
    EXPECT_EQ(camera->position(), 1u);
    auto front = camera->videoCaptureDevice();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->position(), CaptureDevicePosition::Front);
    EXPECT_EQ(reports->devices, (std::vector{back, front}));
    EXPECT_EQ(camera->session()->camera(), front);
    EXPECT_TRUE(camera->session()->isRunning());
    // The switch builds a new writer and preview and detaches the old preview.
    EXPECT_NE(camera->movieWriter(), oldWriter);
    EXPECT_NE(camera->previewView(), oldPreview);
    EXPECT_FALSE(oldPreview->superview());
    // c = 1 matches CaptureVideoTransform's portrait front row, while the back camera gives −1
    // below.
    EXPECT_EQ(camera->previewView()->transform().c, 1) << "mirrored";
    EXPECT_FALSE(camera->isTorchAvailable());
    // The front camera has no torch, so asking for it changes nothing.
    camera->enableTorch(true);
    EXPECT_EQ(front->torchMode(), av::CaptureTorchMode::Off);
    ASSERT_NO_FATAL_FAILURE(waitForPicture(*camera));

    // A switch while recording ends the movie with what it has.
    const fs::path path = home.path() / "front.mp4";
    camera->startRecordingWithOutputUrl(path.string());
    window->advance(0.5);
    auto frontWriter = camera->movieWriter();
    ASSERT_TRUE(time.waitFor([&] { return frontWriter->videoFramesWritten() >= 15; }, 600));
    EXPECT_EQ(camera->togglePosition(), 0u);
    ASSERT_TRUE(time.waitFor([&] { return !reports->movies.empty(); }, 60));
    EXPECT_EQ(reports->movies[0].url, path.string());
    EXPECT_FALSE(reports->movies[0].error);
    EXPECT_FALSE(camera->isRecording());
    EXPECT_TRUE(fs::is_regular_file(path));

    EXPECT_EQ(camera->videoCaptureDevice(), back);
    // Switching back adds a third device report.
    EXPECT_EQ(reports->devices.size(), 3u);
    EXPECT_EQ(camera->previewView()->transform().c, -1) << "not mirrored";
    EXPECT_TRUE(reports->errors.empty());

    // A camera that cannot be opened leaves the one in use running.
    setenv("ZORVEL_CAMERA_PERMISSION", "denied", 1);
    // With camera permission denied, the switch reports one error and keeps the back camera
    // running, with no new device report.
    camera->setCameraPosition(1);
    EXPECT_EQ(reports->errors.size(), 1u);
    EXPECT_EQ(camera->position(), 0u);
    EXPECT_EQ(camera->videoCaptureDevice(), back);
    EXPECT_EQ(camera->session()->camera(), back);
    EXPECT_TRUE(camera->session()->isRunning());
    EXPECT_EQ(reports->devices.size(), 3u);
}

TEST_F(VantacamTest, PointOfInterestFollowsTheGravityAndTheShape) {
    // Before the camera runs it answers the centre, (0.5, 0.5).
    EXPECT_EQ(makeCamera(0, false)->convertToPointOfInterestFromViewCoordinates({10, 10}),
              (gfx::Point{0.5, 0.5}))
        << "no camera yet";
    auto camera = running(0, false);
    auto layer = camera->captureVideoPreviewLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->videoGravity(), ui::VideoGravity::ResizeAspectFill);
    // The 640 × 480 picture: t = 0.75.
    using G = ui::VideoGravity;
    struct Case {
        G gravity;
        gfx::Size size;
        gfx::Point point, expected;
    };
    // The point is turned, with x' = y / h and y' = 1 − x / w, over the picture area. For example,
    // in ResizeAspect on 400 × 300 the picture is 225 wide with 87.5-point bars, so (100, 60)
    // gives (60 / 300, 1 − 12.5 / 225), while a point on a bar gives the centre. In
    // ResizeAspectFill on 300 × 600 the picture is 450 wide with 75 hidden each side, so x 60 sits
    // at 135.
    const Case cases[] = {
        {G::Resize, {300, 400}, {30, 100}, {0.25, 0.9}},
        {G::ResizeAspect, {400, 300}, {100, 60}, {0.2, 1 - 12.5 / 225}},
        {G::ResizeAspect, {400, 300}, {50, 60}, {0.5, 0.5}},  // on the bar
        {G::ResizeAspect, {300, 600}, {60, 150}, {0.125, 0.8}},
        {G::ResizeAspect, {300, 600}, {60, 50}, {0.5, 0.5}},
        {G::ResizeAspectFill, {400, 300}, {100, 60}, {(60 + 350.0 / 3) / (1600.0 / 3), 0.75}},
        {G::ResizeAspectFill, {300, 600}, {60, 150}, {0.25, 1 - 135.0 / 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.gravity) << " " << c.size.width << "x" << c.size.height << " at "
                     << c.point.x << "," << c.point.y);
        layer->setVideoGravity(c.gravity);
        // The gravity and bounds are changed on the preview layer itself before each conversion.
        layer->setBounds({0, 0, c.size.width, c.size.height});
        const auto p = camera->convertToPointOfInterestFromViewCoordinates(c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    }
}

TEST_F(VantacamTest, TapFocusesThereAndFlashesTheBoxOnlyWhenAsked) {
    auto camera = running(0, false);
    auto device = camera->videoCaptureDevice();
    auto box = camera->focusBoxLayer();
    ASSERT_TRUE(box);
    // The focus box is 70 × 60 and hidden until a tap.
    EXPECT_EQ(box->bounds().size, (gfx::Size{70, 60}));
    EXPECT_EQ(box->opacity(), 0);
    auto opacity = [&] { return std::get<double>(box->presentationValue("opacity")); };

    // With tap-to-focus off, a tap starts no box animation and the focus mode stays locked.
    camera->setTapToFocus(false);
    ASSERT_TRUE(window->tapAt({100, 200}));
    EXPECT_FALSE(box->animationForKey("animateOpacity"));
    EXPECT_EQ(opacity(), 0);
    EXPECT_EQ(device->focusMode(), av::CaptureFocusMode::Locked);

    camera->setTapToFocus(true);
    ASSERT_TRUE(window->tapAt({100, 200}));
    EXPECT_EQ(box->position(), (gfx::Point{100, 200}));
    EXPECT_EQ(opacity(), 1);
    EXPECT_EQ(device->focusMode(), av::CaptureFocusMode::AutoFocus);
    const auto expected = camera->convertToPointOfInterestFromViewCoordinates({100, 200});
    EXPECT_NE(expected, (gfx::Point{0.5, 0.5}));
    // The device focuses at the converted point, which differs from the centre for this tap.
    EXPECT_EQ(device->focusPointOfInterest(), expected);
    // The box fades to about half opacity after 0.375 s and is gone by 0.775 s.
    window->advance(0.375);
    EXPECT_NEAR(opacity(), 0.5, 0.02);
    window->advance(0.4);
    EXPECT_EQ(opacity(), 0);
}

TEST_F(VantacamTest, ConnectionOrientationPassesTheTurnedOnesAndElseIsPortrait) {
    using D = ui::DeviceOrientation;
    using C = av::CaptureVideoOrientation;
    struct Case {
        bool useDevice;
        D device;
        C expected;
    };
    // Turned device orientations pass through; the two landscape ones are given by number. Flat
    // and unknown orientations give portrait, and with the device orientation unused the answer
    // stays portrait.
    const Case cases[] = {
        {true, D::Portrait, C::Portrait},
        {true, D::PortraitUpsideDown, C::PortraitUpsideDown},
        {true, D::LandscapeLeft, C(3)},
        {true, D::LandscapeRight, C(4)},
        {true, D::FaceUp, C::Portrait},
        {true, D::FaceDown, C::Portrait},
        {true, D::Unknown, C::Portrait},
        {false, D::LandscapeLeft, C::Portrait},  // the interface stays portrait
    };
    // One camera that is never started serves every case, since only the orientation query is
    // used.
    auto camera = makeCamera(0, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useDevice << " " << int(c.device));
        ui::Device::current().setSensedOrientation(c.device);
        camera->setUseDeviceOrientation(c.useDevice);
        EXPECT_EQ(camera->orientationForConnection(), c.expected);
    }
}

}  // namespace
