/*
 * Tests ZVGiftSendView, a banner queue shown over a host screen. A history list plays each record
 * once, sliding in from the right, holding, then leaving to the left. Live sends take over at
 * once, merge counts of the same gift while the view lingers, fade the view, and cut a history
 * banner that later replays from its start. The fixture reparents the queue into a HostScreen, and
 * centreX samples the layer's presentation position at a time offset, so animation midpoints can
 * be checked.
 */
#include "wallet/ZVGiftSendView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"
#include "tests/wallet/WalletTestSupport.h"
#include "wallet/ZVGiftSendModel.h"

using wallettest::giftSend;

namespace {

// The banner's resting centre on a 375-point-wide screen; entry starts one full width to the right
// of it.
constexpr double kAnchorX = 375.0 / 2;
constexpr double kWidth = 375;

// A host doing what the call screen does: the queue at (W / 2, 50), shown.
class ZVGiftSendViewTest : public zvtest::PlatformTest {
  protected:
    ZVGiftSendViewTest() {
        // The queue is detached from wherever create placed it and added to the host's view before
        // show().
        queue->removeFromSuperview();
        host->view()->addSubview(queue);
        queue->show();
        window.runUntilIdle();
    }
    void advance(double seconds) { window.advance(seconds); }
    // Where the eye sees the banner's centre, dt from now.
    double centreX(double dt = 0) const {
        // Reads the presentation value rather than the model value, so positions during an
        // animation can be sampled.
        return std::get<gfx::Point>(
                   queue->layer()->presentationValueAt("position", time.now() + dt))
            .x;
    }
    std::string shown() const {
        return queue->isHidden()
                   ? std::string("(hidden)")
                   : queue->labelSendInfo()->text() + " X" + queue->labelNum()->text();
    }

    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }

    zvtest::NamedImages images;
    std::shared_ptr<wallettest::HostScreen> host = std::make_shared<wallettest::HostScreen>();
    ui::testing::TestWindow window{host};
    // Created with no records and the anchor point, so it starts hidden at y 50.
    std::shared_ptr<ZVGiftSendView> queue = ZVGiftSendView::create({}, {kAnchorX, 50});
};

TEST_F(ZVGiftSendViewTest, HistorySlidesInHoldsAndOutRecordByRecordOnce) {
    EXPECT_TRUE(queue->isHidden()) << "an empty history shows nothing";

    queue->updateGiftSendModels({giftSend(1, 3, "玫瑰"), giftSend(2, 7, "钻石")});
    EXPECT_EQ(shown(), "送 玫瑰 X3");
    EXPECT_EQ(queue->frame().origin.y, 50);
    EXPECT_DOUBLE_EQ(centreX(), kAnchorX + kWidth) << "enters from the right";
    EXPECT_GT(centreX(0.1), kAnchorX);
    EXPECT_LT(centreX(0.1), kAnchorX + kWidth);
    // Trace: the slide-in ends by 0.2 s, the banner holds through 1.75 s, and by 1.9 s it is
    // moving left; so at 1.95 s the first banner still shows and at 2.05 s the second one does.
    advance(0.2);
    for (double held : {0.0, 0.8, 1.55}) EXPECT_DOUBLE_EQ(centreX(held), kAnchorX) << held;
    EXPECT_LT(centreX(1.7), kAnchorX) << "leaves to the left";
    EXPECT_GT(centreX(1.7), kAnchorX - kWidth);
    advance(1.75);
    EXPECT_EQ(shown(), "送 玫瑰 X3");
    advance(0.1);
    EXPECT_EQ(shown(), "送 钻石 X7");
    EXPECT_EQ(queue->index(), 1);
    advance(0.2);
    EXPECT_DOUBLE_EQ(centreX(), kAnchorX);
    advance(2);
    EXPECT_EQ(shown(), "(hidden)");
    EXPECT_EQ(queue->index(), 2);

    // Once the history has played, a new list is expected to leave the stored records and the
    // hidden view unchanged.
    queue->updateGiftSendModels({giftSend(3, 1, "火箭")});
    advance(1);
    EXPECT_EQ(shown(), "(hidden)");
    EXPECT_EQ(queue->giftSendModels().size(), 2u);
}

