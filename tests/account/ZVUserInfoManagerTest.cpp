/*
 * Tests for the shared user-info cache. Each test signs in uid 42 with token tok42 and registers a
 * Watcher on the observer bus, and the fixture server answers `/user/<uid>` requests.
 * `getMemCachedUserInfo` answers the own uid from the account and fetches any other unknown uid
 * once, then serves it from memory. `queryUserInfoByUid` fetches again, and delegates are told
 * only when `needUpdateUserInfo` finds a nickname or avatar change. `setCacheUserInfo` only adds
 * records that are missing. The cache is a singleton, so the watcher is unregistered in the
 * destructor before it is freed.
 */
#include "account/ZVUserInfoManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "account/UserExtInfo.h"
#include "app/ZVExtensionCenter.h"
#include "people/UserInfoExt.h"
#include "platform/graphics/Image.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using namespace accounttest;
using zvtest::FixtureReply;
using UserPtr = std::shared_ptr<UserInfo>;

// Keeps every broadcast in arrival order, so a test can count broadcasts at any moment, including
// from inside a caller's callback.
class Watcher : public ZVUserInfoManagerDelegate {
  public:
    void onUserInfoUpdate(const UserPtr& info) override { updates.push_back(info); }
    std::vector<UserPtr> updates;
};

class ZVUserInfoManagerTest : public AccountTest {
  protected:
    // Signing in first puts uid 42 and token tok42 in place for every request and lookup. The
    // watcher is registered through its shared_ptr so that the bus can deliver to it.
    ZVUserInfoManagerTest() {
        signIn(accountData(42, "tok42", "lc42"));
        zvbus::registerObserver<ZVUserInfoManagerDelegate>(watcher);
    }
    // Unregistering by raw pointer takes the watcher off the bus before the fixture and the
    // watcher are destroyed, so later broadcasts from the singleton are not delivered to it.
    ~ZVUserInfoManagerTest() override {
        zvbus::unregisterObserver<ZVUserInfoManagerDelegate>(watcher.get());
    }
    ZVUserInfoManager& cache() { return ZVUserInfoManager::sharedInstance(); }
    void answerUser(long long uid, const std::string& nick, const std::string& sign = "") {
        server.once("GET", "/user/" + std::to_string(uid),
                    FixtureReply::json(okReply({{"user",
                                                 {{"uid", uid},
                                                  {"nickName", nick},
                                                  {"avatarUrl", "http://a/" + std::to_string(uid)},
                                                  {"sign", sign}}}})));
    }
    // Waits until `done` is set. The handler from `r.fail()` also ends the wait, as the failure
    // test's wait on `done` shows. Returns null if neither handler ran in time.
    UserPtr lookup(long long uid) {
        UserPtr found;
        Result r;
        cache().getMemCachedUserInfo(
            uid,
            [&](UserPtr info) {
                found = info;
                r.done = true;
            },
            r.fail());
        EXPECT_TRUE(waitFor([&] { return r.done; }));
        return found;
    }
    // Builds a record with only uid and nickname set. Its avatarUrl is left empty, which
    // `needUpdateUserInfo` treats as a reason to update.
    UserPtr record(long long uid, const std::string& nick) {
        auto info = std::make_shared<UserInfo>();
        info->uid = uid;
        info->nickName = nick;
        return info;
    }

    std::shared_ptr<Watcher> watcher = std::make_shared<Watcher>();
};

// Uid 42 is the signed-in user, so the callback runs synchronously with the account's own object
// and no request is sent. A null failure handler is passed because no failure is expected.
TEST_F(ZVUserInfoManagerTest, MyOwnIdIsAnsweredFromTheAccountWithoutARequest) {
    UserPtr found;
    cache().getMemCachedUserInfo(
        42, [&](UserPtr info) { found = info; }, nullptr);
    EXPECT_EQ(found, manager().myInfo());  // at once
    EXPECT_TRUE(sent("/user/42").empty());
}

TEST_F(ZVUserInfoManagerTest, AnUnknownUserIsFetchedOnceThenServedFromMemory) {
    answerUser(7, "seven");
    UserPtr first = lookup(7);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nickName, "seven");
    // The lookup request carries the signed-in token as its `token` query item.
    EXPECT_EQ(sent("/user/7").at(0).queryItems.at("token"), "tok42");
    UserPtr again;
    cache().getMemCachedUserInfo(
        7, [&](UserPtr info) { again = info; }, nullptr);
    EXPECT_EQ(again, first);                // the very object, at once
    EXPECT_TRUE(watcher->updates.empty());  // nothing to compare the first time
}

// The second answer renames uid 7. The watcher's count is read inside the caller's callback to
// prove the broadcast came first.
TEST_F(ZVUserInfoManagerTest, FreshNicknameIsBroadcastBeforeTheCallerHearsOfIt) {
    answerUser(7, "seven");
    UserPtr old = lookup(7);
    // Giving the old record an avatar image lets the test check that a nickname change drops the
    // image from the object held earlier.
    old->cacheAvatarImage = gfx::Image::withColor(gfx::Color());
    answerUser(7, "七");
    std::size_t updatesWhenAnswered = 0;
    Result r;
    cache().queryUserInfoByUid(
        7,
        [&](UserPtr, std::shared_ptr<UserInfoExt>) {
            updatesWhenAnswered = watcher->updates.size();
            r.done = true;
        },
        r.fail());
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_EQ(updatesWhenAnswered, 1u);
    EXPECT_EQ(watcher->updates.at(0)->nickName, "七");
    EXPECT_FALSE(old->cacheAvatarImage);
    EXPECT_EQ(cache().cachedUserInfo(7)->nickName, "七");
}

