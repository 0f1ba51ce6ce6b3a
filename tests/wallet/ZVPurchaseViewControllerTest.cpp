/*
 * Tests the recharge screen against a sandbox store and a local fixture server. The fixture lists
 * four sandbox products out of price order, signs in as uid 8001 and answers balance queries with
 * 100. It accepts /iapVerify only with a sandbox receipt signed by the test keys. A SandboxStore
 * is installed as the default payment queue with the IAP helper singleton as its observer, and the
 * destructor undoes both. The tests present or push the screen, wait for products, read cells in
 * on-screen order, and follow the balance, a purchase, a cancel, the history page's query and the
 * voice-forbid counter.
 */
#include "wallet/ZVPurchaseViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ZVBaseNavigationController.h"
#include "messaging/ZVMessageManager.h"
#include "platform/kits/store/SandboxStore.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WebView.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/SandboxReceiptCheck.h"
#include "tests/ui/ViewsTestSupport.h"
#include "tests/wallet/WalletTestSupport.h"
#include "ui/StaticHtmlViewController.h"
#include "ui/UIColor+Hex.h"
#include "wallet/ZVIAPHelper.h"
#include "wallet/ZVPurchaseCell.h"

namespace {

using namespace accounttest;
using zvtest::FixtureReply;

// Builds a successful balance reply with mq as given and the other two fields zero. The label
// shows mq, so 100 reads "我的Mibble：100".
std::string wealthReply(long long mibble) {
    return okReply({{"mq", mibble}, {"sq", 0}, {"historyGotSq", 0}});
}

class ZVPurchaseViewControllerTest : public AccountTest {
  protected:
    ZVPurchaseViewControllerTest() {
        ui::testing::clearShownAlerts();
        setSetting("store_sandbox_key", zvtest::kTestSandboxStoreKey);
        // Pointing static pages at the fixture server lets the history test read that page's
        // request.
        setSetting("static_page_host", server.hostAndPort());
        // Not in price order, as a store may answer.
        setSetting("store_sandbox_products",
                   "com.zorvel.zorvelapp.d6000|600 Mibble|60;"
                   "com.zorvel.zorvelapp.d600|60 Mibble|6;"
                   "com.zorvel.zorvelapp.d649800|64980 Mibble|6498;"
                   "com.zorvel.zorvelapp.d3000|300 Mibble|30");
        // The token holds +, / and =, which change meaning in a URL query. The history test checks
        // that they arrive unchanged.
        signIn(accountData(8001, "tok+en/8001=", "m8001"));
        // on, unlike once, answers every balance query until it is replaced, which lets the tests
        // count queries.
        server.on("POST", "/wealth/detail", FixtureReply::json(wealthReply(100)));
        server.handle(
            "POST", "/iapVerify",
            zvtest::requireSandboxReceipt(zvtest::kTestSigningSecret, zvtest::kTestSandboxStoreKey,
                                          FixtureReply::json(R"({"status": 0})")));
        store = std::make_shared<kits::SandboxStore>();
        kits::PaymentQueue::setDefaultQueue(store);
        // The destructor removes this observer before clearing the default queue, so the singleton
        // never outlives the fixture as an observer.
        store->addTransactionObserver(ZVIAPHelper::sharedInstance().weak_from_this());
        // Taken before the screen appears. Tests expect one more while it is shown and this value
        // again after it leaves.
        forbidBefore = ZVMessageManager::sharedInstance().voiceForbitCount();
    }
    ~ZVPurchaseViewControllerTest() override {
        store->removeTransactionObserver(&ZVIAPHelper::sharedInstance());
        kits::PaymentQueue::setDefaultQueue(nullptr);
        ui::testing::clearShownAlerts();
    }

    // Cells are sorted by their top edge so the order matches the screen rather than the view
    // tree. Passing true returns the prices and false the titles.
    std::vector<std::string> column(bool prices) {
        std::vector<std::string> out;
        auto cells = window.findViews<ZVPurchaseCell>();
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
            return a->frame().minY() < b->frame().minY();
        });
        for (auto& cell : cells)
            out.push_back((prices ? cell->labelPrice() : cell->labelTitle())->text());
        return out;
    }
    // Prefers the attributed text and falls back to plain text when the label has none.
    std::string balance() const {
        const auto& text = screen->labelBean()->attributedText();
        return text ? text->string() : screen->labelBean()->text();
    }
    // products() turns from nullopt to a list once the store answers, even an empty one. The extra
    // half second lets the table draw the cells.
    void waitForProducts() {
        ASSERT_TRUE(waitFor([&] { return screen->products().has_value(); }));
        window.advance(0.5);
    }
    void shoot(const std::string& name) { wallettest::shoot(window, home.path(), name); }

    zvtest::NamedImages images;
    std::shared_ptr<kits::SandboxStore> store;
    std::int64_t forbidBefore = 0;
    std::shared_ptr<wallettest::HostScreen> host = std::make_shared<wallettest::HostScreen>();
    std::shared_ptr<ui::NavigationController> hostNav =
        std::make_shared<ZVBaseNavigationController>(host);
    // Member order matters here: window is built from hostNav, which in turn wraps host, so both
    // must be declared above it.
    ui::testing::TestWindow window{hostNav};
    std::shared_ptr<ZVPurchaseViewController> screen = std::make_shared<ZVPurchaseViewController>();
};

