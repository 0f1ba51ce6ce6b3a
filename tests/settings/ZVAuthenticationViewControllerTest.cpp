/*
 * Exercises a screen that takes a selfie from the front camera, stores it as a compressed JPEG,
 * and needs an agreement box to be ticked before it uploads the photo to a storage bucket and
 * posts its address to "/authentication". Each test starts with user 42 signed in and the screen
 * pushed over the root with a CommitRecorder as its delegate. Camera use stays off until
 * turnCameraOn is called, so the tests can check the no-camera alert first. Photos come through
 * the real picker and wait for the background compression, which the tests then check by reading
 * the stored file, the overlay text, the fixture server's requests and the delegate's count.
 */
#include "settings/ZVAuthenticationViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "tests/settings/SignInTestSupport.h"
#include "tests/support/StorageBucket.h"

namespace {

using accounttest::accountData;
using accounttest::errorReply;
using zvtest::FixtureReply;

// Counts onAuthenticationCommit calls, so a test can check that a successful submit tells the
// delegate exactly once and only after its message has shown.
class CommitRecorder : public ZVAuthenticationDelegate {
  public:
    void onAuthenticationCommit() override { ++told; }
    int told = 0;
};

// A camera-sized picture with enough detail that its JPEG needs shrinking.
gfx::ImagePtr cameraPicture() {
    // A linear congruential step puts noise in the top six bits (seed >> 26, 0..63), used as blue,
    // so the JPEG cannot compress well. Red and green rise in steps of 16 and 12 pixels; for
    // example, x = 32, y = 24 gives r = 2, g = 2.
    gfx::PixelBuffer pixels(4000, 3000);
    std::uint32_t seed = 12345;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t r = static_cast<std::uint32_t>(x / 16) & 0xFF;
            const std::uint32_t g = static_cast<std::uint32_t>(y / 12) & 0xFF;
            pixels.pixels[static_cast<std::size_t>(y) * 4000 + x] =
                0xFF000000u | (r << 16) | (g << 8) | (seed >> 26);
        }
    return gfx::Image::fromPixels(std::move(pixels));
}

class ZVAuthenticationViewControllerTest : public signintest::SignInScreenTest {
  protected:
    std::shared_ptr<ZVAuthenticationViewController> screen =
        std::make_shared<ZVAuthenticationViewController>();
    std::shared_ptr<CommitRecorder> delegate = std::make_shared<CommitRecorder>();

    // Requests are cleared after signIn so that later checks see only the screen's own requests.
    // The delegate is set before the push so that no commit can go unrecorded.
    ZVAuthenticationViewControllerTest() {
        signIn(accountData(42, "tok", "lc42"));
        server.clearRequests();
        screen->setDelegate(delegate);
        push(screen);
    }
    // Returns "title/message" of the visible alert and dismisses it with its first button, or
    // returns "" when no alert is up.
    std::string pressedAlert() {
        auto alert = window.visibleAlert();
        if (!alert) return "";
        const std::string text = alert->title + "/" + alert->message;
        alert->pressButton(0);
        window.advance(1);
        return text;
    }
    void commit() { ASSERT_TRUE(window.tap(screen->commitView())); }
    // Goes through the real picker (front camera), then waits for the background compression to
    // set photoPath before returning.
    void takePhoto(const gfx::ImagePtr& picture) {
        ASSERT_TRUE(window.tap(screen->photoSpace()));
        window.advance(1);
        auto picker =
            std::dynamic_pointer_cast<ui::ImagePickerController>(screen->presentedViewController());
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerController::SourceType::Camera);
        EXPECT_EQ(picker->cameraDevice(), ui::ImagePickerController::CameraDevice::Front);
        picker->pick(picture);
        window.advance(1);
        EXPECT_FALSE(screen->presentedViewController());
        ASSERT_TRUE(waitFor([&] { return !screen->photoPath().empty(); }));
    }
    // Without this setting, tapping the photo area gives the camera-permission alert instead of a
    // picker.
    void turnCameraOn() { setSetting("camera_input", "pattern"); }
    std::string overlayText() {
        auto hud = ui::ProgressHUD::HUDForView(screen->view());
        // Uses the same alpha threshold as overlayShown, because a hiding overlay fades out before
        // it is removed.
        return hud && hud->alpha() > 0.01 ? hud->labelText() : "";
    }
};

TEST_F(ZVAuthenticationViewControllerTest, SubmitAsksForThePhotoFirstThenTheAgreement) {
    shoot("authentication.png");
    commit();
    // With no photo, the photo alert comes first and the agreement is not checked.
    EXPECT_EQ(pressedAlert(), "提示/请提供自拍照");
    ASSERT_TRUE(window.tap(screen->btnAgreeProtocol()));
    EXPECT_TRUE(screen->isBtnAgreeChecked());
    EXPECT_EQ(screen->btnAgreeProtocol()->currentImage(),
              gfx::Image::named("mine_authentication_select_check"));
    commit();
    EXPECT_EQ(pressedAlert(), "提示/请提供自拍照") << "the photo is asked for first";
    ASSERT_TRUE(window.tap(screen->btnAgreeProtocol()));
    EXPECT_FALSE(screen->isBtnAgreeChecked());
    EXPECT_EQ(screen->btnAgreeProtocol()->currentImage(),
              gfx::Image::named("mine_authentication_select"));

    // No camera here: the alert, and no picker.
    ASSERT_TRUE(window.tap(screen->photoSpace()));
    EXPECT_EQ(pressedAlert(), "提示/应用需要访问您的相机。\n请启用相机-设置/隐私/相机");
    EXPECT_FALSE(screen->presentedViewController());

    // After a photo is taken, the only thing missing is the agreement, and none of these refusals
    // reaches the server.
    turnCameraOn();
    takePhoto(gfx::Image::withColor(gfx::Color::fromRGB(0x4fc396), {640, 480}, 1));
    commit();
    EXPECT_EQ(pressedAlert(), "提示/请阅读并同意服务条款");
    settle();
    EXPECT_TRUE(server.requests("/authentication").empty());
}