// Only the sign changes (a to b), so the cache stores the new value while the watcher stays empty.
TEST_F(ZVUserInfoManagerTest, OtherChangesAreStoredQuietly) {
    answerUser(7, "seven", "a");
    lookup(7);
    answerUser(7, "seven", "b");
    Result r;
    cache().queryUserInfoByUid(
        7, [&](auto, auto) { r.done = true; }, r.fail());
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_TRUE(watcher->updates.empty());
    EXPECT_EQ(cache().cachedUserInfo(7)->sign, "b");
}

// Traced: both records are named x and the old one has no avatar, giving true; with equal avatars
// and nicks, a different sign gives false; a new nick gives true; a different uid gives false; a
// null old record gives false.
TEST_F(ZVUserInfoManagerTest, ChangeTestLooksAtNicknameAndAvatarOnly) {
    auto a = record(1, "x");
    auto b = record(1, "x");
    EXPECT_TRUE(ZVUserInfoManager::needUpdateUserInfo(a, b));  // no avatar on the old one
    a->avatarUrl = b->avatarUrl = "http://a/1.jpg";
    b->sign = "other";
    EXPECT_FALSE(ZVUserInfoManager::needUpdateUserInfo(a, b));
    b->nickName = "y";
    EXPECT_TRUE(ZVUserInfoManager::needUpdateUserInfo(a, b));
    EXPECT_FALSE(ZVUserInfoManager::needUpdateUserInfo(a, record(2, "y")));
    EXPECT_FALSE(ZVUserInfoManager::needUpdateUserInfo(nullptr, b));
}

// A second record for uid 8 is ignored and the own uid 42 is never stored. Seeding broadcasts
// nothing.
TEST_F(ZVUserInfoManagerTest, SeedingNeverReplaces) {
    cache().setCacheUserInfo(record(8, "first"));
    cache().setCacheUserInfo(record(8, "second"));
    cache().setCacheUserInfo(record(42, "me"));
    EXPECT_EQ(cache().cachedUserInfo(8)->nickName, "first");
    EXPECT_FALSE(cache().cachedUserInfo(42));
    EXPECT_TRUE(watcher->updates.empty());
}

// Four threads seed 800 distinct uids: thread t covers 1000+t*200 to 1000+t*200+199, so together
// they span 1000 to 1799. Meanwhile the main thread checks uids 5000 to 5199. After the join,
// every seeded uid must be present.
TEST_F(ZVUserInfoManagerTest, SeedingFromOtherThreadsWhileTheMainThreadReads) {
    std::vector<std::thread> seeders;
    for (int t = 0; t < 4; ++t)
        seeders.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i) cache().setCacheUserInfo(record(1000 + t * 200 + i, "s"));
        });
    for (int i = 0; i < 200; ++i) cache().checkForUpdateUserInfo(record(5000 + i, "m"));
    for (auto& s : seeders) s.join();
    for (int id = 1000; id < 1800; ++id) ASSERT_TRUE(cache().cachedUserInfo(id)) << id;
}

// A missing uid fails synchronously, and the relation query has its own text. A reply whose user
// has no uid counts as not found, and nothing is cached for 9.
TEST_F(ZVUserInfoManagerTest, FailuresAndMissingIds) {
    Result noId;
    cache().getMemCachedUserInfo(std::nullopt, nullptr, noId.fail());
    EXPECT_EQ(noId.error->text, "uid is nil");  // at once
    Result noOther;
    cache().queryConnectUserExtInfoForUid(std::nullopt, nullptr, noOther.fail());
    EXPECT_EQ(noOther.error->text, "param is nil");

    server.once("GET", "/user/9", FixtureReply::json(okReply({{"user", {{"nickName", "?"}}}})));
    Result nobody;
    cache().getMemCachedUserInfo(9, nullptr, nobody.fail());
    ASSERT_TRUE(waitFor([&] { return nobody.done; }));
    EXPECT_EQ(nobody.error->text, "找不到此用户");
    EXPECT_FALSE(cache().cachedUserInfo(9));
}

// The form carries the signed-in uid 42 and the other uid 7. The reply's relationship 2 is copied,
// a membershipInfo object sets isMembership, and forUid names the queried user.
TEST_F(ZVUserInfoManagerTest, RelationQueryNamesTheOtherUser) {
    server.on(
        "POST", "/conversation/extInfo",
        FixtureReply::json(okReply({{"relationship", 2}, {"membershipInfo", {{"memberNo", 3}}}})));
    std::shared_ptr<UserExtInfo> relation;
    Result r;
    cache().queryConnectUserExtInfoForUid(
        7,
        [&](auto info) {
            relation = info;
            r.done = true;
        },
        r.fail());
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    ASSERT_TRUE(relation);
    EXPECT_EQ(relation->forUid, 7);
    EXPECT_EQ(relation->relationship, 2);
    EXPECT_TRUE(relation->isMembership);
    auto form = sent("/conversation/extInfo").at(0).form;
    EXPECT_EQ(form.at("uid"), "42");
    EXPECT_EQ(form.at("otherUid"), "7");
}

}  // namespace
