/*
 * Tests the reward request operator against the fixture server through its list, posts, detail,
 * publish and vote calls. Each call reports through a success callback or the Outcome's fail
 * callback, and each check first waits for Outcome::done. Replies registered with server.on answer
 * every request to a path. Replies registered with server.once are used in the order registered,
 * which the posts cases and the three vote replies rely on. After each call, the test reads back
 * what was sent for a path to check the form or query. kReward is the shared reward object behind
 * both the list and detail replies.
 */
#include "paid/ZVRewardRequestOperator.h"

#include <gtest/gtest.h>

#include "account/ZVUserInfoSimpleModel.h"
#include "paid/ZVRewardModel.h"
#include "platform/kits/analytics/Analytics.h"
#include "tests/paid/PaidTestSupport.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

class ZVRewardRequestOperatorTest : public PaidTest {
  protected:
    // Runs one list request with a page size of 20 and waits for it to finish. The success lambda
    // uses the comma operator to store the page and set done. If the fail callback runs instead,
    // the returned page stays null. An empty ZVParamValue uid selects /reward/list, and a uid of 5
    // selects /user/5/publishedRewards.
    std::shared_ptr<ZVRewardListModel> list(ZVParamValue uid, std::optional<std::string> context,
                                            Outcome& out) {
        std::shared_ptr<ZVRewardListModel> page;
        ZVRewardRequestOperator::getRewardListByUid(
            uid, 20, std::move(context), [&](auto p) { page = p, out.done = true; }, out.fail());
        // This is EXPECT rather than ASSERT because gtest's fatal assertions only compile in
        // functions that return void.
        EXPECT_TRUE(waitFor([&] { return out.done; }));
        return page;
    }
};

// The flat uid, nickName and avatarUrl fields come back as userInfoSimple, description comes back
// as desc, and status 1 reads as open. endTime does not fit in 32 bits, so it must survive as a
// 64-bit value.
const json kReward = {{"id", 31},
                      {"uid", 5},
                      {"nickName", "阿杰"},
                      {"avatarUrl", "http://a/5.jpg"},
                      {"title", "最美日落"},
                      {"description", "拍一段日落"},
                      {"money", 50},
                      {"status", 1},
                      {"endTime", 1900000000999LL},
                      {"joinedCount", 3},
                      {"joinedUsers", {{{"avatarUrl", "http://a/1.jpg"}}}}};

TEST_F(ZVRewardRequestOperatorTest, ListPathsAndUnsignedPages) {
    // The list holds three entries: the full reward, a null and an id-only object. The null is
    // dropped, which leaves two rewards, and the second keeps default fields.
    const std::string page =
        okReply({{"list", {kReward, nullptr, {{"id", 32}}}}, {"context", "n2"}, {"hasMore", true}});
    server.on("POST", "/reward/list", FixtureReply::json(page));
    server.on("POST", "/user/5/publishedRewards", FixtureReply::json(page));

    Outcome out;
    // An empty context is not sent, so the form holds only size.
    auto all = list(ZVParamValue(), "", out);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->rewards.size(), 2u);
    EXPECT_EQ(all->rewards[1]->rewardId, 32);
    EXPECT_EQ(all->context, "n2");
    EXPECT_TRUE(all->hasMore);
    const auto& first = *all->rewards[0];
    EXPECT_EQ(first.userInfoSimple->uid, 5);
    EXPECT_EQ(first.userInfoSimple->nickName, "阿杰");
    EXPECT_EQ(first.desc, "拍一段日落");
    EXPECT_TRUE(first.isOpen());
    ASSERT_TRUE(first.joinedUsers);
    EXPECT_EQ(first.joinedUsers->size(), 1u);
    // The id-only entry has a falsy uid and no open status.
    EXPECT_FALSE(all->rewards[1]->userInfoSimple->uid);
    EXPECT_FALSE(all->rewards[1]->isOpen());
    EXPECT_EQ(formOf("/reward/list"), (std::map<std::string, std::string>{{"size", "20"}}));

    Outcome mine;
    // A non-empty context is sent next to size.
    list(5, "n2", mine);
    EXPECT_EQ(formOf("/user/5/publishedRewards"),
              (std::map<std::string, std::string>{{"size", "20"}, {"context", "n2"}}));
}

// In each case a single queued reply feeds one posts request. A null or absent data field fails
// with code -2, and data of the wrong shape fails with code -1. A server status passes through
// with its own message and code.
TEST_F(ZVRewardRequestOperatorTest, MissingAndUnreadableData) {
    struct Case {
        const char* reply;
        const char* text;
        long code;
    };
    const Case cases[] = {
        {R"({"status": 0, "data": null})", "获取悬赏POST列表，没有更多信息", -2},
        {R"({"status": 0})", "获取悬赏POST列表，没有更多信息", -2},
        {R"({"status": 0, "data": [1]})", "获取悬赏POST列表，解析数据失败", -1},
        {R"({"status": -1003, "message": "请重新登录"})", "请重新登录", -1003},
    };
    for (const auto& c : cases) {
        server.once("POST", "/reward/31/posts", FixtureReply::json(c.reply));
        Outcome out;
        ZVRewardRequestOperator::getRewardPostsById(
            31, 20, std::nullopt, [&](auto) {}, out.fail());
        ASSERT_TRUE(waitFor([&] { return out.done; }));
        ASSERT_TRUE(out.error) << c.reply;
        EXPECT_EQ(out.error->text, c.text);
        EXPECT_EQ(out.error->code, c.code);
    }
    // The -1003 reply does not sign the user out.
    EXPECT_TRUE(isSignedIn());
}

