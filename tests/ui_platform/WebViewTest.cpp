/*
 * Tests WebPage::parse, which turns HTML into a title and an ordered list of typed text blocks,
 * and a WebView that loads pages from a local fixture server. The delegate counts finished loads
 * and records each failure's error code.
 */
#include <gtest/gtest.h>

#include "platform/ui/WebView.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace web_view_test {

using ui::WebPage;

TEST(WebPageTest, ReadsTitleHeadingsParagraphsListsAndLinks) {
    // Script, style and comment content never becomes a block. Entities, including decimal and hex
    // numeric ones, are decoded, and runs of whitespace collapse to one space. A link splits its
    // paragraph into "see", the link and "here", and br starts a new paragraph.
    const auto page = WebPage::parse(
        "<html><head><TITLE> A &amp; B </TITLE><script>var x = '<p>no</p>';</script>"
        "<style>p{}</style></head><body><!-- <p>hidden</p> --><H2>Head</H2>"
        "<p>One\n  two&nbsp;&#20320;&#x597D;</p><ul><li>item</li></ul>"
        "<p>see <a href='https://x.test/a?b=1&amp;c=2'>the link</a> "
        "here<br>next</p></body></html>");
    EXPECT_EQ(page.title, "A & B");
    struct Expected {
        WebPage::Kind kind;
        std::string text, href;
    };
    const std::vector<Expected> expected = {
        {WebPage::Kind::Heading, "Head", ""},
        {WebPage::Kind::Paragraph, "One two 你好", ""},
        {WebPage::Kind::ListItem, "item", ""},
        {WebPage::Kind::Paragraph, "see", ""},
        {WebPage::Kind::Link, "the link", "https://x.test/a?b=1&c=2"},
        {WebPage::Kind::Paragraph, "here", ""},
        {WebPage::Kind::Paragraph, "next", ""},
    };
    ASSERT_EQ(page.blocks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(page.blocks[i].kind, expected[i].kind) << i;
        EXPECT_EQ(page.blocks[i].text, expected[i].text) << i;
        EXPECT_EQ(page.blocks[i].href, expected[i].href) << i;
    }
}

struct Recorder : ui::WebViewDelegate {
    int finished = 0;
    std::vector<long> failures;
    void webViewDidFinishLoad(ui::WebView&) override { ++finished; }
    void webViewDidFailLoadWithError(ui::WebView&, const foundation::Error& e) override {
        // Only the error code is kept. A 404 reply arrives here with code 404.
        failures.push_back(e.code);
    }
};

class WebViewTest : public zvtest::PlatformTest {
  protected:
    zvtest::FixtureServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ui::WebView> web = std::make_shared<ui::WebView>(gfx::Rect{0, 0, 375, 600});
    WebViewTest() {
        server.start();
        web->setDelegate(recorder);
    }
};

TEST_F(WebViewTest, LoadsHttpPagesAndRefusesOtherSchemes) {
    server.on("GET", "/page", zvtest::FixtureReply::text("<title>T</title><p>Hi</p>", "text/html"));
    server.on("GET", "/gone", zvtest::FixtureReply::text("nope", "text/html", 404));
    web->loadRequest(server.url("/page"));
    ASSERT_TRUE(time.waitFor([&] { return recorder->finished == 1; }));
    EXPECT_EQ(web->pageText(), "T\nHi");
    web->layoutIfNeeded();
    EXPECT_GT(web->contentSize().height, 0);

    web->loadRequest(server.url("/gone"));
    ASSERT_TRUE(time.waitFor([&] { return recorder->failures.size() == 1; }));
    EXPECT_EQ(recorder->failures[0], 404);

    // None of these four is loaded. Each fails without waiting, which brings the count to 5 (one
    // 404 plus four refusals), and the server still sees only the first two requests.
    for (const char* url : {"file:///etc/hosts", "data:text/html,x", "http://", "ftp://a/b"})
        web->loadRequest(url);
    EXPECT_EQ(recorder->failures.size(), 5u);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace web_view_test
