/*
 * Tests the static calls of ZVMessageRequestOperator against the fixture server. Each params class
 * builds the form an operation sends, or nothing when a required value is missing. The operator
 * posts the form with the common base keys and signature, parses data into models and calls ok or
 * fail. The fixture serves canned replies, waits for outcomes, fetches the single request to a
 * path, checks signatures with the test secret and strips the base keys. The tests cover replies
 * of the wrong shape, the login check that signs the user out, counted transport failures and
 * absent callbacks.
 */
#include <gtest/gtest.h>

#include <set>

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVReplyModel.h"
#include "messaging/ZVEventRecords.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/ZVMessageRequestOperator.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "messaging/ZVTicket.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "story/StoryCoverInfoServerModle.h"
#include "tests/messaging/MessagingTestSupport.h"
#include "tests/support/SignatureCheck.h"

namespace {

using msgtest::json;
using msgtest::kMyToken;
using msgtest::kMyUid;
using msgtest::MessagingTest;
using msgtest::Outcome;
using Op = ZVMessageRequestOperator;
template <class T>
using List = Op::List<T>;

class ZVMessageRequestOperatorTest : public MessagingTest {
  protected:
    // Uses server.on rather than once, so the reply answers every later request to the path; tests
    // serve a path again to change its reply.
    void serve(const std::string& path, const json& data) {
        server.on("POST", path, zvtest::FixtureReply::json(msgtest::okReply(data)));
    }
    // The status given here becomes the code of the failure the operation reports.
    void serveError(const std::string& path, long status, const std::string& message) {
        server.on("POST", path, zvtest::FixtureReply::json(msgtest::errorReply(status, message)));
    }
    template <class O>
    void await(O& outcome) {
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    }
    // Expects exactly one request to the path and returns the last one. With none it returns an
    // empty request, so later checks fail rather than index into nothing.
    zvtest::FixtureRequest sent(const std::string& path) {
        auto requests = server.requests(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        return requests.empty() ? zvtest::FixtureRequest{} : requests.back();
    }
    // Whether the request's sig matches what the test signing secret gives for its form.
    static bool signedRight(const zvtest::FixtureRequest& r) {
        return zvtest::hasValidSignature(r, zvtest::kTestSigningSecret);
    }
    // The form keys other than the common signed base.
    static std::set<std::string> ownKeys(const zvtest::FixtureRequest& r) {
        std::set<std::string> keys;
        // Leaves out the five base keys so each test compares only the keys its operation adds.
        for (const auto& [key, value] : r.form)
            if (key != "clientType" && key != "version" && key != "apikey" && key != "timestamp" &&
                key != "sig")
                keys.insert(key);
        return keys;
    }
};

TEST_F(ZVMessageRequestOperatorTest, SendsAMessageWithTheKeysItHas) {
    serve("/message", {{"msgId", "srv-1"}, {"conversationId", 7001}});
    // With empty content and nothing else set, only uid, token and toUid go out, so an empty
    // content is left out of the form.
    auto text = ZVNormalMessage::initWithContent("", std::nullopt, std::nullopt, std::nullopt);
    text->toUid = 9;
    Outcome<Op::Text, Op::Number> outcome;
    Op::sendMessage(SendMessageRequestParams(text, kMyUid, kMyToken), outcome.ok(), outcome.fail());
    await(outcome);
    EXPECT_EQ(outcome.value<0>(), "srv-1");
    EXPECT_EQ(outcome.value<1>(), 7001);
    auto r = sent("/message");
    EXPECT_TRUE(signedRight(r));
    EXPECT_EQ(ownKeys(r), (std::set<std::string>{"uid", "token", "toUid"}));
    // uid is kMyUid, while version 1.0 and clientType 1 come from the base keys.
    EXPECT_EQ(r.form["uid"], "42");
    EXPECT_EQ(r.form["version"], "1.0");
    EXPECT_EQ(r.form["clientType"], "1");

    server.clearRequests();
    // Ticket 88 becomes ticketId and the token becomes oneTimeToken; a voice goes out as
    // resourceType 2 with its duration as given.
    auto voice = ZVUseTicketMessage::initWithTicketVoicePath(88, "/v.wav", 3000);
    voice->toUid = 9;
    voice->content = "hi";
    voice->token = "once";
    voice->resourceUrl = "http://video.zorvel.invalid/v.m4a";
    Outcome<Op::Text, Op::Number> second;
    Op::sendMessage(SendMessageRequestParams(voice, kMyUid, kMyToken), second.ok(), second.fail());
    await(second);
    r = sent("/message");
    EXPECT_TRUE(signedRight(r));
    EXPECT_EQ(r.form["ticketId"], "88");
    EXPECT_EQ(r.form["oneTimeToken"], "once");
    EXPECT_EQ(r.form["resourceType"], "2");
    EXPECT_EQ(r.form["resourceDuration"], "3000");
    EXPECT_EQ(r.form["resourceUrl"], "http://video.zorvel.invalid/v.m4a");
}

TEST_F(ZVMessageRequestOperatorTest, ParameterSetsWithoutARequiredValueAreEmpty) {
    // Each set lacks a value the operation needs: the ticket set its token, the send its message,
    // and the history set its first and third values. Each therefore has no params at all.
    EXPECT_FALSE(SendTicketRequestParams(1, 5, kMyUid, ZVParamValue()).getParams());
    EXPECT_FALSE(SendMessageRequestParams(nullptr, kMyUid, kMyToken).getParams());
    EXPECT_FALSE(QueryHistroyEventParams(ZVParamValue(), kMyToken, ZVParamValue()).getParams());

    // context is optional: it is left out when empty and included when given.
    auto noContext = GetReplyListRequestParams(kMyUid, 20, ZVParamValue(), kMyToken).getParams();
    ASSERT_TRUE(noContext);
    EXPECT_FALSE(noContext->count("context"));
    auto withContext = GetReplyListRequestParams(kMyUid, 20, "ctx", kMyToken).getParams();
    EXPECT_EQ((*withContext)["context"], ZVParamValue("ctx"));

    // Recommended-call params carry version 2.0, while notify params carry 1.0.
    EXPECT_EQ((*QueryRandomRecommendCallParams(kMyUid, 3, kMyToken).getParams())["version"],
              ZVParamValue("2.0"));
    EXPECT_EQ((*QuerySystemNotifyParams(kMyUid, kMyToken).getParams())["version"],
              ZVParamValue("1.0"));
    auto query = QueryTicketRequestParams(kMyUid, 9, kMyToken).getParams();
    // The form key for the other user is spelled reveiverUid.
    EXPECT_EQ((*query)["reveiverUid"], ZVParamValue(9));
    EXPECT_EQ((*QueryConversationExtInfoParams(kMyUid, 9, kMyToken).getParams())["otherUid"],
              ZVParamValue(9));

    // A set without its dictionary goes out as an empty form.
    serve("/helloTicketActivity", {{"id", 1}});
    Outcome<std::shared_ptr<const json>> outcome;
    Op::sendTicket(SendTicketRequestParams(1, 5, kMyUid, ZVParamValue()), outcome.ok(),
                   outcome.fail());
    await(outcome);
    // Without params not even the base keys or signature are added.
    EXPECT_TRUE(sent("/helloTicketActivity").form.empty());
}

TEST_F(ZVMessageRequestOperatorTest, TicketHandOutGrabAndList) {
    serve("/helloTicketActivity", {{"activityId", 7}});
    serve("/helloTicketActivity/rob", {{"ticketId", 88}, {"activityId", 7}, {"expireTime", 5}});
    // The unused-ticket list has a bare number between two objects.
    serve("/helloTicket/unusedTickets", json::array({{{"ticketId", 1}}, 3, {{"ticketId", 2}}}));

    Outcome<std::shared_ptr<const json>> handOut;
    // All three requests are started before any is awaited, so they run at the same time.
    Op::sendTicket(SendTicketRequestParams(1, 5, kMyUid, kMyToken), handOut.ok(), handOut.fail());
    Outcome<std::shared_ptr<ZVTicketModel>> grab;
    Op::getTicket(GetTicketRequestParams(kMyUid, 7, kMyToken), grab.ok(), grab.fail());
    Outcome<List<ZVTicketModel>> list;
    Op::queryTicketForUid(QueryTicketRequestParams(kMyUid, 9, kMyToken), list.ok(), list.fail());
    await(handOut);
    await(grab);
    await(list);

    // Handing out tickets yields the reply's data object itself.
    EXPECT_EQ((*handOut.value())["activityId"], 7);
    auto r = sent("/helloTicketActivity");
    EXPECT_TRUE(signedRight(r));
    EXPECT_EQ(ownKeys(r), (std::set<std::string>{"uid", "token", "type", "count"}));
    EXPECT_EQ(grab.value()->ticketId, 88);
    EXPECT_EQ(sent("/helloTicketActivity/rob").form["activityId"], "7");
    ASSERT_EQ(list.value().size(), 2u);  // the element that is no object yields none
    EXPECT_EQ(list.value()[1]->ticketId, 2);
    EXPECT_EQ(sent("/helloTicket/unusedTickets").form["reveiverUid"], "9");
}

// One case: the path to serve, the data to reply with, a call that starts the operation, and the
// expected failure text and code, or none for success.
struct ShapeCase {
    const char* path;
    json data;
    // Starts the request with a success that calls ok() and the failure.
    std::function<void(std::function<void()>, Op::Failure)> call;
    std::optional<std::pair<std::string, long>> failure;  // none: success
};

// Replies whose "data" is missing or of the wrong shape never leave the
// caller waiting.
TEST_F(ZVMessageRequestOperatorTest, RepliesOfTheWrongShape) {
    using Failed = std::pair<std::string, long>;
    // Null data for counts, replies and published events fails with code -2, and data of the wrong
    // type fails with -1. A null ticket list and null notifys instead succeed.
    const std::vector<ShapeCase> cases = {
        {"/helloTicketActivity/rob", nullptr,
         [](auto ok, Op::Failure f) {
             Op::getTicket(
                 GetTicketRequestParams(1, 7, "t"), [ok](auto) { ok(); }, f);
         },
         Failed{"数据解析失败", -1}},
        {"/helloTicket/unusedTickets",
         {{"ticketId", 1}},
         [](auto ok, Op::Failure f) {
             Op::queryTicketForUid(
                 QueryTicketRequestParams(1, 9, "t"), [ok](auto) { ok(); }, f);
         },
         Failed{"数据解析失败", -1}},
        {"/helloTicket/unusedTickets", nullptr,
         [](auto ok, Op::Failure f) {
             Op::queryTicketForUid(
                 QueryTicketRequestParams(1, 9, "t"), [ok](auto) { ok(); }, f);
         },
         std::nullopt},
        {"/event/31/someCounts", nullptr,
         [](auto ok, Op::Failure f) {
             Op::getEventCountInfoByEventId(
                 31, [ok](auto) { ok(); }, f);
         },
         Failed{"获取回复列表，没有更多信息", -2}},
        {"/event/31/someCounts", json::array(),
         [](auto ok, Op::Failure f) {
             Op::getEventCountInfoByEventId(
                 31, [ok](auto) { ok(); }, f);
         },
         Failed{"获取回复列表，解析数据失败", -1}},
        {"/event/31/replys", nullptr,
         [](auto ok, Op::Failure f) {
             Op::getReplyByEventId(
                 31, 20, std::nullopt, [ok](auto) { ok(); }, f);
         },
         Failed{"获取回复列表，没有更多信息", -2}},
        {"/event/31/replys", json::array(),
         [](auto ok, Op::Failure f) {
             Op::getReplyByEventId(
                 31, 20, std::nullopt, [ok](auto) { ok(); }, f);
         },
         Failed{"获取回复列表，解析数据失败", -1}},
        {"/event/publishedPicEvents", nullptr,
         [](auto ok, Op::Failure f) {
             Op::getPublishEventListByUid(
                 9, 20, std::nullopt, [ok](auto) { ok(); }, f);
         },
         Failed{"获取已发布事件列表，没有更多信息", -2}},
        {"/notify/list",
         {{"notifys", "x"}},
         [](auto ok, Op::Failure f) {
             Op::querySystemNotify(
                 QuerySystemNotifyParams(1, "t"), [ok](auto) { ok(); }, f);
         },
         Failed{"数据解析失败", -1}},
        {"/notify/list",
         {{"notifys", nullptr}},
         [](auto ok, Op::Failure f) {
             Op::querySystemNotify(
                 QuerySystemNotifyParams(1, "t"), [ok](auto) { ok(); }, f);
         },
         std::nullopt},
        {"/message", json::array(),
         [](auto ok, Op::Failure f) {
             Op::sendMessage(
                 SendMessageRequestParams(std::make_shared<ZVNormalMessage>(), 1, "t"),
                 [ok](auto, auto) { ok(); }, f);
         },
         Failed{"数据解析失败", -1}},
    };
    for (const auto& c : cases) {
        // Each case serves its data on the path, replacing the reply an earlier case left there.
        serve(c.path, c.data);
        bool succeeded = false;
        std::optional<foundation::Error> error;
        c.call([&] { succeeded = true; }, [&](const foundation::Error& e) { error = e; });
        // Either callback ends the wait; a timeout means neither was ever called.
        ASSERT_TRUE(waitFor([&] { return succeeded || error; })) << c.path;
        if (c.failure) {
            ASSERT_TRUE(error) << c.path;
            EXPECT_EQ(error->text, c.failure->first) << c.path;
            EXPECT_EQ(error->code, c.failure->second) << c.path;
        } else {
            EXPECT_TRUE(succeeded) << c.path;
        }
    }
    // Shape failures are no reason to sign out.
    EXPECT_TRUE(AccountManager::sharedAccountManager().isLogined());
}

TEST_F(ZVMessageRequestOperatorTest, ReplyPagesOfAnEventAreSignedForTheSignedInUser) {
    serve("/event/31/replys",
          {{"replys", {{{"uid", 9}, {"content", "好"}}, {{"uid", 10}, {"resourceUrl", "/p.jpg"}}}},
           {"context", "c2"},
           {"hasMore", true}});
    Outcome<std::shared_ptr<ZVReplyListModel>> first;
    Op::getReplyByEventId(31, 20, std::nullopt, first.ok(), first.fail());
    await(first);
    ASSERT_EQ(first.value()->replyList.size(), 2u);
    EXPECT_EQ(first.value()->replyList[1]->resourceUrl, "/p.jpg");
    EXPECT_EQ(first.value()->context, "c2");
    EXPECT_TRUE(first.value()->hasMore);
    auto r = sent("/event/31/replys");
    EXPECT_TRUE(signedRight(r));
    // The first page sends no context, only the page size 20 besides uid and token.
    EXPECT_EQ(ownKeys(r), (std::set<std::string>{"uid", "token", "size"}));
    EXPECT_EQ(r.form["uid"], "42");
    EXPECT_EQ(r.form["size"], "20");

    server.clearRequests();
    Outcome<std::shared_ptr<ZVReplyListModel>> next;
    // Passing back the context c2 from the first page asks for the page after it.
    Op::getReplyByEventId(31, 20, "c2", next.ok(), next.fail());
    await(next);
    r = sent("/event/31/replys");
    EXPECT_TRUE(signedRight(r));
    EXPECT_EQ(r.form["context"], "c2");

    // A refused page signs the user out for an invalid login.
    serveError("/event/31/replys", -1004, "登录失效");
    Outcome<std::shared_ptr<ZVReplyListModel>> refused;
    Op::getReplyByEventId(31, 20, "c2", refused.ok(), refused.fail());
    await(refused);
    EXPECT_EQ(refused.error->code, -1004);
    // This operation runs the login check, so the -1004 failure signed the user out.
    EXPECT_FALSE(AccountManager::sharedAccountManager().isLogined());
}

TEST_F(ZVMessageRequestOperatorTest, PublishedEventsAreAskedForAnotherUser) {
    serve("/event/publishedPicEvents",
          {{"events", {{{"id", 31}}, {{"id", 32}}}}, {"context", "next"}, {"hasMore", true}});
    Outcome<std::shared_ptr<ZVPublishedEventListModel>> outcome;
    Op::getPublishEventListByUid(9, 20, "ctx", outcome.ok(), outcome.fail());
    await(outcome);
    ASSERT_EQ(outcome.value()->publishEventList.size(), 2u);
    EXPECT_EQ(outcome.value()->context, "next");

    // Signed as the signed-in user, sent for user 9.
    auto r = sent("/event/publishedPicEvents");
    // uid is the other user's 9, while the signature was computed with kMyUid. Restoring that uid
    // makes it check out.
    EXPECT_EQ(r.form["uid"], "9");
    EXPECT_EQ(r.form["context"], "ctx");
    EXPECT_EQ(r.form["size"], "20");
    EXPECT_FALSE(signedRight(r));
    r.form["uid"] = std::to_string(kMyUid);
    EXPECT_TRUE(signedRight(r));
}

TEST_F(ZVMessageRequestOperatorTest, EventCountersWatchedCountsAndLikes) {
    serve("/event/31/someCounts", {{"replysCount", 2}, {"gotGiftsCount", 1}, {"gotSq", 150}});
    serve("/event/31/addWatchedCount", nullptr);
    serve("/eventLike", nullptr);
    Outcome<std::shared_ptr<ZVEventCountInfoModel>> counts;
    Op::getEventCountInfoByEventId(31, counts.ok(), counts.fail());
    Outcome<> watched;
    Op::increaseWatchedCountWithEventId(31, watched.ok(), watched.fail());
    Outcome<> liked;
    Op::likeEvent(31, 3, liked.ok(), liked.fail());
    await(counts);
    await(watched);
    await(liked);

    // gotSq in the reply fills sprockCount.
    EXPECT_EQ(counts.value()->sprockCount, 150);
    EXPECT_TRUE(sent("/event/31/someCounts").form.empty());  // no parameters, no signature
    auto w = sent("/event/31/addWatchedCount");
    EXPECT_TRUE(signedRight(w));
    // Besides the base keys, only uid and token are sent, with the token being kMyToken.
    EXPECT_EQ(ownKeys(w), (std::set<std::string>{"uid", "token"}));
    EXPECT_EQ(w.form["token"], kMyToken);
    auto l = sent("/eventLike");
    EXPECT_TRUE(signedRight(l));
    EXPECT_EQ(l.form["eventId"], "31");
    EXPECT_EQ(l.form["count"], "3");
}

TEST_F(ZVMessageRequestOperatorTest, RecommendedCallsComeAsServerMessages) {
    serve("/recommendCall/list", json::array({{{"msgId", "c1"},
                                               {"msgType", 5},
                                               {"resourceType", 2},
                                               {"resourcePath", "/etc/passwd"},
                                               {"isSendFromMe", 1}},
                                              {{"msgId", "c2"}, {"msgType", 5}}}));
    Outcome<List<ZVMessageModel>> outcome;
    Op::queryRandomRecommendCall(QueryRandomRecommendCallParams(kMyUid, 1, kMyToken), outcome.ok(),
                                 outcome.fail());
    await(outcome);
    ASSERT_EQ(outcome.value().size(), 2u);
    EXPECT_EQ(outcome.value()[0]->messageId, "c1");
    // The calls are parsed as server objects, so resourcePath and isSendFromMe from the reply are
    // dropped.
    EXPECT_FALSE(outcome.value()[0]->resourcePath);
    EXPECT_FALSE(outcome.value()[0]->isSendFromMe->value());
    EXPECT_EQ(sent("/recommendCall/list").form["version"], "2.0");
}

TEST_F(ZVMessageRequestOperatorTest, NotificationsAndHistory) {
    Outcome<List<ZVSystemNotifyModel>> none;
    // Data without a notifys key yields an empty list rather than a failure.
    serve("/notify/list", {{"other", 1}});
    Op::querySystemNotify(QuerySystemNotifyParams(kMyUid, kMyToken), none.ok(), none.fail());
    await(none);
    EXPECT_TRUE(none.value().empty());

    serve("/notify/list", {{"notifys", {{{"content", "n1"}, {"fromUid", 9}}}}});
    Outcome<List<ZVSystemNotifyModel>> some;
    Op::querySystemNotify(QuerySystemNotifyParams(kMyUid, kMyToken), some.ok(), some.fail());
    await(some);
    ASSERT_EQ(some.value().size(), 1u);
    EXPECT_EQ(some.value()[0]->userInfoSimple->uid, 9);

    struct HistoryCase {
        json data;
        std::size_t count;
        bool hasMore;
    };
    // A missing hasMore counts as true, and null data gives no messages with hasMore true.
    const std::vector<HistoryCase> cases = {
        {{{"messages", {{{"msgId", "e1"}, {"msgType", 1}}}}}, 1, true},  // no "hasMore"
        {{{"messages", json::array()}, {"hasMore", false}}, 0, false},
        {nullptr, 0, true},
    };
    for (const auto& c : cases) {
        serve("/event/listByPage4Client", c.data);
        Outcome<List<ZVMessageModel>, bool> page;
        Op::queryHistroyEvent(QueryHistroyEventParams(kMyUid, kMyToken, 300), page.ok(),
                              page.fail());
        await(page);
        EXPECT_EQ(page.value<0>().size(), c.count) << c.data.dump();
        EXPECT_EQ(page.value<1>(), c.hasMore) << c.data.dump();
    }
    // Only the last of the three history requests is checked, and it carries minEventId 300 from
    // the params.
    auto r = server.requests("/event/listByPage4Client").back();
    EXPECT_TRUE(signedRight(r));
    EXPECT_EQ(r.form["minEventId"], "300");
}

TEST_F(ZVMessageRequestOperatorTest, TopLikersNeedAllThreeArguments) {
    Outcome<List<ZVEventLikeTopModel>> refused;
    // With the token absent the call fails with code -1 and sends no request.
    Op::queryEventLikeTopForUid(kMyUid, 31, std::nullopt, refused.ok(), refused.fail());
    await(refused);
    EXPECT_EQ(refused.error->text, "参数不能为空(-1)");
    EXPECT_EQ(refused.error->code, -1);
    EXPECT_TRUE(server.requests("/eventLike/topTwenty").empty());

    serve("/eventLike/topTwenty", json::array({{{"uid", 9}, {"count", 12}}}));
    Outcome<List<ZVEventLikeTopModel>> likers;
    Op::queryEventLikeTopForUid(kMyUid, 31, kMyToken, likers.ok(), likers.fail());
    await(likers);
    ASSERT_EQ(likers.value().size(), 1u);
    EXPECT_EQ(likers.value()[0]->count, 12);
    auto r = sent("/eventLike/topTwenty");
    EXPECT_TRUE(signedRight(r));
    EXPECT_EQ(ownKeys(r), (std::set<std::string>{"uid", "eventId", "token"}));
}

TEST_F(ZVMessageRequestOperatorTest, ServerFailuresAndTheSignOutCheck) {
    // A status in text is no success.
    server.on("POST", "/message",
              zvtest::FixtureReply::json(R"({"status": "0", "message": "坏了", "data": {}})"));
    // A status given as the string "0" is not taken as success; the failure keeps the message and
    // code 0.
    Outcome<Op::Text, Op::Number> text;
    Op::sendMessage(SendMessageRequestParams(std::make_shared<ZVNormalMessage>(), 1, "t"),
                    text.ok(), text.fail());
    await(text);
    EXPECT_EQ(text.error->text, "坏了");
    EXPECT_EQ(text.error->code, 0);

    // Operations without the check keep the user signed in.
    serveError("/event/31/someCounts", -1003, "登录失效");
    serveError("/notify/list", -1003, "登录失效");
    Outcome<std::shared_ptr<ZVEventCountInfoModel>> counts;
    Op::getEventCountInfoByEventId(31, counts.ok(), counts.fail());
    Outcome<List<ZVSystemNotifyModel>> notes;
    Op::querySystemNotify(QuerySystemNotifyParams(kMyUid, kMyToken), notes.ok(), notes.fail());
    await(counts);
    await(notes);
    EXPECT_EQ(counts.error->code, -1003);
    // getEventCountInfoByEventId and querySystemNotify leave the user signed in on -1003.
    EXPECT_TRUE(AccountManager::sharedAccountManager().isLogined());

    // A like is checked: the user is signed out before the failure arrives.
    serveError("/eventLike", -1003, "登录失效");
    // The failure callback reads the sign-in state when it is called, which shows that sign-out
    // came first.
    bool signedInAtFailure = true;
    Outcome<> like;
    Op::likeEvent(31, 1, like.ok(), [&](const foundation::Error& e) {
        signedInAtFailure = AccountManager::sharedAccountManager().isLogined();
        like.fail()(e);
    });
    await(like);
    EXPECT_EQ(like.error->text, "登录失效");
    EXPECT_FALSE(signedInAtFailure);
    // The messaging core is signed out along with the account.
    EXPECT_FALSE(ZVMessageManager::sharedInstance().isLoginedForMsg());
}

TEST_F(ZVMessageRequestOperatorTest, TransportFailuresAreCountedAndWorded) {
    // Reset so the single http_error counted below comes from this request.
    kits::Analytics::shared().reset();
    server.on("POST", "/notify/list", zvtest::FixtureReply::text("oops", "text/plain", 500));
    Outcome<List<ZVSystemNotifyModel>> outcome;
    Op::querySystemNotify(QuerySystemNotifyParams(kMyUid, kMyToken), outcome.ok(), outcome.fail());
    await(outcome);
    ASSERT_TRUE(outcome.error);
    // The text wraps the failure code, and one http_error event is counted.
    EXPECT_EQ(outcome.error->text, "网络请求错误(" + std::to_string(outcome.error->code) + ")");
    EXPECT_EQ(kits::Analytics::shared().count("http_error"), 1u);
}

TEST_F(ZVMessageRequestOperatorTest, AbsentCallbacksAreSkipped) {
    serve("/eventLike", nullptr);
    serveError("/notify/list", 5, "no");
    Op::likeEvent(31, 1, nullptr, nullptr);
    Op::querySystemNotify(QuerySystemNotifyParams(kMyUid, kMyToken), nullptr, nullptr);
    // uid is absent, so this call is refused without a request and its null callbacks are skipped.
    Op::queryEventLikeTopForUid(std::nullopt, 31, kMyToken, nullptr, nullptr);
    // Waits for the two real requests, then drains and settles so that any late callback runs
    // before the test ends.
    ASSERT_TRUE(waitFor([&] {
        return server.requests("/eventLike").size() == 1u &&
               server.requests("/notify/list").size() == 1u;
    }));
    foundation::DispatchQueue::global().drain();
    settle();
}

}  // namespace
