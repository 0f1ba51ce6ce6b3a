// Screens of the shared views rendered to PNG for a person to look at
// (ZORVEL_SCREENSHOT_DIR keeps them); nothing here compares pixels.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/SettingTableViewCell.h"
#include "ui/UIButton+Border.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVGradientView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using gfx::Rect;

class ViewScreenshotsTest : public zvtest::PlatformTest {
  protected:
    zvtest::NamedImages images;

    void shoot(ui::testing::TestWindow& window, const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
        ASSERT_TRUE(gfx::Image::fromFile(path.string())) << path;
    }
};

// A pulled list with its header, a settings group, bordered buttons and a gradient.
class SmallControlsScreen : public ui::ViewController {
  public:
    void viewDidLoad() override {
        auto& root = view();
        root->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
        auto list = std::make_shared<ui::ScrollView>(Rect{0, 20, 375, 200});
        list->setBackgroundColor(gfx::Color::whiteColor());
        list->setContentSize({375, 400});
        list->addSubview(ZVRefreshHeader::headerWithRefreshingBlock({}));
        list->addSubview(ZVRefreshFooter::footerWithRefreshingBlock({}));
        auto row = std::make_shared<ui::Label>(Rect{15, 0, 345, 44});
        row->setText("下拉刷新");
        list->addSubview(row);
        root->addSubview(list);
        list->setContentOffset({0, -40});  // pulled most of the way

        for (int i = 0; i < 3; ++i) {
            auto cell = std::make_shared<SettingTableViewCell>();
            cell->setFrame({0, 240.0 + 44 * i, 375, 44});
            cell->setIsFirstCell(i == 0);
            cell->textLabel()->setText(i == 0 ? "清除缓存" : i == 1 ? "关于我们" : "意见反馈");
            root->addSubview(cell);
        }

        auto button = std::make_shared<ui::Button>(Rect{20, 400, 160, 44});
        button->setTitle("底部边线");
        button->setTitleColor(gfx::Color::black());
        addBottomBorderWithColor(*button, colorWithHexColorString("4fc396", 1), 2);
        addLeftBorderWithColor(*button, colorWithHexColorString("ff5a5f", 1), 2);
        root->addSubview(button);

        auto gradient = std::make_shared<ZVGradientView>(Rect{20, 470, 335, 120});
        gradient->gradientLayer().setColors(
            {colorWithHexColorString("ffd200", 1), colorWithHexColorString("ff5a5f", 1)});
        root->addSubview(gradient);
    }
};

TEST_F(ViewScreenshotsTest, SmallControls) {
    auto screen = std::make_shared<SmallControlsScreen>();
    ui::testing::TestWindow window(screen);
    shoot(window, "small-controls.png");
}

}  // namespace
