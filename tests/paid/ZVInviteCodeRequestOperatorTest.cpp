/*
 * Exercises the invite-code request calls against the PaidTest fixture server. Each test registers
 * a canned reply for a path and starts one static call, passing a success lambda and the Outcome's
 * fail() callback. It then waits until Outcome::done is set and checks what the callback received
 * and the form fields that formOf recorded for that path. Between them the tests cover creating a
 * batch, joining by code, listing batches and a batch's codes, looking up one code, and how server
 * statuses and HTTP errors reach the caller.
 */
#include "paid/ZVInviteCodeRequestOperator.h"

#include <gtest/gtest.h>

#include "paid/ZVInviteCode.h"
#include "platform/kits/analytics/Analytics.h"
#include "tests/paid/PaidTestSupport.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

class ZVInviteCodeRequestOperatorTest : public PaidTest {};

TEST_F(ZVInviteCodeRequestOperatorTest, CreateWithoutATypeGoesOutBare) {
    // server.on keeps the route for both loop passes, and clearRequests at the start of each pass
    // makes formOf see only that pass's request.
    server.on("POST", "/membershipInviteCode",
              FixtureReply::json(okReply({{"id", 1}, {"batchId", 8}, {"num", 5}})));
    // Type 0 must send an empty form, while type 3 must send codeType, num, uid and the sig and
    // timestamp pair, as the two branches below check.
    for (unsigned long type : {0ul, 3ul}) {
        server.clearRequests();
        std::shared_ptr<ZVInviteCodeBatch> batch;
        Outcome out;
        // The success lambda uses the comma operator, so the batch is stored before done is set
        // and the batch is in place when waitFor sees done.
        ZVInviteCodeRequestOperator::createInviteCodesForType(
            type, 5, [&](auto b) { batch = b, out.done = true; }, out.fail());
        ASSERT_TRUE(waitFor([&] { return out.done; }));
        ASSERT_TRUE(batch);
        EXPECT_EQ(batch->batchId, 8);
        auto form = formOf("/membershipInviteCode");
        if (type == 0) {
            EXPECT_TRUE(form.empty());
        } else {
            EXPECT_EQ(form["codeType"], "3");
            EXPECT_EQ(form["num"], "5");
            EXPECT_EQ(form["uid"], std::to_string(kMyUid));
            // Only the presence of sig and timestamp is checked, not their values.
            EXPECT_TRUE(form.count("sig") && form.count("timestamp"));
        }
    }
}

TEST_F(ZVInviteCodeRequestOperatorTest, JoinSendsTheOwnerOnlyWhenGiven) {
    server.on("POST", "/membership/joinByCode",
              FixtureReply::json(okReply({{"memberNo", 12}, {"idolNickName", "阿杰"}})));
    // The owner is first a null ZVParamValue and then 42, and the form may carry otherUid only in
    // the second pass.
    for (ZVParamValue owner : {ZVParamValue(), ZVParamValue(42)}) {
        server.clearRequests();
        std::optional<long long> no;
        std::optional<std::string> name;
        Outcome out;
        ZVInviteCodeRequestOperator::joinByInviteCodes(
            "ABCD", owner, [&](auto n, auto i) { no = n, name = i, out.done = true; }, out.fail());
        ASSERT_TRUE(waitFor([&] { return out.done; }));
        EXPECT_EQ(no, 12);
        EXPECT_EQ(name, "阿杰");
        auto form = formOf("/membership/joinByCode");
        EXPECT_EQ(form["code"], "ABCD");
        EXPECT_EQ(form["token"], kMyToken);
        EXPECT_EQ(form.count("otherUid"), owner.isNull() ? 0u : 1u);
    }
    // Nobody to hear the success: the failure says so.
    Outcome out;
    // With a null success callback, the call reports through the failure callback with code -2 and
    // a fixed text.
    ZVInviteCodeRequestOperator::joinByInviteCodes("ABCD", ZVParamValue(), nullptr, out.fail());
    ASSERT_TRUE(waitFor([&] { return out.done; }));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->text, "使用邀请码添加会员失败");
    EXPECT_EQ(out.error->code, -2);
}

