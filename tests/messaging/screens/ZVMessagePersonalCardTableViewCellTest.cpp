// The personal-card row.
#include <gtest/gtest.h>

#include "messaging/screens/ZVMessagePersonalCardTableViewCell.h"
#include "tests/messaging/screens/MessageRowsTestSupport.h"

namespace rowstest {
namespace {

using ZVMessagePersonalCardTableViewCellTest = MessageRowsTest;

TEST_F(ZVMessagePersonalCardTableViewCellTest, CardWithoutNumberShowsZero) {
    auto m = card(false);
    // With cardDNo cleared the ID label reads "ZorvelID: 0". The nickname and reason come from
    // what the card helper fills in.
    m->cardDNo.reset();
    auto& screen = show({cardRow(m)});
    auto cell = screen.cellAs<ZVMessagePersonalCardTableViewCell>(0);
    EXPECT_EQ(cell->labelZorvelId()->text(), "ZorvelID: 0");
    EXPECT_EQ(cell->labelNickname()->text(), "推荐的人");
    EXPECT_EQ(cell->labelRecommendReason()->text(), "声音很好听");
}

TEST_F(ZVMessagePersonalCardTableViewCellTest, OwnCardTurnsOnlyAvatarAndTail) {
    // On the row's own card the avatar moves to the right edge (375 - 51) and the bubble's
    // direction becomes 1. The bubble keeps x 63 and stays hollow.
    auto& screen = show({cardRow(card(true))});
    auto cell = screen.cellAs<ZVMessagePersonalCardTableViewCell>(0);
    EXPECT_DOUBLE_EQ(cell->userAvatar()->frame().origin.x, 375 - 51);
    EXPECT_EQ(cell->bubbleView()->direction(), 1);
    EXPECT_DOUBLE_EQ(cell->messageView()->frame().origin.x, 63);
    EXPECT_TRUE(cell->bubbleView()->isHollowBubble());
}

}  // namespace
}  // namespace rowstest
