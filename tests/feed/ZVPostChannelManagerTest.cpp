/*
 * Exercises the post-channel manager against a scripted server and each user's own channel
 * database. It covers signing in and out, the order in which followed channels are announced, how
 * channel messages change summaries and raise badges, how reloaded channel info merges into stored
 * models, how the first page of posts takes in unsent local posts, and following users. Each test
 * changes state and then calls settle() or waitFor() before it reads recorder->channelLists, the
 * badges vector or the database, because results arrive through those later. follow() writes
 * straight to the database and then reloads, so a test can start from a known list without going
 * through the server.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVDirectoryManager.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/feed/FeedTestSupport.h"

namespace {

using namespace feedtest;
using zvtest::FixtureReply;

// Builds a followed-channel model with hasNew cleared and the given update time. The title stays
// absent unless one is passed, so tests can tell an empty title apart from a missing one.
std::shared_ptr<ZVChannelModel> channel(long long id, long long lastUpdate,
                                        std::optional<std::string> title = std::nullopt) {
    auto c = std::make_shared<ZVChannelModel>();
    c->channelId = id;
    c->channelLastUpdateTime = lastUpdate;
    c->channelTitle = std::move(title);
    c->hasNew = 0;
    return c;
}

// Reduces a channel list to its ids so lists compare as plain vectors. A channel without an id
// shows up as -1.
std::vector<long long> ids(const std::vector<std::shared_ptr<ZVChannelModel>>& list) {
    std::vector<long long> out;
    for (const auto& c : list) out.push_back(c->channelId.value_or(-1));
    return out;
}

class PostChannelManagerTest : public FeedTest {
  protected:
    // Records the count of every "ShowChannelBadge" notification, so tests can check both how many
    // badges were raised and the value each one carried.
    PostChannelManagerTest() {
        badgeToken = foundation::NotificationCenter::defaultCenter().addObserver(
            "ShowChannelBadge", {}, [this](const foundation::Notification& n) {
                badges.push_back(n.userInfo.integerValue("count"));
            });
    }
    // Dereferences the directory manager's answer without checking it, so these tests expect a
    // path to exist for every user they name.
    std::string databaseFile(const std::string& user) {
        return *ZVDirectoryManager::sharedDirectoryManager().getPostChannelDatabase(user);
    }
    // Follows channels directly in the signed-in user's database and list.
    void follow(std::initializer_list<std::shared_ptr<ZVChannelModel>> list) {
        // Adds each channel to the database without going through followChannel, so no per-follow
        // announcement happens. loadLocalData then rereads the whole list and announces it once.
        for (const auto& c : list) manager().database()->addChannel(c);
        manager().loadLocalData();
        settle();
    }

    // Token for the badge observer registered in the constructor.
    foundation::NotificationCenter::Token badgeToken;
    std::vector<long long> badges;
};

TEST_F(PostChannelManagerTest, SignInOpensTheUsersDatabaseAndSignOutClosesIt) {
    ASSERT_TRUE(manager().isLoginedForMsg());
    ASSERT_TRUE(manager().database());
    EXPECT_EQ(manager().database()->databasePath(), databaseFile(kMessageUserId));
    EXPECT_TRUE(std::filesystem::exists(databaseFile(kMessageUserId)));
    // Channel 5 exists only in the first user's database. Later steps check that it is gone for
    // another user and comes back for this one.
    manager().database()->addChannel(channel(5, 100));

    // Signs out through the account manager rather than the channel manager. The manager must
    // notice this on its own, close the database and empty its list.
    AccountManager::sharedAccountManager().setLogoutStatus(true);
    settle();
    EXPECT_FALSE(manager().isLoginedForMsg());
    EXPECT_FALSE(manager().database());
    EXPECT_TRUE(manager().getCurrentChannelList().empty());
    EXPECT_FALSE(manager().isChannelExist(5));

    // Another user gets another file, and none of the first user's channels.
    server.on("POST", "/channel/list", FixtureReply::json(okReply({{{"id", 9}, {"title", "九"}}})));
    // The scripted /channel/list reply holds only channel 9, so any channel 5 seen for this user
    // would have come from the wrong file.
    signIn("otheruser");
    ASSERT_TRUE(waitFor([&] { return manager().isChannelExist(9); }));
    EXPECT_EQ(manager().database()->databasePath(), databaseFile("otheruser"));
    EXPECT_FALSE(manager().isChannelExist(5));
    settle();
    ASSERT_FALSE(recorder->channelLists.empty());
    // The last announcement holds exactly the server's one channel.
    EXPECT_EQ(ids(recorder->channelLists.back()), std::vector<long long>{9});
    // The server's list was stored: the next sign-in reads it without asking.
    server.clearRequests();
    // Requests are cleared before signing in again. No /channel/list request afterwards means
    // channel 9 came from the stored file.
    signIn("otheruser");
    EXPECT_TRUE(manager().isChannelExist(9));
    EXPECT_TRUE(server.requests("/channel/list").empty());

    // Back to the first user: the stored channel is announced, newest first.
    signIn(kMessageUserId);
    // Channel 5 is read back from the first user's file, so its database survived the other user's
    // sessions.
    EXPECT_EQ(ids(manager().getCurrentChannelList()), std::vector<long long>{5});
}

TEST_F(PostChannelManagerTest, ChannelListIsAnnouncedNewestFirst) {
    // Update times 100, 300 and 200 give the announced order 2 (300), 3 (200), 1 (100).
    // channelArray keeps the order of insertion, 1, 2, 3.
    follow({channel(1, 100), channel(2, 300), channel(3, 200)});
    EXPECT_EQ(ids(recorder->channelLists.back()), (std::vector<long long>{2, 3, 1}));
    EXPECT_EQ(ids(manager().channelArray()), (std::vector<long long>{1, 2, 3}));

    recorder->channelLists.clear();
    // Channel 2 is already followed, so this call is ignored even though its update time differs.
    // It makes no announcement.
    manager().followChannel(channel(2, 1));  // already followed: nothing
    settle();
    EXPECT_TRUE(recorder->channelLists.empty());
    // Channel 4 carries update time 1, the lowest of all, yet it is announced first.
    manager().followChannel(channel(4, 1));  // new: sorts first
    settle();
    EXPECT_EQ(ids(recorder->channelLists.back()), (std::vector<long long>{4, 2, 3, 1}));

    // An id that is not followed still triggers an announcement, which makes two in total: this
    // one and the follow of channel 4.
    manager().unfollowChannel(77);  // not followed: still announced
    settle();
    EXPECT_EQ(recorder->channelLists.size(), 2u);
    manager().unfollowChannel(2);
    settle();
    EXPECT_EQ(ids(recorder->channelLists.back()), (std::vector<long long>{4, 3, 1}));
    // The database returns its rows as 1, 3, 4, not newest first, and channel 2's row is gone.
    ZVPostChannelDatabase::ChannelList stored;
    manager().database()->queryChannelList([&](auto list) { stored = std::move(list); });
    EXPECT_EQ(ids(stored), (std::vector<long long>{1, 3, 4}));
}

TEST_F(PostChannelManagerTest, ChannelMessagesUpdateFollowedChannelsAndAlwaysBadge) {
    follow({channel(1, 100)});
    recorder->channelLists.clear();

    // announced says whether the message should cause a new channel-list announcement. Every case,
    // followed or not, must raise exactly one badge with count 1.
    struct Case {
        const char* name;
        json message;
        bool announced;
    };
    const Case cases[] = {
        {"newer post",
         {{"channelId", 1}, {"postId", 8}, {"content", "新"}, {"createTime", 500}},
         true},
        {"same time again", {{"channelId", 1}, {"postId", 9}, {"createTime", 500}}, false},
        {"older post still replaces", {{"channelId", 1}, {"postId", 7}, {"createTime", 50}}, true},
        {"channel not followed", {{"channelId", 2}, {"createTime", 600}}, false},
        {"no channel id", {{"postId", 3}}, false},
    };
    // Stepping through the cases: 500 beats the stored 100 and is announced. Another message at
    // 500 is skipped. 50 is older but still replaces the summary, so only an equal time is
    // skipped. A channel that is not followed, or a message without a channelId, only raises the
    // badge.
    for (const auto& c : cases) {
        const auto before = recorder->channelLists.size();
        const auto badgesBefore = badges.size();
        manager().onReceiveChannelMessage(c.message);
        settle();
        EXPECT_EQ(recorder->channelLists.size() > before, c.announced) << c.name;
        ASSERT_EQ(badges.size(), badgesBefore + 1) << c.name;
        EXPECT_EQ(badges.back(), 1) << c.name;
    }
    // The last announced case, post 7 at time 50, is what remains, with the new flag set.
    auto followed = manager().getChannelModelById(1);
    ASSERT_TRUE(followed && followed->postSummaryModel);
    EXPECT_EQ(followed->postSummaryModel->postId, 7);
    EXPECT_EQ(followed->channelLastUpdateTime, 50);
    EXPECT_EQ(followed->hasNew, 1);

    // The same summary and flag were written to the database, not only to the in-memory model.
    ZVPostChannelDatabase::ChannelList stored;
    manager().database()->queryChannelList([&](auto list) { stored = std::move(list); });
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->hasNew, 1);
    ASSERT_TRUE(stored[0]->postSummaryModel);
    EXPECT_EQ(stored[0]->postSummaryModel->postId, 7);

    // Clearing the flag is visible on the model at once, before any settle().
    manager().clearChannelNew(1);
    EXPECT_EQ(followed->hasNew, 0);
    const auto announced = recorder->channelLists.size();
    manager().clearChannelNew(99);
    settle();
    // Only clearing channel 1, which had the flag set, adds an announcement. The unknown id 99
    // adds none.
    EXPECT_EQ(recorder->channelLists.size(), announced + 1);  // only the first clear

    // Signed out: nothing changes and no badge.
    manager().logout();
    manager().onReceiveChannelMessage({{"channelId", 1}, {"createTime", 900}});
    manager().onReceiveChannelMessage(nullptr);
    EXPECT_EQ(badges.size(), std::size(cases));
}

TEST_F(PostChannelManagerTest, ReloadedChannelInfoFillsEmptyFields) {
    // The title is an empty string rather than absent, and the icon has a value, so the cases can
    // check that empty input never overwrites a stored value.
    auto followed = channel(1, 100, std::string());
    followed->channelIconUrl = "http://image.zorvel.invalid/old.jpg";
    follow({followed});
    auto stored = manager().getChannelModelById(1);
    recorder->channelLists.clear();

    // Input icon, title and owner; whether an announcement is expected; and the three stored
    // fields expected afterwards.
    struct Case {
        const char* name;
        std::optional<std::string> icon, title, owner;
        bool announced;
        std::optional<std::string> iconAfter, titleAfter, ownerAfter;
    };
    // Every case but the last is announced, even when nothing visibly changes. In the second case
    // the owner goes from absent to empty while the icon keeps its old value. The last case
    // repeats the stored texts exactly and is the only one without an announcement.
    const Case cases[] = {
        {"empty over empty still counts", std::nullopt, std::string(), std::nullopt, true,
         "http://image.zorvel.invalid/old.jpg", std::string(), std::nullopt},
        {"empty never clears", std::string(), std::string(), std::string(), true,
         "http://image.zorvel.invalid/old.jpg", std::string(), std::string()},
        {"same texts", "http://image.zorvel.invalid/old.jpg", std::nullopt, std::nullopt, true,
         "http://image.zorvel.invalid/old.jpg", std::nullopt, std::nullopt},
        {"new icon", "http://image.zorvel.invalid/new.jpg", "标题", "主人", true,
         "http://image.zorvel.invalid/new.jpg", "标题", "主人"},
        {"nothing new", "http://image.zorvel.invalid/new.jpg", "标题", "主人", false,
         "http://image.zorvel.invalid/new.jpg", "标题", "主人"},
    };
    for (const auto& c : cases) {
        // Update time 0 and hasNew 0 come from channel(). Only the three text fields vary between
        // cases.
        auto reloaded = channel(1, 0);
        reloaded->channelIconUrl = c.icon;
        reloaded->channelTitle = c.title;
        reloaded->ownerNickName = c.owner;
        const auto before = recorder->channelLists.size();
        manager().updateChannelModelInfo(reloaded);
        settle();
        EXPECT_EQ(recorder->channelLists.size() > before, c.announced) << c.name;
        // stored is the model fetched once before the loop, so these checks show that the update
        // changes that same object in place.
        EXPECT_EQ(stored->channelIconUrl, c.iconAfter) << c.name;
        EXPECT_EQ(stored->channelTitle, c.titleAfter) << c.name;
        EXPECT_EQ(stored->ownerNickName, c.ownerAfter) << c.name;
    }
}

TEST_F(PostChannelManagerTest, FirstPageAddsTheUnsentPostsOfTheChannel) {
    follow({channel(11, 100)});
    // A failed local post for channel 11 should be appended to the first page. The post for
    // channel 12 must not appear.
    auto failed = ZVPostModel::init();
    failed->channelId = 11;
    failed->type = ZVPostModel::TextPost;
    failed->content = "没发出去";
    manager().database()->addLocalPost(failed);
    auto elsewhere = ZVPostModel::init();
    elsewhere->channelId = 12;
    manager().database()->addLocalPost(elsewhere);

    // The reply has two posts at times 400 and 900, a channel icon, an owner-follow flag and
    // mStatus 1.
    server.on("POST", "/post/listV2",
              FixtureReply::json(okReply(
                  {{"channel", {{"id", 11}, {"iconUrl", "http://image.zorvel.invalid/icon.jpg"}}},
                   {"posts",
                    {{{"postId", 1}, {"channelId", 11}, {"createTime", 400}},
                     {{"postId", 2}, {"channelId", 11}, {"createTime", 900}, {"content", "最新"}}}},
                   {"isFollowChannelOwner", true},
                   {"mStatus", 1}})));
    // Holds the success values: the channel, the posts, a flag and an optional number.
    Outcome<std::shared_ptr<ZVChannelModel>, std::vector<std::shared_ptr<ZVPostModel>>, bool,
            std::optional<long long>>
        page;
    manager().queryPostForChannel(11, 10, page.ok(), page.fail());
    ASSERT_TRUE(waitFor([&] { return page.done; }));
    ASSERT_TRUE(page.values);
    const auto& posts = page.value<1>();
    // The two server posts come first, in reply order, and the one local post comes last.
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0]->postId, 1);
    EXPECT_EQ(posts[1]->postId, 2);
    EXPECT_EQ(posts[2]->localId, failed->localId);
    EXPECT_EQ(posts[2]->localStatus, ZVPostModel::Failed);  // not publishing in this run
    // The last two values match isFollowChannelOwner and mStatus from the reply.
    EXPECT_TRUE(page.value<2>());
    EXPECT_EQ(page.value<3>(), 1);

    // The newest server post became the channel's summary, with the reply's icon.
    settle();
    auto followed = manager().getChannelModelById(11);
    ASSERT_TRUE(followed->postSummaryModel);
    // The summary is post 2, whose createTime of 900 is the larger, even though it comes second in
    // the reply.
    EXPECT_EQ(followed->postSummaryModel->postId, 2);
    EXPECT_EQ(followed->channelIconUrl, "http://image.zorvel.invalid/icon.jpg");
    EXPECT_EQ(followed->hasNew, 1);

    // A publishing post comes back marked as such; later pages carry no local posts.
    FixtureReply stalled;
    // A stalled reply keeps the retried publish in flight, so the local post is still Publishing
    // while the pages below are fetched.
    stalled.stall = true;
    server.on("POST", "/post", stalled);
    manager().retryPublishPost(posts[2]);
    Outcome<std::shared_ptr<ZVChannelModel>, std::vector<std::shared_ptr<ZVPostModel>>, bool,
            std::optional<long long>>
        again, older;
    manager().queryPostForChannel(11, 10, again.ok(), again.fail());
    // This call takes two more arguments, both 1, and returns only the two server posts with no
    // local ones.
    manager().queryPostForChannel(11, 1, 1, 10, older.ok(), older.fail());
    ASSERT_TRUE(waitFor([&] { return again.done && older.done; }));
    ASSERT_EQ(again.value<1>().size(), 3u);
    EXPECT_EQ(again.value<1>()[2]->localStatus, ZVPostModel::Publishing);
    EXPECT_EQ(older.value<1>().size(), 2u);
    // Takes the last listV2 request that carried postId, which is the one for the older page. It
    // must send postId 1 and mode 1.
    std::map<std::string, std::string> olderForm;
    for (const auto& r : server.requests("/post/listV2"))
        if (r.form.count("postId")) olderForm = r.form;
    EXPECT_EQ(olderForm["postId"], "1");
    EXPECT_EQ(olderForm["mode"], "1");
}

TEST_F(PostChannelManagerTest, FollowingAUserFollowsTheirChannel) {
    // The follow reply carries the user's default channel as an object with an id. The unfollow
    // reply carries only that id.
    server.on("POST", "/user/follow",
              FixtureReply::json(okReply({{"defaultChannel", {{"id", 31}, {"title", "三十一"}}}})));
    server.on("POST", "/user/unfollow", FixtureReply::json(okReply({{"defaultChannelId", 31}})));
    Outcome<> followed, unfollowed;
    manager().followUser(8, followed.ok(), followed.fail());
    ASSERT_TRUE(waitFor([&] { return followed.done; }));
    EXPECT_TRUE(manager().isChannelExist(31));
    manager().unfollowUser(8, unfollowed.ok(), unfollowed.fail());
    ASSERT_TRUE(waitFor([&] { return unfollowed.done; }));
    EXPECT_FALSE(manager().isChannelExist(31));
}

}  // namespace
