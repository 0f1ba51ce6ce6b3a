/*
 * Tests LocalPushClient. Registering for badge, sound and alert with one category fails with
 * kNotAvailable on a later main-queue turn and never gives a token. The requested types and the
 * categories are still recorded.
 */
#include <gtest/gtest.h>

#include "platform/kits/push/PushClient.h"
#include "tests/support/TestEnvironment.h"

namespace {

class PushClientTest : public zvtest::PlatformTest {};

TEST_F(PushClientTest, RegistrationFailsLaterWithoutATokenAndRecordsTheCategory) {
    kits::LocalPushClient client;
    // One category with two actions, each given as an identifier, a title and three flags.
    kits::PushNotificationCategory category{"category1",
                                            {{"action1_identifier", "Accept", true, false, false},
                                             {"action2_identifier", "Reject", false, true, true}}};
    int tokens = 0;
    std::vector<foundation::Error> failures;
    client.registerForRemoteNotifications(
        kits::PushBadge | kits::PushSound | kits::PushAlert, {category},
        [&](const std::vector<std::uint8_t>&) { ++tokens; },
        [&](const foundation::Error& e) { failures.push_back(e); });
    EXPECT_TRUE(failures.empty()) << "reported on a later turn";
    time.runUntilIdle();
    // The token callback never runs; the only answer is a single failure.
    EXPECT_EQ(tokens, 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].text.find("not available"), std::string::npos) << failures[0].text;
    EXPECT_EQ(failures[0].code, kits::LocalPushClient::kNotAvailable);
    // A failed registration leaves the stored token empty.
    EXPECT_TRUE(client.registeredToken().empty());

    // Categories are kept in the given order along with their actions, and the requested alert
    // type shows in enabledTypes.
    ASSERT_EQ(client.registeredCategories().size(), 1u);
    EXPECT_EQ(client.registeredCategories()[0].identifier, "category1");
    EXPECT_EQ(client.registeredCategories()[0].actions[1].identifier, "action2_identifier");
    EXPECT_TRUE(client.enabledTypes() & kits::PushAlert);
}

}  // namespace
