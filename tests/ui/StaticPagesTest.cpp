/*
 * Drives the static HTML page screen and the About screen inside a test window backed by a local
 * API server. The fixture holds a navigation controller rooted in a host screen. Each test pushes
 * a screen, runs the window until idle, then checks the result: the web view's loaded title and
 * extracted text, its refusal of addresses that are not http or https, or the About labels' text
 * and stacked layout. Tests that change the shared config or the application's URL handler put
 * them back afterwards, so later tests start from the same state.
 */
#include <gtest/gtest.h>

#include "app/ZVConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "tests/support/ApiServerTest.h"
#include "tests/ui/SharingTestSupport.h"
#include "ui/AboutViewController.h"
#include "ui/StaticHtmlViewController.h"

namespace {

using zvtest::FixtureReply;

// Fixture page that mixes a title, a style block and a script with body text and an entity. The
// first test expects pageText to keep the title and body lines, drop the style and script content,
// and turn &amp; into a plain &. Changing this markup means changing that expected text.
constexpr const char* kAgreement = R"(<!doctype html><html><head><title>Zorvel 用户协议</title>
<style>p { color: red }</style><script>alert("x")</script></head><body>
<h1>用户服务协议</h1><p>欢迎使用 Zorvel。&amp; 请仔细阅读。</p>
<ul><li>第一条</li></ul><p>详见 <a href="https://www.zorvel.com/privacy">隐私声明</a></p>
</body></html>)";

class StaticPagesTest : public zvtest::ApiServerTest {
  protected:
    // Members initialise in declaration order, so this provider is installed before the screens
    // below are built and they draw with bundle images.
    zvtest::NamedImages images;
    std::shared_ptr<zvtest::HostScreen> host = std::make_shared<zvtest::HostScreen>();
    std::shared_ptr<ui::NavigationController> nav =
        std::make_shared<ui::NavigationController>(host);
    // Declared after nav, so the window is built from a navigation controller that already exists;
    // placing it earlier would hand it an empty pointer.
    ui::testing::TestWindow window{nav};

    // Settles pending layout and animation before capturing. Writes into ZORVEL_SCREENSHOT_DIR
    // when that variable is set, otherwise into a shots folder under the test home.
    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
};

TEST_F(StaticPagesTest, WebPageShowsTheFetchedTitleAndReadableText) {
    server.on("GET", "/static/agreement.html", FixtureReply::text(kAgreement, "text/html"));
    auto page = std::make_shared<StaticHtmlViewController>(server.url("/static/agreement.html"),
                                                           "用户协议");
    nav->pushViewController(page, false);
    window.runUntilIdle();
    auto web = page->webView();
    // The fixture server answers asynchronously, so the page is not loaded right after the push;
    // this waits on the test clock until loading ends.
    ASSERT_TRUE(time.waitFor([&] { return !web->isLoading(); }));
    window.runUntilIdle();
    EXPECT_EQ(web->page().title, "Zorvel 用户协议");
    EXPECT_EQ(
        web->pageText(),
        "Zorvel 用户协议\n用户服务协议\n欢迎使用 Zorvel。& 请仔细阅读。\n第一条\n详见\n隐私声明");
    EXPECT_TRUE(window.viewWithText("用户服务协议"));
    EXPECT_TRUE(window.viewWithText("隐私声明"));
    EXPECT_EQ(page->title(), "用户协议");
    // Under a visible navigation bar the page is 64 points shorter than the screen.
    EXPECT_EQ(web->frame(), (gfx::Rect{0, 0, 375, 667 - 64}));
    shoot("web_page.png");
    std::string opened;
    // Captures the address instead of launching a browser. The test expects openInDesktopBrowser
    // to return true and to hand this handler the page's own address.
    ui::Application::shared().setURLHandler([&](const std::string& url) {
        opened = url;
        return true;
    });
    EXPECT_TRUE(web->openInDesktopBrowser());
    // Cleared right after use because the application object is shared by every test in the
    // process.
    ui::Application::shared().setURLHandler({});
    EXPECT_EQ(opened, server.url("/static/agreement.html"));
}