// Rose sends merge 1, 1+10=11 and 11+88=99. A diamond send starts its own banner, and the next
// rose send starts again at 4 because a different gift came between. The view hides just over four
// seconds after the last send, and indexAdd ends at 5, one per send.
TEST_F(ZVGiftSendViewTest, SendsOfOneGiftMergeWhileTheyLingerAndTheViewHidesAfter) {
    struct Send {
        long long giftId, num;
        const char* banner;
    };
    const std::vector<Send> sends{
        {1, 1, "送 玫瑰 X1"}, {1, 10, "送 玫瑰 X11"}, {1, 88, "送 玫瑰 X99"},
        {2, 5, "送 钻石 X5"}, {1, 4, "送 玫瑰 X4"},
    };
    for (const auto& s : sends) {
        queue->addGiftSendModel(giftSend(s.giftId, s.num, s.giftId == 1 ? "玫瑰" : "钻石"));
        window.runUntilIdle();
        EXPECT_EQ(shown(), s.banner);
        EXPECT_DOUBLE_EQ(centreX(), kAnchorX) << s.banner << " stands at once";
        EXPECT_TRUE(queue->isWaitingAdd());
        advance(1);
    }
    // The linger fades the whole view towards 0.1.
    EXPECT_DOUBLE_EQ(queue->alpha(), 0.1);
    const double faded =
        std::get<double>(queue->layer()->presentationValueAt("opacity", time.now()));
    EXPECT_LT(faded, 1.0);
    EXPECT_GT(faded, 0.1);
    advance(2.9);
    EXPECT_EQ(shown(), "送 玫瑰 X4");
    advance(0.2);
    EXPECT_EQ(shown(), "(hidden)");
    EXPECT_DOUBLE_EQ(queue->alpha(), 1.0);
    EXPECT_FALSE(queue->isShowAdd());
    EXPECT_EQ(queue->indexAdd(), 5);
}

// A send at 1 s cuts the first history banner without advancing the index. About four seconds
// later that banner replays from the right at full alpha with countAdd reset. A second rocket send
// then shows X2, not X7, because the replayed history banner came between.
TEST_F(ZVGiftSendViewTest, ASendCutsAHistoryBannerWhichPlaysAgainWithItsOwnCount) {
    queue->updateGiftSendModels({giftSend(1, 3, "玫瑰"), giftSend(2, 7, "钻石")});
    advance(1);
    queue->addGiftSendModel(giftSend(9, 5, "火箭"));
    window.runUntilIdle();
    EXPECT_EQ(shown(), "送 火箭 X5");
    EXPECT_EQ(queue->index(), 0) << "a cut history banner does not advance";

    advance(4.01);
    EXPECT_EQ(shown(), "送 玫瑰 X3") << "the cut banner again";
    EXPECT_DOUBLE_EQ(queue->alpha(), 1.0);
    EXPECT_GT(centreX(), kAnchorX) << "from its start";
    EXPECT_EQ(queue->countAdd(), 0);

    advance(1);
    queue->addGiftSendModel(giftSend(9, 2, "火箭"));
    window.runUntilIdle();
    EXPECT_EQ(shown(), "送 火箭 X2") << "no merge across a history banner";

    advance(4.01);
    EXPECT_EQ(shown(), "送 玫瑰 X3");
    advance(2);
    EXPECT_EQ(shown(), "送 钻石 X7");
    advance(2);
    EXPECT_EQ(shown(), "(hidden)");
}

TEST_F(ZVGiftSendViewTest, Screenshots) {
    const std::string avatar = wallettest::pictureUrl("headpic_default");
    const std::string rose = wallettest::pictureUrl("colorgift_01");
    // Both live sends use the same gift, so they merge into one banner: 10 + 88 shows X98.
    auto model = [&](long long num, const std::string& nick) {
        auto m = giftSend(1, num, "玫瑰", nick);
        m->avatarUrl = avatar;
        m->imgUrl = rose;
        return m;
    };
    queue->updateGiftSendModels({model(3, "晚风")});
    advance(1);
    shoot("gift_banner_history.png");
    queue->addGiftSendModel(model(10, "小鹿"));
    window.runUntilIdle();
    queue->addGiftSendModel(model(88, "小鹿"));
    window.runUntilIdle();
    EXPECT_EQ(shown(), "送 玫瑰 X98");
    // Sets alpha to 1 without animation so the linger fade does not dim the screenshot.
    ui::View::performWithoutAnimation([&] { queue->setAlpha(1); });
    shoot("gift_banner_merged.png");
}

}  // namespace