// Detail hands the reward and its first posts page to the callback as separate arguments.
TEST_F(ZVRewardRequestOperatorTest, DetailGivesTheRewardAndItsFirstEntries) {
    server.on("GET", "/reward/31",
              FixtureReply::json(
                  okReply({{"reward", kReward},
                           {"postsNode", {{"list", {{{"postId", 1}}}}, {"hasMore", false}}}})));
    std::shared_ptr<ZVRewardModel> reward;
    std::shared_ptr<ZVRewardPostModel> posts;
    Outcome out;
    ZVRewardRequestOperator::getRewardDetailById(
        31, 20, "c", [&](auto r, auto p) { reward = r, posts = p, out.done = true; }, out.fail());
    ASSERT_TRUE(waitFor([&] { return out.done; }));
    ASSERT_TRUE(reward && posts);
    EXPECT_EQ(reward->money, 50);
    EXPECT_EQ(reward->endTime, 1900000000999LL);
    EXPECT_EQ(posts->posts.size(), 1u);
    // Detail is a GET, so size and context travel as query items rather than a form.
    auto sent = server.requests("/reward/31");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryItems,
              (std::map<std::string, std::string>{{"size", "20"}, {"context", "c"}}));

    // This queued reply is taken before the standing one registered above. Because it has no
    // postsNode, the whole detail call fails as a parse error.
    server.once("GET", "/reward/31", FixtureReply::json(okReply({{"reward", kReward}})));
    Outcome half;
    ZVRewardRequestOperator::getRewardDetailById(
        31, 20, std::nullopt, [&](auto, auto) {}, half.fail());
    ASSERT_TRUE(waitFor([&] { return half.done; }));
    EXPECT_EQ(half.error->text, "获取悬赏详情，解析数据失败");
}

// Publish passes the success data through as raw JSON, here 77.
TEST_F(ZVRewardRequestOperatorTest, PublishAndVoteAreSignedAndChecked) {
    server.on("POST", "/reward", FixtureReply::json(okReply(77)));
    json id;
    Outcome published;
    ZVRewardRequestOperator::publishRewardByUid(
        kMyUid, kMyToken, "最美日落", "拍一段日落", 10,
        [&](const json& d) { id = d, published.done = true; }, published.fail());
    ASSERT_TRUE(waitFor([&] { return published.done; }));
    EXPECT_EQ(id, 77);
    auto form = formOf("/reward");
    // The signed form carries money as text, a version field and a sig.
    EXPECT_EQ(form["money"], "10");
    EXPECT_EQ(form["version"], "1.0");
    EXPECT_TRUE(form.count("sig"));

    Outcome missing;
    ZVRewardRequestOperator::publishRewardByUid(
        kMyUid, kMyToken, ZVParamValue(), "d", 10, [](const json&) {}, missing.fail());
    ASSERT_TRUE(waitFor([&] { return missing.done; }));
    EXPECT_EQ(missing.error->text, "参数不能为空(-1)");
    EXPECT_EQ(formOf("/reward").size(), form.size());  // still only the first

    // A vote succeeds without data; an invalid account fails it but keeps the
    // sign-in; a transport failure raises no event.
    server.once("POST", "/reward/31/vote", FixtureReply::json(R"({"status": 0, "data": null})"));
    server.once("POST", "/reward/31/vote", FixtureReply::json(errorReply(-1003, "请重新登录")));
    server.once("POST", "/reward/31/vote", FixtureReply::json("{}", 500));
    // The analytics counter is reset so that the http_error count below only reflects these votes.
    kits::Analytics::shared().reset();
    std::vector<std::optional<foundation::Error>> results;
    // Each vote waits for its own result before the next starts, so the three queued replies match
    // calls one to one. A success pushes an empty optional.
    for (int i = 0; i < 3; ++i) {
        ZVRewardRequestOperator::voteRewardByUid(
            kMyUid, kMyToken, 31, 900, [&] { results.emplace_back(); },
            [&](const foundation::Error& e) { results.emplace_back(e); });
        ASSERT_TRUE(waitFor([&] { return results.size() == std::size_t(i + 1); }));
    }
    EXPECT_FALSE(results[0]);
    EXPECT_EQ(results[1]->code, -1003);
    // HTTP 500 maps to the transport error text with -1011.
    EXPECT_EQ(results[2]->text, "网络请求错误(-1011)");
    EXPECT_TRUE(isSignedIn());
    EXPECT_EQ(kits::Analytics::shared().count("http_error"), 0u);
    // The vote's target post goes in the form as postId.
    EXPECT_EQ(server.requests("/reward/31/vote").back().form.at("postId"), "900");
}

}  // namespace
