/*
 * Checks ZVPermissionTool against the test platform. Recording follows the shared audio session's
 * prompt answer, camera and photo-library availability follow two environment variables, and push
 * alerts follow the shared push client's registered types. The fixture resets the audio session
 * before and after each test. It also unsets both variables and clears the shared push client
 * afterwards, so no test inherits another's settings.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/av/AudioSession.h"
#include "platform/kits/push/PushClient.h"
#include "tests/support/TestEnvironment.h"
#include "ui/ZVPermissionTool.h"

namespace {

class PermissionToolTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override { av::AudioSession::shared().reset(); }
    void TearDown() override {
        av::AudioSession::shared().reset();
        for (const char* name : {"ZORVEL_CAMERA_INPUT", "ZORVEL_DEVICE_PHOTO_LIBRARY"})
            unsetenv(name);
        kits::PushClient::setShared(nullptr);
    }
};

TEST_F(PermissionToolTest, RecordingIsAllowedUntilRefused) {
    // The refusal is only queued: canRecord stays true until the prompt's answer is delivered.
    av::AudioSession::shared().setRecordPermissionAnswer(false);
    EXPECT_TRUE(ZVPermissionTool::canRecord()) << "not answered yet";
    // runUntilIdle on the fixture's clock delivers the pending answer, and only then does
    // canRecord turn false.
    time.runUntilIdle();  // the user answers the prompt: no
    EXPECT_FALSE(ZVPermissionTool::canRecord());

    // After a reset no refusal is set, so once the prompt is answered recording stays allowed.
    av::AudioSession::shared().reset();
    EXPECT_TRUE(ZVPermissionTool::canRecord());
    time.runUntilIdle();
    EXPECT_TRUE(ZVPermissionTool::canRecord()) << "granted";
}

TEST_F(PermissionToolTest, CamerasAreTheCaptureLayersAndTheLibraryIsConfigured) {
    // The default settings turn the photo library (Library/Photos) on; the test machine has no
    // camera device.
    EXPECT_TRUE(ZVPermissionTool::isPhotoLibraryAvailable());
    // "false" turns the library off; with no camera input set, taking photos and picking from the
    // library both report false.
    setenv("ZORVEL_DEVICE_PHOTO_LIBRARY", "false", 1);
    EXPECT_FALSE(ZVPermissionTool::isCameraAvailable());
    EXPECT_FALSE(ZVPermissionTool::isPhotoLibraryAvailable());
    EXPECT_FALSE(ZVPermissionTool::doesCameraSupportTakingPhotos());
    EXPECT_FALSE(ZVPermissionTool::canUserPickPhotosFromPhotoLibrary());

    // The cameras the recording would use: the generated front and back ones.
    setenv("ZORVEL_CAMERA_INPUT", "pattern", 1);
    setenv("ZORVEL_DEVICE_PHOTO_LIBRARY", "true", 1);
    EXPECT_TRUE(ZVPermissionTool::isCameraAvailable());
    EXPECT_TRUE(ZVPermissionTool::isRearCameraAvailable());
    EXPECT_TRUE(ZVPermissionTool::isFrontCameraAvailable());
    EXPECT_TRUE(ZVPermissionTool::doesCameraSupportTakingPhotos());
    EXPECT_TRUE(ZVPermissionTool::canUserPickVideosFromPhotoLibrary());
    // The camera source reports no support for an empty media type or for an audio type.
    EXPECT_FALSE(ZVPermissionTool::cameraSupportsMedia("", ZVPermissionTool::Camera));
    EXPECT_FALSE(ZVPermissionTool::cameraSupportsMedia("public.audio", ZVPermissionTool::Camera));
}

TEST_F(PermissionToolTest, PushAlertsFollowTheRegisteredTypes) {
    auto push = std::make_shared<kits::LocalPushClient>();
    kits::PushClient::setShared(push);
    EXPECT_FALSE(ZVPermissionTool::isPushNotificationOpen());
    // Registering badge and sound alone leaves alerts reported as closed; only the later
    // registration with 7 makes isPushNotificationOpen true.
    push->registerForRemoteNotifications(kits::PushBadge | kits::PushSound, {}, nullptr, nullptr);
    EXPECT_FALSE(ZVPermissionTool::isPushNotificationOpen());
    push->registerForRemoteNotifications(7, {}, nullptr, nullptr);
    EXPECT_TRUE(ZVPermissionTool::isPushNotificationOpen());
}

}  // namespace
