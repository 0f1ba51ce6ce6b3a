// The text row: its height from the measured text, its colour, its send
// state and its reply-row form.
#include <gtest/gtest.h>

#include "feed/ZVReplyModel.h"
#include "messaging/screens/ZVMessageTextTableViewCell.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Screen.h"
#include "tests/messaging/screens/MessageRowsTestSupport.h"
#include "ui/UIColor+Hex.h"

namespace rowstest {
namespace {

class ZVMessageTextTableViewCellTest : public MessageRowsTest {
  protected:
    std::shared_ptr<ZVMessageTextTableViewCell> showText(const std::shared_ptr<ZVMessage>& m,
                                                         double width = 375) {
        // width changes the screen width the row is laid out in, as used by the narrow-screen
        // case.
        return show({textRow(m)}, width).cellAs<ZVMessageTextTableViewCell>(0);
    }
    // Repeats a character until one line of it is wider than `min` (and no
    // wider than `max`).
    static std::string lineWiderThan(double min, double max) {
        std::string text;
        while (ZVMessageTextTableViewCell::measureText(text, 10000).width <= min) text += "测";
        EXPECT_LE(ZVMessageTextTableViewCell::measureText(text, 10000).width, max);
        return text;
    }
    std::shared_ptr<ZVReplyModel> reply(std::optional<std::string> text) {
        auto r = std::make_shared<ZVReplyModel>();
        r->uid = 5;
        r->nickName = "回复的人";
        r->avatarUrl = avatarUrl(5);
        r->content = std::move(text);
        return r;
    }
};

// The assertion means tallHeight is above 21, so tallHeight + 43 exceeds the 64 floor. For
// example, an empty type-2 reply stays 64, "你好" as type 2 is 81, and the tall text adds 43 (type
// 1) or 60 (type 2) to its height measured at 220.
TEST_F(ZVMessageTextTableViewCellTest, HeightsFollowTheMeasuredText) {
    const std::string tall = "第一行\n第二行\n第三行";
    const double tallHeight = ZVMessageTextTableViewCell::measureText(tall, 375 - 155).height;
    ASSERT_GT(tallHeight + 24, 45);
    struct Case {
        std::optional<std::string> text;
        int type;
        double height;
    } cases[] = {
        {std::nullopt, 1, 64},
        {"", 1, 64},
        {"", 2, 64},  // an empty reply stays 64
        {"你好", 1, 64},
        {"你好", 2, 81},
        {tall, 1, tallHeight + 43},
        {tall, 2, tallHeight + 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)") + " type " + std::to_string(c.type));
        EXPECT_DOUBLE_EQ(ZVMessageTextTableViewCell::getCellHeight(c.text, c.type), c.height);
    }
    // Without a type, getCellHeight gives the type-1 height.
    EXPECT_DOUBLE_EQ(ZVMessageTextTableViewCell::getCellHeight(tall), tallHeight + 43);

    // The bubble wraps the drawn text with 29 and 24 points to spare.
    auto m = received<ZVNormalMessage>();
    m->content = tall;
    auto cell = showText(m);
    // The row draws the text at 375 - 140 = 235 wide, while heights are measured at 375 - 155 =
    // 220. The label sits at (19, 12).
    const gfx::Size text = ZVMessageTextTableViewCell::measureText(tall, 375 - 140);
    EXPECT_EQ(cell->labelContent()->frame(), (gfx::Rect{19, 12, text.width, text.height}));
    EXPECT_EQ(cell->messageView()->frame().size, (gfx::Size{text.width + 29, text.height + 24}));
}

TEST_F(ZVMessageTextTableViewCellTest, NarrowScreenDrawsAt180AndMeasuresAt165) {
    ui::Screen::main().setSize({320, 667});
    // On a 320 screen the draw width is 320 - 140 = 180 and the measuring width 320 - 155 = 165.
    // The text fits one line at 180 but wraps at 165, so the row's height counts two lines while
    // one is drawn.
    const std::string text = lineWiderThan(165, 180);
    const double oneLine = ZVMessageTextTableViewCell::measureText(text, 180).height;
    const double twoLines = ZVMessageTextTableViewCell::measureText(text, 165).height;
    ASSERT_GT(twoLines, oneLine);
    EXPECT_DOUBLE_EQ(ZVMessageTextTableViewCell::getCellHeight(text), twoLines + 43);
    auto m = received<ZVNormalMessage>();
    m->content = text;
    auto cell = showText(m, 320);
    EXPECT_DOUBLE_EQ(cell->labelContent()->frame().size.height, oneLine);
    EXPECT_LE(cell->labelContent()->frame().size.width, 180);
}

TEST_F(ZVMessageTextTableViewCellTest, GiftTextIsOrangeUntilTheCellShowsAnOrdinaryText) {
    auto g = gift("送你一朵花");
    auto cell = showText(g);
    EXPECT_EQ(cell->textColorHex(), "ff8c47");
    EXPECT_EQ(cell->labelContent()->textColor(), colorWithHexColorString("ff8c47", 1));
    auto plain = received<ZVNormalMessage>();
    plain->content = "谢谢";
    cell->prepareForReuse();
    // After reuse and an ordinary message the colour returns to 4D4D4E, so the gift colour does
    // not stick to a reused cell.
    cell->setMessage(plain, plain->content);
    EXPECT_EQ(cell->textColorHex(), "4D4D4E");
    EXPECT_EQ(cell->labelContent()->textColor(), colorWithHexColorString("4D4D4E", 1));
}

TEST_F(ZVMessageTextTableViewCellTest, SendStateShowsOnlyForTheRowsOwnUnsentMessage) {
    auto m = own<ZVNormalMessage>();
    m->messageId.reset();
    m->localMessageId = "local-1";
    m->content = "在发";
    auto cell = showText(m);
    // Joins the names of the views present. "" means neither view exists, and "spinnerfailed"
    // would mean both.
    auto views = [&] {
        return std::string(cell->activityIndicatorView() ? "spinner" : "") +
               (cell->buttonSendFail() ? "failed" : "");
    };
    struct Case {
        long long status;
        std::string views;
    } cases[] = {{1, "spinner"}, {7, "spinner"}, {2, "failed"}, {9, "failed"},
                 {0, ""},        {1, "spinner"}, {0, ""},       {2, "failed"}};
    for (const auto& c : cases) {
        // The record broadcasts 0, 1 and 2 only; other values reach the row
        // directly.
        if (c.status <= 2)
            m->setSendStatus(c.status);
        else
            cell->updateMessageSendStatus(c.status);
        settle();
        EXPECT_EQ(views(), c.views) << c.status;
    }
    m->setSendStatus(1);
    settle();
    ASSERT_TRUE(cell->activityIndicatorView());
    // The spinner sits at x -42, left of the bubble, and is animating.
    EXPECT_DOUBLE_EQ(cell->activityIndicatorView()->frame().origin.x, -42);
    EXPECT_TRUE(cell->activityIndicatorView()->isAnimating());

    // Another message's state, or one without a local id, changes nothing.
    auto other = own<ZVNormalMessage>();
    other->localMessageId = "local-2";
    other->setSendStatus(2);
    auto anonymous = own<ZVNormalMessage>();
    anonymous->localMessageId.reset();
    anonymous->setSendStatus(2);
    settle();
    EXPECT_EQ(views(), "spinner");

    // The failure mark sits left of the bubble; tapping it does nothing.
    m->setSendStatus(2);
    settle();
    ASSERT_TRUE(cell->buttonSendFail());
    const gfx::Rect mark = cell->buttonSendFail()->frame();
    // The mark's right edge lies 20 points left of x 0 of the view it is placed in.
    EXPECT_DOUBLE_EQ(mark.origin.x, -(20 + mark.size.width));
    cell->buttonSendFail()->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    EXPECT_TRUE(taps->log.empty());
    EXPECT_EQ(views(), "failed");

    // Once the server has the message the row shows neither view and stops
    // listening.
    m->messageId = "server-1";
    // With a server messageId, setMessage removes both views, and later status broadcasts leave
    // the row unchanged.
    cell->setMessage(m, m->content);
    EXPECT_EQ(views(), "");
    m->setSendStatus(1);
    settle();
    EXPECT_EQ(views(), "");
}

TEST_F(ZVMessageTextTableViewCellTest, ReplyRowShowsNicknameAndReplies) {
    auto r = reply("谢谢你的故事");
    auto& screen = show({textReplyRow(r)});
    auto cell = screen.cellAs<ZVMessageTextTableViewCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(waitFor([&] { return cell->labelNickname()->text() == "用户5"; }));
    EXPECT_TRUE(ui::testing::isVisible(*cell->labelNickname()));
    const gfx::Rect nickname = cell->labelNickname()->frame();
    // The nickname label starts at x 70, where the picture row uses 72, and it is centred on y 16.
    EXPECT_DOUBLE_EQ(nickname.origin.x, 70);
    EXPECT_DOUBLE_EQ(nickname.origin.y + nickname.size.height / 2, 16);
    EXPECT_TRUE(ui::testing::isVisible(*cell->buttonReply()));
    // Drawn in the row's grey, the tint given after the title.
    EXPECT_EQ(cell->buttonReply()->titleLabel()->textColor(), colorWithHexColorString("A8A9AA", 1));
    const gfx::Rect bubble = cell->messageView()->frame();
    EXPECT_DOUBLE_EQ(bubble.origin.y, 27);
    // The reply button is 50 x 16. It starts 4 points past the bubble's right edge and is centred
    // on the bubble's middle.
    EXPECT_EQ(cell->buttonReply()->frame(),
              (gfx::Rect{bubble.origin.x + bubble.size.width + 4,
                         bubble.origin.y + bubble.size.height / 2 - 8, 50, 16}));
    // A reply row shows neither send-state view.
    EXPECT_FALSE(cell->activityIndicatorView());
    EXPECT_FALSE(cell->buttonSendFail());

    EXPECT_TRUE(window().tap(cell->buttonReply()));
    EXPECT_TRUE(window().tap(cell->labelNickname()));
    // A tap on the nickname is reported as an avatar tap. lastUser carries the nickname and avatar
    // URL from the reply model.
    EXPECT_EQ(taps->log, (std::vector<std::string>{"reply 5", "avatar 5"}));
    ASSERT_TRUE(taps->lastUser);
    EXPECT_EQ(taps->lastUser->nickName, "回复的人");
    EXPECT_EQ(taps->lastUser->avatarUrl, avatarUrl(5));

    // A conversation row hides both.
    auto m = received<ZVNormalMessage>();
    m->content = "普通";
    // An ordinary message in the same cell hides the nickname and the reply button and moves the
    // bubble back up to y 10.
    cell->setMessage(m, m->content);
    EXPECT_FALSE(ui::testing::isVisible(*cell->labelNickname()));
    EXPECT_FALSE(ui::testing::isVisible(*cell->buttonReply()));
    EXPECT_DOUBLE_EQ(cell->messageView()->frame().origin.y, 10);
}

}  // namespace
}  // namespace rowstest