TEST_F(StaticPagesTest, OnlyHttpAndHttpsAddressesAreLoaded) {
    // Each non-http scheme, plus the empty string, must leave the web view idle, with no parsed
    // blocks and no desktop-browser open. The pages stay stacked on nav because none is popped.
    for (const char* url : {"file:///etc/passwd", "ftp://x.test/a", "javascript:alert(1)", ""}) {
        auto page = std::make_shared<StaticHtmlViewController>(url, "t");
        nav->pushViewController(page, false);
        window.runUntilIdle();
        EXPECT_FALSE(page->webView()->isLoading()) << url;
        EXPECT_TRUE(page->webView()->page().blocks.empty()) << url;
        EXPECT_FALSE(page->webView()->openInDesktopBrowser()) << url;
    }
    // No address in the loop reached the fixture server, so none of the blocked schemes was turned
    // into a request.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(StaticPagesTest, AboutShowsVersionMakerLinesAndOpensTheAgreement) {
    auto& config = ZVConfig::sharedConfig();
    // Saved so that the cases below can rewrite the shared config and the original flags can be
    // restored at the end.
    const bool enterprise = config.isEnterprise(), control = config.isServerControlOpen();
    struct Case {
        bool enterprise, serverControl;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        config.setIsEnterprise(c.enterprise);
        config.setIsServerControlOpen(c.serverControl);
        auto about = std::make_shared<AboutViewController>();
        nav->pushViewController(about, false);
        window.runUntilIdle();
        auto& bundle = foundation::Bundle::main();
        // Built from the bundle's short version and build number. For example, short version 2.1
        // with build 45 gives "2.1 (45)" after the prefix, and the suffix follows only in
        // enterprise mode. A missing build number contributes an empty string between the
        // parentheses.
        EXPECT_EQ(about->labelVersion()->text(),
                  "版本：" + bundle.shortVersionString() + " (" +
                      bundle.infoString("CFBundleVersion").value_or("") + ")" +
                      (c.enterprise ? "(内测版)" : ""));
        EXPECT_EQ(about->title(), "关于Zorvel");
        EXPECT_EQ(about->labelBBS() != nullptr, c.serverControl);
        EXPECT_EQ(about->labelQQ() != nullptr, c.serverControl);
        // Bottom up: copyright, company 10 above, agreement 30 above, forum and group 12 apart.
        const double h = about->view()->bounds().height();
        EXPECT_DOUBLE_EQ(about->timeAndRight()->frame().maxY(), h - (64 + 10));
        EXPECT_DOUBLE_EQ(about->companyName()->frame().maxY(),
                         about->timeAndRight()->frame().minY() - 10);
        EXPECT_DOUBLE_EQ(about->btnUserProtocol()->frame().maxY(),
                         about->companyName()->frame().minY() - 30);
        // The forum and group labels exist only with server control on, so their spacing and the
        // screenshot are checked only in that case.
        if (c.serverControl) {
            EXPECT_DOUBLE_EQ(about->labelBBS()->frame().maxY(),
                             about->btnUserProtocol()->frame().minY() - 12);
            EXPECT_DOUBLE_EQ(about->labelQQ()->frame().maxY(),
                             about->labelBBS()->frame().minY() - 12);
            shoot("about.png");
        }
        // Popped each time so the next case builds a fresh About screen under its own flags.
        nav->popViewController(false);
        window.runUntilIdle();
    }
    // Restored before the agreement check, so that check runs under the flags the test started
    // with.
    config.setIsEnterprise(enterprise);
    config.setIsServerControlOpen(control);

    auto about = std::make_shared<AboutViewController>();
    nav->pushViewController(about, false);
    window.runUntilIdle();
    ASSERT_TRUE(window.tap(about->btnUserProtocol()));
    // Lets the push triggered by the tap finish before the top of the navigation stack is read.
    window.advance(1);
    auto page = std::dynamic_pointer_cast<StaticHtmlViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    // The agreement address is http plus the web_host setting; an unset setting yields an address
    // with an empty host.
    EXPECT_EQ(page->url(), "http://" + foundation::Settings::shared().string("web_host", "") +
                               "/static/agreement.html");
    EXPECT_EQ(page->titleForVC(), "用户协议");
}

}  // namespace
