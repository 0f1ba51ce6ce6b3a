/*
 * Checks the dial keypad controller shown alone in a test window: typing and deleting through its
 * keys, the frames of its keypad on a 375 by 667 point screen, and a screenshot of a typed number.
 */
#include "calls/ZVDialViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

class ZVDialViewControllerTest : public zvtest::PlatformTest {
  protected:
    // Members are built in declaration order, so dial exists before the window that is built
    // around it.
    std::shared_ptr<ZVDialViewController> dial = std::make_shared<ZVDialViewController>();
    ui::testing::TestWindow window{dial};
};

TEST_F(ZVDialViewControllerTest, KeysTypeAndDeleteTheNumber) {
    window.runUntilIdle();
    EXPECT_EQ(dial->title(), "拔号");
    struct Case {
        std::vector<const char*> taps;  // key titles; "X" deletes
        const char* number;
    };
    const Case cases[] = {
        {{"1", "*", "0", "#"}, "1*0#"},
        {{"9", "8", "X"}, "9"},
        {{"5", "X", "X"}, ""},
        {{"X"}, ""},
        {{"2", "3", "4", "5", "6", "7", "X", "X", "8"}, "23458"},
    };
    for (const Case& c : cases) {
        // Each case starts from a number set to empty directly, so no digits carry over between
        // cases.
        dial->setDialNumber("");
        std::string typed;
        for (const char* key : c.taps) {
            // The delete key is hidden whenever the number is empty, so the action is called
            // directly instead. For the taps 5, X, X, the first X empties the number and the
            // second runs deleteAction on an empty number, which stays empty.
            if (std::string(key) == "X" && dial->buttonDelete()->isHidden()) {
                dial->deleteAction();  // hidden on an empty number: nothing to tap
                continue;
            }
            ASSERT_TRUE(window.tapText(key)) << key;
            // typed records only the keys actually tapped, and is used to label failure messages.
            typed += key;
        }
        EXPECT_EQ(dial->dialNumber(), c.number) << typed;
        EXPECT_EQ(dial->labelNumber()->text(), c.number) << typed;
        EXPECT_EQ(dial->buttonDelete()->isHidden(), std::string(c.number).empty()) << typed;
    }
}

TEST_F(ZVDialViewControllerTest, KeypadLayoutOnAPhoneScreen) {
    window.runUntilIdle();
    auto key = [&](const char* title) {
        auto view = std::dynamic_pointer_cast<ui::Button>(window.viewWithText(title));
        EXPECT_TRUE(view) << title;
        return view ? view->frame() : gfx::Rect{};
    };
    // Three 70-point columns with four equal gaps: (375 - 3 * 70) / 4 = 41.25, which gives x at
    // 41.25, 152.5 and 263.75. Rows are 80 points apart, so # on the fourth row sits at 210.5 + 3
    // * 80 = 450.5.
    EXPECT_EQ(key("1"), gfx::Rect(41.25, 210.5, 70, 70));
    EXPECT_EQ(key("5"), gfx::Rect(152.5, 290.5, 70, 70));
    EXPECT_EQ(key("#"), gfx::Rect(263.75, 450.5, 70, 70));
    EXPECT_EQ(window.viewWithText("0")->tag(), 0);
    EXPECT_EQ(dial->labelNumber()->frame(), gfx::Rect(0, 122.25, 375, 30));
    // The delete button ends 30 points in from the screen's right edge: 315 + 30 = 345.
    EXPECT_EQ(dial->buttonDelete()->frame(), gfx::Rect(315, 122.25, 30, 30));
    // Both bottom buttons share a y measured up from the screen's bottom edge.
    EXPECT_EQ(key("随机"), gfx::Rect(50, 667 - 58.25, 80, 30));
    EXPECT_EQ(key("拨号"), gfx::Rect(245, 667 - 58.25, 80, 30));

    for (const char* k : {"1", "3", "8", "#"}) ASSERT_TRUE(window.tapText(k));
    window.runUntilIdle();
    const auto path = zvtest::screenshotPath(home.path() / "shots", "dial_keypad.png");
    ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
}

}  // namespace
