/*
 * Checks how ZVPriceView shows a price for each mix of price, unlock state and ownership, how a
 * negative price hides it, and how a caller's style merges over the defaults. One
 * updateViewWithPrice call sets the text, the icon, whether taps are taken and the size, and the
 * origin stays where the caller put it. Each case therefore builds a fresh tag at a fixed point
 * and compares what results.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "paid/ZVPriceView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/UIColor+Hex.h"

namespace {

class ZVPriceViewTest : public zvtest::PlatformTest {
  protected:
    zvtest::NamedImages images;
};

TEST_F(ZVPriceViewTest, TextIconAndTapsFollowPriceOwnerAndLock) {
    struct Case {
        long long price;
        bool unlocked, isSelf;
        std::string text;
        const char* icon;  // none: the icon is hidden
    };
    // Text shown with an icon ends in four spaces, which the icon covers.
    const std::string spaces = "    ";
    // Prices up to 99999999 show in full; anything larger, such as the largest long long, shows as
    // 99999999+.
    const Case cases[] = {
        {0, false, false, "免费", nullptr},
        {500, true, false, "已解锁", nullptr},
        {500, false, false, "500" + spaces, "bean"},
        {500, false, true, "500" + spaces, "bean_grey"},
        {500, true, true, "500" + spaces, "bean_grey"},  // one's own post is never "unlocked"
        {0, true, true, "免费", nullptr},
        {99'999'999, false, false, "99999999" + spaces, "bean"},
        {std::numeric_limits<long long>::max(), false, false, "99999999+" + spaces, "bean"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " unlocked " + std::to_string(c.unlocked) +
                     " self " + std::to_string(c.isSelf));
        auto tag = std::make_shared<ZVPriceView>();
        tag->setFrame({30, 40, 0, 0});
        tag->updateViewWithPrice(c.price, c.unlocked, c.isSelf);
        EXPECT_FALSE(tag->isHidden());
        EXPECT_EQ(tag->labelPrice()->text(), c.text);
        EXPECT_EQ(tag->imageViewBean()->isHidden(), c.icon == nullptr);
        if (c.icon) {
            EXPECT_EQ(tag->imageViewBean()->image(), gfx::Image::named(c.icon));
            // Over the text's trailing spaces, right edges together.
            EXPECT_DOUBLE_EQ(tag->imageViewBean()->frame().maxX(),
                             tag->labelPrice()->frame().maxX());
        }
        // A tag on one's own post takes no taps; every other tag does.
        EXPECT_EQ(tag->isUserInteractionEnabled(), !c.isSelf);
        const gfx::Rect f = tag->frame();
        EXPECT_EQ(f.origin, (gfx::Point{30, 40}));  // the owner's position stays
        // The tag is 17 points wider than its label and, by default, 15 points tall.
        EXPECT_DOUBLE_EQ(f.width(), tag->labelPrice()->frame().width() + 17);
        EXPECT_DOUBLE_EQ(f.height(), 15);
        EXPECT_GT(tag->labelPrice()->frame().width(), 0);
    }
}

TEST_F(ZVPriceViewTest, NotPaidHidesTheTagAndKeepsWhatItShowed) {
    auto tag = std::make_shared<ZVPriceView>();
    tag->updateViewWithPrice(100, false, false);
    const gfx::Rect shown = tag->frame();
    // A negative price hides the tag but still stores the price and unlocked. The old text, frame
    // and tap setting all stay, even though isSelf is true here.
    tag->updateViewWithPrice(-1, true, true);
    EXPECT_TRUE(tag->isHidden());
    EXPECT_EQ(tag->price(), -1);
    EXPECT_TRUE(tag->unlocked());
    EXPECT_EQ(tag->labelPrice()->text(), "100    ");
    EXPECT_EQ(tag->frame(), shown);
    EXPECT_TRUE(tag->isUserInteractionEnabled());
    tag->updateViewWithPrice(100, false, false);
    EXPECT_FALSE(tag->isHidden());
}

TEST_F(ZVPriceViewTest, CallerStyleMergesOverTheDefaults) {
    // The post cells' style: taller, grey border and darker text.
    auto cell =
        std::make_shared<ZVPriceView>(ZVPriceStyle{{2, 25LL}, {0, "dcdcdc"}, {1, "707070"}});
    cell->updateViewWithPrice(1000, false, false);
    EXPECT_DOUBLE_EQ(cell->frame().height(), 25);
    // The corner radius is half the height: 25 / 2 = 12.5.
    EXPECT_DOUBLE_EQ(cell->layer()->cornerRadius(), 12.5);
    EXPECT_EQ(cell->layer()->borderColor(), colorWithHexColorString("dcdcdc", 1));
    EXPECT_EQ(cell->labelPrice()->textColor(), colorWithHexColorString("707070", 1));
    EXPECT_DOUBLE_EQ(cell->labelPrice()->font().pointSize(), 20);
    EXPECT_TRUE(cell->clipsToBounds());

    // The featured cell changes only the height: the colours stay white.
    auto featured = std::make_shared<ZVPriceView>(ZVPriceStyle{{2, 19LL}});
    featured->updateViewWithPrice(5, false, false);
    EXPECT_DOUBLE_EQ(featured->frame().height(), 19);
    EXPECT_EQ(featured->layer()->borderColor(), gfx::Color::whiteColor());
    EXPECT_EQ(featured->labelPrice()->textColor(), gfx::Color::whiteColor());
    // With no border width given, the default of 1 applies.
    EXPECT_DOUBLE_EQ(featured->layer()->borderWidth(), 1);
}

}  // namespace
