// The time separator and the reply row of a conversation.
#include <gtest/gtest.h>

#include "messaging/ZVSystemMessage.h"
#include "messaging/screens/ZVSystemMessageRespondTableViewCell.h"
#include "messaging/screens/ZVSystemMessageTimeTableViewCell.h"
#include "platform/foundation/Date.h"
#include "platform/graphics/TextLayout.h"
#include "tests/messaging/screens/MessageRowsTestSupport.h"

namespace rowstest {
namespace {

// Adds a builder for reply records whose deadline lies a given number of seconds from the current
// clock.
class ZVSystemMessageRowsTest : public MessageRowsTest {
  protected:
    // Builds record 99 for a received story message, due at (now + secondsFromNow) × 1000 + 999
    // ms; for 100 seconds from now the deadline is (now + 100) × 1000 + 999.
    std::shared_ptr<ZVSystemMessageRespond> respondIn(long long secondsFromNow) {
        const auto now = static_cast<long long>(foundation::nowSeconds());
        // Milliseconds inside the second do not count.
        return std::make_shared<ZVSystemMessageRespond>(
            99, received<ZVEventStoryMessage>(), (now + secondsFromNow) * 1000 + 999, 0, "tok");
    }
};

TEST_F(ZVSystemMessageRowsTest, SeparatorIsCentredAndWiderThanItsText) {
    // Each width is checked against the current time and against a time 400 days ago (86,400,000
    // ms × 400).
    const long long now = foundation::nowMilliseconds();
    for (double width : {375.0, 320.0}) {
        for (long long ago : {0LL, 86'400'000LL * 400}) {
            auto time = std::make_shared<ZVSystemMessageTime>(now - ago);
            auto& screen = show({timeRow(time)}, width);
            auto cell = screen.cellAs<ZVSystemMessageTimeTableViewCell>(0);
            const gfx::Rect label = cell->labelTime()->frame();
            const double textWidth =
                gfx::TextLayout::measure(time->getTimeString(), gfx::Font::systemFont(11)).width;
            EXPECT_FALSE(cell->labelTime()->text().empty());
            // The label is at least 18 points wider than the measured text, allowing 0.01 for
            // rounding.
            EXPECT_GE(label.size.width, textWidth + 18 - 0.01);
            // The label's centre is at half the screen width.
            EXPECT_DOUBLE_EQ(label.origin.x + label.size.width / 2, width / 2);
            EXPECT_DOUBLE_EQ(label.origin.y, 7.5);
            EXPECT_DOUBLE_EQ(label.size.height, 20);
        }
    }
    // 7.5 above the label, 20 for the label and 7.5 below add up to this height of 35.
    EXPECT_DOUBLE_EQ(ZVSystemMessageTimeTableViewCell::getCellHeight(), 35);
}

TEST_F(ZVSystemMessageRowsTest, ReplyRowCountsTheRemainingTimeOnce) {
    struct Case {
        long long secondsFromNow;
        std::string text;
        bool button;
    } cases[] = {
        {90'061, "回复剩余时间 25:01:01", true},
        {0, "回复剩余时间 00:00:00", true},
        {-1, "已经过期，不能回复", false},
    };
    for (const auto& c : cases) {
        auto& screen = show({respondRow(respondIn(c.secondsFromNow))});
        auto cell = screen.cellAs<ZVSystemMessageRespondTableViewCell>(0);
        EXPECT_EQ(cell->labelTimeText()->text(), c.text);
        EXPECT_EQ(ui::testing::isVisible(*cell->btnRespond()), c.button) << c.text;
        // With the button shown, the text starts at x 74; without it, at 0.
        EXPECT_DOUBLE_EQ(cell->labelTimeText()->frame().origin.x, c.button ? 74 : 0);
    }
    // The text does not count down on screen.
    auto& screen = show({respondRow(respondIn(100))});
    auto cell = screen.cellAs<ZVSystemMessageRespondTableViewCell>(0);
    // After the clock moves 30 seconds, the label still shows the value it was given when first
    // shown.
    time.advance(30);
    EXPECT_EQ(cell->labelTimeText()->text(), "回复剩余时间 00:01:40");
    EXPECT_DOUBLE_EQ(ZVSystemMessageRespondTableViewCell::getCellHeight(), 31);
}

TEST_F(ZVSystemMessageRowsTest, LongTextOnANarrowScreenPushesTheButtonAfterIt) {
    // The longest text from above, on a 320-point screen.
    auto& screen = show({respondRow(respondIn(90'061))}, 320);
    auto cell = screen.cellAs<ZVSystemMessageRespondTableViewCell>(0);
    const gfx::Rect label = cell->labelTimeText()->frame();
    const gfx::Rect button = cell->btnRespond()->frame();
    // Checks that the label's right end passes 320 - 148 - button width, so the button has to
    // move.
    ASSERT_LT(320 - 148 - button.size.width, label.origin.x + label.size.width);
    // The button then starts 20 points after the label's right end.
    EXPECT_DOUBLE_EQ(button.origin.x, label.origin.x + label.size.width + 20);
}

TEST_F(ZVSystemMessageRowsTest, ReplyButtonBroadcastsTheRecord) {
    auto record = respondIn(60);
    auto& screen = show({respondRow(record)});
    auto cell = screen.cellAs<ZVSystemMessageRespondTableViewCell>(0);
    EXPECT_EQ(cell->btnRespond()->currentTitle(), "回复");
    EXPECT_TRUE(window().tap(cell->btnRespond()));
    // A tap on the reply button logs one "respond" tap and hands back the same record object.
    EXPECT_EQ(taps->log, std::vector<std::string>{"respond"});
    EXPECT_EQ(taps->lastRespond, record);
}

}  // namespace
}  // namespace rowstest