TEST_F(ZVAuthenticationViewControllerTest, ACameraPictureIsStoredAsAJpegOfAtMost200KB) {
    turnCameraOn();
    const auto picture = cameraPicture();
    takePhoto(picture);
    const std::string path = screen->photoPath();
    EXPECT_NE(path.find("/image/localRes/"), std::string::npos) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".jpg");
    const auto bytes = foundation::FileManager::readFile(path);
    ASSERT_TRUE(bytes);
    // FF D8 is the start-of-image marker that every JPEG file begins with.
    EXPECT_EQ(bytes->substr(0, 2), "\xFF\xD8");
    const bool fits = bytes->size() <= 200u * 1024;
    // A file over 200 KB is accepted only if its size equals the JPEG at quality 0.1, meaning the
    // compression had already stepped down to its lowest quality.
    if (!fits) {
        EXPECT_EQ(bytes->size(), picture->jpegData(static_cast<float>(0.2 - 0.1))->size())
            << "over budget only at the lowest quality";
    }
    // The view shows the picked image itself, not the compressed copy.
    EXPECT_EQ(screen->imagePhoto()->image(), picture);
    EXPECT_TRUE(screen->takePhotoSpace()->isHidden());
}

// Two captures in quick succession are compressed side by side; the later
// one is kept even when the earlier, larger one finishes last.
TEST_F(ZVAuthenticationViewControllerTest, OfTwoQuickCapturesTheLatestIsKept) {
    turnCameraOn();
    const auto earlier = cameraPicture();
    const auto latest = gfx::Image::withColor(gfx::Color::red(), {64, 64});
    for (const auto& picture : {earlier, latest}) {
        ASSERT_TRUE(window.tap(screen->photoSpace()));
        window.advance(1);
        auto picker =
            std::dynamic_pointer_cast<ui::ImagePickerController>(screen->presentedViewController());
        ASSERT_TRUE(picker);
        picker->pick(picture);
        window.advance(1);
    }
    // Running both compressions to the end lets the larger, earlier one finish last; the screen
    // must still keep the 64x64 picture.
    foundation::DispatchQueue::global().drain();
    window.runUntilIdle();
    EXPECT_EQ(screen->imagePhoto()->image(), latest);
    const auto kept = gfx::Image::fromFile(screen->photoPath());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), (gfx::Size{64, 64}));
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(screen->photoPath()).parent_path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "the earlier capture's file is not left behind";
}

TEST_F(ZVAuthenticationViewControllerTest, ARefusalKeepsEverythingAndASuccessTellsOnceAndLeaves) {
    // Uploads made by the screen land in this bucket on the fixture server, so the posted photoUrl
    // can be checked against the stored bytes.
    zvtest::StorageBucket bucket(server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    FixtureReply refusal = FixtureReply::json(errorReply(3007, "重复提交"));
    // The first POST gets the 3007 refusal, and every later one gets status 0.
    refusal.stall = true;  // held, so the upload overlay can be seen
    server.once("POST", "/authentication", refusal);
    server.on("POST", "/authentication", FixtureReply::json(R"({"status": 0})"));
    turnCameraOn();
    takePhoto(gfx::Image::withColor(gfx::Color::fromRGB(0xe05a47), {640, 480}, 1));
    ASSERT_TRUE(window.tap(screen->btnAgreeProtocol()));
    shoot("authentication-photo.png");
    const std::string path = screen->photoPath();

    commit();
    ASSERT_TRUE(waitFor([&] { return server.requests("/authentication").size() == 1; }));
    auto hud = ui::ProgressHUD::HUDForView(screen->view());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->mode(), ui::ProgressHUD::Mode::Determinate);
    EXPECT_EQ(hud->labelText(), "资料上传中");
    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return overlayText() == "提交失败，错误:3007"; }));
    // After 1.5 s the error overlay is gone, while the screen, photo and agreement stay as they
    // were.
    window.advance(1.5);
    EXPECT_EQ(overlayText(), "");
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(screen->photoPath(), path);
    EXPECT_TRUE(screen->isBtnAgreeChecked());

    commit();
    ASSERT_TRUE(waitFor([&] { return overlayText() == "提交成功，请耐心等候"; }));
    // The delegate hears nothing while the success message is up; it is told about a second later,
    // and the screen returns to the root after another second.
    EXPECT_EQ(delegate->told, 0) << "only after the message";
    window.advance(1);
    EXPECT_EQ(delegate->told, 1);
    window.advance(1);
    EXPECT_EQ(top(), root);
    const auto sent = server.requests("/authentication");
    ASSERT_EQ(sent.size(), 2u);
    const std::string url = sent[1].form.at("photoUrl");
    const std::string prefix = "http://image.zorvel.invalid/";
    // rfind at position 0 checks that the URL starts with the image host, and the rest of the URL
    // is the bucket key.
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    auto stored = bucket.object(url.substr(prefix.size()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, *foundation::FileManager::readFile(path));
    EXPECT_EQ(delegate->told, 1);
}

}  // namespace
