#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVLocalStorage.h"
#include "platform/av/AudioSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/render/Screenshot.h"
#include "publish/ZVPublichPictureForMembershipViewController.h"
#include "publish/ZVPublishAudioViewController.h"
#include "publish/ZVPublishTextViewController.h"
#include "tests/publish/PublishShellSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/ui/ViewsTestSupport.h"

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
    // The post request arrived, and the user's channel page is shown.
    std::map<std::string, std::string> published() {
        EXPECT_TRUE(time.waitFor([&] { return !server.requests("/post").empty(); }, 30));
        // The composing screen closes once its worker has handed the post
        // over, which on a busy machine can be after the request went out.
        auto composing = shell->presentedViewController();
        EXPECT_TRUE(time.waitFor([&] { return !composing || composing->isBeingDismissed(); }));
        window.advance(1);
        expectChannelPageOnTop(kChannel);
        auto sent = server.requests("/post");
        return sent.empty() ? std::map<std::string, std::string>{} : sent.back().form;
    }

    // "发照片", the library, its one photo: the picture screen.
    std::shared_ptr<ZVPublichPictureForMembershipViewController> choosePicture() {
        setSetting("device_photo_library", "1");
        zvtest::makeJpeg(ui::ImagePickerController::photoLibraryDirectory() / "beach.jpg", 320,
                         240);
        openMenu();
        EXPECT_TRUE(window.tap(shell->publishButton(3)));
        if (!window.visibleAlert()) return nullptr;
        window.visibleAlert()->pressButton(1);
        window.advance(1);
        auto picker = shell->presentedViewController();
        if (!picker) return nullptr;
        auto photo = ui::testing::findView(*picker->view(), [](ui::View& v) {
            auto* b = dynamic_cast<ui::Button*>(&v);
            return b && b->currentTitle().value_or("") != "取消";
        });
        EXPECT_TRUE(photo && window.tap(photo));
        window.advance(ui::ViewController::kModalDuration + 1);
        auto nav =
            std::dynamic_pointer_cast<ZVBaseNavigationController>(shell->presentedViewController());
        return nav ? std::dynamic_pointer_cast<ZVPublichPictureForMembershipViewController>(
                         nav->topViewController())
                   : nullptr;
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
    window.runUntilIdle();
    EXPECT_TRUE(ui::testing::screenshot(
        window.window(),
        zvtest::screenshotPath(home.path() / "shots", "channel_after_publish.png").string()));
}

TEST_F(PublishThroughShellTest, APictureFromTheLibraryIsUploadedThenPublished) {
    auto screen = choosePicture();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(window.tap(screen->textViewEdit()));
    ASSERT_TRUE(window.typeText("海边"));
    ASSERT_TRUE(window.tapText("发布  "));
    const auto form = published();
    EXPECT_EQ(imageBucket.objectCount(), 1u);
    EXPECT_EQ(form.at("type"), "2");
    EXPECT_EQ(form.at("content"), "海边");
}

// The server refuses the token while a publish screen is open (or still
// sliding in): the screen closes and the login screen is what the user sees,
// with no channel page opened and no tab left without its footer; signing in
// again brings the tabs back.
TEST_F(PublishThroughShellTest, ARefusedTokenWhileComposingLeadsToTheLoginScreen) {
    ZVLocalStorage::hiddenNewUserGuide();  // the gate is the login screen, not the guide
    auto& account = AccountManager::sharedAccountManager();
    auto choice = [this](int tag, bool settle) {
        return [this, tag, settle] {
            openMenu();
            ASSERT_TRUE(window.tap(shell->publishButton(tag)));
            if (settle) window.advance(1);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"voice", choice(ZVCustomTabBarController::Voice, true)},
        {"text, half typed",
         [&] {
             choice(ZVCustomTabBarController::Text, true)();
             ASSERT_TRUE(window.typeText("写了一半"));
         }},
        {"text, still sliding in", choice(ZVCustomTabBarController::Text, false)},
        {"photo set", choice(ZVCustomTabBarController::Album, true)},
        {"picture", [&] { ASSERT_TRUE(choosePicture()); }},
        {"video", choice(ZVCustomTabBarController::Video, true)},
    };
    const std::string signInReply =
        R"({"status":0,"data":{"accountInfo":{"uid":5,"nickName":"我"},)"
        R"("tokenInfo":{"token":"t2","tokenExpireTime":86400},"defaultChannelId":77}})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_TRUE(shell->presentedViewController());
        server.once("POST", "/account/getUserInfoByToken",
                    zvtest::FixtureReply::json(R"({"status":-1003,"message":"token失效"})"));
        account.getUserInfoByToken(nullptr, nullptr);
        ASSERT_TRUE(time.waitFor([&] { return !account.isLogined(); }));
        window.advance(1);

        EXPECT_FALSE(shell->presentedViewController());
        ASSERT_TRUE(login());
        EXPECT_EQ(window.visibleViewController(), login());
        EXPECT_EQ(shell->selectedIndex(), 0u);
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_EQ(tab(i)->viewControllers().size(), 1u) << "tab " << i;
        EXPECT_TRUE(shell->footerView()->isHidden());
        EXPECT_TRUE(server.requests("/post").empty());

        signInOnTheLoginScreen(signInReply);
        EXPECT_TRUE(account.isLogined());
        EXPECT_EQ(window.visibleViewController(), tab(0)->viewControllers().front());
        EXPECT_TRUE(ui::testing::isVisible(*shell->footerView()));
        EXPECT_FALSE(shell->presentedViewController());
    }
}

}  // namespace
