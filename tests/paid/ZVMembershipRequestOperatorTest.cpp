/*
 * Drives ZVMembershipRequestOperator's buy and list calls against fixture routes whose replies are
 * wrapped in requireSignature with the test signing secret. buy() gathers the outcome, the model
 * and the default channel from one purchase. The list tests page through members and cards with a
 * context cursor and check their form fields. Together they pin down which failures end the
 * sign-in, which count an http_error event, and when a reply without data counts as a failure.
 */
#include "paid/ZVMembershipRequestOperator.h"

#include <gtest/gtest.h>

#include <atomic>

#include "account/AccountManager.h"
#include "paid/ZVMembershipModel.h"
#include "platform/kits/analytics/Analytics.h"
#include "tests/paid/PaidTestSupport.h"
#include "tests/support/SignatureCheck.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;
using Model = ZVMembershipRequestOperator::MembershipPtr;

class ZVMembershipRequestOperatorTest : public PaidTest {
  protected:
    // Routes POST on path to the reply only through requireSignature, using the shared test
    // secret.
    void onSigned(const std::string& path, const std::string& reply) {
        server.handle(
            "POST", path,
            zvtest::requireSignature(zvtest::kTestSigningSecret, FixtureReply::json(reply)));
    }

    // Buys from owner 42 with the code; the outcome and what success got.
    Outcome buy(std::optional<std::string> code, Model* model = nullptr,
                ZVNumberField* channel = nullptr, ZVParamValue owner = 42) {
        // out is returned once done is set; the success lambda writes through model and channel
        // only when the caller passed them.
        Outcome out;
        ZVMembershipRequestOperator::buyMembership(
            owner, 2, std::move(code),
            [&](Model m, ZVNumberField c) {
                out.done = true;
                if (model) *model = m;
                if (channel) *channel = c;
            },
            out.fail());
        EXPECT_TRUE(waitFor([&] { return out.done; }));
        return out;
    }
};

TEST_F(ZVMembershipRequestOperatorTest, BuySendsTheOwnerTypeAndOnlyARealCode) {
    // Status 1 must map to kZVMembershipStatusActive, and toDefaultChannelId 942 must come back as
    // the channel argument.
    json data = {{"membershipInfo",
                  {{"fromUid", kMyUid},
                   {"toUid", 42},
                   {"status", 1},
                   {"expireTime", 1900000000123LL},
                   {"no", 17}}},
                 {"toDefaultChannelId", 942}};
    onSigned("/membership", okReply(data));
    struct Case {
        std::optional<std::string> code;
        bool sent;
    };
    // Both a missing code and an empty code leave membershipCode out of the form; only a non-empty
    // code is sent.
    for (const Case& c : {Case{std::nullopt, false}, Case{"", false}, Case{"VIP-2026", true}}) {
        server.clearRequests();
        Model model;
        ZVNumberField channel;
        auto out = buy(c.code, &model, &channel);
        ASSERT_FALSE(out.error) << out.error->text;
        ASSERT_TRUE(model);
        EXPECT_EQ(model->toUid, 42);
        EXPECT_EQ(model->status, kZVMembershipStatusActive);
        EXPECT_EQ(model->expireTime, 1900000000123LL);
        EXPECT_EQ(model->no, 17);
        EXPECT_EQ(channel, 942);
        auto form = formOf("/membership");
        EXPECT_EQ(form["fromUid"], std::to_string(kMyUid));
        EXPECT_EQ(form["toUid"], "42");
        EXPECT_EQ(form["membershipType"], "2");
        EXPECT_EQ(form["token"], kMyToken);
        // The buy form carries fromUid, toUid, membershipType, token and version 2.0, but no uid
        // field.
        EXPECT_EQ(form["version"], "2.0");
        EXPECT_FALSE(form.count("uid"));
        EXPECT_EQ(form.count("membershipCode"), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(form["membershipCode"], "VIP-2026");
        }
    }
}

TEST_F(ZVMembershipRequestOperatorTest, BuyFailures) {
    // No owner: nothing is sent.
    auto out = buy(std::nullopt, nullptr, nullptr, ZVParamValue());
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->text, "参数不能为空(-1)");
    EXPECT_EQ(out.error->code, -1);
    EXPECT_TRUE(server.requests("/membership").empty());

    // A success without data is a failure, not silence.
    server.once("POST", "/membership", FixtureReply::json(R"({"status": 0})"));
    // The dataless success fails with -1 and leaves the sign-in in place.
    out = buy(std::nullopt);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code, -1);
    EXPECT_TRUE(isSignedIn());

    server.once("POST", "/membership", FixtureReply::json(errorReply(-5000, "余额不足")));
    out = buy(std::nullopt);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->text, "余额不足");
    EXPECT_EQ(out.error->code, -5000);
    EXPECT_TRUE(isSignedIn());

    // The counter is reset so the count of 1 below covers only this 500.
    kits::Analytics::shared().reset();
    server.once("POST", "/membership", FixtureReply::json("{}", 500));
    out = buy(std::nullopt);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->text, "网络请求错误(-1011)");
    // Unlike the invite-code lookup, a failed buy transport logs exactly one http_error.
    EXPECT_EQ(kits::Analytics::shared().count("http_error"), 1u);

    // Only the buy ends the sign-in on an invalid account.
    server.once("POST", "/membership", FixtureReply::json(errorReply(-1003, "请重新登录")));
    out = buy(std::nullopt);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code, -1003);
    EXPECT_FALSE(isSignedIn());
}

