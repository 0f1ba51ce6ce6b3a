/*
 * Checks that a badge attached to a button is found again by of(), that a second attach returns
 * the same badge, and that the value and the hide-at-zero flag decide whether it shows.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ButtonBadge.h"

namespace {

TEST(ButtonBadgeTest, HidesAtZeroAndSitsAtItsOrigin) {
    ui::Button button(gfx::Rect{0, 0, 49, 49});
    EXPECT_FALSE(ui::ButtonBadge::of(button));
    auto badge = ui::ButtonBadge::attach(button);
    EXPECT_EQ(ui::ButtonBadge::attach(button), badge);
    EXPECT_EQ(ui::ButtonBadge::of(button), badge);
    badge->setPadding(0);
    badge->setOrigin({36, 10});
    struct Case {
        const char* value;
        bool hideAtZero;
        bool shown;
    };
    // One badge serves every case: an empty value hides it just as "0" does, and "0" shows once
    // hiding at zero is off.
    for (const Case& c : {Case{"0", true, false}, Case{"", true, false}, Case{"1", true, true},
                          Case{"12", true, true}, Case{"0", false, true}}) {
        badge->setShouldHideAtZero(c.hideAtZero);
        badge->setValue(c.value);
        EXPECT_EQ(badge->isShown(), c.shown) << c.value;
    }
    EXPECT_EQ(badge->frame().origin, (gfx::Point{36, 10}));
    // One character makes a round badge: never narrower than high.
    badge->setValue("1");
    EXPECT_GE(badge->frame().width(), badge->frame().height());
    EXPECT_FALSE(badge->isUserInteractionEnabled());
}

}  // namespace
