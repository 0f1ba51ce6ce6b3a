/*
 * Drives the gift panel in a test window against a scripted server: each test builds the panel
 * over a host screen, waits for the gift catalogue and the balance, then taps, drags and scrolls
 * it. It then checks the tiles, the donation requests sent and the banner queue. The fixture signs
 * in a user, scripts default balance and donation replies, counts notifications asking to open the
 * purchase screen, and gives every panel the same send queue through open(). Some states are also
 * saved as screenshots.
 */
#include "wallet/ZVGiftView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"
#include "tests/wallet/WalletTestSupport.h"
#include "ui/TSMessage.h"
#include "ui/TSMessageView.h"
#include "wallet/ZVGiftItemView.h"
#include "wallet/ZVGiftSendView.h"
#include "wallet/ZVIAPHelper.h"

namespace {

using namespace accounttest;
using zvtest::FixtureReply;

// Names repeat every five gifts, so gift i is named kGiftNames[i % 5]; gift 5000 gets the first
// name again.
const char* const kGiftNames[] = {"玫瑰", "钻戒", "跑车", "火箭", "城堡"};

// Builds count gifts with ids from 101, prices (i + 1) * 10 and unit 1, all sharing one picture;
// for i = 5000 this gives id 5101 and price 50010, which the far-scroll test reads back, and count
// 0 gives an empty array.
json catalogue(std::size_t count) {
    json gifts = json::array();
    const std::string picture = wallettest::pictureUrl("colorgift_01");  // writes the file
    for (std::size_t i = 0; i < count; ++i)
        gifts.push_back({{"id", 101 + i},
                         {"name", kGiftNames[i % 5]},
                         {"imgUrl", picture},
                         {"price", (i + 1) * 10},
                         {"unit", 1}});
    return gifts;
}

// A host doing what the call screen does with the panel and the queue.
class ZVGiftViewTest : public AccountTest {
  protected:
    // Each test starts with no queued messages or shown alerts, user 8001 signed in with a balance
    // of 120, and donations accepted; the observer counts requests to open the recharge screen in
    // opened.
    ZVGiftViewTest() {
        TSMessage::reset();
        ui::testing::clearShownAlerts();
        signIn(
            accountData(8001, "tok+en/8001=", "m8001", {{"nickName", "小鹿"}, {"avatarUrl", ""}}));
        server.on("POST", "/wealth/detail",
                  FixtureReply::json(okReply({{"mq", 120}, {"sq", 0}, {"historyGotSq", 0}})));
        server.on("POST", "/giftDonation", FixtureReply::json(okReply(json::object())));
        purchases = foundation::NotificationCenter::defaultCenter().addObserver(
            kZVOpenPurchaseNotification, {}, [this](const foundation::Notification&) { ++opened; });
        // The send queue is on the host view before any panel exists, so every panel in a test
        // feeds the same banner.
        host->view()->addSubview(queue);
        queue->show();
    }
    // Clears messages and alerts again so nothing left by one test reaches the next.
    ~ZVGiftViewTest() override {
        TSMessage::reset();
        ui::testing::clearShownAlerts();
    }

    // Opens the panel as the call screen's gift button does, once the catalogue came.
    std::shared_ptr<ZVGiftView> open(json gifts, ZVNumberField eventId = 77) {
        // A null catalogue scripts an error reply instead of an empty list, so the panel meets a
        // failed fetch.
        if (gifts.is_null())
            server.on("GET", "/api/gifts", FixtureReply::json(errorReply(-1, "维护中")));
        else
            server.on("GET", "/api/gifts", FixtureReply::json(okReply(gifts)));
        const gfx::Rect b = host->view()->bounds();
        // The panel starts just below the bottom edge and slides up by its own height over 0.3 s;
        // the advance at the end lets the slide finish, which is why its top ends at 667 minus the
        // panel height.
        auto panel = ZVGiftView::create({0, b.size.height, b.size.width, ZVGiftView::height()},
                                        eventId, 9001);
        host->view()->addSubview(panel);
        ui::View::animate(
            0.3, [&] { panel->setFrame(panel->frame().offsetBy(0, -ZVGiftView::height())); });
        panel->setGiftSendView(queue);
        // The panel is built and shows the default balance of 120 before any test acts, so later
        // balance checks start from a known value.
        EXPECT_TRUE(waitFor([&] { return panel->isBuilt(); }));
        EXPECT_TRUE(waitFor([&] { return panel->labelBean()->text() == "Mibble：120"; }));
        window.advance(0.3);
        return panel;
    }
    bool tapSend() { return window.tapText("赠送"); }
    // Waits until at least count donations reached the server and returns all of them, oldest
    // first, so at(1) is the second send.
    std::vector<zvtest::FixtureRequest> sendsAfter(std::size_t count) {
        EXPECT_TRUE(waitFor([&] { return sent("/giftDonation").size() >= count; }));
        return sent("/giftDonation");
    }
    // The title of the newest queued message, or an empty string when none is queued.
    std::string topMessage() const {
        const auto& q = TSMessage::queuedMessages();
        return q.empty() ? std::string() : q.back()->title().value_or("");
    }
    void shoot(const std::string& name) { wallettest::shoot(window, home.path(), name); }