TEST_F(ZVMembershipRequestOperatorTest, ListsPageWithContextAndNeverSignOut) {
    json page = {{"list",
                  {{{"uid", 5}, {"nickName", "小红"}, {"no", 1}},
                   {{"uid", 6}, {"avatarUrl", "http://a/6.jpg"}, {"no", 2}}}},
                 {"context", "c2"},
                 {"hasMore", true}};
    onSigned("/user/" + std::to_string(kMyUid) + "/memberships", okReply(page));
    // The second route answers with a list that is a string, which must yield no members and
    // hasMore false.
    onSigned("/user/99/memberships", okReply({{"list", "not a list"}, {"context", "c9"}}));

    struct Case {
        ZVParamValue uid;
        std::optional<std::string> context;
        std::string path;
        std::size_t count;
        bool hasMore;
    };
    // A null uid defaults to the signed-in user's path, and a nullopt context goes out as an empty
    // context, since the check compares against value_or("").
    const Case cases[] = {
        {ZVParamValue(), std::nullopt, "/user/" + std::to_string(kMyUid) + "/memberships", 2, true},
        {99, "c1", "/user/99/memberships", 0, false},
    };
    for (const auto& c : cases) {
        ZVMembershipRequestOperator::Members members;
        std::optional<std::string> next;
        bool more = false, done = false;
        ZVMembershipRequestOperator::queryMyMembershipWithUid(
            c.uid, c.context, 20,
            [&](auto m, auto n, bool h) { members = m, next = n, more = h, done = true; },
            [&](const std::optional<foundation::Error>&) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
        EXPECT_EQ(members.size(), c.count) << c.path;
        EXPECT_EQ(more, c.hasMore);
        auto form = formOf(c.path);
        EXPECT_EQ(form["context"], c.context.value_or(""));
        EXPECT_EQ(form["size"], "20");
        EXPECT_EQ(form["version"], "1.0");
        // Member lists send version 1.0 and neither uid nor token, unlike the card list below.
        EXPECT_FALSE(form.count("uid") || form.count("token"));
    }

    // The member list fails with no error on a success without data; an
    // invalid-account status reaches the caller and keeps the sign-in.
    server.once("POST", "/user/99/memberships", FixtureReply::json(R"({"status": 0})"));
    // The two once replies are served in order, one to each loop pass.
    server.once("POST", "/user/99/memberships",
                FixtureReply::json(errorReply(-1003, "请重新登录")));
    std::vector<std::optional<foundation::Error>> failures;
    for (int i = 0; i < 2; ++i) {
        ZVMembershipRequestOperator::queryMyMembershipWithUid(
            99, std::nullopt, 20, [](auto, auto, bool) { ADD_FAILURE(); },
            [&](const std::optional<foundation::Error>& e) { failures.push_back(e); });
        // Each call must finish before the next starts, so the replies and failures pair up in
        // order.
        ASSERT_TRUE(waitFor([&] { return failures.size() == std::size_t(i + 1); }));
    }
    EXPECT_FALSE(failures[0]);
    ASSERT_TRUE(failures[1]);
    EXPECT_EQ(failures[1]->code, -1003);
    EXPECT_TRUE(isSignedIn());
    // Signed out, the record keeps the last uid without a token: no default
    // to that user.
    AccountManager::sharedAccountManager().setLogoutStatus(false);
    server.clearRequests();
    // The failure callback sets an atomic flag, and waitFor then reads it through load().
    std::atomic<bool> refused{false};
    ZVMembershipRequestOperator::queryMyMembershipWithUid(
        ZVParamValue(), std::nullopt, 20, [](auto, auto, bool) { ADD_FAILURE(); },
        [&](const std::optional<foundation::Error>&) { refused = true; });
    ASSERT_TRUE(waitFor([&] { return refused.load(); }));
    // The refusal happens without any request reaching the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ZVMembershipRequestOperatorTest, CardsCarryTheTokenAndMapEveryCard) {
    // The cards path uses the signed-in uid, and its one card has status 2, which must map to
    // kZVMembershipStatusExpired.
    const std::string path = "/user/" + std::to_string(kMyUid) + "/membershipCards";
    onSigned(path, okReply({{"list", {{{"toUid", 3}, {"status", 2}, {"toNickName", "阿杰"}}}},
                            {"context", "n"},
                            {"hasMore", false}}));
    ZVMembershipRequestOperator::Cards cards;
    bool done = false;
    // A nullopt context goes out as an empty context, and unlike member lists, the card request
    // carries the token.
    ZVMembershipRequestOperator::queryMyMembershipCards(
        std::nullopt, 10, [&](auto c, auto, bool) { cards = c, done = true; },
        [&](const foundation::Error&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->status, kZVMembershipStatusExpired);
    EXPECT_EQ(cards[0]->toNickName, "阿杰");
    auto form = formOf(path);
    EXPECT_EQ(form["token"], kMyToken);
    EXPECT_EQ(form["context"], "");
}

}  // namespace
