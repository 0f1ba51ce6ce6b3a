/*
 * Checks that each ZVLocalStorage flag starts false on a fresh installation and becomes true under
 * its own UserDefaults key when set. Flags that have a reset must have their key removed rather
 * than set false. The file also checks that changes reach the defaults file at once, and that
 * ZVDevice turns raw token bytes into lowercase hex.
 */
#include <gtest/gtest.h>

#include "app/ZVDevice.h"
#include "app/ZVLocalStorage.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

namespace {

class LocalStorageTest : public zvtest::PlatformTest {};

// Ties a key to its getter, its setter and an optional reset; reset is null for flags that can
// only be set.
struct Flag {
    const char* key;
    bool (*read)();
    void (*set)();
    void (*reset)();
};

const Flag kFlags[] = {
    {"hidden_publish_tip", ZVLocalStorage::isHiddenPublishTip, ZVLocalStorage::hiddenPublishTip,
     nullptr},
    {"hidden_pre_call_tip", ZVLocalStorage::isHiddenPreCallTip, ZVLocalStorage::hiddenPreCallTip,
     nullptr},
    {"hidden_newyear_tip", ZVLocalStorage::isHiddenNewYearTip, ZVLocalStorage::hiddenNewYearTip,
     nullptr},
    {"hidden_first_call_tip", ZVLocalStorage::isHiddenFirstCallTip,
     ZVLocalStorage::hiddenFirstCallTip, nullptr},
    {"hidden_remix_edit_title_tip", ZVLocalStorage::isHiddenRemixEditTitleTip,
     ZVLocalStorage::hiddenRemixEditTitleTip, ZVLocalStorage::resetRemixEditTitleTip},
    {"hidden_remix_edit_resource_tip", ZVLocalStorage::isHiddenRemixEditResourceTip,
     ZVLocalStorage::hiddenRemixEditResourceTip, ZVLocalStorage::resetRemixEditResourceTip},
    {"hidden_new_user_guide", ZVLocalStorage::isHiddenNewUserGuide,
     ZVLocalStorage::hiddenNewUserGuide, ZVLocalStorage::resetNewUserGuide},
};

TEST_F(LocalStorageTest, FlagsUnderTheirKeys) {
    auto& defaults = foundation::UserDefaults::standard();
    EXPECT_FALSE(ZVLocalStorage::isDebugEnv());
    for (const auto& f : kFlags) {
        SCOPED_TRACE(f.key);
        EXPECT_FALSE(f.read()) << "fresh installation";
        f.set();
        EXPECT_TRUE(f.read());
        EXPECT_TRUE(defaults.boolForKey(f.key));
        if (f.reset) {
            f.reset();
            EXPECT_FALSE(f.read());
            EXPECT_FALSE(defaults.hasKey(f.key)) << "a reset removes the key";
        }
    }
    ZVLocalStorage::setDebugEnv(true);
    EXPECT_TRUE(defaults.boolForKey("is_debug_env"));
    ZVLocalStorage::setDebugEnv(false);
    EXPECT_FALSE(ZVLocalStorage::isDebugEnv());
}

TEST_F(LocalStorageTest, FlagsAreOnDiskAtOnce) {
    ZVLocalStorage::hiddenNewUserGuide();
    ZVLocalStorage::resetNewUserGuide();
    ZVLocalStorage::hiddenFirstCallTip();
    // The defaults file is read directly with no flush call, so the set key being present and the
    // reset key being gone shows each change was written through.
    const std::string text =
        foundation::FileManager::readFile(foundation::UserDefaults::standard().filePath())
            .value_or("");
    EXPECT_NE(text.find("hidden_first_call_tip"), std::string::npos);
    EXPECT_EQ(text.find("hidden_new_user_guide"), std::string::npos);
}

TEST(ZVDeviceTest, TokenAsLowerCaseHex) {
    ZVDevice device;
    // There is no token until one is set.
    EXPECT_FALSE(device.deviceToken());
    std::vector<std::uint8_t> token(32);
    // Byte i is i*8+5, so the hex starts 05 0d 15 1d, and the last byte, 253, ends it as fd; 32
    // bytes give 64 characters.
    for (std::size_t i = 0; i < token.size(); ++i) token[i] = static_cast<std::uint8_t>(i * 8 + 5);
    device.setCurrentDeviceToken(token);
    ASSERT_TRUE(device.deviceToken());
    EXPECT_EQ(device.deviceToken()->size(), 64u);
    EXPECT_EQ(device.deviceToken()->substr(0, 8), "050d151d");
    EXPECT_EQ(device.deviceToken()->substr(56), "e5edf5fd");
}

}  // namespace
