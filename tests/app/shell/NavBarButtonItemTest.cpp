/*
 * Tests the navigation-bar button helpers. The first test checks how a NavBarButtonItem's type
 * picks the background image and the frame size of the button it builds. The other two check how
 * the CustomBarButtonItem functions install back, title and right items on a bare
 * ui::NavigationItem.
 */
#include <gtest/gtest.h>

#include "app/NavBarButtonItem.h"
#include "app/UINavigationItem+CustomBarButtonItem.h"
#include "platform/ui/Label.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

class NavBarButtonItemTest : public zvtest::PlatformTest {
  protected:
    // Held for each test's lifetime, since every image check below compares against
    // gfx::Image::named.
    zvtest::NamedImages images;
};

// Cases: type 0 gives navigation_bt_bg.png at 50x30 and type 1 gives arrowback.png at 60x30. Type
// 7 expects no background and a 0x0 frame, yet still carries kButtonTag.
TEST_F(NavBarButtonItemTest, TypeChoosesTheBackgroundAndTheButtonsSize) {
    struct Case {
        int type;
        const char* background;
        gfx::Size size;
    };
    for (const Case& c : {Case{0, "navigation_bt_bg.png", {50, 30}},
                          Case{1, "arrowback.png", {60, 30}}, Case{7, nullptr, {0, 0}}}) {
        NavBarButtonItem item(c.type);
        auto button = item.button();
        EXPECT_EQ(button->tag(), NavBarButtonItem::kButtonTag);
        // A case with no background name expects a null image, not a named lookup.
        EXPECT_EQ(button->backgroundImageForState(ui::ControlState::Normal),
                  c.background ? gfx::Image::named(c.background) : nullptr);
        EXPECT_EQ(button->frame().size, c.size) << c.type;
    }
    // The back type also sets a hover image for the highlighted state;
    // setHighlightedWhileSwitch(true) moves that hover image onto the normal state as well.
    NavBarButtonItem back(1);
    EXPECT_EQ(back.button()->backgroundImageForState(ui::ControlState::Highlighted),
              gfx::Image::named("arrowback_hover.png"));
    back.setHighlightedWhileSwitch(true);
    EXPECT_EQ(back.button()->backgroundImageForState(ui::ControlState::Normal),
              gfx::Image::named("arrowback_hover.png"));
}

// setBackItem keeps no item object here; the tap must still reach the closure through the button
// in the navigation item alone.
TEST_F(NavBarButtonItemTest, ItemsKeepWorkingAfterTheirItemObjectGoes) {
    ui::NavigationItem navigationItem;
    int taps = 0;
    CustomBarButtonItem::setBackItem(navigationItem, [&] { ++taps; });
    auto left = navigationItem.leftBarButtonItem()->customView();
    auto button = std::dynamic_pointer_cast<ui::Button>(left);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(ui::ControlState::Normal), "返回");
    button->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    EXPECT_EQ(taps, 1);

    // setNewTitle replaces the title view with a tagged label 180 wide and 20 high, whose text is
    // the given title.
    CustomBarButtonItem::setNewTitle(navigationItem, "标题");
    auto title = std::dynamic_pointer_cast<ui::Label>(navigationItem.titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->tag(), CustomBarButtonItem::kTitleLabelTag);
    EXPECT_EQ(title->text(), "标题");
    EXPECT_EQ(title->frame(), (gfx::Rect{0, 0, 180, 20}));
}

// setRightItemButtonEnable must do nothing without a right item. It must also leave a foreign
// item's plain button untouched, and toggle only the button that setRightItemWithTitle built.
TEST_F(NavBarButtonItemTest, RightButtonEnablingTouchesOnlyItsOwnButtons) {
    ui::NavigationItem navigationItem;
    CustomBarButtonItem::setRightItemButtonEnable(navigationItem, false);  // no right item

    auto foreign = std::make_shared<ui::BarButtonItem>();
    auto plain = std::make_shared<ui::Button>(gfx::Rect{0, 0, 10, 10});
    foreign->setCustomView(plain);
    navigationItem.setRightBarButtonItem(foreign);
    CustomBarButtonItem::setRightItemButtonEnable(navigationItem, false);
    // The foreign button keeps its default enabled state despite the disable call above.
    EXPECT_TRUE(plain->isEnabled());

    CustomBarButtonItem::setRightItemWithTitle(
        navigationItem, [] {}, "保存");
    auto own =
        std::dynamic_pointer_cast<ui::Button>(navigationItem.rightBarButtonItem()->customView());
    CustomBarButtonItem::setRightItemButtonEnable(navigationItem, false);
    EXPECT_FALSE(own->isEnabled());
    CustomBarButtonItem::setRightItemButtonEnable(navigationItem, true);
    EXPECT_TRUE(own->isEnabled());
}

}  // namespace
