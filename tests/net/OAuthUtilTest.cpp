/*
 * Checks how request parameters become a canonical string, a signature and a completed parameter
 * set. genSortedParamsFromDictioniary sorts the keys and joins key=value pairs with "&".
 * signParamsWithKey computes HMAC-SHA1 of that string under a secret and Base64-encodes it.
 * getParamForRequiredVariableDict merges required and optional parameters, adds the common keys
 * and, when asked, a "sig" computed over all the others. The ZVParamHelp tests use the server
 * fixture so that the clock feeding "timestamp" can be set and advanced.
 */
#include "net/OAuthUtil.h"

#include <gtest/gtest.h>

#include "net/ZVParamHelp.h"
#include "platform/crypto/Base64.h"
#include "tests/support/ApiServerTest.h"

namespace {

// Keys are listed out of order so the canonical string proves the sort; the signature test reuses
// the same set, so both tests agree on one input.
const ZVParams kWorkedExample = {
    {"uid", 10001}, {"otherUid", 20002}, {"size", 20}, {"clientType", 1}, {"version", "1.0"}};

TEST(OAuthUtilTest, CanonicalString) {
    struct Case {
        const char* name;
        ZVParams params;
        const char* canonical;
    };
    // Values are joined unescaped and booleans become 1 and 0. Keys sort by code unit, so "B"
    // (0x42) comes before "_" (0x5F), and "a10" comes before "a9" because '1' is below '9'.
    const Case cases[] = {
        {"worked example", kWorkedExample,
         "clientType=1&otherUid=20002&size=20&uid=10001&version=1.0"},
        {"empty set", {}, ""},
        {"values unescaped", {{"q", "a&b=c"}, {"p", "x y/+"}}, "p=x y/+&q=a&b=c"},
        {"booleans as 1 and 0", {{"on", true}, {"off", false}}, "off=0&on=1"},
        {"upper case before lower case, digits as characters",
         {{"b", 1}, {"B", 2}, {"a10", 3}, {"a9", 4}, {"_", 5}},
         "B=2&_=5&a10=3&a9=4&b=1"},
        {"floating and negative numbers", {{"f", 0.5}, {"n", -7}}, "f=0.5&n=-7"},
        {"texts kept as given", {{"nick", "张三"}, {"empty", ""}}, "empty=&nick=张三"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OAuthUtil::genSortedParamsFromDictioniary(c.params), c.canonical) << c.name;
}

TEST(OAuthUtilTest, KeysSortByUtf16CodeUnit) {
    // U+1F600 is a surrogate pair (D83D…) and sorts before U+FF41 (FF41) in
    // UTF-16, although its UTF-8 bytes sort after.
    ZVParams params = {{"\xEF\xBD\x81", 1}, {"\xF0\x9F\x98\x80", 2}};
    EXPECT_EQ(OAuthUtil::genSortedParamsFromDictioniary(params),
              "\xF0\x9F\x98\x80=2&\xEF\xBD\x81=1");
}

TEST(OAuthUtilTest, SignatureIsBase64OfHmacSha1UnderTheKey) {
    const std::string secret = zvtest::kTestSigningSecret;
    std::string sig = OAuthUtil::signParamsWithKey(secret, kWorkedExample);
    EXPECT_EQ(sig, "Pg4t9crjxrIM16nUWQS6Crf4YlQ=");
    // An HMAC-SHA1 digest is 20 bytes, and Base64 of 20 bytes takes ceil(20/3) × 4 = 28
    // characters, ending in one padding sign.
    EXPECT_EQ(sig.size(), 28u);
    // The message comes first, the key second.
    EXPECT_EQ(OAuthUtil::HMACSHA1EncodedDataWithKey(
                  "clientType=1&otherUid=20002&size=20&uid=10001&version=1.0", secret),
              crypto::base64Decode(sig).value());
}

class ZVParamHelpTest : public zvtest::ApiServerTest {};

TEST_F(ZVParamHelpTest, AddsTheCommonKeysAndSignsEverythingButSig) {
    // The seconds set here appear as timestamp 1'700'000'000'123 below: milliseconds are
    // truncated, not rounded up to ...124.
    time.clock().set(1'700'000'000.1239);
    // The required set carries a stale "clientType", "timestamp" and "sig", and all of them are
    // overwritten. The optional "uid" replaces the required one, while the optional "version" is
    // ignored.
    auto params = ZVParamHelp::getParamForRequiredVariableDict(
        {{"uid", 10001}, {"token", "tk"}, {"clientType", 9}, {"timestamp", 1}, {"sig", "old"}},
        {{"context", "c1"}, {"skipped", ZVParamValue()}, {"version", "9.9"}, {"uid", 7}}, true);
    ZVParams& p = *params;
    EXPECT_EQ(p.at("uid"), ZVParamValue(7));  // optional replaces required
    EXPECT_EQ(p.at("context"), ZVParamValue("c1"));
    EXPECT_EQ(p.count("skipped"), 0u);                // null optional left out
    EXPECT_EQ(p.at("version"), ZVParamValue("1.0"));  // optional version never counts
    EXPECT_EQ(p.at("clientType"), ZVParamValue(1));
    EXPECT_EQ(p.at("apikey"), ZVParamValue(zvtest::kTestApiKey));
    EXPECT_EQ(p.at("timestamp"), ZVParamValue(1'700'000'000'123LL));

    // The signature covers every key except "sig" itself, so it is recomputed over a copy without
    // it.
    ZVParams unsigned_ = p;
    unsigned_.erase("sig");
    EXPECT_EQ(p.at("sig").text(),
              OAuthUtil::signParamsWithKey(zvtest::kTestSigningSecret, unsigned_));
}

TEST_F(ZVParamHelpTest, RequiredVersionIsKeptAndSigningIsOptional) {
    auto signed_ = ZVParamHelp::getParamForRequiredVariableDict({{"version", "2.0"}}, {}, true);
    EXPECT_EQ(signed_->at("version"), ZVParamValue("2.0"));
    EXPECT_EQ(signed_->count("sig"), 1u);

    auto plain = ZVParamHelp::getParamForRequiredVariableDict({}, {}, false);
    EXPECT_EQ(plain->count("sig"), 0u);
    EXPECT_EQ(plain->size(), 4u);  // clientType, version, apikey, timestamp
}

// The fixture clock stands still between calls, so two calls in one millisecond yield equal maps,
// signature included. One millisecond later the timestamp, and with it the signature, differ.
TEST_F(ZVParamHelpTest, SameMillisecondSameSignature) {
    auto a = ZVParamHelp::getParamForRequiredVariableDict({{"uid", 1}}, {}, true);
    auto b = ZVParamHelp::getParamForRequiredVariableDict({{"uid", 1}}, {}, true);
    EXPECT_EQ(*a, *b);
    time.advance(0.001);
    auto c = ZVParamHelp::getParamForRequiredVariableDict({{"uid", 1}}, {}, true);
    EXPECT_NE(a->at("sig"), c->at("sig"));
}

}  // namespace
