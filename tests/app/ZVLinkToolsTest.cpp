/*
 * Checks ZVLinkTools: pulling a shopping key between two currency signs out of free text, finding
 * the first scheme-style address, and how jumpLink decides what to open. The fixture resets the
 * shared Application, makes it accept every URL and clears the pasteboard, so openedURLs and the
 * pasteboard show only what each call did.
 */
#include <gtest/gtest.h>

#include "app/ZVLinkTools.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/ui/Application.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Opened = std::vector<std::string>;

class LinkToolsTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        app.reset();
        app.setURLHandler([](const std::string&) { return true; });
        foundation::Pasteboard::general().clear();
    }
    void TearDown() override { app.reset(); }
    ui::Application& app = ui::Application::shared();
};

TEST(LinkExtractionTest, ShoppingKeysAndWebAddresses) {
    const struct {
        const char* text;
        std::optional<std::string> key;
        std::optional<std::string> web;
    } cases[] = {
        {"复制这段￥AbC123￥打开手机淘宝", "￥AbC123￥", std::nullopt},
        {"￥only one sign", std::nullopt, std::nullopt},
        {"￥a￥b￥", "￥a￥", std::nullopt},
        {"看 https://zorvel.com/p?id=1 吧", std::nullopt, "https://zorvel.com/p?id=1"},
        {"HTTP://A.COM/x", std::nullopt, "HTTP://A.COM/x"},
        {"no scheme zorvel.com/x", std::nullopt, std::nullopt},
        {"abc://", std::nullopt, "abc://"},
        {"1://x then ftp://y z", std::nullopt, "ftp://y"},
        {"链接http://a.cn/路径\u3000后面", std::nullopt, "http://a.cn/路径"},
        {"a\u00A0http://b.cn/c\u00A0d", std::nullopt, "http://b.cn/c"},
        {"x://y\tz", std::nullopt, "x://y"},
        {"://a b://c", std::nullopt, "b://c"},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZVLinkTools::getTaobaoKeyString(c.text), c.key) << c.text;
        EXPECT_EQ(ZVLinkTools::getHttpString(c.text), c.web) << c.text;
    }  // A long run of letters (text other users write) is one address or none.
    // Twenty thousand letters without :// must give no match; with :// the whole run of letters
    // becomes the scheme.
    const std::string letters(20000, 'a');
    EXPECT_FALSE(ZVLinkTools::getHttpString(letters + ":/" + letters));
    EXPECT_EQ(ZVLinkTools::getHttpString(letters + "://x y"), letters + "://x");
}

TEST_F(LinkToolsTest, JumpOpensWebAddressesOnly) {
    const struct {
        const char* text;
        Opened opened;
    } cases[] = {
        {"see http://zorvel.com/a", {"http://zorvel.com/a"}},
        {"see HTTPS://zorvel.com/a", {"HTTPS://zorvel.com/a"}},
        {"run file:///etc/passwd", {}},
        {"tel://110 or javascript://x", {}},
        {"zorvelapp://user?id=1", {}},
        {"http://bad{url}", {}},
        {"http://中文.com", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh Application, so openedURLs holds just that call's result.
        app.reset();
        app.setURLHandler([](const std::string&) { return true; });
        ZVLinkTools::jumpLink(std::string(c.text));
        EXPECT_EQ(app.openedURLs(), c.opened) << c.text;
    }
    // A missing text must simply do nothing.
    ZVLinkTools::jumpLink(std::nullopt);
}

TEST_F(LinkToolsTest, ShoppingKeyGoesToThePasteboardAndTheShoppingApp) {
    // When a key is present, the key is copied and the address in the same text is not opened. The
    // shopping app is opened only once its scheme is openable.
    ZVLinkTools::jumpLink(std::string("￥k1￥ and http://zorvel.com"));
    EXPECT_EQ(foundation::Pasteboard::general().string(), "￥k1￥");
    EXPECT_TRUE(app.openedURLs().empty()) << "no shopping app, and the address is not opened";

    app.setOpenableSchemes({"taobao"});
    ZVLinkTools::jumpLink(std::string("￥k2￥"));
    EXPECT_EQ(foundation::Pasteboard::general().string(), "￥k2￥");
    EXPECT_EQ(app.openedURLs(), (Opened{"taobao://"}));
}

}  // namespace
