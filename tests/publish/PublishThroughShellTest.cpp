/*
 * Drives each publish path end to end: a test opens the shell's publish menu, picks a composing
 * screen by its button tag, fills it in, and then checks what reached the fixture server's /post
 * route and the storage buckets. The fixture points an environment variable at a generated tone
 * file for the voice test. Its helpers choose and choosePicture return the screen on top of the
 * presented navigation stack, or null. published waits for the post, then for the composing screen
 * to leave, and returns the sent form. Two longer tests cover a token refused while composing, and
 * a video draft that is saved and later published.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVLocalStorage.h"
#include "camera/ZVCameraViewController.h"
#include "camera/ZVDraftViewController.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixManager.h"
#include "paid/ZVAddPriceView.h"
#include "paid/ZVPriceSelectView.h"
#include "platform/av/AudioSession.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/render/Screenshot.h"
#include "publish/ZVAddLinkView.h"
#include "publish/ZVPublichPictureForMembershipViewController.h"
#include "publish/ZVPublishAudioViewController.h"
#include "publish/ZVPublishTextViewController.h"
#include "publish/ZVVideoPublishViewController.h"
#include "tests/publish/PublishShellSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

// The publish menu, the composing screen, the shell's hand-off and the post
// pipeline together, against the fixture server.
class PublishThroughShellTest : public zvtest::PublishShellTest {
  protected:
    // Resets the shared audio session, then writes the generated tone file's path into
    // ZORVEL_AUDIO_INPUT; the last setenv argument 1 overwrites any value already there.
    PublishThroughShellTest() {
        av::AudioSession::shared().reset();
        setenv("ZORVEL_AUDIO_INPUT", zvtest::makeToneWav(home.path() / "tone.wav", 5, 8000).c_str(),
               1);
    }
    // Undoes the constructor's setup, so the next test starts with no input override and a reset
    // shared session.
    ~PublishThroughShellTest() override {
        unsetenv("ZORVEL_AUDIO_INPUT");
        av::AudioSession::shared().reset();
    }
    // Taps the menu button with this tag and waits one second for the presentation. Returns null
    // when nothing is presented or the top screen is not a Screen, so callers must assert on the
    // result. The tests here use tag 0 for the camera, 1 for voice and 2 for text.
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
        // Waits up to 30 seconds of test time for at least one /post request.
        EXPECT_TRUE(time.waitFor([&] { return !server.requests("/post").empty(); }, 30));
        // The composing screen closes once its worker has handed the post
        // over, which on a busy machine can be after the request went out.
        auto composing = shell->presentedViewController();
        EXPECT_TRUE(time.waitFor([&] { return !composing || composing->isBeingDismissed(); }));
        window.advance(1);
        // One more second after the screen closes, the user's own channel page (kChannel) must be
        // on top.
        expectChannelPageOnTop(kChannel);
        auto sent = server.requests("/post");
        // Takes the form of the last /post request. An empty map makes the callers' form.at()
        // throw, which gtest reports as a failure instead of a crash.
        return sent.empty() ? std::map<std::string, std::string>{} : sent.back().form;
    }

    // "发照片", the library, its one photo: the picture screen.
    std::shared_ptr<ZVPublichPictureForMembershipViewController> choosePicture() {
        // Enables the device photo library and puts one JPEG in it, so the picker's first button
        // not titled 取消 is that photo.
        setSetting("device_photo_library", "1");
        zvtest::makeJpeg(ui::ImagePickerController::photoLibraryDirectory() / "beach.jpg", 320,
                         240);
        openMenu();
        EXPECT_TRUE(window.tap(shell->publishButton(3)));
        // Publish button 3 first raises an alert; its button 1 leads to the library picker. With
        // no alert there is nothing to choose.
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
        // Waits for the modal animation plus one second, so the picture screen is on top before it
        // is read.
        window.advance(ui::ViewController::kModalDuration + 1);
        auto nav =
            std::dynamic_pointer_cast<ZVBaseNavigationController>(shell->presentedViewController());
        return nav ? std::dynamic_pointer_cast<ZVPublichPictureForMembershipViewController>(
                         nav->topViewController())
                   : nullptr;
    }
};

// The voice screen records for 1.2 seconds before 发送. The clip lands in the video bucket as one
// object, and the post goes out with type 3 on the user's channel.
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

// Text posts are sent with type 5 and the typed content. The screenshot records the channel page
// shown after publishing.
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

// The picture goes to the image bucket and the post has type 2. The button title 发布 with two
// trailing spaces is matched exactly by tapText.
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
    // Builds an opener for one menu choice. With settle false, the state is checked while the
    // screen is still sliding in. An ASSERT failure inside these lambdas returns only from the
    // lambda, but the case's later checks still fail.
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
        // once makes only the next getUserInfoByToken request get the -1003 refusal, so later
        // token checks are not refused.
        server.once("POST", "/account/getUserInfoByToken",
                    zvtest::FixtureReply::json(R"({"status":-1003,"message":"token失效"})"));
        account.getUserInfoByToken(nullptr, nullptr);
        // Logout happens asynchronously after the refused reply, so the test polls for it before
        // checking the screens.
        ASSERT_TRUE(time.waitFor([&] { return !account.isLogined(); }));
        window.advance(1);

        EXPECT_FALSE(shell->presentedViewController());
        ASSERT_TRUE(login());
        EXPECT_EQ(window.visibleViewController(), login());
        EXPECT_EQ(shell->selectedIndex(), 0u);
        // Tabs 1 to 3 must each hold only their root screen, which proves no channel page was
        // pushed.
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_EQ(tab(i)->viewControllers().size(), 1u) << "tab " << i;
        EXPECT_TRUE(shell->footerView()->isHidden());
        EXPECT_TRUE(server.requests("/post").empty());

        // The sign-in reply gives a new token, t2, and the same default channel, 77 (kChannel), so
        // the tabs return for the same user.
        signInOnTheLoginScreen(signInReply);
        EXPECT_TRUE(account.isLogined());
        EXPECT_EQ(window.visibleViewController(), tab(0)->viewControllers().front());
        EXPECT_TRUE(ui::testing::isVisible(*shell->footerView()));
        EXPECT_FALSE(shell->presentedViewController());
    }
}

// A video imported on a machine without a camera, saved as a draft with its description, link
// and price, comes back whole from the drafts box and is published from there: the very file
// goes out, and the draft with its files is gone afterwards.
TEST_F(PublishThroughShellTest, AnImportedVideoDraftComesBackWholeAndIsPublishedFromTheBox) {
    namespace fs = std::filesystem;
    // Clears the shared draft manager so drafts from earlier tests cannot be counted. The drafts
    // lambda queries with the largest count so that every stored draft is returned.
    ZVRemixManager::resetSharedInstanceForTesting();
    setSetting("device_photo_library", "1");
    zvtest::makeVideo(ui::ImagePickerController::photoLibraryDirectory() / "trip.mp4",
                      {.width = 160, .height = 120, .seconds = 1, .withAudio = false});
    auto drafts = [] {
        std::vector<std::shared_ptr<ZVRemix>> list;
        ZVRemixManager::sharedInstance().queryRemixDraftwithCount(
            std::numeric_limits<long long>::max(), [&](auto found) { list = std::move(found); });
        return list;
    };
    auto recordingStack = [&] {
        return std::dynamic_pointer_cast<ZVBaseNavigationController>(
            shell->presentedViewController());
    };
    // Advances 0.1 seconds per poll, for up to 60 seconds, until the top of the presented stack is
    // a video publish screen with its cover ready.
    auto publishScreen = [&]() -> std::shared_ptr<ZVVideoPublishViewController> {
        auto nav = recordingStack();
        std::shared_ptr<ZVVideoPublishViewController> screen;
        EXPECT_TRUE(time.waitFor(
            [&] {
                window.advance(0.1);
                screen = nav ? std::dynamic_pointer_cast<ZVVideoPublishViewController>(
                                   nav->topViewController())
                             : nullptr;
                return screen && screen->isCoverReady();
            },
            60));
        window.advance(1);
        return screen;
    };

    // 录视频 says there is no camera; the import is the way in.
    auto camera = choose<ZVCameraViewController>(0);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(window.visibleAlert());
    EXPECT_EQ(window.visibleAlert()->message, "这台设备没有相机");
    ASSERT_TRUE(window.pressAlertButton(0));
    // After the no-camera alert is dismissed, the upload button opens the library, where trip.mp4
    // is tapped by its name.
    ASSERT_TRUE(window.tap(camera->btnUpload()));
    window.advance(1);
    ASSERT_TRUE(window.tapText("trip.mp4"));
    window.advance(1);
    auto screen = publishScreen();
    ASSERT_TRUE(screen);
    // The imported bytes are kept so they can be compared with the reopened draft and with the
    // uploaded object.
    const auto video = foundation::FileManager::readFile(screen->videoFilePath());
    ASSERT_TRUE(video && !video->empty());

    ASSERT_TRUE(window.tap(screen->textView()));
    ASSERT_TRUE(window.typeText("海边的风"));
    ASSERT_TRUE(window.tap(screen->buttonAddLink()));
    // The link fields are set directly instead of typed; finishButton then applies them.
    screen->addLinkView()->textFieldLinkName()->setText("夏日小店");
    screen->addLinkView()->textFieldLinkUrl()->setText("shop.example/summer");
    ASSERT_TRUE(window.tap(screen->addLinkView()->finishButton()));
    ASSERT_TRUE(window.tap(screen->buttonAddPrice()));
    ASSERT_TRUE(window.tap(screen->addPriceView()->priceSelectView()->labelCount()));
    // Chooses the fourth price row. Later the reopened button reads "1000" plus padding spaces,
    // and the post sends price 1000.
    ASSERT_TRUE(window.tap(screen->addPriceView()->priceSelectView()->rows()[3]));
    ASSERT_TRUE(window.tap(screen->addPriceView()->finishButton()));
    // The first tap saves the draft and relabels the button 退出; the second tap closes the
    // presented stack.
    ASSERT_TRUE(window.tap(screen->btnDraft()));
    EXPECT_EQ(screen->btnDraft()->currentTitle(), "退出");
    window.advance(1);
    ASSERT_TRUE(window.tap(screen->btnDraft()));
    window.advance(1);
    ASSERT_FALSE(shell->presentedViewController());
    // Drops these references so the closed screens are not kept alive while the box reopens the
    // draft.
    screen.reset();
    camera.reset();

    // The box lists it; opening it lands on the publish screen as it was saved.
    ASSERT_TRUE(window.tap(shell->tabButton(3)));
    // The drafts box is pushed straight onto tab 3 instead of being reached through the tab's own
    // navigation.
    auto box = std::make_shared<ZVDraftViewController>();
    tab(3)->pushViewController(box, false);
    window.advance(1);
    ASSERT_EQ(box->datas().size(), 1u);
    const auto draft = box->datas()[0];
    const fs::path folder = draft->mediaDirectory();
    // The saved draft must have status 1.
    EXPECT_EQ(draft->status(), 1);
    ASSERT_TRUE(window.tap(box->tableView()->cellForRowAtIndexPath({0, 0})));
    window.advance(1);
    auto reopened = publishScreen();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->remix()->draftId(), draft->draftId());
    // Compares parent directories: the reopened video file must sit beside the draft's media
    // directory.
    EXPECT_EQ(fs::path(reopened->videoFilePath()).parent_path(), folder.parent_path())
        << "kept in the draft's own directory";
    EXPECT_EQ(foundation::FileManager::readFile(reopened->videoFilePath()), video);
    EXPECT_EQ(reopened->textView()->text(), "海边的风");
    EXPECT_EQ(reopened->buttonAddLink()->currentTitle(), "夏日小店");
    EXPECT_EQ(reopened->buttonAddPrice()->currentTitle(), "1000     ");
    EXPECT_NE(reopened->coverImageView()->image(), gfx::Image::named("pic_placeholder"));
    EXPECT_TRUE(ui::testing::screenshot(
        window.window(),
        zvtest::screenshotPath(home.path() / "shots", "video_draft_reopened.png").string()));

    ASSERT_TRUE(window.tapText("发布"));
    const auto form = published();
    EXPECT_EQ(form.at("type"), "1");
    EXPECT_EQ(form.at("content"), "海边的风");
    EXPECT_EQ(form.at("outsideLink"), "http://shop.example/summer");
    EXPECT_EQ(form.at("price"), "1000");
    const std::string url = form.at("resourceUrl");
    // The bucket object's key is the last path segment of resourceUrl. Its bytes must equal the
    // imported file.
    const auto sent = videoBucket.object(url.substr(url.rfind('/') + 1));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->data, *video);
    // Drains the global queue on each poll so that queued work can run. The test passes once no
    // draft is listed and the draft's folder is deleted.
    ASSERT_TRUE(time.waitFor([&] {
        foundation::DispatchQueue::global().drain();
        return drafts().empty() && !fs::exists(folder);
    }));
}

}  // namespace
