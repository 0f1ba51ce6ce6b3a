/*
 * Tests CaptureSession and CaptureDevice with the cameras chosen through ZORVEL_CAMERA_INPUT:
 * unset, "pattern", or the path of a video file. A pattern session takes the default camera, and
 * optionally the microphone, as inputs. Its video and audio data outputs both deliver to a
 * Received delegate on a test queue, and advancing the manual clock produces the frames that land
 * there. The tests check device capabilities and the configuration lock, refused permission, frame
 * timing against the clock, and still capture with its EXIF. TearDown unsets every variable used
 * and resets the shared AudioSession.
 */
#include "platform/av/CaptureSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/av/AudioSession.h"
#include "platform/graphics/Image.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using av::CaptureDevice;
using av::CaptureDevicePosition;
using av::CaptureSession;
using av::MediaType;

// Buffers as a data output's delegate receives them, on its queue.
struct Received : av::CaptureOutputSampleBufferDelegate {
    // The mutex guards both vectors, because captureOutput runs on the delegate queue while the
    // test thread polls.
    std::mutex mutex;
    std::vector<av::SampleBuffer> video, audio;
    void captureOutput(av::CaptureOutput&, const av::SampleBuffer& b,
                       av::CaptureConnection&) override {
        // Sorts buffers by media type; anything that is not video is counted as audio.
        std::lock_guard lock(mutex);
        (b.mediaType == MediaType::Video ? video : audio).push_back(b);
    }
    size_t videoCount() {
        std::lock_guard lock(mutex);
        return video.size();
    }
};

class CaptureSessionTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override { av::AudioSession::shared().reset(); }
    void TearDown() override {
        unsetenv("ZORVEL_CAMERA_INPUT");
        unsetenv("ZORVEL_CAMERA_PERMISSION");
        unsetenv("ZORVEL_AUDIO_INPUT");
        av::AudioSession::shared().reset();
    }
    // An empty string unsets the variable rather than setting it to empty.
    static void useCamera(const std::string& input) {
        if (input.empty())
            unsetenv("ZORVEL_CAMERA_INPUT");
        else
            setenv("ZORVEL_CAMERA_INPUT", input.c_str(), 1);
    }
    // A running 640 × 480 session on the pattern's back camera, every frame kept.
    std::shared_ptr<CaptureSession> patternSession(bool withMicrophone = false) {
        useCamera("pattern");
        auto session = CaptureSession::create();
        session->setSessionPreset(av::kCaptureSessionPreset640x480);
        session->addInput(
            av::CaptureDeviceInput::create(CaptureDevice::defaultDevice(MediaType::Video)));
        if (withMicrophone)
            session->addInput(
                av::CaptureDeviceInput::create(CaptureDevice::defaultDevice(MediaType::Audio)));
        // Turns off late-frame discarding so every frame is kept.
        video->setAlwaysDiscardsLateVideoFrames(false);
        // Both outputs deliver to the same delegate on the same queue, and both delegates are set
        // before the outputs join the session.
        video->setSampleBufferDelegate(received, queue);
        audio->setSampleBufferDelegate(received, queue);
        session->addOutput(video);
        session->addOutput(audio);
        foundation::Error err;
        EXPECT_TRUE(session->startRunning(&err)) << err.text;
        return session;
    }
    void waitForFrames(size_t n) {
        ASSERT_TRUE(time.waitFor([&] { return received->videoCount() >= n; }));
        // Drains the queue so that callbacks still pending have run before the test reads the
        // vectors without the lock.
        queue->drain();
    }
    std::shared_ptr<Received> received = std::make_shared<Received>();
    std::shared_ptr<foundation::DispatchQueue> queue =
        std::make_shared<foundation::DispatchQueue>("test.capture");
    std::shared_ptr<av::CaptureVideoDataOutput> video = av::CaptureVideoDataOutput::create();
    std::shared_ptr<av::CaptureAudioDataOutput> audio = av::CaptureAudioDataOutput::create();
};

