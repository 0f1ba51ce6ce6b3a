/*
 * Tests the static request functions of AccountRequestOperator against the fixture server: how
 * replies become model objects, which form or query fields each request sends, and how a missing
 * required value fails before sending. It also checks which failure statuses run the
 * account-invalid check that signs the user out. Routes added with onSigned answer only correctly
 * signed requests, so a passing call there also shows the request was signed with the test secret.
 * wait blocks until either callback of a Result marked it done.
 */
#include "account/AccountRequestOperator.h"

#include <gtest/gtest.h>

#include "account/AccountModel.h"
#include "account/UserExtInfo.h"
#include "people/ZVAlbumPhotoModel.h"
#include "settings/ZVTagModel.h"
#include "paid/ZVMembership.h"
#include "people/AccountExtModel.h"
#include "platform/kits/analytics/Analytics.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/SignatureCheck.h"
#include "wallet/ZVWealthModel.h"

namespace {

using namespace accounttest;
using zvtest::FixtureReply;
using AccountPtr = std::shared_ptr<AccountModel>;

class AccountRequestOperatorTest : public AccountTest {
  protected:
    // Answers reply on path, refusing requests whose signature is wrong.
    void onSigned(const std::string& method, const std::string& path, const std::string& reply) {
        server.handle(
            method, path,
            zvtest::requireSignature(zvtest::kTestSigningSecret, FixtureReply::json(reply)));
    }
    // Returns false on timeout; callers assert on it, so a callback that never runs fails the test
    // instead of hanging it.
    bool wait(const Result& r) {
        return waitFor([&] { return r.done; });
    }
};

TEST_F(AccountRequestOperatorTest, SignInRepliesBecomeAccountRecords) {
    // The nickname and profile status are extra fields merged into the account data the fixture
    // builds.
    json data = accountData(10001, "tok", "lc-1", {{"nickName", "小明"}, {"status", 1}});
    data["helloVoice"] = {{"resourceUrl", "http://v/1.m4a"}};
    onSigned("POST", "/login", okReply(data));
    AccountPtr account;
    Result r;
    AccountRequestOperator::accountLogin(
        AccountLoginRequestParams(13800000000LL, "cipher"),
        [&](AccountPtr a) {
            account = a;
            r.done = true;
        },
        r.fail());
    ASSERT_TRUE(wait(r));
    ASSERT_TRUE(account) << r.error->text;
    EXPECT_EQ(account->uid, 10001);
    EXPECT_EQ(account->token, "tok");
    EXPECT_EQ(account->leancloudClientId, "lc-1");
    EXPECT_EQ(account->defaultChannelId, 910001);
    // The token expiry is set locally to now plus 604800 seconds: a clock at 1000 gives 605800.
    EXPECT_EQ(account->localTokenExpireTime, static_cast<long long>(time.now()) + 604800);
    EXPECT_FALSE(account->helloVoiceUrl);  // only the refresh reads the greeting voice
    auto form = server.lastRequest()->form;
    // The mobile number is sent as plain decimal text, together with version "2.0".
    EXPECT_EQ(form.at("mobile"), "13800000000");
    EXPECT_EQ(form.at("version"), "2.0");
}

TEST_F(AccountRequestOperatorTest, UnusableAccountDataIsAParseFailure) {
    // No data, null data, data with an empty tokenInfo and data that is an array: each must fail
    // with code -1 and the parse-failure text.
    for (const char* reply :
         {R"({"status": 0})", R"({"status": 0, "data": null})",
          R"({"status": 0, "data": {"tokenInfo": {}}})", R"({"status": 0, "data": [1]})"}) {
        server.once("POST", "/login", FixtureReply::json(reply));
        Result r;
        AccountRequestOperator::accountLogin(
            AccountLoginRequestParams(1, "p"), [&](AccountPtr) { r.done = true; }, r.fail());
        ASSERT_TRUE(wait(r));
        ASSERT_TRUE(r.error) << reply;
        EXPECT_EQ(r.error->text, "用户信息解析失败");
        EXPECT_EQ(r.error->code, -1);
    }
}

TEST_F(AccountRequestOperatorTest, SignUpMembershipAndRefreshGreetingVoice) {
    json data = accountData(1, "t", "lc");
    // Registered before membershipInfo is added, so the first registration reply has none and the
    // second, queued next, has one.
    server.once("POST", "/register", FixtureReply::json(okReply(data)));
    data["membershipInfo"] = {{"id", 5}, {"idolNickName", "idol"}};
    server.once("POST", "/register", FixtureReply::json(okReply(data)));
    for (bool withMembership : {false, true}) {
        std::shared_ptr<ZVMembership> membership;
        Result r;
        AccountRequestOperator::accountRegister(
            AccountRegisterRequestParams(1, "p", "c"),
            [&](AccountPtr, std::shared_ptr<ZVMembership> m) {
                membership = m;
                r.done = true;
            },
            r.fail());
        ASSERT_TRUE(wait(r));
        EXPECT_EQ(static_cast<bool>(membership), withMembership);
        if (membership) {
            EXPECT_EQ(membership->idolNickName, "idol");
        }
    }

    struct VoiceCase {
        const char* name;
        std::optional<json> voice;
        bool kept;
    };
    // Only an object greeting voice yields a URL; an absent or null value leaves it empty.
    const VoiceCase voices[] = {{"absent", std::nullopt, false},
                                {"null", json(nullptr), false},
                                {"object", json{{"resourceUrl", "http://v/2.m4a"}}, true}};
    for (const auto& c : voices) {
        json refresh = accountData(1, "t", "lc");
        if (c.voice) refresh["helloVoice"] = *c.voice;
        server.once("POST", "/account/getUserInfoByToken", FixtureReply::json(okReply(refresh)));
        AccountPtr account;
        Result r;
        AccountRequestOperator::accountGetUserInfoByToken(
            AccountGetUserInfoByTokenRequestParams(1, "t"),
            [&](AccountPtr a) {
                account = a;
                r.done = true;
            },
            r.fail());
        ASSERT_TRUE(wait(r));
        ASSERT_TRUE(account) << c.name;
        EXPECT_EQ(account->helloVoiceUrl.has_value(), c.kept) << c.name;
    }
}

TEST_F(AccountRequestOperatorTest, ProfileQuerySendsOnlyTokenAndVersion) {
    // The reply's user, defaultChannelId and relationship are split into the account and the
    // extension model.
    server.on("GET", "/user/77",
              FixtureReply::json(okReply({{"user", {{"uid", 77}, {"nickName", "n"}}},
                                          {"defaultChannelId", 5},
                                          {"relationship", 1}})));
    AccountPtr account;
    std::shared_ptr<AccountExtModel> ext;
    Result r;
    AccountRequestOperator::userQueryInfoExt(
        77, "tok",
        [&](AccountPtr a, std::shared_ptr<AccountExtModel> e) {
            account = a;
            ext = e;
            r.done = true;
        },
        r.fail());
    ASSERT_TRUE(wait(r));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->defaultChannelId, 5);
    ASSERT_TRUE(ext && ext->relationship);
    auto query = server.lastRequest()->queryItems;
    // The GET carries exactly the token and version in its query, no uid or signature fields.
    EXPECT_EQ(query, (std::map<std::string, std::string>{{"token", "tok"}, {"version", "2.0"}}));

