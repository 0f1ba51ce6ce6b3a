/*
 * Tests ZVContactRequestOperator's network calls against the fixture server. listCalls describes
 * each of the five paged list calls: its path, its own form fields, how to invoke it, and the
 * texts its failures carry. The tests loop over that table. run invokes one call and waits on a
 * Result until a callback fires. The remaining tests cover how pages are mapped, failure codes,
 * the new-guide GET, the follow-status call that depends on sign-in, and how transport errors are
 * counted.
 */
#include "people/ZVContactRequestOperator.h"

#include <gtest/gtest.h>

#include "account/ZVUserInfoSimpleModel.h"
#include "people/UserRecommendServerModel.h"
#include "platform/kits/analytics/Analytics.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using namespace accounttest;
using zvtest::FixtureReply;
using ListPtr = std::shared_ptr<UserRecommendListServerModel>;
using Form = std::map<std::string, std::string>;

// One list call as a caller makes it, with what it must send and say.
struct ListCall {
    const char* name;
    std::string path;
    // noMore and unreadable are the failure texts for a reply without data and for data that is
    // not an object.
    Form fields;  // besides "size" and "context"
    // Each entry's lambda fixes the page size at 20 and its own ids; only the context and
    // callbacks vary.
    std::function<void(ZVTextField, ZVContactRequestOperator::ListSuccess, ZVFailure)> call;
    const char* noMore;
    const char* unreadable;
};

// The billboard entry comes first, and later tests use it through index 0.
std::vector<ListCall> listCalls() {
    return {
        {"billboard",
         "/user/billboard/2",
         {},
         [](ZVTextField c, auto s, auto f) {
             ZVContactRequestOperator::getBillboardListByType(2, 20, c, s, f);
         },
         "获取榜单，没有更多信息",
         "获取榜单，解析数据失败"},
        {"recommended",
         "/user/recommendUsers",
         {{"uid", "42"}},
         [](ZVTextField c, auto s, auto f) {
             ZVContactRequestOperator::getRecommendUserListByUid(42, 20, c, s, f);
         },
         "获取推荐用户列表，没有更多信息",
         "获取推荐用户列表，解析数据失败"},
        {"search",
         "/search/user",
         {{"uid", "42"}, {"query", "小 明&"}},
         [](ZVTextField c, auto s, auto f) {
             // The query holds a space and an ampersand, and the form must carry them unchanged.
             ZVContactRequestOperator::queryUser("小 明&", 42, 20, c, s, f);
         },
         "搜索用户，没有更多信息",
         "搜索用户，解析数据失败"},
        {"followers",
         "/user/7/followers",
         {{"uid", "7"}},
         [](ZVTextField c, auto s, auto f) {
             ZVContactRequestOperator::getUserFollowerListByUid(7, 20, c, s, f);
         },
         "获取粉丝列表，没有更多信息",
         "获取粉丝列表，解析数据失败"},
        {"follows",
         "/user/7/follows",
         {{"uid", "7"}},
         [](ZVTextField c, auto s, auto f) {
             ZVContactRequestOperator::getUserFollowListByUid(7, 20, c, s, f);
         },
         "获取关注列表，没有更多信息",
         "获取关注列表，解析数据失败"},
    };
}

class ZVContactRequestOperatorTest : public AccountTest {
  protected:
    bool wait(const Result& r) {
        return waitFor([&] { return r.done; });
    }
    // Runs a list call; the page on success.
    ListPtr run(const ListCall& c, ZVTextField context, Result& r) {
        ListPtr page;
        c.call(
            context,
            [&](ListPtr p) {
                page = p;
                r.done = true;
            },
            r.fail());
        EXPECT_TRUE(wait(r)) << c.name;
        return page;
    }
};

TEST_F(ZVContactRequestOperatorTest, ListCallsSendOnlyTheirOwnFieldsUnsigned) {
    const std::string page = okReply({{"users", json::array()}, {"hasMore", false}});
    for (const auto& c : listCalls()) {
        server.on("POST", c.path, FixtureReply::json(page));
        // No context, an empty one and "c-1" are tried; only a non-empty context is sent.
        for (const ZVTextField& context : {ZVTextField(), ZVTextField(""), ZVTextField("c-1")}) {
            // Clearing first makes sent() see this call's request alone.
            server.clearRequests();
            Result r;
            ListPtr list = run(c, context, r);
            ASSERT_TRUE(list) << c.name << (r.error ? r.error->text : "");
            auto requests = sent(c.path);
            ASSERT_EQ(requests.size(), 1u) << c.name;
            EXPECT_EQ(requests[0].method, "POST");
            Form expected = c.fields;
            expected["size"] = "20";
            if (context && !context->empty()) expected["context"] = *context;
            // The whole form is compared, so any extra field fails the test.
            EXPECT_EQ(requests[0].form, expected) << c.name;
        }
    }
}

