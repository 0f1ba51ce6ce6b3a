/*
 * Tests how the root shell hands finished posts to the post-channel manager. Audio, text and album
 * posts are each listed with the signed-in user's default channel. A picture published from
 * another thread is listed only once the main run loop turns. Without a user, nothing is listed.
 * After a hand-off, the shell selects tab 1 and posts the channel-entering notification, which the
 * fixture's NotificationLog records.
 */
#include <gtest/gtest.h>

#include <thread>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "feed/screens/ZVChannelListViewController.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/FileManager.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace {

using zvtest::NotificationLog;

// The shell hands finished posts to the post-channel manager of a signed-in
// user; what the manager does with them is its own business.
class PublishHandOffTest : public zvtest::ShellTest {
  protected:
    // ShellTest's SignedInUser member is built before this body runs, so this reset leaves each
    // test signed out until it calls signIn.
    PublishHandOffTest() { AccountManager::resetSharedAccountManagerForTesting(); }
    // Logging the channel manager out clears the publishing list, so no post carries into the next
    // test.
    ~PublishHandOffTest() override {
        ZVPostChannelManager::sharedInstance().logout();
        AccountManager::resetSharedAccountManagerForTesting();
    }
    // Signs in user 5; the posts the shell hands over take defaultChannelId as their channel.
    void signIn(long long defaultChannelId) {
        auto me = std::make_shared<UserInfo>();
        me->uid = 5;
        me->token = "t";
        me->leancloudClientId = "shelluser5";
        me->defaultChannelId = defaultChannelId;
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    }
    // Writes a small file named after the argument under the home's Documents directory, creating
    // the directory first, and returns its full path as a string.
    std::string file(const std::string& name) {
        const auto path = home.path() / "Documents" / name;
        foundation::FileManager::createDirectory(path.parent_path());
        foundation::FileManager::writeAtomically(path, "bytes of " + name);
        return path.string();
    }
    std::vector<std::shared_ptr<ZVPostModel>> posts() const {
        return ZVPostChannelManager::sharedInstance().publishingPostList();
    }

    // Built with the fixture, so it records every entering notification from the start of each
    // test.
    NotificationLog enter{kZVNotificationEnterChannelInChannelListViewController};
};

TEST_F(PublishHandOffTest, FinishedPostsGoToTheDefaultChannelAndTheUserFollows) {
    signIn(77);
    ZVPublishAudioViewController audio;
    ZVPublishTextViewController text;
    const std::string voice = file("voice.m4a");
    // onPublishAudio is expected to return zero for a file that exists.
    EXPECT_EQ(shell->onPublishAudio(audio, voice, 3200), 0u);
    shell->onPublishText(text, "hello");
    shell->didFinishEditAlbumPhoto({file("a.jpg"), file("b.jpg")}, "set", 600, file("cover.jpg"));
    const auto published = posts();
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0]->type, ZVPostModel::Voice);
    EXPECT_EQ(published[0]->localResourcePath, voice);
    EXPECT_EQ(published[0]->resourceDuration, 3200);
    EXPECT_EQ(published[1]->type, ZVPostModel::TextPost);
    EXPECT_EQ(published[1]->content, "hello");
    EXPECT_EQ(published[2]->type, ZVPostModel::Album);
    ASSERT_TRUE(published[2]->photosArray);
    ASSERT_EQ(published[2]->photosArray->size(), 2u);
    // Photo paths are compared as filesystem paths to the Documents location that file() wrote to.
    EXPECT_EQ((*published[2]->photosArray)[1]->photoPath, home.path() / "Documents" / "b.jpg");
    EXPECT_EQ(published[2]->price, 600);
    // All three posts take channel 77 from the signed-in user.
    for (const auto& post : published) EXPECT_EQ(post->channelId, 77);

    // The tab switch and notifications come later; running the manual clock to idle lets them
    // happen. At least three notifications are expected for the three hand-offs.
    time.runUntilIdle();
    EXPECT_EQ(shell->selectedIndex(), 1u);
    ASSERT_GE(enter.received.size(), 3u);
    EXPECT_EQ(enter.received[0].userInfo.integerValue("channel_id"), 77);
}

// The call runs on a separate thread and is joined, so the test continues only after that thread
// has finished the call.
TEST_F(PublishHandOffTest, PictureFromABackgroundQueueIsHandedOverOnTheMainQueue) {
    signIn(78);
    const std::string picture = file("p.jpg");
    ZVPublichPictureForMembershipViewController screen(nullptr);
    std::thread([&] {
        shell->onPublichPicture(screen, picture, "caption", {640, 480}, true);
    }).join();
    // Nothing was touched from the background thread.
    EXPECT_TRUE(posts().empty());
    EXPECT_TRUE(enter.received.empty());
    // One turn of the main run loop is enough to run the hand-off that the background call queued.
    foundation::RunLoop::main().runOnce();
    const auto published = posts();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]->type, ZVPostModel::Picture);
    EXPECT_EQ(published[0]->channelId, 78);
    EXPECT_EQ(published[0]->content, "caption");
    time.runUntilIdle();
    EXPECT_EQ(shell->selectedIndex(), 1u);
    EXPECT_GE(enter.received.size(), 1u);
}

// No signIn here, so the constructor's reset leaves no user. The shell must then list nothing,
// post nothing and stay on tab 0.
TEST_F(PublishHandOffTest, WithoutASignedInUserNothingIsPublishedOrOpened) {
    ZVPublishTextViewController text;
    shell->onPublishText(text, "hello");
    time.runUntilIdle();
    EXPECT_TRUE(posts().empty());
    EXPECT_TRUE(enter.received.empty());
    EXPECT_EQ(shell->selectedIndex(), 0u);
}

}  // namespace