    Result missing;
    AccountRequestOperator::userQueryInfoExt(
        77, ZVParamValue(), [&](auto, auto) {}, missing.fail());
    ASSERT_TRUE(wait(missing));
    EXPECT_EQ(missing.error->text, "参数错误");
    EXPECT_EQ(server.requests("/user/77").size(), 1u);
}

TEST_F(AccountRequestOperatorTest, OnlineStatusNeedsASignIn) {
    Result r;
    AccountRequestOperator::setOnlineStatus(true, r.ok(), r.fail());
    // Without a sign-in the failure is reported synchronously, before setOnlineStatus returns.
    EXPECT_TRUE(r.done);  // at once, on the caller's thread
    EXPECT_EQ(r.error->text, "未登录");

    signIn(accountData(42, "tok42", "lc"));
    onSigned("POST", "/api/setOnlineStatus", R"({"status": 0})");
    for (bool status : {false, true}) {
        Result sent;
        AccountRequestOperator::setOnlineStatus(status, sent.ok(), sent.fail());
        ASSERT_TRUE(wait(sent));
        EXPECT_FALSE(sent.error) << sent.error->text;
        auto form = server.requests("/api/setOnlineStatus").back().form;
        // The boolean is sent as "1" or "0"; uid and token come from the signed-in account, not
        // from the arguments.
        EXPECT_EQ(form.at("status"), status ? "1" : "0");
        EXPECT_EQ(form.at("uid"), "42");
        EXPECT_EQ(form.at("token"), "tok42");
    }
}

