#include <gtest/gtest.h>

#include <thread>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "feed/ZVChannelListViewController.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace {

using zvtest::NotificationLog;

class PublishHandOffTest : public zvtest::ShellTest {
  protected:
    PublishHandOffTest() { AccountManager::resetSharedAccountManagerForTesting(); }
    ~PublishHandOffTest() override { AccountManager::resetSharedAccountManagerForTesting(); }
    void signIn(long long defaultChannelId) {
        auto me = std::make_shared<UserInfo>();
        me->uid = 5;
        me->token = "t";
        me->defaultChannelId = defaultChannelId;
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    }
    std::vector<ZVPostChannelManager::PublishingPost> posts() const {
        return ZVPostChannelManager::sharedInstance().publishingPosts();
    }

    NotificationLog enter{kZVNotificationEnterChannelInChannelListViewController};
};

TEST_F(PublishHandOffTest, FinishedPostsGoToTheDefaultChannelAndTheUserFollows) {
    signIn(77);
    ZVPublishAudioViewController audio;
    ZVPublishTextViewController text;
    EXPECT_EQ(shell->onPublishAudio(audio, "/tmp/voice.m4a", 3200), 0u);
    shell->onPublishText(text, "hello");
    shell->didFinishEditAlbumPhoto({"/tmp/a.jpg", "/tmp/b.jpg"}, "set", 600, "/tmp/cover.jpg");
    const auto published = posts();
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0].postType, 3);
    EXPECT_EQ(published[0].resourcePath, "/tmp/voice.m4a");
    EXPECT_EQ(published[0].voiceDurationMS, 3200);
    EXPECT_EQ(published[1].content, "hello");
    ASSERT_EQ(published[2].photos.size(), 2u);
    EXPECT_EQ(published[2].photos[1]->photoPath, "/tmp/b.jpg");
    EXPECT_EQ(published[2].price, 600);
    EXPECT_EQ(published[2].coverPath, "/tmp/cover.jpg");
    for (const auto& post : published) EXPECT_EQ(post.channelId, 77);

    window.runUntilIdle();
    EXPECT_EQ(shell->selectedIndex(), 1u);
    ASSERT_EQ(enter.received.size(), 3u);
    EXPECT_EQ(enter.received[0].userInfo.integerValue("channel_id"), 77);
}

TEST_F(PublishHandOffTest, PictureFromABackgroundQueueIsHandedOverOnTheMainQueue) {
    signIn(78);
    ZVPublichPictureForMembershipViewController screen(nullptr);
    std::thread([&] {
        shell->onPublichPicture(screen, "/tmp/p.jpg", "caption", {640, 480}, true);
    }).join();
    // Nothing was touched from the background thread.
    EXPECT_TRUE(posts().empty());
    window.runUntilIdle();
    const auto published = posts();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].postType, 2);
    EXPECT_EQ(published[0].channelId, 78);
    EXPECT_EQ(published[0].width, 640);
    EXPECT_EQ(published[0].height, 480);
    EXPECT_TRUE(published[0].forMembership);
    EXPECT_EQ(shell->selectedIndex(), 1u);
    EXPECT_EQ(enter.received.size(), 1u);
}

TEST_F(PublishHandOffTest, WithoutASignedInUserNothingIsPublishedOrOpened) {
    ZVPublishTextViewController text;
    shell->onPublishText(text, "hello");
    window.runUntilIdle();
    EXPECT_TRUE(posts().empty());
    EXPECT_TRUE(enter.received.empty());
    EXPECT_EQ(shell->selectedIndex(), 0u);
}

}  // namespace
