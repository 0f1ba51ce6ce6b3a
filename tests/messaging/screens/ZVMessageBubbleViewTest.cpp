// The bubble's artwork by type and direction, stretched by its caps.
#include <gtest/gtest.h>

#include "messaging/screens/ZVMessageBubbleView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

class ZVMessageBubbleViewTest : public zvtest::PlatformTest {
  protected:
    zvtest::NamedImages images;
};

TEST_F(ZVMessageBubbleViewTest, ImageByTypeAndDirectionWithCapsFromItsSize) {
    // Each case maps a bubble type and a direction to the image the bubble should show, and an
    // empty name means no image. The case with type 2 and direction 5 expects the right-hand
    // image, so direction 5 is read as right here. Types 3 and -1 expect no image.
    struct Case {
        long type, direction;
        std::string name;
    } cases[] = {
        {0, 0, "chat_bg_chat_left"},
        {0, 1, "chat_bg_chat_right"},
        {1, 0, "chat_bg_img_left"},
        {1, 1, "chat_bg_img_right"},
        {2, 0, "chat_bg_phone_left"},
        {2, 5, "chat_bg_phone_right"},
        {3, 0, ""},
        {-1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bubble = std::make_shared<ZVMessageBubbleView>(gfx::Rect{0, 0, 100, 40}, c.type);
        // The image is only chosen once a direction is set, so a fresh bubble has none.
        EXPECT_FALSE(bubble->bubbleView()->image()) << "no image before a direction";
        bubble->setDirection(c.direction);
        auto shown = bubble->bubbleView()->image();
        if (c.name.empty()) {
            EXPECT_FALSE(shown);
            continue;
        }
        ASSERT_TRUE(shown);
        const gfx::Size s = gfx::Image::named(c.name)->size();
        EXPECT_EQ(shown->size(), s);
        // The caps are derived from the image's own size. For a 60 by 46 image they are top 46/2-2
        // = 21, left 26*60/60 = 26, bottom 20*46/46 = 20 and right 60/2-2 = 28.
        EXPECT_EQ(shown->capInsets(), (gfx::EdgeInsets{s.height / 2 - 2, 26 * s.width / 60,
                                                       20 * s.height / 46, s.width / 2 - 2}));
        EXPECT_EQ(shown->resizingMode(), gfx::ImageResizingMode::Stretch);
    }
}

TEST_F(ZVMessageBubbleViewTest, ImageFollowsTheFrameAndTheType) {
    auto bubble = std::make_shared<ZVMessageBubbleView>(gfx::Rect{0, 0, 60, 46}, 0);
    bubble->setDirection(0);
    bubble->setFrame({5, 5, 200, 90});
    // The inner bubble view takes the new width and height at origin 0,0, whatever origin the
    // outer frame has.
    EXPECT_EQ(bubble->bubbleView()->frame(), (gfx::Rect{0, 0, 200, 90}));
    // Type 3 clears the image. Switching back to type 2 restores an image without calling
    // setDirection again, so direction 0 is kept across type changes.
    bubble->setBubbleType(3);
    EXPECT_FALSE(bubble->bubbleView()->image());
    bubble->setBubbleType(2);
    EXPECT_EQ(bubble->bubbleView()->image()->size(),
              gfx::Image::named("chat_bg_phone_left")->size());
}

}  // namespace
