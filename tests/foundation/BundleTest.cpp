/*
 * Tests resource lookup through Bundle::main() and key lookup through Settings::shared(). The
 * fixture writes a resources folder into the test's fresh home and points ZORVEL_RESOURCES at it,
 * so both read these files. Tests then remove files, repoint the variable or unset it to reach
 * built-in defaults and the build tree's own resources. Environment variables named from setting
 * keys override the file.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Settings.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

using foundation::Bundle;
using foundation::FileManager;
using foundation::Settings;

namespace {

// A resources folder of the test's own, inside its fresh home.
class BundleTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        // ASSERT_TRUE inside the lambda returns only from the lambda, so a failed write marks the
        // test failed but SetUp goes on writing the other files.
        auto put = [&](const std::string& file, const std::string& text) {
            ASSERT_TRUE(FileManager::writeAtomically(dir / file, text));
        };
        // Holds a string, an integer, a boolean and a nested object, which is not readable as a
        // string.
        put("settings.json",
            R"({"api_host": "api.example.test", "http_dns_account": 139, "use_http_dns": true,
                "nested": {"no": 1}})");
        // Default size 30 by 20; broken has a non-numeric width to check the fallback.
        put("images.json", R"({"default": {"width": 30, "height": 20},
                               "images": {"tab_mine": {"width": 25, "height": 26},
                                          "broken": {"width": "x"}}})");
        // Only the file's presence matters here; its bytes are never read as an image.
        put("images/logo_black.png", "not really a png");
        put("strings/MHPrettyDate.json", R"({"Now": "刚刚", "'Today'": "'今天'"})");
        put("zorvel.json", R"({"enterprise": true})");
        // CFBundleVersion is a JSON number and is read back as the string "42".
        put("bundle.json", R"({"CFBundleVersion": 42, "CFBundleIdentifier": "com.zorvel.app"})");
    }

    // Declared before resources, and members are initialized in declaration order, so dir is ready
    // when the environment variable is set from it.
    std::filesystem::path dir = home.path() / "resources";
    ScopedEnv resources{"ZORVEL_RESOURCES", dir.string()};
};

}  // namespace

TEST_F(BundleTest, NamedImagesHaveTheirListedOrTheDefaultSize) {
    const Bundle& bundle = Bundle::main();
    auto mine = bundle.imageNamed("tab_mine");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->width, 25);
    EXPECT_EQ(mine->height, 26);
    EXPECT_FALSE(mine->file);  // no artwork yet: a placeholder

    auto logo = bundle.imageNamed("logo_black");  // artwork but not listed
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->file, dir / "images" / "logo_black.png");
    EXPECT_EQ(logo->width, 30);

    EXPECT_FALSE(bundle.imageNamed("no_such_image"));
    // A name that climbs out of the images folder finds nothing, although settings.json exists one
    // level up.
    EXPECT_FALSE(bundle.imageNamed("../settings"));
    // imageInfo always yields a size, the listed default of 30 by 20 when the name is unknown.
    const auto unknown = bundle.imageInfo("no_such_image");
    EXPECT_EQ(unknown.width, 30);
    EXPECT_EQ(unknown.height, 20);
    EXPECT_EQ(bundle.imageInfo("broken").width, 30);  // a damaged entry falls back
}

TEST_F(BundleTest, StringTablesAndProperties) {
    const Bundle& bundle = Bundle::main();
    EXPECT_EQ(bundle.localizedString("Now", "MHPrettyDate"), "刚刚");
    EXPECT_EQ(bundle.localizedString("'Today'", "MHPrettyDate"), "'今天'");
    // An unknown key, or an unknown table, returns the key itself.
    EXPECT_EQ(bundle.localizedString(" days ago", "MHPrettyDate"), " days ago");
    EXPECT_EQ(bundle.localizedString("Now", "NoSuchTable"), "Now");

    EXPECT_TRUE(bundle.isEnterprise());
    EXPECT_EQ(bundle.buildNumber(), "42");
    EXPECT_EQ(bundle.bundleIdentifier(), "com.zorvel.app");
    // The short version must be three dot-separated numbers.
    EXPECT_TRUE(foundation::Regex::make("^\\d+\\.\\d+\\.\\d+$")->test(bundle.shortVersionString()));
    EXPECT_EQ(bundle.pathForResource("zorvel", "json"), dir / "zorvel.json");
    EXPECT_FALSE(bundle.pathForResource("missing", "json"));
}

TEST_F(BundleTest, MissingPropertyListMeansNotEnterprise) {
    ASSERT_TRUE(FileManager::removeItem(dir / "zorvel.json"));
    // Points at a folder with no files, so the built-in default of 24 applies instead of the
    // listed 30.
    ScopedEnv elsewhere("ZORVEL_RESOURCES", (home.path() / "other").string());
    EXPECT_FALSE(Bundle::main().isEnterprise());
    EXPECT_EQ(Bundle::main().imageInfo("tab_mine").width, 24);  // built-in default size
}

TEST_F(BundleTest, SettingsComeFromTheFileAndTheEnvironmentWins) {
    const Settings& settings = Settings::shared();
    EXPECT_EQ(settings.string("api_host"), "api.example.test");
    EXPECT_EQ(settings.integer("http_dns_account"), 139);
    // An integer setting can also be read as its string form.
    EXPECT_EQ(settings.string("http_dns_account"), "139");
    EXPECT_TRUE(settings.boolean("use_http_dns"));
    EXPECT_FALSE(settings.string("nested"));
    EXPECT_FALSE(settings.string("missing"));
    EXPECT_EQ(settings.string("missing", "fallback"), "fallback");
    EXPECT_EQ(settings.integer("missing", 7), 7);

    // While this ScopedEnv lives, ZORVEL_API_HOST overrides the file's api_host.
    ScopedEnv host("ZORVEL_API_HOST", "127.0.0.1:8080");
    EXPECT_EQ(settings.string("api_host"), "127.0.0.1:8080");
    ScopedEnv flag("ZORVEL_USE_HTTP_DNS", "0");
    // The text "0" reads as false even with a default of true.
    EXPECT_FALSE(settings.boolean("use_http_dns", true));
    ScopedEnv newKey("ZORVEL_ONLY_IN_ENV", "x");
    // A key that appears only in the environment is still found.
    EXPECT_EQ(settings.string("only_in_env"), "x");
}

TEST(SettingsTest, EnvironmentNames) {
    // Names become ZORVEL_ plus upper case. A lower-case letter or digit followed by a capital
    // gets an underscore, and dots and dashes become underscores. A run of capitals stays joined,
    // so HMACSecret gives HMACSECRET while v2Key gives V2_KEY.
    const std::pair<const char*, const char*> cases[] = {
        {"api_host", "ZORVEL_API_HOST"},
        {"apiHost", "ZORVEL_API_HOST"},
        {"analyticsAppKey", "ZORVEL_ANALYTICS_APP_KEY"},
        {"oss.bucket-name", "ZORVEL_OSS_BUCKET_NAME"},
        {"HMACSecret", "ZORVEL_HMACSECRET"},
        {"v2Key", "ZORVEL_V2_KEY"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(Settings::environmentName(key), name) << key;
}

TEST(BundleLocationTest, TheBuildTreeResourcesAreFoundNextToTheBinary) {
    // With the variable unset the bundle falls back to the build tree's resources next to the
    // binary, and there isEnterprise is false.
    ScopedEnv none("ZORVEL_RESOURCES", std::nullopt);
    const auto path = Bundle::main().resourcePath();
    EXPECT_TRUE(FileManager::fileExists(path / "settings.json")) << path;
    EXPECT_TRUE(FileManager::fileExists(path / "images.json")) << path;
    EXPECT_FALSE(Bundle::main().isEnterprise());
}