TEST_F(AccountRequestOperatorTest, InvalidAccountStatusSignsOutOnlyWhereTheCheckIsOn) {
    signIn(accountData(42, "tok42", "lc"));
    // A -1003 on the sign-in request itself does not end the current sign-in.
    server.on("POST", "/login", FixtureReply::json(errorReply(-1003, "登录失效")));
    Result login;
    AccountRequestOperator::accountLogin(
        AccountLoginRequestParams(1, "p"), [&](AccountPtr) {}, login.fail());
    ASSERT_TRUE(wait(login));
    EXPECT_EQ(login.error->code, -1003);
    EXPECT_TRUE(manager().isLogined());

    server.on("POST", "/conversation/extInfo", FixtureReply::json(errorReply(-1003, "登录失效")));
    bool signedInWhenFailed = true;
    Result connect;
    AccountRequestOperator::queryConnectUserExtInfoForUid(
        QueryConnectUserExtInfoParams(42, 7, "tok42"), [](auto) {},
        [&](const foundation::Error& e) {
            // Read inside the failure callback to show the sign-out happened before the caller was
            // told.
            signedInWhenFailed = manager().isLogined();
            connect.fail()(e);
        });
    ASSERT_TRUE(wait(connect));
    EXPECT_EQ(connect.error->text, "登录失效");
    EXPECT_FALSE(signedInWhenFailed);
}

TEST_F(AccountRequestOperatorTest, TagCatalogue) {
    server.on("GET", "/api/getAllSysTags",
              FixtureReply::json(okReply({{"1", {{{"tag", "a"}}, {{"tag", "b"}}}},
                                          {"3", {{{"tag", "c"}, {"isSelected", 1}}}}})));
    std::map<std::string, AccountRequestOperator::TagList> all;
    Result r;
    AccountRequestOperator::queryAllSystemTagsForUid(
        42, 0,
        [&](auto catalogue) {
            all = catalogue;
            r.done = true;
        },
        r.fail());
    ASSERT_TRUE(wait(r));
    // Type 0 adds no type parameter to the query.
    EXPECT_EQ(server.lastRequest()->target, "/api/getAllSysTags?uid=42");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all["1"].size(), 2u);
    EXPECT_EQ(all["1"][1]->tagType, 1);
    EXPECT_EQ(all["3"][0]->tagType, 3);
    EXPECT_EQ(all["3"][0]->isSelected, 1);

    // With a specific type the reply is a plain list, filed under that type's key.
    server.on("GET", "/api/getAllSysTags", FixtureReply::json(okReply({{{"tag", "x"}}})));
    Result typed;
    AccountRequestOperator::queryAllSystemTagsForUid(
        42, 2,
        [&](auto catalogue) {
            all = catalogue;
            typed.done = true;
        },
        typed.fail());
    ASSERT_TRUE(wait(typed));
    EXPECT_EQ(server.lastRequest()->target, "/api/getAllSysTags?uid=42&type=2");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all["2"][0]->tagType, 2);
    EXPECT_EQ(all["2"][0]->tag, "x");
}

TEST_F(AccountRequestOperatorTest, ListsFromDataThatIsNoListAreEmpty) {
    // Null data, an object and a one-element list give an empty list, an empty list and one photo;
    // none of them is an error.
    for (const char* reply : {R"({"status": 0, "data": null})", R"({"status": 0, "data": {}})",
                              R"({"status": 0, "data": [{"photoId": 3}]})"}) {
        server.once("GET", "/personalAlbumPhoto/list", FixtureReply::json(reply));
        // Starts with one null entry so the empty results show the callback replaced the list.
        AccountRequestOperator::AlbumList photos{nullptr};
        Result r;
        AccountRequestOperator::getPersonalAlbumPhoto(
            42,
            [&](auto list) {
                photos = list;
                r.done = true;
            },
            r.fail());
        ASSERT_TRUE(wait(r));
        EXPECT_FALSE(r.error);
        EXPECT_EQ(photos.size(), std::string(reply).find("photoId") != std::string::npos ? 1u : 0u);
    }
}

