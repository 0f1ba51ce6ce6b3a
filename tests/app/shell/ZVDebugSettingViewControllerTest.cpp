/*
 * Tests the debug settings screen by pushing it onto a navigation controller inside a test window,
 * tapping its rows by their visible text and reading back each row's detail text. The host row
 * must flip the shared config's debug flag in both directions, and each tip row must clear the
 * hidden flag that local storage keeps for that tip. The fixture's members are initialised in
 * declaration order, so the screen and navigation controller exist before the window takes the
 * navigation controller.
 */
#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "app/ZVLocalStorage.h"
#include "app/shell/ZVDebugSettingViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/ApiServerTest.h"

namespace {

// On the fixture server: the host switch signs out, and that request goes to
// the host chosen.
class DebugSettingTest : public zvtest::ApiServerTest {
  protected:
    // Pushes without animation and advances the window one step so the screen is loaded and laid
    // out before any test reads its table.
    DebugSettingTest() {
        nav->pushViewController(screen, false);
        window.advance(1);
    }
    // Returns an empty string when the row has no cell, so a missing row fails the comparison
    // instead of dereferencing null.
    std::string detail(long row) {
        auto cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        return cell ? cell->detailTextLabel()->text() : "";
    }
    // The ASSERT can only return from this helper, so a failed tap still lets the calling test
    // continue. The advance lets the tap's handling and table reload finish before the next read.
    void select(const std::string& text) {
        ASSERT_TRUE(window.tapText(text)) << text;
        window.advance(1);
    }

    std::shared_ptr<ZVDebugSettingViewController> screen =
        std::make_shared<ZVDebugSettingViewController>();
    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(std::make_shared<ZVBaseViewController>());
    ui::testing::TestWindow window{nav};
};

TEST_F(DebugSettingTest, ShowsItsFourRowsUnderItsTitle) {
    EXPECT_EQ(screen->title(), "环境设置");
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    for (const char* text : {"开发环境", "字幕编辑提示", "音效删除提示", "新手向导"})
        EXPECT_TRUE(window.viewWithText(text)) << text;
    EXPECT_EQ(
        screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))->frame().height(),
        50);
}

// The config is a shared singleton, so the test sets a known starting state and reloads the table
// before reading row 0. Two taps then prove the switch works both ways.
TEST_F(DebugSettingTest, HostRowSwitchesTheEnvironmentBothWays) {
    auto& config = ZVConfig::sharedConfig();
    config.setIsDebug(false);
    screen->tableView()->reloadData();
    EXPECT_EQ(detail(0), "正式环境");
    select("开发环境");
    EXPECT_TRUE(config.isDebug());
    EXPECT_EQ(detail(0), "测试环境");
    select("开发环境");
    EXPECT_FALSE(config.isDebug());
    EXPECT_EQ(detail(0), "正式环境");
}

// Each case hides its tip through local storage and reloads so the row shows the hidden state. The
// tap must then clear that stored flag and change the detail text. The cases run one after another
// on the same screen.
TEST_F(DebugSettingTest, TipRowsBringTheirTipsBack) {
    struct Case {
        const char* text;
        long row;
        void (*hide)();
        bool (*isHidden)();
    };
    const Case cases[] = {
        {"字幕编辑提示", 1, ZVLocalStorage::hiddenRemixEditTitleTip,
         ZVLocalStorage::isHiddenRemixEditTitleTip},
        {"音效删除提示", 2, ZVLocalStorage::hiddenRemixEditResourceTip,
         ZVLocalStorage::isHiddenRemixEditResourceTip},
        {"新手向导", 3, ZVLocalStorage::hiddenNewUserGuide, ZVLocalStorage::isHiddenNewUserGuide},
    };
    for (const auto& c : cases) {
        c.hide();
        screen->tableView()->reloadData();
        EXPECT_EQ(detail(c.row), "隐藏") << c.text;
        select(c.text);
        EXPECT_FALSE(c.isHidden()) << c.text;
        EXPECT_EQ(detail(c.row), "显示") << c.text;
    }
}

}  // namespace