TEST_F(ZVInviteCodeRequestOperatorTest, BatchesAndCodesOfABatch) {
    server.on("POST", "/membershipInviteCode/batches",
              FixtureReply::json(okReply(
                  {{"batches", {{{"batchId", 1}}, nullptr, {{"batchId", 2}}}}, {"context", "x"}})));
    std::shared_ptr<ZVInviteCodeBatchList> list;
    Outcome out;
    ZVInviteCodeRequestOperator::getInviteCodeBatchsWithSize(
        20, ZVParamValue(), [&](auto l) { list = l, out.done = true; }, out.fail());
    ASSERT_TRUE(waitFor([&] { return out.done; }));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->inviteCodeBatchList.size(), 2u);
    EXPECT_EQ(list->inviteCodeBatchList[1]->batchId, 2);
    EXPECT_EQ(list->context, "x");
    // The context is a null ZVParamValue, so the batches form carries no context key at all.
    EXPECT_FALSE(formOf("/membershipInviteCode/batches").count("context"));

    struct Case {
        const char* reply;
        std::optional<std::size_t> codes;
    };
    // Each reply is served once: an empty array yields 0 codes and two objects yield 2, while a
    // null data calls failure, so got stays nullopt and the error has code -2.
    const Case cases[] = {{R"({"status": 0, "data": []})", 0},
                          {R"({"status": 0, "data": [{"code": "A1"}, {"code": "B2"}]})", 2},
                          {R"({"status": 0, "data": null})", std::nullopt}};
    for (const auto& c : cases) {
        server.once("POST", "/membershipInviteCode/8/codes", FixtureReply::json(c.reply));
        std::optional<std::size_t> got;
        Outcome codes;
        ZVInviteCodeRequestOperator::getInviteCodeListForBatchId(
            8, [&](auto l) { got = l.size(), codes.done = true; }, codes.fail());
        ASSERT_TRUE(waitFor([&] { return codes.done; }));
        EXPECT_EQ(got, c.codes) << c.reply;
        if (!c.codes) {
            ASSERT_TRUE(codes.error);
            EXPECT_EQ(codes.error->text, "获取会员邀请码列表，没有更多信息");
            EXPECT_EQ(codes.error->code, -2);
        }
    }
}

TEST_F(ZVInviteCodeRequestOperatorTest, LookUpIsUnsignedAndEscapesTheCode) {
    // Only the exact path built from the raw code answers with that code; any other path under the
    // prefix gets a status-only reply, which the lookup turns into a failure.
    server.handle("GET", "/membershipInviteCode/", [](const zvtest::FixtureRequest& r) {
        if (r.path == "/membershipInviteCode/A B/../x?")
            return FixtureReply::json(okReply({{"code", "A B/../x?"}, {"status", 1}}));
        return FixtureReply::json(R"({"status": 0})");
    });
    std::shared_ptr<ZVInviteCode> code;
    Outcome out;
    ZVInviteCodeRequestOperator::getInviteCodeByCode(
        "A B/../x?", [&](auto c) { code = c, out.done = true; }, out.fail());
    ASSERT_TRUE(waitFor([&] { return out.done; }));
    // out.error is dereferenced here only to print the message when code is empty.
    ASSERT_TRUE(code) << out.error->text;
    EXPECT_EQ(code->code, "A B/../x?");
    auto sent = server.requests("/membershipInviteCode/A B/../x?");
    ASSERT_EQ(sent.size(), 1u);
    // The lookup is unsigned: the request carries no form fields and no query items, so the '?' in
    // the code did not start a query.
    EXPECT_TRUE(sent[0].form.empty() && sent[0].queryItems.empty());

    Outcome unknown;
    // A status-only reply with no data is reported as a failure with code -2 and its own not-found
    // text.
    ZVInviteCodeRequestOperator::getInviteCodeByCode(
        "NOPE", [&](auto) { unknown.done = true; }, unknown.fail());
    ASSERT_TRUE(waitFor([&] { return unknown.done; }));
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->text, "邀请码不存在");
    EXPECT_EQ(unknown.error->code, -2);
}

TEST_F(ZVInviteCodeRequestOperatorTest, ServerAndTransportFailures) {
    // A -1004 status from join passes the server's message through and ends the sign-in, as
    // isSignedIn shows below.
    server.once("POST", "/membership/joinByCode",
                FixtureReply::json(errorReply(-1004, "请重新登录")));
    Outcome out;
    ZVInviteCodeRequestOperator::joinByInviteCodes(
        "C", ZVParamValue(), [](auto, auto) {}, out.fail());
    ASSERT_TRUE(waitFor([&] { return out.done; }));
    EXPECT_EQ(out.error->text, "请重新登录");
    EXPECT_FALSE(isSignedIn());

    // The counter is reset first so that the zero count below covers only this lookup.
    kits::Analytics::shared().reset();
    server.once("GET", "/membershipInviteCode/C", FixtureReply::json("{}", 500));
    Outcome transport;
    ZVInviteCodeRequestOperator::getInviteCodeByCode(
        "C", [](auto) {}, transport.fail());
    ASSERT_TRUE(waitFor([&] { return transport.done; }));
    // A 500 reaches the caller as the formatted transport text with -1011, and this lookup logs no
    // http_error event, unlike the buy in ZVMembershipRequestOperatorTest.
    EXPECT_EQ(transport.error->text, "网络请求错误(-1011)");
    EXPECT_EQ(kits::Analytics::shared().count("http_error"), 0u);
}

}  // namespace
