#include <gtest/gtest.h>

#include "platform/kits/push/PushClient.h"
#include "tests/support/TestEnvironment.h"

namespace {

class PushClientTest : public zvtest::PlatformTest {};

TEST_F(PushClientTest, RegistrationHandsOutAStableTokenLaterAndRecordsTheCategory) {
    kits::LocalPushClient client;
    kits::PushNotificationCategory category{"category1",
                                            {{"action1_identifier", "Accept", true, false, false},
                                             {"action2_identifier", "Reject", false, true, true}}};
    std::vector<std::vector<std::uint8_t>> tokens;
    auto onToken = [&](const std::vector<std::uint8_t>& t) { tokens.push_back(t); };
    client.registerForRemoteNotifications(kits::PushBadge | kits::PushSound | kits::PushAlert,
                                          {category}, onToken, nullptr);
    EXPECT_TRUE(tokens.empty()) << "delivered on a later turn";
    time.runUntilIdle();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].size(), 32u);

    client.registerForRemoteNotifications(7, {category}, onToken, nullptr);
    time.runUntilIdle();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1], tokens[0]) << "one device, one token";

    ASSERT_EQ(client.registeredCategories().size(), 1u);
    EXPECT_EQ(client.registeredCategories()[0].identifier, "category1");
    EXPECT_EQ(client.registeredCategories()[0].actions[1].identifier, "action2_identifier");
    EXPECT_TRUE(client.enabledTypes() & kits::PushAlert);
}

}  // namespace