// The null entry and the bare 3 are dropped, which leaves 2 models, but tempArray keeps all 4 raw
// entries. In the second user, "2" and "1" are read as numbers and 12 as the text "12". A null
// sex, an array count and a missing city stay empty. hasMore 1 reads as true.
TEST_F(ZVContactRequestOperatorTest, PagesMapUsersSkippingNullsAndKeepingWhatIsReadable) {
    json users = json::array({{{"uid", 1},
                               {"nickName", "甲"},
                               {"avatarUrl", "http://a/1"},
                               {"vip", 1},
                               {"mStatus", 1},
                               {"sex", 1},
                               {"sign", "hi"},
                               {"province", "广东"},
                               {"city", "深圳"},
                               {"relationship", 2},
                               {"authenticationAuditStatus", 2},
                               {"dNo", 10001},
                               {"followersCount", 5},
                               {"postsCount", 6},
                               {"likedCount", 7}},
                              nullptr,
                              {{"uid", "2"},
                               {"sex", nullptr},
                               {"sign", 12},
                               {"relationship", "1"},
                               {"followersCount", json::array()}},
                              3});
    server.on("POST", "/user/billboard/2",
              FixtureReply::json(okReply({{"users", users}, {"context", "next"}, {"hasMore", 1}})));
    Result r;
    ListPtr page = run(listCalls()[0], std::nullopt, r);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->context, "next");
    EXPECT_TRUE(page->hasMore);
    ASSERT_TRUE(page->tempArray);
    EXPECT_EQ(page->tempArray->size(), 4u);
    ASSERT_EQ(page->userRecommendServerModels.size(), 2u);

    const auto& first = *page->userRecommendServerModels[0];
    ASSERT_TRUE(first.userInfoSimple);
    EXPECT_EQ(first.userInfoSimple->uid, 1);
    EXPECT_EQ(first.userInfoSimple->nickName, "甲");
    EXPECT_TRUE(first.userInfoSimple->isVip);
    EXPECT_EQ(first.sex, 1);
    EXPECT_EQ(first.sign, "hi");
    EXPECT_EQ(first.province, "广东");
    EXPECT_EQ(first.city, "深圳");
    EXPECT_EQ(first.relationship, 2);
    EXPECT_EQ(first.authenticationAuditStatus, 2);
    EXPECT_EQ(first.dNo, 10001);
    EXPECT_EQ(first.followersCount, 5);
    EXPECT_EQ(first.postsCount, 6);
    EXPECT_EQ(first.likedCount, 7);

    const auto& second = *page->userRecommendServerModels[1];
    EXPECT_EQ(second.userInfoSimple->uid, 2);
    EXPECT_FALSE(second.sex);
    EXPECT_EQ(second.sign, "12");
    EXPECT_EQ(second.relationship, 1);
    EXPECT_FALSE(second.followersCount);
    EXPECT_FALSE(second.city);

    server.on("POST", "/user/billboard/2",
              FixtureReply::json(okReply({{"users", json::array()}, {"hasMore", false}})));
    Result empty;
    ListPtr none = run(listCalls()[0], std::nullopt, empty);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->userRecommendServerModels.empty());
    // An empty page without context gives an empty context and hasMore false rather than a
    // failure.
    EXPECT_FALSE(none->context);
    EXPECT_FALSE(none->hasMore);
}

TEST_F(ZVContactRequestOperatorTest, ListFailuresCarryEachCallsTexts) {
    // Signing in first gives the check at the end meaning.
    signIn(accountData(42, "tok", "lc"));
    for (const auto& c : listCalls()) {
        struct Case {
            std::string reply;
            long code;
            std::string text;
        };
        // A missing or null data gives -2 with the call's no-more text, and an array gives -1 with
        // its unreadable text. A string status "0" is not success and fails with code 0 and no
        // text. Other statuses pass their code and message through.
        const Case cases[] = {
            {R"({"status": 0})", -2, c.noMore},
            {R"({"status": 0, "data": null})", -2, c.noMore},
            {R"({"status": 0, "data": [1]})", -1, c.unreadable},
            {R"({"status": "0", "data": {}})", 0, ""},
            {R"({"status": -1003, "message": "过期"})", -1003, "过期"},
        };
        for (const auto& k : cases) {
            server.once("POST", c.path, FixtureReply::json(k.reply));
            Result r;
            ListPtr page = run(c, std::nullopt, r);
            EXPECT_FALSE(page) << c.name << " " << k.reply;
            ASSERT_TRUE(r.error) << c.name << " " << k.reply;
            EXPECT_EQ(r.error->code, k.code) << c.name << " " << k.reply;
            EXPECT_EQ(r.error->text, k.text) << c.name << " " << k.reply;
        }
    }
    settle();
    // Even the -1003 reply leaves the session in place for these calls.
    EXPECT_TRUE(manager().isLogined());  // list calls never sign out
}

