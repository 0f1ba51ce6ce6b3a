/*
 * Checks that the push installation singleton saves its badge and device token off the calling
 * thread. Two saves are queued with different badges, flush waits for both, and the file must hold
 * the last state set, with owner-only permissions.
 */
#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "platform/kits/push/PushInstallation.h"
#include "tests/support/FileModes.h"
#include "tests/support/TestEnvironment.h"

namespace {

class PushInstallationTest : public zvtest::PlatformTest {
  protected:
    // Resets the shared singleton so that one test's badge, token and save count do not reach the
    // next test.
    ~PushInstallationTest() override { kits::PushInstallation::current().reset(); }
};

TEST_F(PushInstallationTest, SavesBadgeAndTokenOffTheCallingThread) {
    auto& installation = kits::PushInstallation::current();
    installation.reset();
    // The token bytes are written as lowercase hex, two digits per byte, so 0x00 stays "00" and
    // 0xff becomes "ff".
    installation.setDeviceTokenFromData({0x00, 0xab, 0x10, 0xff});
    installation.setBadge(3);
    installation.saveInBackground();
    installation.setBadge(0);
    installation.saveEventually();
    installation.flush();
    // Each queued save is counted, even though only the final state is left in the file.
    EXPECT_EQ(installation.saveCount(), 2u);
    const auto text = foundation::FileManager::readFile(kits::PushInstallation::filePath());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\"badge\":0,\"deviceToken\":\"00ab10ff\"}\n");
    EXPECT_TRUE(zvtest::isOwnerOnly(kits::PushInstallation::filePath()));
}

}  // namespace
