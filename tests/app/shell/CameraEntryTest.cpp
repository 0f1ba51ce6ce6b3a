/*
 * Drives each way the shell opens the camera: the new-post button's video choice, the prompt shown
 * at launch for a stored draft, the reward notification, and the hook that lets camera screens
 * open the publish screen. The fixture resets the shared account, draft store, shown alerts and
 * analytics around every test, so no draft or sign-in carries over. Each test signs in and stores
 * its drafts before `launchShell`, because the shell reads the account and the latest draft as it
 * is made. Screens are reached through the test window, which advances the UI one step at a time.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "camera/ZVCameraViewController.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixManager.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoItem.h"
#include "camera/ZVVideoPublishOpener.h"
#include "publish/ZVVideoPublishViewController.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

// A shell made after the test has set up the account and the drafts, as at launch.
class CameraEntryTest : public zvtest::ApiServerTest {
  protected:
    // Resets the shared state before the test body runs, so a draft, user or analytics count left
    // by another test cannot change what the shell offers at launch.
    CameraEntryTest() {
        AccountManager::resetSharedAccountManagerForTesting();
        ZVRemixManager::resetSharedInstanceForTesting();
        ui::testing::clearShownAlerts();
        kits::Analytics::shared().reset();
    }
    // The window goes first, while the managers its screens use still hold this test's state; the
    // shared state is then reset again for the next test.
    ~CameraEntryTest() override {
        window.reset();
        ui::testing::clearShownAlerts();
        ZVRemixManager::resetSharedInstanceForTesting();
        AccountManager::resetSharedAccountManagerForTesting();
    }
    // Makes user 5, with default channel 70, the current user, as a login would.
    void signIn() {
        auto me = std::make_shared<UserInfo>();
        me->uid = 5;
        me->token = "t";
        me->defaultChannelId = 70;
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    }
    // A stored draft, with one stored clip of the given length when it is above 0.
    std::shared_ptr<ZVRemix> storedDraft(long long status, double seconds) {
        // `status` decides whether launch prompts: by the tests below, 0 is offered and 1 is not.
        auto remix = std::make_shared<ZVRemix>();
        remix->setStatus(status);
        auto& store = ZVRemixManager::sharedInstance();
        store.replaceRemixDraft(remix);
        // With `seconds` of 0 or less the draft is stored with no clip, as the imported-video case
        // needs.
        if (seconds > 0) {
            zvtest::VideoFixture video;
            video.width = 32;
            video.height = 24;
            video.seconds = seconds;
            video.framesPerSecond = 4;
            video.withAudio = false;
            // A small silent clip, 32x24 at 4 frames per second, written into the test's home
            // directory.
            const auto path = zvtest::makeVideo(home.path() / "clip.mp4", video);
            auto clip = ZVVideoItem::initWithURL(path.string());
            // EXPECT rather than ASSERT because the helper returns a value; on failure the
            // clip-less draft is returned and the caller's checks report it.
            EXPECT_TRUE(clip);
            if (!clip) return remix;
            clip->setStartTimeInTimeline(av::MediaTime::zero());
            remix->videos().push_back(clip);
            // Stores the clip under the draft, so a reload of the draft finds it.
            store.replaceRemixDraftItem(clip, remix);
        }
        return remix;
    }
    void launchShell() {
        // Must run after `signIn` and `storedDraft`; a second call needs the previous window reset
        // first.
        shell = AppDelegate::makeTabBarController();
        window = std::make_unique<ui::testing::TestWindow>(shell);
    }
    std::shared_ptr<ZVBaseNavigationController> presentedStack() {
        // One step lets a pending presentation finish; the cast yields null when nothing is
        // presented or it is not a navigation stack.
        window->advance(1);
        return std::dynamic_pointer_cast<ZVBaseNavigationController>(
            shell->presentedViewController());
    }

    zvtest::NamedImages images;
    std::shared_ptr<ZVCustomTabBarController> shell;
    std::unique_ptr<ui::testing::TestWindow> window;
};

// Tapping "new" and then the first publish choice must count one "try_video" event and present the
// camera in a navigation stack.
TEST_F(CameraEntryTest, VideoChoiceOpensANewRecording) {
    signIn();
    launchShell();
    ASSERT_TRUE(window->tap(shell->buttonNew()));
    window->advance(1);
    ASSERT_TRUE(window->tap(shell->publishButton(0)));
    EXPECT_EQ(kits::Analytics::shared().count("try_video"), 1u);
    auto nav = presentedStack();
    ASSERT_TRUE(nav);
    auto camera = std::dynamic_pointer_cast<ZVCameraViewController>(nav->topViewController());
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->tag(), 4);
    // A new recording is a stored draft from the start.
    ASSERT_TRUE(camera->remix());
    // The camera's remix already has a draft id, though nothing was resumed (`isInitWithRemix` is
    // false).
    EXPECT_TRUE(camera->remix()->draftId());
    EXPECT_FALSE(camera->isInitWithRemix());
    EXPECT_TRUE(shell->operationView()->isHidden());
}

TEST_F(CameraEntryTest, NoPromptWithoutASignInOrForADismissedDraft) {
    // Signed out, the guide's record screen may say there is no camera; no prompt is asked.
    auto prompted = [] {
        for (const auto& alert : ui::testing::shownAlerts())
            if (alert->title == "是否继续上一次编辑？") return true;
        return false;
    };
    // Signed out: no prompt, and the shell holds no draft.
    launchShell();
    EXPECT_FALSE(prompted());
    EXPECT_FALSE(shell->remix());
    // The second launch makes a new shell; the shown alerts are not cleared, so the later check
    // also covers the first phase.
    window.reset();

    signIn();
    // A draft with status 1 is still picked up as the shell's remix, but no prompt is shown for
    // it.
    storedDraft(1, 3);
    launchShell();
    EXPECT_FALSE(prompted());
    EXPECT_TRUE(shell->remix());
}

TEST_F(CameraEntryTest, DecliningMarksTheDraftSoItIsNotOfferedAgain) {
    signIn();
    // Status 0 is what makes the launch prompt appear.
    storedDraft(0, 3);
    launchShell();
    auto alert = window->visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "是否继续上一次编辑？");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "是的"}));
    // Button 0 declines; nothing is presented, and the stored draft's status becomes 1, the status
    // the previous test showed is not offered.
    alert->pressButton(0);
    window->advance(1);
    EXPECT_FALSE(shell->presentedViewController());
    std::shared_ptr<ZVRemix> latest;
    ZVRemixManager::sharedInstance().queryLatestRemixDraft([&](auto r) { latest = r; });
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->status(), 1);
}

// The camera alone, the editor over it for a longer draft, or, for a draft saved with a library
// video, the publish screen over it, as right after the import.
TEST_F(CameraEntryTest, ResumingOpensTheCameraOrTheEditorByTheDraftsLength) {
    struct Case {
        double seconds;
        std::size_t screens;
        bool imported;
    };
    // Cases: a 5-second clip opens the camera alone, a 7.5-second clip adds the editor, and a
    // clip-less draft with an imported video adds the publish screen.
    for (const Case& c : {Case{5, 1, false}, Case{7.5, 2, false}, Case{0, 2, true}}) {
        // Each case starts with an empty store, so the previous case's draft is not the latest
        // one.
        ZVRemixManager::resetSharedInstanceForTesting();
        signIn();
        auto draft = storedDraft(0, c.seconds);
        std::string imported;
        if (c.imported) {
            // The imported file sits in the draft's own media directory; `updateRemixDraft` stores
            // the path with the draft.
            imported =
                zvtest::makeVideo(std::filesystem::path(draft->mediaDirectory()) / "v.mp4",
                                  {.width = 32, .height = 24, .seconds = 1, .withAudio = false})
                    .string();
            draft->setImportedVideoPath(imported);
            draft->updateRemixDraft();
        }
        launchShell();
        // The seconds streamed after each check tell which case failed.
        ASSERT_TRUE(window->visibleAlert()) << c.seconds;
        // Button 1 accepts the prompt.
        window->visibleAlert()->pressButton(1);
        auto nav = presentedStack();
        ASSERT_TRUE(nav) << c.seconds;
        ASSERT_EQ(nav->viewControllers().size(), c.screens) << c.seconds;
        // Whatever is stacked over it, the camera is the root screen and shares the shell's remix.
        auto camera = std::dynamic_pointer_cast<ZVCameraViewController>(nav->viewControllers()[0]);
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->remix(), shell->remix());
        EXPECT_TRUE(camera->isInitWithRemix());
        EXPECT_EQ(camera->tag(), 4);
        if (c.imported) {
            auto publish =
                std::dynamic_pointer_cast<ZVVideoPublishViewController>(nav->topViewController());
            ASSERT_TRUE(publish);
            EXPECT_EQ(publish->videoFilePath(), imported);
            EXPECT_EQ(publish->remix(), shell->remix());
        } else if (c.screens == 2) {
            EXPECT_TRUE(
                std::dynamic_pointer_cast<ZVVideoEditViewController>(nav->topViewController()));
        }
        // Closes this case's shell and forgets its alerts, so the next case's `visibleAlert` is
        // its own prompt.
        window.reset();
        ui::testing::clearShownAlerts();
    }
}

// Works signed out: the notification's value, 55, becomes the camera's reward id.
TEST_F(CameraEntryTest, RewardNotificationOpensTheCameraForTheReward) {
    launchShell();
    foundation::NotificationCenter::defaultCenter().post(
        "OpenCameraForRewardViewController", foundation::NotificationObject::value(55LL));
    auto nav = presentedStack();
    ASSERT_TRUE(nav);
    auto camera = std::dynamic_pointer_cast<ZVCameraViewController>(nav->topViewController());
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->rewardId(), 55);
    EXPECT_EQ(camera->tag(), 4);
}

// The camera's screens reach the publish screen through the hook the shell fills.
TEST_F(CameraEntryTest, TheShellLetsTheCameraOpenThePublishScreen) {
    // Empties the hook first, so a publish screen can only come from the one the shell sets as it
    // launches.
    setVideoPublishScreenMaker({});
    launchShell();
    // The remix is not stored and no file is written at the path; only the screen's making is
    // checked.
    auto remix = std::make_shared<ZVRemix>();
    auto publish = std::dynamic_pointer_cast<ZVVideoPublishViewController>(
        makeVideoPublishViewController((home.path() / "out.mp4").string(), remix));
    EXPECT_TRUE(publish);
}

}  // namespace