TEST_F(AccountRequestOperatorTest, IdsAreEscapedInPathsAndQueries) {
    // Routes and requests(path) match the decoded path, while the recorded target keeps the
    // encoding.
    server.on("GET", "/user/a/b c/tags", FixtureReply::json(okReply(json::array())));
    server.on("GET", "/personalAlbumPhoto/list", FixtureReply::json(okReply(json::array())));
    Result tags, album;
    AccountRequestOperator::getUserTagsForUid(
        "a/b c", [&](auto) { tags.done = true; }, tags.fail());
    AccountRequestOperator::getPersonalAlbumPhoto(
        "1&uid=2", [&](auto) { album.done = true; }, album.fail());
    ASSERT_TRUE(wait(tags) && wait(album));
    // A slash and a space inside the id are percent-encoded, so the id stays one path segment.
    EXPECT_EQ(server.requests("/user/a/b c/tags").at(0).target, "/user/a%2Fb%20c/tags");
    // The query value arrives intact as the uid, with its & and = escaped rather than read as a
    // second parameter.
    EXPECT_EQ(server.requests("/personalAlbumPhoto/list").at(0).queryItems.at("uid"), "1&uid=2");
}

TEST_F(AccountRequestOperatorTest, RequiredValuesAreTestedBeforeSending) {
    using Send = std::function<void(Result&)>;
    struct Case {
        const char* name;
        Send send;
        const char* path;
        const char* text;
    };
    // Each case leaves out one required value. It must fail with code -1 on the main thread, with
    // that function's own text, and send nothing to its path.
    const Case cases[] = {
        {"tags absent",
         [](Result& r) {
             AccountRequestOperator::saveUserTagWithUid(1, "t", ZVParamValue(), "1|2|3", r.ok(),
                                                        r.fail());
         },
         "/account/savePersonalTag", "参数不能为空(-1)"},
        {"photo id absent",
         [](Result& r) {
             AccountRequestOperator::deletePersonalAlbumPhotoForUid(1, "t", ZVParamValue(), r.ok(),
                                                                    r.fail());
         },
         "/personalAlbumPhoto/delete", "参数不能为空(-1)"},
        {"report content absent",
         [](Result& r) {
             AccountRequestOperator::reportWithUid(1, "t", 3, 0, 99, ZVParamValue(), r.ok(),
                                                   r.fail());
         },
         "/api/report", "参数不能为空(-1)"},
        {"other uid absent",
         [](Result& r) {
             AccountRequestOperator::rejectAllCallWithUid(1, "t", ZVParamValue(), r.ok(), r.fail());
         },
         "/recommendCall/noanswer", "参数不能为空(-1)"},
        {"empty album",
         [](Result& r) {
             AccountRequestOperator::addPersonalAlbumPhotosForUid(1, "t", {}, nullptr, r.fail());
         },
         "/personalAlbumPhoto", "相册列表为空"},
        {"sms code absent",
         [](Result& r) {
             AccountRequestOperator::bindAlipayAccount("a@b.c", "张三", 1, "t", ZVParamValue(),
                                                       r.ok(), r.fail());
         },
         "/wealth/bindAlipayAccount", "参数错误"},
        {"token absent",
         [](Result& r) {
             AccountRequestOperator::boundAlipayAccountInfoForUid(
                 1, ZVParamValue(), [&](auto, auto) {}, r.fail());
         },
         "/wealth/boundAlipayAccountInfo", "参数错误"},
    };
    for (const auto& c : cases) {
        Result r;
        c.send(r);
        ASSERT_TRUE(wait(r)) << c.name;
        ASSERT_TRUE(r.error) << c.name;
        EXPECT_EQ(r.error->text, c.text) << c.name;
        EXPECT_EQ(r.error->code, -1) << c.name;
        EXPECT_TRUE(r.onMainThread) << c.name;
        EXPECT_TRUE(sent(c.path).empty()) << c.name;
    }
}

