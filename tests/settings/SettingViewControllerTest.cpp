/*
 * Tests the settings menu: its rows follow the server-control switch in ZVConfig, and each row
 * opens its screen. It also tests the cache row's size display and clearing, and the sign-out
 * confirmation. The fixture signs in as account 42, and open sets the switch before the menu is
 * made and pushed. The destructor turns the switch off because the config is shared and would
 * otherwise carry into later tests.
 */
#include "settings/SettingViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/ZVConfig.h"
#include "app/ZVDirectoryManager.h"
#include "paid/ZVMyMembershipCardsViewController.h"
#include "platform/ui/Label.h"
#include "settings/FeedbackViewController.h"
#include "tests/settings/SignInTestSupport.h"
#include "ui/AboutViewController.h"
#include "wallet/ZVBindAlipayAccountViewController.h"
#include "wallet/ZVIncomeViewController.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

using namespace signintest;

class SettingViewControllerTest : public SignInScreenTest {
  protected:
    SettingViewControllerTest() { signIn(accounttest::accountData(42, "tok42", "lc42")); }
    ~SettingViewControllerTest() override {
        ZVConfig::sharedConfig().setIsServerControlOpen(false);
    }

    std::shared_ptr<SettingViewController> open(bool switchOn) {
        ZVConfig::sharedConfig().setIsServerControlOpen(switchOn);
        auto menu = std::make_shared<SettingViewController>();
        push(menu);
        return menu;
    }
    std::shared_ptr<ui::TableViewCell> row(const std::shared_ptr<SettingViewController>& menu,
                                           long index) {
        // Draining the loop first lets the table lay out its cells, so cellForRowAtIndexPath finds
        // them.
        window.runUntilIdle();
        return menu->tableView()->cellForRowAtIndexPath({0, index});
    }
    std::vector<std::string> titles(const std::shared_ptr<SettingViewController>& menu) {
        std::vector<std::string> out;
        for (long i = 0; i < menu->tableView()->numberOfRowsInSection(0); ++i)
            out.push_back(row(menu, i)->textLabel()->text());
        return out;
    }
    std::string cacheDetail(const std::shared_ptr<SettingViewController>& menu) {
        // getIndex maps the row id to its place in the current list: 5 with the switch on and 3
        // with it off.
        return row(menu, menu->getIndex(SettingViewController::kRowClearCache))
            ->detailTextLabel()
            ->text();
    }
    // A cache file of the size in the image cache.
    void cacheBytes(std::size_t bytes) {
        const auto path = ZVDirectoryManager::sharedDirectoryManager().imageCacheNewFile(true);
        // The file holds the given number of 'x' bytes, so the counted size is known exactly.
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    }
};

