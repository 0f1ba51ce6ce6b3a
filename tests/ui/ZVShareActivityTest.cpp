/*
 * Drives the share panel in a 375 by 667 test window and checks its layout, its tap handling and
 * what each share target does. The fixture's show() builds a ZVShareActivity with a Recorder as
 * delegate and a PresentingScreen as host, shows it and waits out the 0.3 s animation. frameOf
 * finds channel buttons by their type tag. Taps on channel buttons reach the Recorder, while
 * dismissals through the dim area or the header's close button reach nothing. share() is checked
 * against the shared ShareService and Analytics singletons, and Weibo results go to the host's
 * didFinishSharing instead of the completion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "platform/foundation/Pasteboard.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/ui/SharingTestSupport.h"
#include "ui/ZVShareActivity.h"

namespace zv_share_activity_test {

using gfx::Rect;

// Records every share type the panel reports through its delegate, in order, so tests can check
// which tap was reported and that dismissals reported nothing.
struct Recorder : ZVShareActivityDelegate {
    std::vector<long> types;
    void didClickOnShareButton(long shareType) override { types.push_back(shareType); }
};

// The presenting screen hears how the Weibo flow ended.
struct PresentingScreen : zvtest::HostScreen, kits::ShareFinishedDelegate {
    // Response codes the Weibo path delivers to the presenting screen, one per finished share.
    std::vector<int> finished;
    void didFinishSharing(const kits::ShareResponse& response) override {
        finished.push_back(response.responseCode);
    }
};

class ZVShareActivityTest : public zvtest::SharingTest {
  protected:
    // The host is both the screen whose view holds the panel and the presenter passed to share().
    std::shared_ptr<PresentingScreen> host = std::make_shared<PresentingScreen>();
    ui::testing::TestWindow window{host};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    // Builds a panel with no image URL over the given type list, shows it in the host view, then
    // advances 0.3 s so the show animation has ended before any frame or tap is checked.
    std::shared_ptr<ZVShareActivity> show(std::vector<long> types, bool header) {
        auto panel = ZVShareActivity::initWithImageUrl(std::nullopt, types, recorder, header);
        panel->showInView(host->view());
        window.advance(0.3);
        return panel;
    }
    // Each channel button is tagged with its share type, so the tag finds that button inside the
    // card view.
    static Rect frameOf(ZVShareActivity& panel, long type) {
        return panel.backGroundView()->viewWithTag(static_cast<int>(type))->frame();
    }
};

TEST_F(ZVShareActivityTest, LaysOutIconsThreeToARowAndOperationsBelowCentredOnScreen) {
    auto panel = show({1, 2, 3, 4, 5, 6, 8}, false);
    // The card is the 375-point screen less 33 on each side, 309 wide. Three 50-point icons leave
    // 159 points for four equal gaps, so gap is 39.75 and columns start at 39.75, 129.5 and
    // 219.25.
    const double gap = (375 - 66 - 150) / 4.0;
    for (long t = 1; t <= 6; ++t) {
        const Rect f = frameOf(*panel, t);
        // (t-1)%3 picks the column: types 1 and 4 land at 39.75, types 3 and 6 at 219.25.
        EXPECT_DOUBLE_EQ(f.minX(), gap + (gap + 50) * ((t - 1) % 3)) << t;
        // Without a header the two rows sit 85 points apart, at 70 and 155.
        EXPECT_DOUBLE_EQ(f.minY(), t <= 3 ? 70 : 155) << t;
        EXPECT_EQ(f.size, (gfx::Size{50, 60}));
    }
    const Rect report = frameOf(*panel, 8);
    // The report button, tag 8, is 231 wide and centred in the 309-point card, (309-231)/2 = 39
    // from the card's left edge.
    EXPECT_EQ(report, (Rect{(309 - 231) / 2.0, 245, 231, 35}));
    auto button = std::dynamic_pointer_cast<ui::Button>(panel->backGroundView()->viewWithTag(8));
    EXPECT_EQ(button->currentTitle(), "举 报");
    EXPECT_DOUBLE_EQ(panel->activityHeight(), 310);
    // A 310-point panel is centred vertically on the 667-point screen, so its top is (667-310)/2 =
    // 178.5.
    EXPECT_EQ(panel->backGroundView()->frame(), (Rect{33, (667 - 310) / 2.0, 309, 310}));
    EXPECT_TRUE(window.viewWithText("分享到"));
    shoot(window, "share_channel_panel.png");
}

TEST_F(ZVShareActivityTest, RowsFollowTheListAndTheHeaderMovesThemDown) {
    struct Case {
        std::vector<long> types;
        bool header;
        long type;
        // column is the expected 0-based slot and top the expected minY.
        double column, top;
    } cases[] = {
        {{1, 2, 3, 6}, false, 6, 0, 155},
        {{1, 2, 3, 6}, false, 3, 2, 70},
        {{2, 5}, true, 2, 0, 145},
        {{2, 5}, true, 5, 1, 145},
    };
    const double gap = (375 - 66 - 150) / 4.0;
    // Positions follow each type's index in the list, not its value: type 6, as the fourth entry,
    // goes to row two, column 0. With the header, the first row drops from 70 to 145.
    for (const auto& c : cases) {
        auto panel = show(c.types, c.header);
        const Rect f = frameOf(*panel, c.type);
        EXPECT_DOUBLE_EQ(f.minX(), gap + (gap + 50) * c.column) << c.type;
        EXPECT_DOUBLE_EQ(f.minY(), c.top) << c.type;
        panel->removeFromSuperview();
    }
}

TEST_F(ZVShareActivityTest, HeaderShowsPublishedAndItsCloseButtonDismissesSilently) {
    auto panel = show({1, 2, 3, 4, 5, 6, 9, 10}, true);
    ASSERT_TRUE(window.viewWithText("发布成功"));
    shoot(window, "share_channel_panel_header.png");
    // The close button is recognised only as a button that has an image and a 20 by 20 frame.
    auto close = window.findView<ui::Button>([](ui::Button& b) {
        return b.currentImage() && b.frame().size == gfx::Size{20, 20};
    });
    ASSERT_TRUE(close);
    ASSERT_TRUE(window.tap(close));
    window.advance(0.3);
    EXPECT_FALSE(panel->superview());
    // Closing through the header reports nothing to the delegate.
    EXPECT_TRUE(recorder->types.empty());
}

TEST_F(ZVShareActivityTest, TapsTellTheTypeThenDismissTheCardSwallowsTaps) {
    auto panel = show({1, 2, 3, 4, 5, 6, 8}, false);
    // The card's empty corner: nothing.
    const Rect card = panel->backGroundView()->frame();
    ASSERT_TRUE(window.tapAt({card.minX() + 5, card.minY() + 20}));
    window.advance(0.3);
    EXPECT_TRUE(panel->superview());
    EXPECT_TRUE(recorder->types.empty());

    // The delegate hears the type as soon as the button is tapped, but the panel leaves its
    // superview only after the 0.3 s dismissal.
    ASSERT_TRUE(window.tap(panel->backGroundView()->viewWithTag(8)));
    EXPECT_EQ(recorder->types, (std::vector<long>{8}));
    window.advance(0.3);
    EXPECT_FALSE(panel->superview());

    auto second = show({1, 2, 3, 4, 5, 6}, false);
    ASSERT_TRUE(window.tapAt({10, 10}));  // the dim area
    window.advance(0.3);
    EXPECT_FALSE(second->superview());
    // The dim-area dismissal adds no entry, so the log still holds only the earlier 8.
    EXPECT_EQ(recorder->types, (std::vector<long>{8}));
}

// Each target's path: a configured handler answering 200 or another code,
// no handler (not available), copy link, Weibo.
TEST_F(ZVShareActivityTest, ShareActionPostsThroughTheKitAndCountsEvents) {
    auto panel = show({1, 2, 3, 4, 5, 6}, false);
    // The source name set here is sent as the "from" attribute of the first analytics event.
    panel->setFromString("channel");
    auto& kit = kits::ShareService::shared();
    struct Case {
        long type;
        std::optional<int> handlerCode;
        std::string platform;
        int expected;
    } cases[] = {
        {1, 200, "wxtimeline", 200}, {2, 200, "wxsession", 200},
        {3, 403, "qq", 403},         {4, std::nullopt, "qzone", kits::ShareService::kNotAvailable},
        {7, 200, "instagram", 200},
    };
    for (const auto& c : cases) {
        // Analytics and the share kit are shared singletons, so both are reset on each case to
        // count only that case's events and posts.
        kits::Analytics::shared().reset();
        kit.reset();
        std::vector<std::string> seen;
        // When no handler is set, the kit answers kNotAvailable, as the qzone case expects.
        if (c.handlerCode)
            kit.setShareHandler([&seen, code = *c.handlerCode](const kits::ShareService::Post& p) {
                // Records the first platform each post targets, or an empty string when the post
                // targets none.
                seen.push_back(p.platforms.empty() ? "" : p.platforms[0]);
                return code;
            });
        std::optional<int> code;
        // The completion stores the response code; runUntilIdle lets the kit deliver it before the
        // check.
        panel->share(host, "http://z.test/p/1", "标题", "内容", nullptr, c.type,
                     [&](const kits::ShareResponse& r) { code = r.responseCode; });
        window.runUntilIdle();
        ASSERT_EQ(code, c.expected) << c.type;
        // Every platform in the table logs the same two events, "share" then "Call_share".
        EXPECT_EQ(eventIds(), (std::vector<std::string>{"share", "Call_share"})) << c.type;
        EXPECT_EQ(kits::Analytics::shared().events()[0].attributes.at("from"), "channel");
        ASSERT_EQ(kit.posts().size(), 1u);
        EXPECT_EQ(kit.posts()[0].platforms, (std::vector<std::string>{c.platform}));
        // The instagram case is not checked for a stored message, so only the other platforms are
        // checked for URL and title.
        if (c.type != 7) {
            ASSERT_TRUE(kit.message(c.platform));
            EXPECT_EQ(kit.message(c.platform)->url, "http://z.test/p/1");
            EXPECT_EQ(kit.message(c.platform)->title, "标题");
        }
        if (c.handlerCode) {
            EXPECT_EQ(seen, (std::vector<std::string>{c.platform}));
        }
    }
}

TEST_F(ZVShareActivityTest, CopyLinkWeiboAndEmptySourceName) {
    auto panel = show({1, 2, 3, 4, 5, 6}, false);
    bool called = false;
    panel->share(host, "http://z.test/p/2", "t", "c", nullptr, 6,
                 [&](const kits::ShareResponse&) { called = true; });
    // Type 6 copies the link to the general pasteboard and shows a HUD on the presenting screen's
    // view.
    EXPECT_EQ(foundation::Pasteboard::general().string(), "http://z.test/p/2");
    auto hud = ui::ProgressHUD::HUDForView(host->view());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "已复制到剪切板");
    shoot(window, "share_copy_link.png");
    // The HUD is gone 1.5 s later, and copying logged no analytics event.
    window.advance(1.5);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(host->view()));
    EXPECT_TRUE(eventIds().empty());

    // Weibo answers the presenting screen, not the completion: the handler's
    // code, or "not available" without a handler.
    panel->share(host, "http://z.test/p/3", "t", "正文", nullptr, 5,
                 [&](const kits::ShareResponse&) { called = true; });
    window.runUntilIdle();
    // No handler has been set in this test yet, so the first Weibo share reports kNotAvailable to
    // the host.
    EXPECT_EQ(host->finished, (std::vector<int>{kits::ShareService::kNotAvailable}));
    kits::ShareService::shared().setShareHandler([](const auto&) { return 200; });
    panel->share(host, "http://z.test/p/3", "t", "正文", nullptr, 5,
                 [&](const kits::ShareResponse&) { called = true; });
    window.runUntilIdle();
    // Neither Weibo share ran the completion, and the earlier copy-link share never ran it either.
    EXPECT_FALSE(called);
    EXPECT_EQ(host->finished, (std::vector<int>{kits::ShareService::kNotAvailable, 200}));
    // Each Weibo attempt logs only "share", without "Call_share".
    EXPECT_EQ(eventIds(), (std::vector<std::string>{"share", "share"}));
    ASSERT_EQ(kits::ShareService::shared().posts().size(), 2u);
    // The second post is interactive, and its content joins the body and the URL with a full-width
    // colon.
    EXPECT_TRUE(kits::ShareService::shared().posts()[1].interactive);
    EXPECT_EQ(kits::ShareService::shared().posts()[1].content, "正文：http://z.test/p/3");
    // No source name was set on this panel, so "from" is "unknown".
    EXPECT_EQ(kits::Analytics::shared().events()[0].attributes.at("from"), "unknown");
}

}  // namespace zv_share_activity_test
