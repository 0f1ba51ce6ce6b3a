/*
 * Checks that each account request-parameter class builds a set holding its own keys plus
 * clientType, version, apikey, timestamp and sig, and that sig matches the signature of the rest
 * of the set under the test signing secret. Other tests cover a missing argument giving no set at
 * all, the exact sorted text that gets signed, an invite code changing nothing, and integers
 * entering the signature in decimal. The fixture supplies the manual clock used as `time` and the
 * test keys.
 */
#include "account/AccountRequestParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "net/OAuthUtil.h"
#include "tests/support/ApiServerTest.h"

namespace {

class AccountRequestParamsTest : public zvtest::ApiServerTest {};

// Keys besides the common ones, and the version, of each class.
TEST_F(AccountRequestParamsTest, EachClassBuildsItsSignedSet) {
    // Each case holds a factory rather than an object, so every class is built fresh inside the
    // loop, along with the keys that class adds and the version text it must report.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ZVRequestParams>()> make;
        std::vector<std::string> own;
        const char* version;
    };
    const Case cases[] = {
        {"register",
         [] { return std::make_unique<AccountRegisterRequestParams>(138, "pw", "0000"); },
         {"mobile", "password", "code"},
         "2.0"},
        {"login",
         [] { return std::make_unique<AccountLoginRequestParams>(138, "pw"); },
         {"mobile", "password"},
         "2.0"},
        {"change",
         [] { return std::make_unique<AccountChangeInfoRequestParams>(1, "{}", "t"); },
         {"uid", "accountJson", "token"},
         "1.0"},
        {"reset",
         [] { return std::make_unique<AccountResetPasswordRequestParams>(138, "pw", "0"); },
         {"mobile", "password", "code"},
         "2.0"},
        {"logout",
         [] { return std::make_unique<AccountLogoutRequestParams>(1, "t", ""); },
         {"uid", "token", "deviceToken"},
         "1.0"},
        {"refresh",
         [] { return std::make_unique<AccountGetUserInfoByTokenRequestParams>(1, "t"); },
         {"uid", "token"},
         "2.0"},
        {"device",
         [] { return std::make_unique<RegisterDeviceTokenRequestParams>(1, "d", "t"); },
         {"uid", "deviceToken", "token"},
         "1.0"},
        {"connect",
         [] { return std::make_unique<QueryConnectUserExtInfoParams>(1, 2, "t"); },
         {"uid", "otherUid", "token"},
         "1.0"},
        {"authentication",
         [] { return std::make_unique<AuthenticationForUserParams>(1, "t", "http://p"); },
         {"uid", "token", "photoUrl"},
         "1.0"},
        {"hello voice",
         [] { return std::make_unique<SaveHelloVoiceParams>(1, "t", "http://v", 0); },
         {"uid", "token", "resourceUrl", "resourceDuration"},
         "1.0"},
        {"delete voice",
         [] { return std::make_unique<DeleteHelloVoiceParams>(1, "t"); },
         {"uid", "token"},
         "1.0"},
        {"withdraw",
         [] { return std::make_unique<MakeWithdrawParams>(1, "t", 0); },
         {"uid", "token", "txSq"},
         "1.0"},
        {"wealth",
         [] { return std::make_unique<QueryWealthDetailParams>(1, "t"); },
         {"uid", "token"},
         "1.0"},
    };
    for (const auto& c : cases) {
        auto params = c.make()->getParams();
        // ASSERT ends the whole test on the first class that yields no set, so the cases after it
        // go unchecked.
        ASSERT_TRUE(params) << c.name;
        std::vector<std::string> keys;
        for (const auto& [key, value] : *params) keys.push_back(key);
        std::vector<std::string> expected = c.own;
        for (const char* common : {"clientType", "version", "apikey", "timestamp", "sig"})
            expected.push_back(common);
        // Sorting both lists makes the comparison ignore the map's own order while still catching
        // a missing, extra or duplicated key.
        std::sort(keys.begin(), keys.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected) << c.name;
        // The version is compared as a text value, so "2.0" must be sent as text and not as a
        // number.
        EXPECT_EQ(params->at("version"), ZVParamValue(c.version)) << c.name;

        // The signature covers every key but sig itself, so a copy without sig reproduces the
        // signer's input and leaves params intact for the sig lookup.
        ZVParams signedPart = *params;
        signedPart.erase("sig");
        EXPECT_EQ(params->at("sig").text(),
                  OAuthUtil::signParamsWithKey(zvtest::kTestSigningSecret, signedPart))
            << c.name;
    }
}

TEST_F(AccountRequestParamsTest, AMissingArgumentLeavesNoDictionary) {
    // A default ZVParamValue, an empty optional token and an empty uid value each stand for a
    // missing argument, and each must yield no set.
    EXPECT_FALSE(AccountLoginRequestParams(138, ZVParamValue()).getParams());
    EXPECT_FALSE(AccountLogoutRequestParams(1, std::optional<std::string>(), "").getParams());
    EXPECT_FALSE(MakeWithdrawParams(ZVParamValue(), "t", 5).getParams());
    // Empty texts are present.
    EXPECT_TRUE(AccountLogoutRequestParams(1, "t", "").getParams());
}

TEST_F(AccountRequestParamsTest, SignInSetCanonicalOrder) {
    // At 1,700,000,000.5 seconds the timestamp becomes 1700000000500, which is milliseconds, as
    // the expected text shows.
    time.clock().set(1'700'000'000.5);
    ZVParams set = *AccountLoginRequestParams(13800000000LL, "Y2lwaGVy").getParams();
    set.erase("sig");
    // Keys come out in ascending byte order (apikey, clientType, mobile, password, timestamp,
    // version), each written as key=value and joined with &, with sig left out.
    EXPECT_EQ(OAuthUtil::genSortedParamsFromDictioniary(set),
              std::string("apikey=") + zvtest::kTestApiKey +
                  "&clientType=1&mobile=13800000000&password=Y2lwaGVy&timestamp=1700000000500"
                  "&version=2.0");
}

// The two sets can be equal, sig included, only because the manual clock does not move between the
// calls, so both get the same timestamp.
TEST_F(AccountRequestParamsTest, InviteCodeIsNotSentAndSameMillisecondSameSignature) {
    auto plain = *AccountRegisterRequestParams(138, "pw", "1234").getParams();
    auto invited = *AccountRegisterRequestParams(138, "pw", "1234", "INVITE").getParams();
    EXPECT_EQ(plain, invited);
}

TEST_F(AccountRequestParamsTest, IntegersEnterTheSignatureInDecimal) {
    ZVParams set = *MakeWithdrawParams(1, "t", 12345).getParams();
    set.erase("sig");
    // The sorted keys run timestamp, token, txSq, uid, so txSq sits between two others and must
    // appear as exactly "&txSq=12345&".
    EXPECT_NE(OAuthUtil::genSortedParamsFromDictioniary(set).find("&txSq=12345&"),
              std::string::npos);
}

}  // namespace