    zvtest::NamedImages images;
    // The screen that holds the panel and the queue; its view is 667 points tall, as the four-tile
    // test expects.
    std::shared_ptr<wallettest::HostScreen> host = std::make_shared<wallettest::HostScreen>();
    ui::testing::TestWindow window{host};
    std::shared_ptr<ZVGiftSendView> queue = ZVGiftSendView::create({}, {375.0 / 2, 50});
    // Keeps the purchase-notification observer registered for the test; opened counts its
    // deliveries.
    foundation::NotificationCenter::Token purchases;
    int opened = 0;
};

// A balance missing from the reply reads 0 and a gift without a price shows
// no price: nothing on the panel reads "(null)".
TEST_F(ZVGiftViewTest, AMissingBalanceOrPriceNeverShowsNull) {
    // once overrides only the first balance reply, and that reply lacks mq, so the panel's query
    // at build time gets no balance.
    server.once("POST", "/wealth/detail", FixtureReply::json(okReply({{"sq", 0}})));
    json gifts = catalogue(2);
    gifts[1].erase("price");
    server.on("GET", "/api/gifts", FixtureReply::json(okReply(gifts)));
    const gfx::Rect b = host->view()->bounds();
    // Placed straight at its resting frame, with no slide, because this test builds the panel
    // itself instead of calling open().
    auto panel = ZVGiftView::create(
        {0, b.size.height - ZVGiftView::height(), b.size.width, ZVGiftView::height()}, 77, 9001);
    host->view()->addSubview(panel);
    panel->setGiftSendView(queue);
    // Also waits for the balance request, so the label check below reads the answer to the reply
    // without mq and not the default.
    ASSERT_TRUE(waitFor([&] { return panel->isBuilt() && !sent("/wealth/detail").empty(); }));
    ASSERT_TRUE(waitFor([&] { return panel->labelBean()->text() == "Mibble：0"; }));
    window.runUntilIdle();
    auto tiles = window.findViews<ZVGiftItemView>();
    ASSERT_EQ(tiles.size(), 2u);
    for (const auto& tile : tiles) {
        SCOPED_TRACE(tile->priceLabel()->text());
        // A price label is hidden exactly when it holds only the unit, which is the case for the
        // gift whose price was erased.
        EXPECT_EQ(tile->priceLabel()->isHidden(), tile->priceLabel()->text() == "Mibble");
    }
    EXPECT_FALSE(window.findView<ui::Label>(
        [](ui::Label& l) { return l.text().find("(null)") != std::string::npos; }));
    shoot("gift_panel_missing_values.png");
}

TEST_F(ZVGiftViewTest, FourTilesAcrossTheFifthByScrollingAndTheDefaultSend) {
    auto panel = open(catalogue(5));
    ASSERT_EQ(panel->giftItemViews().size(), 5u);
    EXPECT_EQ(panel->frame().origin.y, 667 - ZVGiftView::height());
    // A tile counts as visible only if its whole frame lies inside the row's bounds, which move
    // with the scroll offset.
    auto inView = [&](std::size_t i) {
        const gfx::Rect tile = panel->giftItemViews()[i]->frame();
        const gfx::Rect seen = panel->giftRow()->bounds();
        return tile.minX() >= seen.minX() && tile.maxX() <= seen.maxX();
    };
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(inView(i)) << i;
    EXPECT_FALSE(inView(4));
    // The first gift is chosen by default, so a send with no tap sends gift 101.
    EXPECT_TRUE(panel->giftItemViews()[0]->selected());

    ASSERT_TRUE(tapSend());
    auto first = sendsAfter(1).at(0).form;
    EXPECT_EQ(first["receiverUid"], "9001");
    EXPECT_EQ(first["giftId"], "101");
    EXPECT_EQ(first["num"], "1");
    EXPECT_EQ(first["relatedId"], "77");

    // Starts the drag at a point inside the row, converted to window coordinates; dragging 200
    // points left and advancing a second lets the scroll come to rest with the fifth tile in view.
    const gfx::Point row = panel->giftRow()->convertPointToView({300, 58}, window.window().get());
    ASSERT_TRUE(window.drag(row, {row.x - 200, row.y}));
    window.advance(1);
    EXPECT_TRUE(inView(4)) << "reached by scrolling";
    ASSERT_TRUE(window.tap(panel->giftItemViews()[4]));
    ASSERT_TRUE(tapSend());
    EXPECT_EQ(sendsAfter(2).at(1).form["giftId"], "105");
}

TEST_F(ZVGiftViewTest, AHugeCatalogueShowsOnlyTheTilesOnScreenAndSendsTheChosenGift) {
    auto panel = open(catalogue(10000));
    auto shownIds = [&] {
        std::vector<long long> ids;
        for (const auto& tile : panel->giftItemViews()) ids.push_back(tile->giftId().value_or(0));
        return ids;
    };
    // Of 10000 gifts only five tiles exist, and they show the first five ids.
    EXPECT_EQ(shownIds(), (std::vector<long long>{101, 102, 103, 104, 105}));
    ASSERT_TRUE(window.tap(panel->giftItemViews()[1]));

    // Far along the row the same few tiles show the gifts at that place.
    const double step =
        panel->giftItemViews()[1]->frame().minX() - panel->giftItemViews()[0]->frame().minX();
    // step is the distance between two tile origins; an offset half a step past 5000 steps makes
    // the first tile show gift index 5000, which is id 5101, named kGiftNames[0] and priced 5001 *
    // 10 = 50010.
    panel->giftRow()->setContentOffset({8 + (5000 + 0.5) * step, 0});
    EXPECT_EQ(shownIds(), (std::vector<long long>{5101, 5102, 5103, 5104, 5105}));
    EXPECT_EQ(panel->giftItemViews()[0]->nameLabel()->text(), kGiftNames[5000 % 5]);
    EXPECT_EQ(panel->giftItemViews()[0]->priceLabel()->text(), "50010Mibble");
    // Selection belongs to the chosen gift and not to a tile, so far along the row no reused tile
    // shows as selected.
    for (const auto& tile : panel->giftItemViews()) EXPECT_FALSE(tile->selected());
    // The row never holds more than eight subviews, so tiles are reused and not made one per gift.
    EXPECT_LE(panel->giftRow()->subviews().size(), 8u);
    shoot("gift_panel_far_along.png");

    // The chosen gift is sent though its tile now shows another.
    ASSERT_TRUE(tapSend());
    EXPECT_EQ(sendsAfter(1).at(0).form["giftId"], "102");
    // Back at the start, the tile showing gift 102 is selected again.
    panel->giftRow()->setContentOffset({0, 0});
    EXPECT_TRUE(panel->giftItemViews()[1]->selected());
    EXPECT_FALSE(panel->giftItemViews()[0]->selected());
}

TEST_F(ZVGiftViewTest, WithoutAnEventNoRelatedIdIsSent) {
    // With no event id the relatedId field is left out of the form entirely, not sent empty.
    open(catalogue(2), std::nullopt);
    ASSERT_TRUE(tapSend());
    EXPECT_FALSE(sendsAfter(1).at(0).form.contains("relatedId"));
}

TEST_F(ZVGiftViewTest, TheChosenCountIsSentAndKeptAndATileTapClosesTheMenu) {
    auto panel = open(catalogue(3));
    auto menu = panel->viewCountMenu();
    // The count menu opens 0.1 s after the tap, so it is still hidden right after it.
    ASSERT_TRUE(window.tap(panel->labelCount()));
    EXPECT_TRUE(menu->isHidden()) << "appears when the 0.1 s are over";
    window.advance(0.11);
    EXPECT_FALSE(menu->isHidden());
    // The arrow points down while the menu is open and up once it closes.
    EXPECT_EQ(panel->imageViewPopupIcon()->image(), gfx::Image::named("triangle_down"));
    shoot("gift_panel_count_menu.png");

    ASSERT_TRUE(window.tapText("520"));
    window.advance(0.11);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_EQ(panel->labelCount()->text(), "520");
    EXPECT_EQ(panel->imageViewPopupIcon()->image(), gfx::Image::named("triangle_up"));
    ASSERT_TRUE(tapSend());
    // The chosen count stays for later sends until it is changed, so both sends carry 520.
    EXPECT_EQ(sendsAfter(1).at(0).form["num"], "520");
    ASSERT_TRUE(tapSend());
    EXPECT_EQ(sendsAfter(2).at(1).form["num"], "520");

    ASSERT_TRUE(window.tap(panel->labelCount()));
    window.advance(0.11);
    ASSERT_FALSE(menu->isHidden());
    // A tile tap while the menu is open selects that tile and also closes the menu.
    ASSERT_TRUE(window.tap(panel->giftItemViews()[1]));
    window.advance(0.11);
    EXPECT_TRUE(menu->isHidden());
    std::vector<bool> selected;
    for (auto& tile : panel->giftItemViews()) selected.push_back(tile->selected());
    EXPECT_EQ(selected, (std::vector<bool>{false, true, false}));
}

TEST_F(ZVGiftViewTest, QuickSendsEachSendAndMergeIntoOneBanner) {
    open(catalogue(3));
    ASSERT_TRUE(tapSend());
    ASSERT_TRUE(tapSend());
    // Each quick send makes its own request and its own queue model, and the balance is asked
    // again after each, so there are three balance requests in all.
    EXPECT_TRUE(waitFor([&] { return queue->giftSendAddModels().size() == 2; }));
    EXPECT_EQ(sent("/giftDonation").size(), 2u);
    EXPECT_TRUE(waitFor([&] { return sent("/wealth/detail").size() == 3; }))
        << "once when built, once per send";
    window.runUntilIdle();
    // The queue merges two sends of the same gift into one banner counting 2, under the signed-in
    // user's nickname and the first gift's name.
    EXPECT_EQ(queue->labelNum()->text(), "2");
    EXPECT_EQ(queue->labelNickName()->text(), "小鹿");
    EXPECT_EQ(queue->labelSendInfo()->text(), "送 玫瑰");
    shoot("gift_panel_sent_banner.png");
}

TEST_F(ZVGiftViewTest, RefusalsOfferRechargeOrShowTheirText) {
    auto panel = open(catalogue(1));
    // Code -5000 leads to the recharge alert; the loop presses its first button, then its second,
    // and only the second raises opened.
    server.on("POST", "/giftDonation", FixtureReply::json(errorReply(-5000, "余额不足")));
    for (std::size_t button : {0u, 1u}) {
        ASSERT_TRUE(tapSend());
        ASSERT_TRUE(waitFor([&] { return bool(window.visibleAlert()); }));
        auto alert = window.visibleAlert();
        EXPECT_EQ(alert->title, "余额不足");
        EXPECT_EQ(alert->message, "当前Mibble余额不足，充值后可以继续送");
        EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "充值"}));
        ASSERT_TRUE(window.pressAlertButton(button));
        window.advance(0.5);
        EXPECT_EQ(opened, int(button)) << "only 充值 opens the recharge screen";
    }
    // Any other refusal shows the reply's own text as a message and adds nothing to the banner
    // queue.
    server.on("POST", "/giftDonation", FixtureReply::json(errorReply(-7, "礼物已下架")));
    ASSERT_TRUE(tapSend());
    EXPECT_TRUE(waitFor([&] { return topMessage() == "礼物已下架"; }));
    EXPECT_TRUE(queue->giftSendAddModels().empty());

    // The recharge button, and a purchase coming to an end, refresh the balance.
    ASSERT_TRUE(window.tapText("充值"));
    EXPECT_EQ(opened, 2);
    server.on("POST", "/wealth/detail",
              FixtureReply::json(okReply({{"mq", 720}, {"sq", 0}, {"historyGotSq", 0}})));
    // The balance reply now says 720; the purchase notification makes the panel ask again and show
    // it, even with the transationState value 2 that the helper posts for a cancelled purchase.
    foundation::NotificationCenter::defaultCenter().post(
        IAPHelperProductPurchasedNotification, {},
        {{"productIdentifier", "com.zorvel.zorvelapp.d600"}, {"transationState", 2}});
    EXPECT_TRUE(waitFor([&] { return panel->labelBean()->text() == "Mibble：720"; }));
}

TEST_F(ZVGiftViewTest, WithoutGiftsThePanelStillSendsNothingAndCloses) {
    // Runs once with an empty catalogue and once with a failed fetch; both must give a panel with
    // no tiles that refuses to send.
    for (json gifts : {json::array(), json()}) {
        // Cleared each round so topMessage reads this round's message and not the previous one.
        TSMessage::reset();
        auto panel = open(gifts);
        EXPECT_TRUE(panel->giftItemViews().empty());
        ASSERT_TRUE(tapSend());
        EXPECT_EQ(topMessage(), "请选择礼物");
        EXPECT_TRUE(sent("/giftDonation").empty());

        // Closing moves the frame one panel height lower at once, but removes the panel from its
        // superview only after the 0.3 s slide ends.
        const double top = panel->frame().origin.y;
        ASSERT_TRUE(window.tapText("关闭"));
        EXPECT_EQ(panel->frame().origin.y, top + ZVGiftView::height());
        EXPECT_TRUE(panel->superview());
        window.advance(0.31);
        EXPECT_FALSE(panel->superview());
    }
}

}  // namespace