TEST_F(SettingViewControllerTest, RowsFollowTheServerSwitchAndOnlyTheCacheRowLacksTheArrow) {
    struct Case {
        bool on;
        std::vector<std::string> titles;
    } cases[] = {
        {true,
         {"会员卡", "我的收益", "充值", "绑定支付宝", "意见反馈", "清理缓存", "关于我们",
          "退出登录"}},
        {false, {"会员卡", "充值", "意见反馈", "清理缓存", "关于我们", "退出登录"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on);
        auto menu = open(c.on);
        EXPECT_EQ(menu->title(), "系统设置");
        EXPECT_EQ(titles(menu), c.titles);
        for (long i = 0; i < static_cast<long>(c.titles.size()); ++i) {
            const bool cacheRow = c.titles[i] == "清理缓存";
            EXPECT_EQ(row(menu, i)->accessoryType() == ui::TableViewCellAccessoryType::None,
                      cacheRow)
                << c.titles[i];
            EXPECT_DOUBLE_EQ(row(menu, i)->frame().height(), 60);
        }
        if (c.on) {
            settleScreen();
            shoot("settings_menu.png");
        }
        // Each case pops back to the root so the next menu is the only one pushed.
        nav->popToRootViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(SettingViewControllerTest, EachRowPushesItsScreen) {
    struct Case {
        const char* title;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> is;
    } cases[] = {
        {"会员卡",
         [](auto& s) { return !!std::dynamic_pointer_cast<ZVMyMembershipCardsViewController>(s); }},
        {"我的收益",
         [](auto& s) { return !!std::dynamic_pointer_cast<ZVIncomeViewController>(s); }},
        {"充值", [](auto& s) { return !!std::dynamic_pointer_cast<ZVPurchaseViewController>(s); }},
        {"绑定支付宝",
         [](auto& s) { return !!std::dynamic_pointer_cast<ZVBindAlipayAccountViewController>(s); }},
        {"意见反馈",
         [](auto& s) { return !!std::dynamic_pointer_cast<FeedbackViewController>(s); }},
        {"关于我们", [](auto& s) { return !!std::dynamic_pointer_cast<AboutViewController>(s); }},
    };
    // The binding screen asks for the bound account: an answer, not an alert over the next tap.
    server.on("POST", "/wealth/boundAlipayAccountInfo",
              zvtest::FixtureReply::json(accounttest::okReply(accounttest::json::object())));
    auto menu = open(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto all = titles(menu);
        // The index is found by title because rows move when the switch changes.
        const long index = std::find(all.begin(), all.end(), c.title) - all.begin();
        ASSERT_TRUE(window.tap(row(menu, index)));
        window.advance(1);
        EXPECT_TRUE(c.is(top()));
        // Returning to the menu, not the root, lets the same menu serve every case.
        nav->popToViewController(menu, false);
        window.runUntilIdle();
    }
}

TEST_F(SettingViewControllerTest, CacheRowShowsTheSizeAndClearingEvenDuringTheFirstCount) {
    // 1572864 bytes is 1.5 × 1048576, shown as "1.50MB". A missing size shows empty, while a
    // cleared cache later shows "0.0MB".
    EXPECT_EQ(SettingViewController::byteToString(1572864), "1.50MB");
    EXPECT_EQ(SettingViewController::byteToString(std::nullopt), "");
    cacheBytes(1572864);
    ZVConfig::sharedConfig().setIsServerControlOpen(false);
    auto menu = std::make_shared<SettingViewController>();
    // Loading the view without pushing starts the first count, whose answer needs the main queue.
    menu->view();
    // Asked before the first count has answered (its answer needs the main
    // queue): the clear waits for it, then runs.
    EXPECT_FALSE(menu->cacheSize());
    menu->onClearCache();
    EXPECT_TRUE(overlayShown(menu->view()));
    push(menu);
    // The clear ends with the size at zero and the overlay gone.
    ASSERT_TRUE(waitFor([&] { return menu->cacheSize() == 0u; }));
    window.advance(1);
    EXPECT_EQ(cacheDetail(menu), "0.0MB");
    EXPECT_FALSE(overlayShown(menu->view()));

    nav->popToRootViewController(false);
    // The second half checks the normal path: a fresh menu counts the new 1.5 MB file and shows
    // it.
    cacheBytes(1572864);
    menu = open(false);
    ASSERT_TRUE(waitFor([&] { return menu->cacheSize().has_value(); }));
    window.runUntilIdle();
    EXPECT_EQ(cacheDetail(menu), "1.50MB");
}

TEST_F(SettingViewControllerTest, SignOutAsksFirstAndLeavesTheMenu) {
    auto menu = open(false);
    ASSERT_TRUE(window.tapText("退出登录"));
    auto sheet = window.visibleAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, "确认退出？");
    EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"退出", "取消"}));
    // Button 1 is "取消", which leaves the user signed in and the menu on top. Button 0 below signs
    // out and returns to the root.
    sheet->pressButton(1);
    window.advance(1);
    EXPECT_TRUE(manager().isLogined());
    EXPECT_EQ(top(), menu);

    ASSERT_TRUE(window.tapText("退出登录"));
    window.visibleAlert()->pressButton(0);
    window.advance(1);
    EXPECT_FALSE(manager().isLogined());
    EXPECT_EQ(top(), root);

    // Signed out, the row does nothing.
    menu = open(false);
    // Earlier alerts are cleared so that finding none proves this tap raised no confirmation.
    ui::testing::clearShownAlerts();
    ASSERT_TRUE(window.tapText("退出登录"));
    window.advance(1);
    EXPECT_FALSE(window.visibleAlert());
    EXPECT_EQ(top(), menu);
}

}  // namespace
