/*
 * Checks that UserInfoExt copies an AccountExtModel's extended fields into its own
 * optional-holding form. A full dictionary must carry over the last post, membership info, recent
 * memberships and the counts. A numeric string such as "12" must be read as 12. Then empty, null,
 * wrong-kind and even a top-level array input must all leave the optionals empty and relationship
 * at 0.
 */
#include "people/UserInfoExt.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "feed/ZVPostModel.h"
#include "paid/ZVMembershipModel.h"
#include "people/AccountExtModel.h"

namespace {

using json = nlohmann::json;

TEST(UserInfoExtTest, ExtendedInfoIsKeptInTheCachesForm) {
    auto full =
        AccountExtModel::initWithDictionary({{"user", {{"uid", 1}}},
                                             {"lastPost", {{"postId", 9}}},
                                             {"membershipInfo", {{"id", 3}, {"status", 1}}},
                                             {"recentlyMemberships", json::array({{{"uid", 2}}})},
                                             {"membershipCardsCount", 4},
                                             {"membershipsCount", "12"},
                                             {"relationship", 2}});
    UserInfoExt ext(*full);
    ASSERT_TRUE(ext.lastPost);
    EXPECT_EQ(ext.lastPost->postId, 9);
    ASSERT_TRUE(ext.membershipInfo);
    EXPECT_EQ(ext.membershipInfo->status, 1);
    ASSERT_TRUE(ext.recentlyMemberships);
    EXPECT_EQ(ext.recentlyMemberships->size(), 1u);
    EXPECT_EQ(ext.membershipCardsCount, 4);
    // membershipsCount arrives as the string "12" yet must come out as the number 12.
    EXPECT_EQ(ext.membershipsCount, 12);
    EXPECT_EQ(ext.relationship, 2);

    // Absent, null and wrong-kind members leave their fields empty.
    for (const json& data :
         {json::object(),
          json{{"lastPost", nullptr}, {"membershipInfo", nullptr}, {"relationship", nullptr}},
          json{{"lastPost", "text"},
               {"membershipInfo", 5},
               {"recentlyMemberships", json::object()},
               {"relationship", json::array()}},
          json::array()}) {
        // The last input is an array, not an object, and must still build a model whose fields all
        // stay empty.
        auto model = AccountExtModel::initWithDictionary(data);
        UserInfoExt empty(*model);
        EXPECT_FALSE(empty.lastPost) << data;
        EXPECT_FALSE(empty.membershipInfo) << data;
        EXPECT_FALSE(empty.recentlyMemberships) << data;
        EXPECT_FALSE(empty.membershipsCount) << data;
        EXPECT_EQ(empty.relationship, 0) << data;
    }
}

}  // namespace
