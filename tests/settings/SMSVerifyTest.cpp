/*
 * Tests SMSVerify::sendVerificationCodeBySMS on its own. It checks the form fields sent for each
 * purpose and how refusals and transport failures become error codes and texts. The send helper
 * passes a Result's ok and fail callbacks and waits until one has run, so each test reads a
 * finished outcome.
 */
#include "settings/SMSVerify.h"

#include <gtest/gtest.h>

#include "platform/kits/analytics/Analytics.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/SignatureCheck.h"

namespace {

using namespace accounttest;
using zvtest::FixtureReply;

class SMSVerifyTest : public AccountTest {
  protected:
    Result send(const std::string& mobile, long type) {
        Result r;
        SMSVerify::sendVerificationCodeBySMS(mobile, type, r.ok(), r.fail());
        EXPECT_TRUE(waitFor([&] { return r.done; }));
        return r;
    }
};

TEST_F(SMSVerifyTest, EveryPurposeSendsTheNumberAndTypeSignedWithoutTheAccount) {
    // The user is signed in here so the test can prove uid and token are still left out of the
    // form.
    signIn(accountData(42, "tok", "lc"));
    server.handle("POST", "/api/sms",
                  zvtest::requireSignature(zvtest::kTestSigningSecret,
                                           FixtureReply::json(R"({"status": 0})")));
    for (long type : {SMSVerify::kCodeTypeRegister, SMSVerify::kCodeTypeResetPassword,
                      SMSVerify::kCodeTypeBindPayoutAccount}) {
        server.clearRequests();
        Result r = send("138 0000 0000", type);
        EXPECT_FALSE(r.error) << type << " " << r.error->text;
        auto requests = sent("/api/sms");
        ASSERT_EQ(requests.size(), 1u);
        auto form = requests[0].form;
        // The number is not normalised; spaces go out as they were given.
        EXPECT_EQ(form.at("mobile"), "138 0000 0000");  // as typed
        EXPECT_EQ(form.at("codetype"), std::to_string(type));
        EXPECT_EQ(form.at("clientType"), "1");
        EXPECT_EQ(form.at("version"), "1.0");
        EXPECT_FALSE(form.count("uid") || form.count("token")) << type;
        // A device id header is sent even though the account is not.
        EXPECT_FALSE(requests[0].header("deviceId").empty());
    }
}

TEST_F(SMSVerifyTest, RefusalsKeepTheSignInAndTransportFailuresRaiseNoEvent) {
    signIn(accountData(42, "tok", "lc"));
    struct Case {
        const char* reply;
        long code;
        const char* text;
    };
    // The reply's status and message become the error's code and text. A missing status gives code
    // 0 with the message, and a non-integer status gives code 0 and empty text. Every one of these
    // counts as a failure.
    for (const Case& c :
         {Case{R"({"status": -1003, "message": "过期"})", -1003, "过期"},
          Case{R"({"status": 2001, "message": "发送太频繁"})", 2001, "发送太频繁"},
          Case{R"({"message": "无状态"})", 0, "无状态"}, Case{R"({"status": 0.5})", 0, ""}}) {
        server.once("POST", "/api/sms", FixtureReply::json(c.reply));
        Result r = send("13800000000", SMSVerify::kCodeTypeRegister);
        ASSERT_TRUE(r.error) << c.reply;
        EXPECT_EQ(r.error->code, c.code) << c.reply;
        EXPECT_EQ(r.error->text, c.text) << c.reply;
    }
    settle();
    // Even the -1003 refusal leaves the user signed in.
    EXPECT_TRUE(manager().isLogined());

    server.on("POST", "/api/sms", FixtureReply::json("{}", 502));
    Result down = send("13800000000", SMSVerify::kCodeTypeResetPassword);
    ASSERT_TRUE(down.error);
    // A 502 has no status to read, so the error carries -1011 and a generic network text. No
    // "http_error" analytics event is recorded for it.
    EXPECT_EQ(down.error->text, "网络请求错误(-1011)");
    EXPECT_EQ(down.error->code, -1011);
    EXPECT_EQ(kits::Analytics::shared().count("http_error"), 0u);
}

}  // namespace