TEST_F(ZVPurchaseViewControllerTest, PresentedItListsPacksCheapestFirstBuysAndShowsTheNewBalance) {
    auto nav = std::make_shared<ZVBaseNavigationController>(screen);
    host->presentViewController(nav, true);
    window.advance(0.5);
    EXPECT_EQ(screen->title(), "充值");
    // Showing the screen raises the voice-forbid count by one.
    EXPECT_EQ(ZVMessageManager::sharedInstance().voiceForbitCount(), forbidBefore + 1);
    waitForProducts();
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen->tableView()));
    // The titles read cheapest first although the settings list them as 600, 60, 64980 and 300.
    EXPECT_EQ(column(false),
              (std::vector<std::string>{"60 Mibble", "300 Mibble", "600 Mibble", "64980 Mibble"}));
    // Prices get two decimals and a thousands separator, so 6498 becomes ¥6,498.00.
    EXPECT_EQ(column(true), (std::vector<std::string>{"¥6.00", "¥30.00", "¥60.00", "¥6,498.00"}));
    ASSERT_TRUE(waitFor([&] { return balance() == "我的Mibble：100"; }));
    // The balance label has two colour runs: the first is grey a0a0a0 and the second is 191919.
    const auto& runs = screen->labelBean()->attributedText()->runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].attributes.foregroundColor, colorWithHexColorString("a0a0a0", 1));
    EXPECT_EQ(runs[1].attributes.foregroundColor, colorWithHexColorString("191919", 1));
    shoot("recharge_list.png");

    // Buying: the sandbox sheet, the receipt check, one balance query.
    server.on("POST", "/wealth/detail", FixtureReply::json(wealthReply(160)));
    // The 160 reply registered just above answers the query that follows the purchase of the
    // cheapest pack.
    ASSERT_TRUE(window.tapText("60 Mibble"));
    window.runUntilIdle();
    auto sheet = window.visibleAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, kits::SandboxStore::kSheetTitle);
    window.advance(0.3);
    shoot("recharge_sandbox_sheet.png");
    // Button 1 confirms the sheet. This leads to one receipt check for the d600 package and a
    // second balance query, whose 160 then shows.
    sheet->pressButton(1);
    ASSERT_TRUE(waitFor([&] { return balance() == "我的Mibble：160"; }));
    EXPECT_EQ(sent("/iapVerify").size(), 1u);
    EXPECT_EQ(sent("/iapVerify")[0].form["packageId"], "com.zorvel.zorvelapp.d600");
    EXPECT_EQ(sent("/wealth/detail").size(), 2u);

    // Cancelling the sheet refreshes too, without a receipt check.
    ASSERT_TRUE(window.tapText("300 Mibble"));
    window.runUntilIdle();
    ASSERT_TRUE(window.visibleAlert());
    // Button 0 cancels. The third balance query proves the refresh, while the verify count stays
    // at one.
    window.visibleAlert()->pressButton(0);
    ASSERT_TRUE(waitFor([&] { return sent("/wealth/detail").size() == 3; }));
    EXPECT_EQ(sent("/iapVerify").size(), 1u);

    // The history page gets the uid and the token intact.
    server.on(
        "GET", "/topUp/topUpHistory.html",
        FixtureReply::text("<html><title>明细</title><body>充值记录</body></html>", "text/html"));
    ASSERT_TRUE(window.tapText("明细"));
    window.advance(0.5);
    auto page = std::dynamic_pointer_cast<StaticHtmlViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "明细");
    ASSERT_TRUE(waitFor([&] { return !sent("/topUp/topUpHistory.html").empty(); }));
    // uid and token are read back from the request's query items.
    auto query = sent("/topUp/topUpHistory.html")[0].queryItems;
    EXPECT_EQ(query["uid"], "8001");
    EXPECT_EQ(query["token"], "tok+en/8001=");
    nav->popViewController(false);
    window.advance(0.5);

    // Tapping 返回 dismisses the whole presented stack, and the forbid count drops back.
    ASSERT_TRUE(window.tapText("返回"));
    window.advance(1);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_EQ(ZVMessageManager::sharedInstance().voiceForbitCount(), forbidBefore);
}

// A balance missing from the reply reads 0, not "(null)".
TEST_F(ZVPurchaseViewControllerTest, AMissingBalanceReadsZero) {
    // once means only the first balance query gets this reply without mq.
    server.once("POST", "/wealth/detail", FixtureReply::json(okReply({{"sq", 0}})));
    host->presentViewController(std::make_shared<ZVBaseNavigationController>(screen), true);
    window.advance(0.5);
    EXPECT_TRUE(waitFor([&] { return balance() == "我的Mibble：0"; })) << balance();
}

TEST_F(ZVPurchaseViewControllerTest, PushedItHasNoBackOfItsOwnAndAnEmptyStoreListsNothing) {
    // An empty product setting makes the store answer with an empty list rather than nothing.
    setSetting("store_sandbox_products", "");
    hostNav->pushViewController(screen, true);
    window.advance(0.5);
    EXPECT_FALSE(screen->navigationItem().leftBarButtonItem());
    EXPECT_EQ(ZVMessageManager::sharedInstance().voiceForbitCount(), forbidBefore + 1);
    waitForProducts();
    // The list is empty but present, so the wait ends and no progress HUD stays on the table.
    EXPECT_TRUE(screen->products()->empty());
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen->tableView()));
    EXPECT_TRUE(column(false).empty());
    hostNav->popViewController(true);
    window.advance(0.5);
    EXPECT_EQ(ZVMessageManager::sharedInstance().voiceForbitCount(), forbidBefore);
}

}  // namespace
