/*
 * Checks the request parameter builders of the story requests without a server. Each builder takes
 * its values in the constructor and returns the finished dictionary from getParams, which the
 * tests read back through keysOf. One test puts an empty ZVParamValue in a required slot and
 * expects no dictionary at all. The other compares each builder's key set with its own keys plus
 * the five common signed keys. For the resource upload it also reads the fixed version, the test
 * API key and the JSON packed into eventJson.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "story/StoryRequestParams.h"
#include "tests/story/StoryTestSupport.h"

namespace {

using storytest::kMyToken;
using storytest::kMyUid;

// Collects the key names of a parameter dictionary. A null pointer yields an empty set, so a
// comparison still runs and fails instead of crashing.
std::set<std::string> keysOf(const ZVParamsPtr& params) {
    std::set<std::string> keys;
    if (params)
        for (const auto& [key, value] : *params) keys.insert(key);
    return keys;
}

class StoryRequestParamsTest : public storytest::StoryTest {};

TEST_F(StoryRequestParamsTest, AMissingRequiredValueLeavesNoDictionary) {
    // Each case places an empty ZVParamValue in exactly one required position, and getParams must
    // then be falsy rather than a partial dictionary.
    EXPECT_FALSE(StoryUploadRequestParams(kMyUid, ZVParamValue()).getParams());
    EXPECT_FALSE(StoryModifyRequestParams(ZVParamValue(), kMyToken).getParams());
    EXPECT_FALSE(StoryReportRequestParams(ZVParamValue()).getParams());
    EXPECT_FALSE(ResourceEventUploadRequestParams(kMyUid, kMyToken, ZVParamValue(), 2, 1, "a", "b")
                     .getParams());
    EXPECT_FALSE(EventDeleteRequestParams(kMyUid, ZVParamValue(), kMyToken).getParams());
    EXPECT_FALSE(Event4BlessingRequestParams(kMyUid, kMyToken, ZVParamValue(), 1, "t", "d", "c", 4)
                     .getParams());
    EXPECT_FALSE(SetPropertyForEvent4BlessingRequestParams(kMyUid, kMyToken, "t", ZVParamValue())
                     .getParams());
}

TEST_F(StoryRequestParamsTest, EachSetCarriesItsOwnKeysAndTheCommonOnes) {
    const std::set<std::string> common = {"clientType", "version", "apikey", "timestamp", "sig"};
    // Merges the common keys into a builder's own keys, so each expectation lists only what is
    // specific to that builder.
    auto with = [&](std::set<std::string> own) {
        own.insert(common.begin(), common.end());
        return own;
    };
    EXPECT_EQ(keysOf(StoryReportRequestParams(7).getParams()), with({"eventId"}));
    EXPECT_EQ(keysOf(StoryUploadRequestParams(kMyUid, kMyToken).getParams()),
              with({"uid", "token"}));
    // The two empty values sit in optional slots here. They are left out of the dictionary rather
    // than voiding it, so five of the seven arguments become keys.
    EXPECT_EQ(
        keysOf(EventReplyRequestParams(kMyUid, kMyToken, 3, ZVParamValue(), 2, ZVParamValue(), 1500)
                   .getParams()),
        with({"uid", "token", "eventId", "resourceType", "resourceDuration"}));
    EXPECT_EQ(
        keysOf(SetPropertyForEvent4BlessingRequestParams(kMyUid, kMyToken, "t", "p").getParams()),
        with({"uid", "token", "title", "password"}));
    // The resource values do not become top-level keys; they travel inside eventJson as JSON text.
    auto upload = ResourceEventUploadRequestParams(kMyUid, kMyToken, "http://x", 3, 2000,
                                                   ZVParamValue(), ZVParamValue())
                      .getParams();
    EXPECT_EQ(keysOf(upload), with({"uid", "token", "eventJson"}));
    EXPECT_EQ((*upload)["version"], ZVParamValue("1.0"));
    EXPECT_EQ((*upload)["apikey"], ZVParamValue(zvtest::kTestApiKey));
    // Parsing eventJson shows that the duration argument 2000 is kept as a number inside it.
    EXPECT_EQ(nlohmann::json::parse((*upload)["eventJson"].text())["resourceDuration"], 2000);
}

}  // namespace