// Empty and odd-looking texts count as present: both requests are signed and sent with the values
// unchanged.
TEST_F(AccountRequestOperatorTest, EmptyTextsArePresentAndSigned) {
    onSigned("POST", "/api/report", R"({"status": 0})");
    onSigned("POST", "/account/savePersonalTag", R"({"status": 0})");
    Result report, tags;
    AccountRequestOperator::reportWithUid(1, "t", 4, 0, 99, "", report.ok(), report.fail());
    AccountRequestOperator::saveUserTagWithUid(1, "t", "a,b,||c,", "1|2|3", tags.ok(), tags.fail());
    ASSERT_TRUE(wait(report) && wait(tags));
    EXPECT_FALSE(report.error);
    EXPECT_FALSE(tags.error);
    auto form = sent("/api/report").at(0).form;
    EXPECT_EQ(form.at("content"), "");
    EXPECT_EQ(form.at("reportType"), "4");
    EXPECT_EQ(sent("/account/savePersonalTag").at(0).form.at("tags"), "a,b,||c,");
}

// The reason is the one optional value of a report: none is left out, not refused.
TEST_F(AccountRequestOperatorTest, AReportWithoutAReasonGoesWithoutOne) {
    onSigned("POST", "/api/report", R"({"status": 0})");
    Result report;
    // A default ZVParamValue as the reason leaves the field out, while relatiedId and the other
    // fields are still sent.
    AccountRequestOperator::reportWithUid(1, "t", 3, ZVParamValue(), 99, "x", report.ok(),
                                          report.fail());
    ASSERT_TRUE(wait(report));
    EXPECT_FALSE(report.error);
    const auto form = sent("/api/report").at(0).form;
    EXPECT_FALSE(form.count("reason"));
    EXPECT_EQ(form.at("relatiedId"), "99");
}

TEST_F(AccountRequestOperatorTest, AlbumOfPhotosAlreadyOnTheServerSendsTheirUrlsInOrder) {
    // The reply's data is handed to the success callback as it stands.
    onSigned("POST", "/personalAlbumPhoto", okReply({11, 12, 13}));
    AccountRequestOperator::AlbumList photos;
    for (const char* url : {"http://i/3.jpg", "http://i/1.jpg", "http://i/2.jpg"}) {
        auto photo = std::make_shared<ZVAlbumPhotoModel>();
        photo->resourceUrl = url;
        photos.push_back(photo);
    }
    json ids;
    Result r;
    AccountRequestOperator::addPersonalAlbumPhotosForUid(
        1, "t", photos,
        [&](const json& data) {
            ids = data;
            r.done = true;
        },
        r.fail());
    ASSERT_TRUE(wait(r));
    EXPECT_EQ(ids, json({11, 12, 13}));
    // The resource URLs are joined with commas in the order given, not sorted.
    EXPECT_EQ(sent("/personalAlbumPhoto").at(0).form.at("resourceUrls"),
              "http://i/3.jpg,http://i/1.jpg,http://i/2.jpg");
}

TEST_F(AccountRequestOperatorTest, TransportEventExceptForCallRejection) {
    // Both routes answer HTTP 502, which surfaces as a -1011 request error.
    server.on("POST", "/recommendCall/noanswer", FixtureReply::json("{}", 502));
    server.on("POST", "/account/savePersonalTag", FixtureReply::json("{}", 502));
    Result reject, tags;
    AccountRequestOperator::rejectAllCallWithUid(1, "t", 2, reject.ok(), reject.fail());
    ASSERT_TRUE(wait(reject));
    EXPECT_EQ(reject.error->text, "网络请求错误(-1011)");
    // The call-rejection request records no http_error analytics event; the tag save after it
    // records one.
    EXPECT_EQ(kits::Analytics::shared().count("http_error"), 0u);
    AccountRequestOperator::saveUserTagWithUid(1, "t", "a", "1", tags.ok(), tags.fail());
    ASSERT_TRUE(wait(tags));
    EXPECT_EQ(kits::Analytics::shared().count("http_error"), 1u);
}

