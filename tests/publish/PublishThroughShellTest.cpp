#include <gtest/gtest.h>

#include <cstdlib>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "platform/av/AudioSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "publish/ZVPublichPictureForMembershipViewController.h"
#include "publish/ZVPublishAudioViewController.h"
#include "publish/ZVPublishTextViewController.h"
#include "tests/publish/PublishShellSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

// The publish menu, the composing screen, the shell's hand-off and the post
// pipeline together, against the fixture server.
class PublishThroughShellTest : public zvtest::PublishShellTest {
  protected:
    PublishThroughShellTest() {
        av::AudioSession::shared().reset();
        setenv("ZORVEL_AUDIO_INPUT", zvtest::makeToneWav(home.path() / "tone.wav", 5, 8000).c_str(),
               1);
    }
    ~PublishThroughShellTest() override {
        unsetenv("ZORVEL_AUDIO_INPUT");
        av::AudioSession::shared().reset();
    }
    template <class Screen>
    std::shared_ptr<Screen> choose(int tag) {
        openMenu();
        EXPECT_TRUE(window.tap(shell->publishButton(tag)));
        window.advance(1);
        auto nav =
            std::dynamic_pointer_cast<ZVBaseNavigationController>(shell->presentedViewController());
        return nav ? std::dynamic_pointer_cast<Screen>(nav->topViewController()) : nullptr;
    }
    // The post request arrived, and the channel tab is shown.
    std::map<std::string, std::string> published() {
        EXPECT_TRUE(time.waitFor([&] { return !server.requests("/post").empty(); }, 30));
        window.advance(1);
        EXPECT_EQ(shell->selectedIndex(), 1u);
        EXPECT_FALSE(shell->presentedViewController());
        auto sent = server.requests("/post");
        return sent.empty() ? std::map<std::string, std::string>{} : sent.back().form;
    }
};

TEST_F(PublishThroughShellTest, AVoiceClipIsUploadedThenPublished) {
    auto screen = choose<ZVPublishAudioViewController>(1);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(window.tap(screen->buttonStartRecord()));
    window.advance(1.2);
    ASSERT_TRUE(window.tapText("发送"));
    const auto form = published();
    EXPECT_EQ(videoBucket.objectCount(), 1u);
    EXPECT_EQ(form.at("type"), "3");
    EXPECT_EQ(form.at("channelId"), std::to_string(kChannel));
}

TEST_F(PublishThroughShellTest, ATextPostIsPublished) {
    auto screen = choose<ZVPublishTextViewController>(2);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(window.typeText("你好"));
    ASSERT_TRUE(window.tapText("发布"));
    const auto form = published();
    EXPECT_EQ(form.at("type"), "5");
    EXPECT_EQ(form.at("content"), "你好");
}

TEST_F(PublishThroughShellTest, APictureFromTheLibraryIsUploadedThenPublished) {
    setSetting("device_photo_library", "1");
    zvtest::makeJpeg(ui::ImagePickerController::photoLibraryDirectory() / "beach.jpg", 320, 240);
    openMenu();
    ASSERT_TRUE(window.tap(shell->publishButton(3)));
    window.visibleAlert()->pressButton(1);
    window.advance(1);
    auto picker = shell->presentedViewController();
    ASSERT_TRUE(picker);
    auto photo = ui::testing::findView(*picker->view(), [](ui::View& v) {
        auto* b = dynamic_cast<ui::Button*>(&v);
        return b && b->currentTitle().value_or("") != "取消";
    });
    ASSERT_TRUE(photo);
    ASSERT_TRUE(window.tap(photo));
    window.advance(ui::ViewController::kModalDuration + 1);
    auto nav =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(shell->presentedViewController());
    ASSERT_TRUE(nav);
    auto screen = std::dynamic_pointer_cast<ZVPublichPictureForMembershipViewController>(
        nav->topViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(window.tap(screen->textViewEdit()));
    ASSERT_TRUE(window.typeText("海边"));
    ASSERT_TRUE(window.tapText("发布  "));
    const auto form = published();
    EXPECT_EQ(imageBucket.objectCount(), 1u);
    EXPECT_EQ(form.at("type"), "2");
    EXPECT_EQ(form.at("content"), "海边");
}

}  // namespace