// The new-guide call is a GET with no query, and its data is a bare array read as accounts.
TEST_F(ZVContactRequestOperatorTest, NewGuideUsersAreAccounts) {
    server.on("GET", "/recommendUser/forNewGuide",
              FixtureReply::json(okReply(json::array(
                  {{{"uid", 5}, {"nickName", "乙"}}, {{"uid", 6}, {"nickName", "丙"}}}))));
    std::vector<std::shared_ptr<AccountModel>> accounts;
    Result r;
    ZVContactRequestOperator::getRecommendUserForNewGuide(
        [&](auto a) {
            accounts = a;
            r.done = true;
        },
        r.fail());
    ASSERT_TRUE(wait(r));
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0]->uid, 5);
    EXPECT_EQ(accounts[1]->nickName, "丙");
    auto request = *server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(request.query.empty());

    // Its callers wait for one of the callbacks, whatever the reply.
    struct Case {
        const char* reply;
        long code;
    };
    // Missing or null data gives -2, object data gives -1, and a non-zero status keeps its own
    // code.
    for (const Case& c :
         {Case{R"({"status": 0})", -2}, Case{R"({"status": 0, "data": null})", -2},
          Case{R"({"status": 0, "data": {}})", -1}, Case{R"({"status": 9, "message": "忙"})", 9}}) {
        server.once("GET", "/recommendUser/forNewGuide", FixtureReply::json(c.reply));
        Result f;
        ZVContactRequestOperator::getRecommendUserForNewGuide([&](auto) { f.done = true; },
                                                              f.fail());
        ASSERT_TRUE(wait(f)) << c.reply;
        ASSERT_TRUE(f.error) << c.reply;
        EXPECT_EQ(f.error->code, c.code) << c.reply;
    }
}

TEST_F(ZVContactRequestOperatorTest, FollowStateAsksForTheSignedInUser) {
    signIn(accountData(42, "tok", "lc"));
    // The path takes the signed-in uid, 42, and the other uids go comma-joined in one field.
    server.on("POST", "/user/42/followStatus", FixtureReply::json(okReply(json{true, false, 1})));
    json data;
    Result r;
    ZVContactRequestOperator::queryFollowStatus(
        {1, 2, 3},
        [&](const json& d) {
            data = d;
            r.done = true;
        },
        r.fail());
    ASSERT_TRUE(wait(r));
    EXPECT_EQ(data, json({true, false, 1}));
    EXPECT_EQ(sent("/user/42/followStatus").at(0).form, (Form{{"otherUids", "1,2,3"}}));

    server.once("POST", "/user/42/followStatus", FixtureReply::json(R"({"status": 0})"));
    Result none;
    bool called = false;
    ZVContactRequestOperator::queryFollowStatus(
        {},
        [&](const json& d) {
            // A success reply without data still reaches the success callback, with a null value.
            called = d.is_null();
            none.done = true;
        },
        none.fail());
    ASSERT_TRUE(wait(none));
    EXPECT_TRUE(called);
    // An empty uid list still sends the field, as empty text.
    EXPECT_EQ(sent("/user/42/followStatus").at(1).form, (Form{{"otherUids", ""}}));

    // A refusal of the sign-in ends it before the caller hears of it.
    server.once("POST", "/user/42/followStatus", FixtureReply::json(errorReply(-1004, "已登出")));
    Result refused;
    bool signedInAtFailure = true;
    // The success callback is null here; this reply fails, so only the failure callback runs.
    ZVContactRequestOperator::queryFollowStatus({7}, nullptr, [&](const foundation::Error& e) {
        signedInAtFailure = manager().isLogined();
        refused.fail()(e);
    });
    ASSERT_TRUE(wait(refused));
    EXPECT_EQ(refused.error->code, -1004);
    // The session is already gone when the failure callback runs.
    EXPECT_FALSE(signedInAtFailure);

    // Signed out, the path carries 0.
    server.on("POST", "/user/0/followStatus", FixtureReply::json(okReply(json::array())));
    // With no one signed in the path holds 0, and the call still succeeds.
    Result out;
    ZVContactRequestOperator::queryFollowStatus(
        {7}, [&](const json&) { out.done = true; }, out.fail());
    ASSERT_TRUE(wait(out));
    EXPECT_FALSE(out.error);
}

TEST_F(ZVContactRequestOperatorTest, TransportFailuresAreCountedOnce) {
    // A 502 status fails the call as code -1011, with the code repeated in the text.
    server.on("POST", "/user/billboard/2", FixtureReply::json("{}", 502));
    Result r;
    run(listCalls()[0], std::nullopt, r);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->text, "网络请求错误(-1011)");
    EXPECT_EQ(r.error->code, -1011);
    auto events = kits::Analytics::shared().events();
    // One failed request makes exactly one http_error event, and that event carries the code.
    ASSERT_EQ(kits::Analytics::shared().count("http_error"), 1u);
    for (const auto& e : events) {
        if (e.id != "http_error") continue;
        EXPECT_EQ(e.attributes.at("code"), "-1011");
    }
}

}  // namespace