TEST_F(CaptureSessionTest, CameraInputSettingDecidesTheCamerasAndWhatTheyCanDo) {
    const auto clip = zvtest::makeVideo(home.path() / "clip.mp4", {.withAudio = false});
    std::error_code ec;
    const bool machineHasCameraNodes =
        fs::exists("/dev/video0", ec) || fs::exists("/dev/video1", ec);
    struct Case {
        std::string input;
        size_t cameras;
        bool backTorch, focusPoint;
    };
    const Case cases[] = {
        {"", 0, false, false},
        {"pattern", 2, true, true},
        {clip.string(), 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("camera_input=" + c.input);
        // The unset case expects zero cameras, which holds only on a machine with no /dev/video
        // nodes.
        if (c.input.empty() && machineHasCameraNodes) continue;  // only a camera-less machine
        useCamera(c.input);
        const auto cameras = CaptureDevice::devices(MediaType::Video);
        ASSERT_EQ(cameras.size(), c.cameras);
        auto session = CaptureSession::create();
        foundation::Error err;
        if (c.cameras == 0) {
            EXPECT_FALSE(CaptureDevice::defaultDevice(MediaType::Video));
            EXPECT_FALSE(av::CaptureDeviceInput::create(nullptr, &err));
            EXPECT_FALSE(session->startRunning(&err));
            EXPECT_EQ(err.text, "No camera is available");
            EXPECT_FALSE(session->isRunning());
            continue;
        }
        auto back = CaptureDevice::device(MediaType::Video, CaptureDevicePosition::Back);
        auto front = CaptureDevice::device(MediaType::Video, CaptureDevicePosition::Front);
        ASSERT_TRUE(back && front);
        // The default video device is the back camera.
        EXPECT_EQ(CaptureDevice::defaultDevice(MediaType::Video), back);
        EXPECT_EQ(back->hasTorch(), c.backTorch);
        EXPECT_FALSE(front->hasTorch());
        for (const auto& camera : {back, front}) {
            EXPECT_FALSE(camera->hasFlash());
            EXPECT_EQ(camera->isFocusPointOfInterestSupported(), c.focusPoint);
            ASSERT_TRUE(camera->lockForConfiguration());
            const bool torch = camera->setTorchMode(av::CaptureTorchMode::On, &err);
            // Turning on the torch succeeds exactly when the camera has one; otherwise the error
            // says it is not available.
            EXPECT_EQ(torch, camera->hasTorch());
            if (!torch) {
                EXPECT_NE(err.text.find("not available"), std::string::npos) << err.text;
            }
            // No camera has a flash, so this is refused for every camera.
            EXPECT_FALSE(camera->setFlashMode(av::CaptureFlashMode::On, &err));
            EXPECT_NE(err.text.find("not available"), std::string::npos);
            EXPECT_EQ(camera->setFocusMode(av::CaptureFocusMode::AutoFocus, &err), c.focusPoint);
            EXPECT_EQ(camera->setFocusPointOfInterest({0.25, 0.75}, &err), c.focusPoint);
            camera->setTorchMode(av::CaptureTorchMode::Off);
            camera->unlockForConfiguration();
        }
        // Unlocked, even what a camera has is refused.
        EXPECT_EQ(back->setTorchMode(av::CaptureTorchMode::On, &err), false);

        session->addInput(av::CaptureDeviceInput::create(back, &err));
        EXPECT_TRUE(session->startRunning(&err)) << err.text;
        // With no preset set, the camera runs at 1280×720.
        EXPECT_EQ(back->activeFormatSize(), (gfx::Size{1280, 720}));
        session->stopRunning();
    }
}

TEST_F(CaptureSessionTest, RefusedCameraPermissionAnswersLaterAndOpensNothing) {
    useCamera("pattern");
    setenv("ZORVEL_CAMERA_PERMISSION", "denied", 1);
    std::optional<bool> answer;
    CaptureDevice::requestAccess(MediaType::Video, [&](bool granted) { answer = granted; });
    EXPECT_FALSE(answer);  // on the main queue, not inside the call
    time.runUntilIdle();
    EXPECT_EQ(answer, false);
    EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::Video),
              av::AuthorizationStatus::Denied);
    foundation::Error err;
    EXPECT_FALSE(
        av::CaptureDeviceInput::create(CaptureDevice::defaultDevice(MediaType::Video), &err));
    EXPECT_EQ(err.text, "Access to the camera was refused");
}

TEST_F(CaptureSessionTest, OneSecondOfClockGivesThirtyRisingFramesAlongsideTheSound) {
    auto session = patternSession(true);
    const double start = time.now();
    time.advance(1.0);
    waitForFrames(30);
    // One second at 30 frames per second, with none dropped.
    ASSERT_EQ(received->video.size(), 30u);
    for (size_t i = 0; i < received->video.size(); ++i) {
        const auto& f = received->video[i];
        EXPECT_EQ(f.imageBuffer->width, 640);
        EXPECT_EQ(f.imageBuffer->height, 480);
        // Frame i is stamped (i + 1)/30 s after the start: the first at about 0.0333 s, the
        // thirtieth at 1.0 s.
        EXPECT_NEAR(f.presentationTime.seconds() - start, double(i + 1) / 30, 1e-4);
    }
    // The microphone (silence here) covers the same second on the same clock.
    ASSERT_FALSE(received->audio.empty());
    double covered = 0;
    // Adds up the audio buffer durations, which should span the same second.
    for (const auto& a : received->audio) covered += a.duration.seconds();
    EXPECT_NEAR(received->audio.front().presentationTime.seconds(), start, 1e-4);
    EXPECT_NEAR(covered, 1.0, 0.03);
    session->stopRunning();
}

TEST_F(CaptureSessionTest, StillIsAJpegOfTheNextFrameWithItsExif) {
    auto session = patternSession();
    auto still = av::CaptureStillImageOutput::create();
    session->addOutput(still);
    // Portrait orientation is set before capture, so the JPEG's orientation tag turns the image
    // upright.
    still->connection()->setVideoOrientation(av::CaptureVideoOrientation::Portrait);
    std::optional<av::StillImage> photo;
    bool done = false;
    still->captureStillImageAsynchronously(still->connection(), [&](auto image, auto error) {
        EXPECT_FALSE(error);
        photo = std::move(image);
        done = true;
    });
    // Advances one frame period, 1/30 s, so the next frame exists to capture.
    time.advance(1.0 / 30);
    ASSERT_TRUE(time.waitFor([&] { return done; }));
    ASSERT_TRUE(photo);
    auto image = gfx::Image::fromData(photo->jpegData);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 480);
    EXPECT_EQ(image->size(), (gfx::Size{480, 640}));  // shown upright by its tag
    EXPECT_EQ(photo->exif.at("PixelXDimension"), "640");
    EXPECT_EQ(photo->exif.at("PixelYDimension"), "480");
    EXPECT_FALSE(photo->exif.at("DateTimeOriginal").empty());

    session->stopRunning();
    std::optional<foundation::Error> refused;
    // After the session stops, a capture request is answered with an error.
    still->captureStillImageAsynchronously(still->connection(),
                                           [&](auto, auto error) { refused = error; });
    time.runUntilIdle();
    EXPECT_TRUE(refused);
}

}  // namespace