TEST_F(AccountRequestOperatorTest, ProfileAndWalletStatusesRunTheAccountCheck) {
    signIn(accountData(42, "tok42", "lc"));
    server.on("POST", "/wealth/makeWithdrawals", FixtureReply::json(errorReply(-1003, "过期")));
    Result r;
    // A -1003 from the withdrawal request runs the account check and ends the sign-in.
    AccountRequestOperator::makeWithdraw(MakeWithdrawParams(42, "tok42", 100), r.ok(), r.fail());
    ASSERT_TRUE(wait(r));
    EXPECT_EQ(r.error->text, "过期");
    EXPECT_FALSE(manager().isLogined());
}

TEST_F(AccountRequestOperatorTest, MoneyValueOfSprock) {
    server.once("GET", "/api/sqExchangeToRMB",
                FixtureReply::json(R"({"status": 0, "data": null})"));
    server.once("GET", "/api/sqExchangeToRMB", FixtureReply::json(R"({"status": 0, "data": 0})"));
    Result missing, zero;
    json value;
    AccountRequestOperator::sprockExchangeToRMB(
        100000, [&](const json&) {}, missing.fail());
    ASSERT_TRUE(wait(missing));
    EXPECT_EQ(missing.error->text, "返回值错误");
    // The amount travels as the sq query parameter of a GET with an empty body.
    EXPECT_EQ(server.lastRequest()->target, "/api/sqExchangeToRMB?sq=100000");
    EXPECT_TRUE(server.lastRequest()->body.empty());
    AccountRequestOperator::sprockExchangeToRMB(
        100000,
        [&](const json& v) {
            value = v;
            zero.done = true;
        },
        zero.fail());
    ASSERT_TRUE(wait(zero));
    // Zero is a real value and succeeds; only null data fails.
    EXPECT_EQ(value, json(0));
}

TEST_F(AccountRequestOperatorTest, BalancesWithoutDataFailInsteadOfStayingSilent) {
    // Queued first, so the first call gets a reply without data and must fail, not skip both
    // callbacks.
    server.once("POST", "/wealth/detail", FixtureReply::json(R"({"status": 0})"));
    server.once("POST", "/wealth/detail",
                FixtureReply::json(okReply({{"mq", 600}, {"sq", "35"}, {"historyGotSq", 90}})));
    Result silent, balances;
    AccountRequestOperator::queryWealthDetail(
        QueryWealthDetailParams(1, "t"), [](auto) {}, silent.fail());
    ASSERT_TRUE(wait(silent));
    EXPECT_EQ(silent.error->text, "data is nil");
    EXPECT_EQ(silent.error->code, -1);
    std::shared_ptr<ZVWealthModel> wealth;
    AccountRequestOperator::queryWealthDetail(
        QueryWealthDetailParams(1, "t"),
        [&](auto w) {
            wealth = w;
            balances.done = true;
        },
        balances.fail());
    ASSERT_TRUE(wait(balances));
    EXPECT_EQ(wealth->mibble, 600);
    EXPECT_EQ(wealth->sprock, 35);
    // mq maps to mibble, sq to sprock (the string "35" is read as 35) and historyGotSq to
    // histroySprock.
    EXPECT_EQ(wealth->histroySprock, 90);
}

TEST_F(AccountRequestOperatorTest, AlipayBindingAndBoundAccount) {
    onSigned("POST", "/wealth/bindAlipayAccount", R"({"status": 0})");
    Result bind;
    AccountRequestOperator::bindAlipayAccount("a@b.c", "张三", 1, "t", "8888", bind.ok(),
                                              bind.fail());
    ASSERT_TRUE(wait(bind));
    EXPECT_FALSE(bind.error) << bind.error->text;
    // The binding form carries version "2.0", and the route accepts its signature.
    EXPECT_EQ(sent("/wealth/bindAlipayAccount").at(0).form.at("version"), "2.0");

    onSigned("POST", "/wealth/boundAlipayAccountInfo", okReply({{"alipayName", "张三"}}));
    // account starts as "x" so the callback's empty value is visible.
    std::optional<std::string> account = "x", name;
    Result bound;
    AccountRequestOperator::boundAlipayAccountInfoForUid(
        1, "t",
        [&](auto a, auto n) {
            account = a;
            name = n;
            bound.done = true;
        },
        bound.fail());
    ASSERT_TRUE(wait(bound));
    EXPECT_FALSE(account);
    EXPECT_EQ(name, "张三");
}

}  // namespace
