/*
 * Checks the share panel's layout, its button callbacks, its title-less strip mode and the static
 * share call, against a 375×667 host screen. Each test builds the panel through show, which puts
 * it on the host view and advances the window clock 0.3 s so the entrance has finished before any
 * frame is read. A Recorder delegate collects share-type and button-index callbacks in arrival
 * order. The SharingTest base resets analytics, the share service, alerts and toasts around each
 * test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/Pasteboard.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "tests/ui/SharingTestSupport.h"
#include "ui/QJShareActivity.h"

namespace {

using gfx::Rect;

// Keeps each callback in arrival order so a test can compare the whole sequence: share-button
// types go into types, extra and cancel button indexes into indexes.
struct Recorder : QJShareActivityDelegate {
    std::vector<long> types, indexes;
    void didClickOnShareButton(long shareType) override { types.push_back(shareType); }
    void didClickButtonAtIndex(long index) override { indexes.push_back(index); }
};

class QJShareActivityTest : public zvtest::SharingTest {
  protected:
    std::shared_ptr<zvtest::HostScreen> host = std::make_shared<zvtest::HostScreen>();
    ui::testing::TestWindow window{host};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    std::shared_ptr<QJShareActivity> show(std::optional<std::string> title, std::vector<long> types,
                                          std::vector<std::string> others) {
        auto panel = QJShareActivity::initWithTitle(title, types, recorder, "取消", others);
        panel->showInView(host->view());
        // Lets the 0.3 s presentation run out so frames and hit tests see the panel at rest.
        window.advance(0.3);
        return panel;
    }
};

TEST_F(QJShareActivityTest, SheetHoldsRowsOfFourExtraButtonsAndCancel) {
    auto panel = show("分享到", QJShareActivity::allShareTypes(), {"删除"});
    const double titleHeight = gfx::Font::withName("Helvetica-Bold", 14)
                                   .value_or(gfx::Font::boldSystemFont(14))
                                   .lineHeight();
    // The first button row starts after 12 points above the title, the title's line height, and 13
    // points below it.
    const double top = 12 + titleHeight + 13;
    // The six share types wrap at four per row, giving two 94-point rows. Two blocks of 10 + 40
    // and a 20-point bottom margin follow.
    EXPECT_DOUBLE_EQ(panel->activityHeight(), top + 2 * 94 + 10 + 40 + 10 + 40 + 20);
    // The sheet sits flush with the bottom of the 667-point screen and spans the full 375 width.
    EXPECT_EQ(panel->backGroundView()->frame(),
              (Rect{0, 667 - panel->activityHeight(), 375, panel->activityHeight()}));
    EXPECT_EQ(panel->shareButtonBetweenWidth(), 33);
    const double gap = 33;
    for (long t = 1; t <= 6; ++t) {
        const Rect f = panel->backGroundView()->viewWithTag(static_cast<int>(t))->frame();
        // Columns repeat every 92 points (a 59-point button plus the 33 gap) from x = 20. For
        // example, tag 4 lands at 20 + 3 × 92 = 296, and tag 5 wraps back to column 0 at x 20.
        EXPECT_DOUBLE_EQ(f.minX(), 20 + ((t - 1) % 4) * (gap + 59)) << t;
        // Tags 5 and 6 sit one 94-point row below the first four.
        EXPECT_DOUBLE_EQ(f.minY(), top + (t <= 4 ? 0 : 94)) << t;
        EXPECT_EQ(f.size, (gfx::Size{59, 59}));
    }
    auto label = window.findView<ui::Label>([](ui::Label& l) { return l.text() == "复制Zor链接"; });
    ASSERT_TRUE(label);
    const Rect copy = panel->backGroundView()->viewWithTag(6)->frame();
    // The caption under the tag-6 button starts 8 points below that button.
    EXPECT_DOUBLE_EQ(label->frame().minY(), copy.maxY() + 8);
    EXPECT_EQ(panel->postionIndexNumber(), 8);
    shoot(window, "share_panel.png");
}

TEST_F(QJShareActivityTest, ExtraAndCancelButtonsReportTheirIndexAndLeaveThePanelUp) {
    auto panel = show("分享到", QJShareActivity::allShareTypes(), {"删除"});
    ASSERT_TRUE(window.tapText("删除"));
    ASSERT_TRUE(window.tapText("取消"));
    window.advance(0.3);
    // The extra button 删除 reports index 0 and cancel reports index 1. Neither tap takes the panel
    // down.
    EXPECT_EQ(recorder->indexes, (std::vector<long>{0, 1}));
    EXPECT_TRUE(panel->superview());
    ASSERT_TRUE(window.tap(panel->backGroundView()->viewWithTag(2)));
    EXPECT_EQ(recorder->types, (std::vector<long>{2}));
    window.advance(0.3);
    // A share-button tap, unlike the two buttons above, removes the panel once its 0.3 s exit
    // runs.
    EXPECT_FALSE(panel->superview());
}

TEST_F(QJShareActivityTest, NarrowScreenGapAndInlineStripWithoutTitle) {
    ui::Screen::main().setSize({320, 568});
    auto narrow = QJShareActivity::initWithTitle("分享到", {1}, recorder, "取消", {});
    // On a 320-wide screen the gap shrinks from 33 to 14. The screen size is then restored so the
    // strip below is laid out at 375.
    EXPECT_EQ(narrow->shareButtonBetweenWidth(), 14);
    ui::Screen::main().setSize({375, 667});

    auto strip =
        QJShareActivity::initWithTitle(std::nullopt, {1, 2, 3}, recorder, std::nullopt, {});
    // With no title and no cancel title, the panel becomes an inline strip.
    EXPECT_TRUE(strip->isOnlyShareButton());
    // The strip's height is one 94-point row plus 35.
    EXPECT_DOUBLE_EQ(strip->activityHeight(), 94 + 35);
    EXPECT_EQ(strip->frame(), (Rect{0, 0, 375, 129}));
    // The buttons sit at the bottom of the 94-point row: 94 − 59 = 35 from the top.
    EXPECT_DOUBLE_EQ(strip->backGroundView()->viewWithTag(1)->frame().minY(), 94 - 59);
    host->view()->addSubview(strip);
    // On a strip, cancel neither removes the view nor fades it.
    strip->cancel();
    window.advance(0.3);
    EXPECT_TRUE(strip->superview());
    EXPECT_DOUBLE_EQ(strip->alpha(), 1);
}

TEST_F(QJShareActivityTest, ClassShareCopiesLinksAndPostsWithTheGivenSource) {
    // Share type 6 copies the link to the pasteboard and shows a confirming HUD, without logging
    // any analytics event.
    QJShareActivity::share(host, "bless", "http://z.test/e/1", "t", "c", nullptr, 6, {});
    EXPECT_EQ(foundation::Pasteboard::general().string(), "http://z.test/e/1");
    auto hud = ui::ProgressHUD::HUDForView(host->view());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "已复制到剪切板");
    EXPECT_TRUE(eventIds().empty());

    kits::ShareService::shared().setShareHandler([](const auto&) { return 200; });
    std::optional<int> code;
    QJShareActivity::share(host, "publish_finish", "http://z.test/e/1", "t", "c", nullptr, 7,
                           [&](const kits::ShareResponse& r) { code = r.responseCode; });
    window.runUntilIdle();
    // No platform for type 7 here: nothing is reachable.
    EXPECT_EQ(code, kits::ShareService::kNotAvailable);
    // Even an unreachable share logs two events in this order. The first one carries the source
    // string as its from attribute.
    EXPECT_EQ(eventIds(), (std::vector<std::string>{"share", "Call_share"}));
    EXPECT_EQ(kits::Analytics::shared().events()[0].attributes.at("from"), "publish_finish");
}

}  // namespace
