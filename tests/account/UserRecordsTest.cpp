/*
 * Tests the user record types. It checks how AccountModel, UserInfo and ZVUserInfoSimpleModel read
 * the vip mark and other reply fields, how a token lifetime becomes an absolute expiry, and how
 * greeting-voice, membership and relation data are read. It also checks which UserInfo fields
 * survive an archive round trip, what restored records hold for absent values, and what
 * updateFromModle replaces. The fixture provides the manual clock.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/AccountModel.h"
#include "account/UserExtInfo.h"
#include "account/UserInfo.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/graphics/Image.h"
#include "tests/support/TestEnvironment.h"

namespace {

using json = nlohmann::json;

class UserRecordsTest : public zvtest::PlatformTest {};

TEST_F(UserRecordsTest, VipMarkOfTheAccountAndOfTheShortForm) {
    struct Case {
        json vip;
        bool userInfoVip;
        bool simpleVip;
    };
    // The value 2 splits the two forms: UserInfo counts it as vip and the short form does not.
    // Text "1" and "0" read like the numbers in both forms.
    const Case cases[] = {
        {nullptr, false, false}, {0, false, false}, {1, true, true},
        {2, true, false},        {"1", true, true}, {"0", false, false},
    };
    for (const auto& c : cases) {
        json account = {{"uid", 1}, {"vip", c.vip}};
        auto model = AccountModel::initWithDictionary(account);
        EXPECT_EQ(UserInfo(*model).isVip, c.userInfoVip) << c.vip;
        EXPECT_EQ(ZVUserInfoSimpleModel::initWithDictionary(account)->isVip, c.simpleVip) << c.vip;
    }
    auto noVip = AccountModel::initWithDictionary(json{{"uid", 1}});
    // With no vip key, isV stays 0.
    EXPECT_EQ(noVip->isV, 0);
}

TEST_F(UserRecordsTest, AccountObjectMapping) {
    // The uid arrives as text and dNo as a float, to show that both are read as integers.
    auto model = AccountModel::initWithDictionary(json{{"uid", "10001"},
                                                       {"nickName", "小明"},
                                                       {"status", 0},
                                                       {"sign", nullptr},
                                                       {"dNo", 5.0},
                                                       {"followsCount", 3}});
    EXPECT_EQ(model->uid, 10001);  // a numeric text reads as its number
    EXPECT_EQ(model->nickName, "小明");
    EXPECT_EQ(model->userStatus, 0);
    EXPECT_FALSE(model->sign);  // null leaves the field absent
    EXPECT_EQ(model->dNo, 5);
    EXPECT_EQ(model->authenticationAuditStatus, 0);  // absent becomes 0
    EXPECT_EQ(model->helloVoiceAuditStatus, 0);
    // Input that is not an object, an array or null, gives no model at all.
    EXPECT_FALSE(AccountModel::initWithDictionary(json::array()));
    EXPECT_FALSE(AccountModel::initWithDictionary(nullptr));
}

TEST_F(UserRecordsTest, TokenExpiryIsNowPlusLifetimeInWholeSeconds) {
    // 1,700,000,000 + 604,800 = 1,700,604,800. The .75 second is dropped, so the expiry is in
    // whole seconds.
    time.clock().set(1'700'000'000.75);
    AccountModel model;
    model.setTokenInfo(json{{"token", "t"}, {"tokenExpireTime", 604800}});
    EXPECT_EQ(model.token, "t");
    EXPECT_EQ(model.localTokenExpireTime, 1'700'604'800);

    // A zero lifetime and a missing lifetime both leave no expiry, rather than making it expire
    // now.
    for (json info : {json{{"token", "t"}, {"tokenExpireTime", 0}}, json{{"token", "t"}}}) {
        AccountModel other;
        other.setTokenInfo(info);
        EXPECT_FALSE(other.localTokenExpireTime) << info;
    }
    // A huge lifetime stays far in the future instead of wrapping to the past.
    for (json lifetime : {json(1e300), json("1e19"), json(9.3e18)}) {
        AccountModel huge;
        huge.setTokenInfo(json{{"token", "t"}, {"tokenExpireTime", lifetime}});
        ASSERT_TRUE(huge.localTokenExpireTime) << lifetime;
        EXPECT_GT(*huge.localTokenExpireTime, 1'800'000'000'000LL) << lifetime;
    }
}

TEST_F(UserRecordsTest, GreetingVoice) {
    AccountModel model;
    model.setHelloVoice(json{{"resourceUrl", "http://v/1.m4a"}, {"resourceDuration", 3200}});
    EXPECT_EQ(model.helloVoiceUrl, "http://v/1.m4a");
    EXPECT_EQ(model.helloVoiceDuration, 3200);
    EXPECT_EQ(model.helloVoiceAuditStatus, 0);
}

TEST_F(UserRecordsTest, ShortFormMembershipStatusAndSenderKeys) {
    // Without mStatus the membership status defaults to 2, while an explicit 0 is kept.
    EXPECT_EQ(ZVUserInfoSimpleModel::initWithDictionary(json{{"uid", 1}})->membershipStatus, 2);
    EXPECT_EQ(ZVUserInfoSimpleModel::initWithDictionary(json{{"mStatus", 0}})->membershipStatus, 0);
    // initWithFromDictionary reads the sender's from-prefixed keys into the plain fields.
    auto sender = ZVUserInfoSimpleModel::initWithFromDictionary(
        json{{"fromUid", 7}, {"fromNickName", "n"}, {"fromAvatarUrl", "a"}, {"fromVip", 1}});
    EXPECT_EQ(sender->uid, 7);
    EXPECT_EQ(sender->nickName, "n");
    EXPECT_EQ(sender->avatarUrl, "a");
    EXPECT_TRUE(sender->isVip);
}

TEST_F(UserRecordsTest, RelationRecord) {
    // A null membershipInfo means no membership. An empty object still counts as membership, so
    // isMembership follows the object's presence and not its content.
    auto none = UserExtInfoModel::initWithDictionary(
        json{{"isBeFollowed", 1}, {"relationship", 2}, {"membershipInfo", nullptr}});
    EXPECT_FALSE(none->isMembership);
    UserExtInfo info(*none);
    EXPECT_TRUE(info.isBeFollowed);
    EXPECT_EQ(info.relationship, 2);
    EXPECT_EQ(info.status, 0);

    auto empty = UserExtInfoModel::initWithDictionary(json{{"membershipInfo", json::object()}});
    EXPECT_TRUE(empty->isMembership);
    EXPECT_FALSE(empty->memberNo);

    auto member = UserExtInfoModel::initWithDictionary(
        json{{"membershipInfo", {{"memberNo", 12}, {"status", 1}, {"expireTime", 99}}}});
    EXPECT_EQ(UserExtInfo(*member).memberNo, 12);
    EXPECT_EQ(UserExtInfo(*member).status, 1);
    EXPECT_EQ(UserExtInfo(*member).expireTime, 99);
}

// Archives a record and reads it back, as the sign-in archive does.
std::shared_ptr<UserInfo> roundTrip(const UserInfo& info) {
    foundation::ArchiveObject root("UserInfo");
    info.encodeWithCoder(root);
    auto restored =
        foundation::KeyedUnarchiver::unarchiveObject(foundation::KeyedArchiver::archivedData(root));
    return UserInfo::initWithCoder(restored.value());
}

TEST_F(UserRecordsTest, ArchiveRoundTripKeepsEveryArchivedKey) {
    UserInfo info;
    info.uid = 10001;
    info.dNo = 880001;
    info.userName = "u10001";
    info.mobile = 13800000000;
    info.sex = 1;
    info.nickName = "小明";
    info.avatarUrl = "http://a/1.jpg";
    info.sign = "你好";
    info.province = "浙江";
    info.city = "杭州";
    info.userStatus = 1;
    info.token = "tok";
    info.localTokenExpireTime = 1'800'600'000;
    info.leancloudClientId = "lc1";
    info.isVip = true;
    info.publishedGoodsCount = 4;
    info.authenticationAuditStatus = 2;
    info.helloVoiceUrl = "http://v/1.m4a";
    info.helloVoiceAuditStatus = 1;
    info.helloVoiceDuration = 3200;
    info.birthday = 631152000000;
    info.likedCount = 77;
    info.defaultChannelId = 900001;
    // Not archived.
    info.storiesCount = 3;
    info.followersCount = 5;
    info.followsCount = 6;
    info.helloVoicePath = "/tmp/v.m4a";

    foundation::ArchiveObject root("UserInfo");
    info.encodeWithCoder(root);
    // isVip is stored under the key "isV".
    const std::vector<std::string> keys = {"uid",
                                           "dNo",
                                           "userName",
                                           "mobile",
                                           "sex",
                                           "nickName",
                                           "avatarUrl",
                                           "sign",
                                           "province",
                                           "city",
                                           "userStatus",
                                           "token",
                                           "localTokenExpireTime",
                                           "leancloudClientId",
                                           "isV",
                                           "publishedGoodsCount",
                                           "authenticationAuditStatus",
                                           "helloVoiceUrl",
                                           "helloVoiceAuditStatus",
                                           "helloVoiceDuration",
                                           "birthday",
                                           "likedCount",
                                           "defaultChannelId"};
    for (const auto& key : keys) EXPECT_TRUE(root.containsValueForKey(key)) << key;
    EXPECT_FALSE(root.containsValueForKey("followersCount"));
    EXPECT_FALSE(root.containsValueForKey("helloVoicePath"));

    auto back = roundTrip(info);
    // The four unarchived fields are cleared in the copy so the comparison covers only what the
    // archive keeps. isVip is checked on its own.
    UserInfo expected = info;  // less what is not archived
    expected.storiesCount.reset();
    expected.followersCount.reset();
    expected.followsCount.reset();
    expected.helloVoicePath.reset();
    EXPECT_EQ(static_cast<const ZVUserFields&>(*back), static_cast<const ZVUserFields&>(expected));
    EXPECT_TRUE(back->isVip);
}

TEST_F(UserRecordsTest, ArchiveFillsTheReplyDefaultsForAbsentValues) {
    UserInfo info;
    info.uid = 5;
    auto back = roundTrip(info);
    // After the round trip, absent texts and counts come back as empty text or 0, while expiry,
    // birthday and channel id stay absent.
    EXPECT_EQ(back->nickName, "");
    EXPECT_EQ(back->token, "");
    EXPECT_EQ(back->sex, 0);
    EXPECT_EQ(back->helloVoiceDuration, 0);
    EXPECT_FALSE(back->isVip);
    EXPECT_FALSE(back->localTokenExpireTime);
    EXPECT_FALSE(back->birthday);
    EXPECT_FALSE(back->defaultChannelId);
}

TEST_F(UserRecordsTest, UpdateFromModelOverwritesEveryFieldButTheCachedAvatar) {
    UserInfo info;
    info.nickName = "old";
    info.cacheAvatarImage = gfx::Image::withColor(gfx::Color());
    AccountModel model;
    model.uid = 1;
    // The model sets only uid, so nickName becomes absent, yet the cached avatar is kept.
    info.updateFromModle(model);
    EXPECT_FALSE(info.nickName);
    EXPECT_EQ(info.uid, 1);
    EXPECT_TRUE(info.cacheAvatarImage);
}

}  // namespace
