/*
 * Tests the static request methods of ZVGiftRequesOperator against the fixture server. It covers
 * mapping the gift catalogue GET, turning replies into errors, the signed form fields of gift
 * sending, paging the send history, IAP receipt checks, argument checks, and the mapping of
 * ZVWealthModel balances. Signed POST endpoints are stubbed through onSigned, and signedForm
 * removes the shared signing fields so each test compares only its call's own values.
 */
#include "wallet/ZVGiftRequesOperator.h"

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/SignatureCheck.h"
#include "wallet/ZVGiftModel.h"
#include "wallet/ZVGiftSendModel.h"
#include "wallet/ZVWealthModel.h"

namespace {

using namespace accounttest;
using zvtest::FixtureReply;
using GiftList = ZVGiftRequesOperator::GiftList;
using GiftSendList = ZVGiftRequesOperator::GiftSendList;

class ZVGiftRequesOperatorTest : public AccountTest {
  protected:
    void onSigned(const std::string& path, const std::string& reply) {
        // The wrapped reply is given only when the request carries a valid signature under the
        // test secret.
        server.handle(
            "POST", path,
            zvtest::requireSignature(zvtest::kTestSigningSecret, FixtureReply::json(reply)));
    }
    bool wait(const Result& r) {
        // Only the callbacks set done, so this returns false if neither callback fires before
        // waitFor gives up.
        return waitFor([&] { return r.done; });
    }
    // The form of the one request to path, which must be correctly signed.
    std::map<std::string, std::string> signedForm(const std::string& path) {
        auto requests = sent(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        if (requests.empty()) return {};
        EXPECT_TRUE(zvtest::hasValidSignature(requests[0], zvtest::kTestSigningSecret));
        auto form = requests[0].form;
        for (const char* common : {"clientType", "version", "apikey", "timestamp", "sig"})
            EXPECT_EQ(form.erase(common), 1u) << common;
        return form;
    }
};

// The list mixes a complete gift; one with a text id, a null name and an object price; a null
// entry; and one with a numeric name. The test expects the null entry to be dropped and loosely
// typed fields to be read or left empty as noted below.
TEST_F(ZVGiftRequesOperatorTest, CatalogueIsAnUnsignedGetMappedInServerOrder) {
    server.on("GET", "/api/gifts",
              FixtureReply::json(okReply(json::array({
                  {{"id", 3},
                   {"name", "玫瑰"},
                   {"description", "d"},
                   {"imgUrl", "http://g/3.png"},
                   {"price", 10},
                   {"unit", 1}},
                  {{"id", "4"}, {"name", nullptr}, {"price", json::object()}},
                  nullptr,
                  {{"id", 5}, {"name", 7}},
              }))));
    GiftList gifts;
    Result r;
    ZVGiftRequesOperator::getGiftListSuccess(
        [&](GiftList g) {
            gifts = g;
            r.done = true;
        },
        r.fail());
    ASSERT_TRUE(wait(r));
    // Only reached if a failure happened; it prints the error text.
    ASSERT_FALSE(r.error) << r.error->text;
    auto request = *server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    // The catalogue request carries no query and no body, so no token or signature is sent.
    EXPECT_TRUE(request.query.empty());
    EXPECT_TRUE(request.body.empty());

    ASSERT_EQ(gifts.size(), 3u);  // the null entry is no gift
    EXPECT_EQ(gifts[0]->giftId, 3);
    EXPECT_EQ(gifts[0]->name, "玫瑰");
    EXPECT_EQ(gifts[0]->giftDesc, "d");
    EXPECT_EQ(gifts[0]->imgUrl, "http://g/3.png");
    EXPECT_EQ(gifts[0]->price, 10);
    EXPECT_EQ(gifts[0]->unit, 1);
    EXPECT_EQ(gifts[1]->giftId, 4);  // numeric text
    EXPECT_FALSE(gifts[1]->name);    // null
    EXPECT_FALSE(gifts[1]->price);   // not a number
    EXPECT_FALSE(gifts[1]->imgUrl);  // absent
    EXPECT_EQ(gifts[2]->name, "7");
}

// Only the empty-array case succeeds. A null or absent "data" gives -2 with the catalogue text. A
// missing status gives code 0 with the server message. A status of text "0" is expected to fail
// with code 0 and empty text, so the status must be numeric.
TEST_F(ZVGiftRequesOperatorTest, CatalogueRepliesWithoutGiftsAndRefusals) {
    struct Case {
        const char* reply;
        std::optional<long> code;  // none: success
        const char* text;
        std::size_t gifts;
    };
    const Case cases[] = {
        {R"({"status": 0, "data": null})", -2, "获取礼物列表，没有更多信息", 0},
        {R"({"status": 0})", -2, "获取礼物列表，没有更多信息", 0},
        {R"({"status": 0, "data": []})", std::nullopt, "", 0},
        {R"({"status": -7, "message": "维护中"})", -7, "维护中", 0},
        {R"({"message": "无状态"})", 0, "无状态", 0},
        {R"({"status": "0", "data": []})", 0, "", 0},
    };
    for (const auto& c : cases) {
        server.once("GET", "/api/gifts", FixtureReply::json(c.reply));
        Result r;
        std::optional<GiftList> gifts;
        ZVGiftRequesOperator::getGiftListSuccess(
            [&](GiftList g) {
                gifts = g;
                r.done = true;
            },
            r.fail());
        ASSERT_TRUE(wait(r)) << c.reply;
        // A success case records no error, and its gift count is checked instead.
        if (!c.code) {
            EXPECT_TRUE(gifts && gifts->size() == c.gifts) << c.reply;
            continue;
        }
        ASSERT_TRUE(r.error) << c.reply;
        EXPECT_EQ(r.error->code, *c.code) << c.reply;
        EXPECT_EQ(r.error->text, c.text) << c.reply;
    }
}

TEST_F(ZVGiftRequesOperatorTest, SendingSignsItsValuesAndLeavesOutAMissingEvent) {
    onSigned("/giftDonation", R"({"status": 0})");
    Result without, with;
    // An empty ZVParamValue for the event must leave "relatedId" out of the form entirely, leaving
    // exactly five fields.
    ZVGiftRequesOperator::sendGiftFromUid(42, "tok", 7, ZVParamValue(), 3, 1, without.ok(),
                                          without.fail());
    ASSERT_TRUE(wait(without));
    EXPECT_FALSE(without.error);
    EXPECT_EQ(
        signedForm("/giftDonation"),
        (std::map<std::string, std::string>{
            {"uid", "42"}, {"token", "tok"}, {"receiverUid", "7"}, {"giftId", "3"}, {"num", "1"}}));

    server.clearRequests();
    // With an event id, "relatedId" is added and the count is passed as given.
    ZVGiftRequesOperator::sendGiftFromUid(42, "tok", 7, 900, 3, 5, with.ok(), with.fail());
    ASSERT_TRUE(wait(with));
    EXPECT_FALSE(with.error);
    auto form = signedForm("/giftDonation");
    EXPECT_EQ(form.at("relatedId"), "900");
    EXPECT_EQ(form.at("num"), "5");
}

// Each case passes one bad argument: a zero count or size, an empty token, receiver, event or uid,
// or an empty receipt. Each must fail with code -1 and the shown text, later and on the main
// queue, without any request.
TEST_F(ZVGiftRequesOperatorTest, ArgumentFailuresComeOnTheMainQueueWithoutARequest) {
    struct Case {
        const char* name;
        std::function<void(ZVFailure)> call;
    };
    const Case cases[] = {
        {"send count 0",
         [](ZVFailure f) {
             // Success callbacks are nullptr because only the failure path may run.
             ZVGiftRequesOperator::sendGiftFromUid(1, "t", 2, 3, 4, 0, nullptr, f);
         }},
        {"send no token",
         [](ZVFailure f) {
             ZVGiftRequesOperator::sendGiftFromUid(1, ZVParamValue(), 2, 3, 4, 1, nullptr, f);
         }},
        {"send no receiver",
         [](ZVFailure f) {
             ZVGiftRequesOperator::sendGiftFromUid(1, "t", ZVParamValue(), 3, 4, 1, nullptr, f);
         }},
        {"history size 0",
         [](ZVFailure f) {
             ZVGiftRequesOperator::getGiftSendHistory(1, "t", 3, 0, ZVParamValue(), nullptr, f);
         }},
        {"history no event",
         [](ZVFailure f) {
             ZVGiftRequesOperator::getGiftSendHistory(1, "t", ZVParamValue(), 10, ZVParamValue(),
                                                      nullptr, f);
         }},
        {"receipt empty",
         [](ZVFailure f) {
             ZVGiftRequesOperator::iapVerifyFromUid(1, "t", "p", "tr", "", nullptr, f);
         }},
        {"receipt no uid",
         [](ZVFailure f) {
             ZVGiftRequesOperator::iapVerifyFromUid(ZVParamValue(), "t", "p", "tr", "r", nullptr,
                                                    f);
         }},
    };
    for (const auto& c : cases) {
        Result r;
        bool onMain = false;
        c.call([&](const foundation::Error& e) {
            onMain = foundation::DispatchQueue::main().isCurrent();
            r.fail()(e);
        });
        // done is still false right after the call, which shows the failure is queued rather than
        // called synchronously.
        EXPECT_FALSE(r.done) << c.name;  // never inside the call
        settle();
        ASSERT_TRUE(r.done) << c.name;
        EXPECT_TRUE(onMain) << c.name;
        EXPECT_EQ(r.error->text, "参数不能为空(-1)") << c.name;
        EXPECT_EQ(r.error->code, -1) << c.name;
    }
    // Draining the global queue first means any request a background task would have sent is
    // already recorded before the emptiness check.
    foundation::DispatchQueue::global().drain();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ZVGiftRequesOperatorTest, HistoryPagesPassTheCursorBackUnchanged) {
    // Pages are chosen by the "context" field. With no context, the first page has "c-2" and three
    // entries, one of them null. "c-2" gives a text hasMore, a numeric context 77 and a null list.
    // Any other context gives a last page with hasMore false and no context. A bad signature gets
    // a 4001 refusal.
    server.handle("POST", "/giftDonation/list", [](const zvtest::FixtureRequest& request) {
        if (!zvtest::hasValidSignature(request, zvtest::kTestSigningSecret))
            return FixtureReply::json(errorReply(4001, "签名错误"));
        if (!request.form.count("context"))
            return FixtureReply::json(okReply({{"hasMore", true},
                                               {"context", "c-2"},
                                               {"list",
                                                {{{"giftId", 3},
                                                  {"giftName", "玫瑰"},
                                                  {"giftImgUrl", "http://g/3.png"},
                                                  {"num", 2},
                                                  {"uid", 42},
                                                  {"avatarUrl", "http://a/42"},
                                                  {"nickName", "小明"},
                                                  {"createTime", 1700000000000LL}},
                                                 nullptr,
                                                 {{"giftId", "9"}, {"num", nullptr}}}}}));
        if (request.form.at("context") == "c-2")
            return FixtureReply::json(
                okReply({{"hasMore", "1"}, {"context", 77}, {"list", nullptr}}));
        return FixtureReply::json(okReply({{"hasMore", false}}));
    });
    struct Page {
        bool hasMore = false;
        ZVParamValue context;
        GiftSendList list;
    };
    // Issues one history request with the given cursor and returns what the success callback
    // delivered.
    auto fetch = [&](ZVParamValue cursor) {
        Page page;
        Result r;
        ZVGiftRequesOperator::getGiftSendHistory(
            42, "tok", 900, 10, cursor,
            [&](bool more, ZVParamValue next, GiftSendList list) {
                page = {more, next, list};
                r.done = true;
            },
            r.fail());
        EXPECT_TRUE(wait(r));
        EXPECT_FALSE(r.error) << r.error->text;
        return page;
    };

    Page first = fetch(ZVParamValue());
    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(first.context, ZVParamValue("c-2"));
    ASSERT_EQ(first.list.size(), 2u);
    const auto& gift = *first.list[0];
    EXPECT_EQ(gift.giftId, 3);
    EXPECT_EQ(gift.giftName, "玫瑰");
    EXPECT_EQ(gift.imgUrl, "http://g/3.png");
    EXPECT_EQ(gift.num, 2);
    EXPECT_EQ(gift.uid, 42);
    EXPECT_EQ(gift.avatarUrl, "http://a/42");
    EXPECT_EQ(gift.nickName, "小明");
    EXPECT_EQ(gift.createTime, 1700000000000LL);
    // Absent in the reply, so it stays empty.
    EXPECT_FALSE(gift.toNickName);
    // Text id "9" is read as 9, its null "num" stays empty, and the null entry is dropped, leaving
    // two items.
    EXPECT_EQ(first.list[1]->giftId, 9);
    EXPECT_FALSE(first.list[1]->num);
    // The null cursor leaves "context" out of the first request.
    auto firstForm = signedForm("/giftDonation/list");
    EXPECT_EQ(firstForm,
              (std::map<std::string, std::string>{
                  {"uid", "42"}, {"token", "tok"}, {"relatedId", "900"}, {"size", "10"}}));

    server.clearRequests();
    Page second = fetch(first.context);
    EXPECT_TRUE(second.hasMore);
    EXPECT_TRUE(second.list.empty());  // a null list is an empty page
    // The numeric context comes back as a number, and the next request must send it as the text
    // "77".
    EXPECT_EQ(second.context, ZVParamValue(77));
    EXPECT_EQ(signedForm("/giftDonation/list").at("context"), "c-2");

    server.clearRequests();
    Page last = fetch(second.context);
    EXPECT_FALSE(last.hasMore);
    // The last page had no context, so the cursor handed back is null.
    EXPECT_TRUE(last.context.isNull());
    EXPECT_EQ(signedForm("/giftDonation/list").at("context"), "77");

    // A null "data" on the history is a -2 error with its own text, not an empty page.
    server.once("POST", "/giftDonation/list", FixtureReply::json(R"({"status": 0, "data": null})"));
    Result empty;
    ZVGiftRequesOperator::getGiftSendHistory(42, "tok", 900, 10, ZVParamValue(), nullptr,
                                             empty.fail());
    ASSERT_TRUE(wait(empty));
    EXPECT_EQ(empty.error->code, -2);
    EXPECT_EQ(empty.error->text, "获取送礼历史，没有更多信息");
}

TEST_F(ZVGiftRequesOperatorTest, RefusalsNeverSignOutAndTransportFailuresRaiseNoEvent) {
    // Signing in first makes the later isLogined check meaningful: the -1003 refusal must not sign
    // the user out.
    signIn(accountData(42, "tok", "lc"));
    onSigned("/giftDonation", errorReply(-5000, "余额不足"));
    onSigned("/iapVerify", errorReply(-1003, "登录过期"));
    Result send, verify;
    ZVGiftRequesOperator::sendGiftFromUid(42, "tok", 7, 900, 3, 1, send.ok(), send.fail());
    ZVGiftRequesOperator::iapVerifyFromUid(42, "tok", "p", "t", "r", verify.ok(), verify.fail());
    ASSERT_TRUE(wait(send) && wait(verify));
    EXPECT_EQ(send.error->code, -5000);
    EXPECT_EQ(send.error->text, "余额不足");
    EXPECT_EQ(verify.error->code, -1003);
    settle();
    EXPECT_TRUE(manager().isLogined());
    EXPECT_EQ(signedForm("/iapVerify"), (std::map<std::string, std::string>{{"uid", "42"},
                                                                            {"token", "tok"},
                                                                            {"packageId", "p"},
                                                                            {"transId", "t"},
                                                                            {"receipt", "r"}}));

    // A 502 with an empty body is a transport failure: it maps to -1011 with the network text, and
    // the test expects no "http_error" analytics event.
    server.on("GET", "/api/gifts", FixtureReply::json("{}", 502));
    Result down;
    ZVGiftRequesOperator::getGiftListSuccess([&](GiftList) { down.done = true; }, down.fail());
    ASSERT_TRUE(wait(down));
    EXPECT_EQ(down.error->text, "网络请求错误(-1011)");
    EXPECT_EQ(down.error->code, -1011);
    EXPECT_EQ(kits::Analytics::shared().count("http_error"), 0u);
}

// "mq", "sq" and "historyGotSq" map to the three fields. The text "35" is read as a number, null
// leaves the field empty, and the unknown key is ignored.
TEST(ZVWealthModelTest, BalancesMapFromTheirKeys) {
    auto wealth = ZVWealthModel::initWithDictionary(
        json{{"mq", 1200}, {"sq", "35"}, {"historyGotSq", nullptr}, {"other", 1}});
    EXPECT_EQ(wealth->mibble, 1200);
    EXPECT_EQ(wealth->sprock, 35);
    EXPECT_FALSE(wealth->histroySprock);
}

}  // namespace
