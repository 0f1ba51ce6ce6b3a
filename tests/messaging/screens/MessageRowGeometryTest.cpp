// Where every kind of row puts its bubble and avatar, on both sides and on
// both screen widths, and what a tap on a row reaches on the bus.
#include <gtest/gtest.h>

#include "account/ZVUserInfoManager.h"
#include "messaging/screens/ZVMessageCell.h"
#include "messaging/screens/ZVMessagePersonalCardTableViewCell.h"
#include "messaging/screens/ZVMessageTextTableViewCell.h"
#include "messaging/screens/ZVMessageVoiceTableViewCell.h"
#include "tests/messaging/screens/MessageRowsTestSupport.h"

namespace rowstest {
namespace {

// One value per row builder tested below; each geometry case picks its row by this kind.
enum class Kind { Text, Picture, Voice, Video, Ticket, Story, Card };

// One expected layout: the bubble frame at x, y of size w × h, the avatar's origin, the bubble
// type, and the height the row builder reports.
struct GeometryCase {
    Kind kind;
    double width;  // screen
    bool own;
    double x, y, w, h;  // bubble; w < 0: not checked
    double avatarX, avatarY;
    long type;
    double height;
};

class MessageRowGeometryTest : public MessageRowsTest {
  protected:
    // Builds the row for a kind on either side. An own message gets isSendFromMe and the signed-in
    // uid, which is what moves its bubble and avatar to the right.
    Row rowFor(Kind kind, bool own) {
        auto mine = [&](auto m) {
            if (own) {
                m->isSendFromMe = true;
                m->senderUid = msgtest::kMyUid;
            }
            return m;
        };
        switch (kind) {
            case Kind::Text: {
                auto m = mine(received<ZVNormalMessage>());
                // An empty text gives the smallest bubble, 29 × 24 in the cases below.
                m->content = "";
                return textRow(m);
            }
            case Kind::Picture:
                return pictureRow(mine(received<ZVNormalMessage>()));
            case Kind::Voice:
                return voiceRow(mine(received<ZVEventVoiceMessage>()));
            case Kind::Video:
                return videoRow(mine(received<ZVEventVideoMessage>()));
            case Kind::Ticket:
                return ticketRow(mine(received<ZVTicketMessage>()));
            case Kind::Story:
                return storyRow(mine(received<ZVEventStoryMessage>()));
            case Kind::Card:
                // The card builder takes the side itself instead of going through `mine`.
                return cardRow(card(own));
        }
        // Reached only for a Kind value outside the enum.
        return {};
    }
};

TEST_F(MessageRowGeometryTest, BubbleAvatarDirectionAndHeightFollowTheSide) {
    // Right-side positions mirror the left ones. A text bubble 29 wide with a 61 margin starts at
    // 375 − 61 − 29 = 285 on a 375 screen, and the avatar at 375 − 51 = 324 instead of 13. A
    // picture starts at 375 − 196, since 63 + 133 = 196; the same holds for voice (63 + 219 = 282)
    // and story (63 + 90 = 153).
    const GeometryCase cases[] = {
        // An empty text is a 29 × 24 bubble; the avatar's bottom stays on
        // the bubble's, so it reaches above the row.
        {Kind::Text, 375, false, 61, 10, 29, 24, 13, -4, 0, 64},
        {Kind::Text, 375, true, 375 - 61 - 29, 10, 29, 24, 375 - 51, -4, 0, 64},
        {Kind::Text, 320, true, 320 - 61 - 29, 10, 29, 24, 320 - 51, -4, 0, 64},
        {Kind::Picture, 375, false, 63, 10, 133, 160, 13, 132, 1, 179},
        {Kind::Picture, 375, true, 375 - 196, 10, 133, 160, 375 - 51, 132, 1, 179},
        {Kind::Picture, 320, true, 320 - 196, 10, 133, 160, 320 - 51, 132, 1, 179},
        // A missed call: the phone bubble.
        {Kind::Voice, 375, false, 63, 10, 219, 48, 13, 20, 2, 87},
        {Kind::Voice, 320, true, 320 - 282, 10, 219, 48, 320 - 51, 20, 2, 87},
        {Kind::Video, 375, false, 63, 10, 219, 48, 13, 20, 2, 87},
        {Kind::Video, 375, true, 375 - 282, 10, 219, 48, 375 - 51, 20, 2, 87},
        // The ticket's bubble never moves; its avatar does.
        {Kind::Ticket, 375, false, 63, 10, -1, 50, 13, 22, 0, 69},
        {Kind::Ticket, 375, true, 63, 10, -1, 50, 375 - 51, 22, 0, 69},
        {Kind::Ticket, 320, true, 63, 10, -1, 50, 320 - 51, 22, 0, 69},
        {Kind::Story, 375, false, 63, 10, 90, 91, 13, 63, 1, 110},
        {Kind::Story, 375, true, 375 - 153, 10, 90, 91, 375 - 51, 63, 1, 110},
        {Kind::Story, 320, true, 320 - 153, 10, 90, 91, 320 - 51, 63, 1, 110},
        // The card: 273 wide on 375, W - 83 on narrower screens.
        {Kind::Card, 375, false, 63, 10, 273, 80, 13, 52, 0, 97},
        {Kind::Card, 375, true, 63, 10, 273, 80, 375 - 51, 52, 0, 97},
        {Kind::Card, 320, true, 63, 10, 237, 80, 320 - 51, 52, 0, 97},
    };
    // SCOPED_TRACE tags each failure with its case, since one loop checks all nineteen cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " width " << c.width
                                        << (c.own ? " own" : " other"));
        Row row = rowFor(c.kind, c.own);
        // The height is checked on the built row before it is shown, so it comes from the builder
        // and not from layout.
        EXPECT_DOUBLE_EQ(row.height, c.height);
        auto& screen = show({row}, c.width);
        auto cell = screen.cellAs<ZVMessageCell>(0);
        ASSERT_TRUE(cell);
        const gfx::Rect bubble = cell->messageView()->frame();
        EXPECT_DOUBLE_EQ(bubble.origin.x, c.x);
        EXPECT_DOUBLE_EQ(bubble.origin.y, c.y);
        if (c.w >= 0) {
            EXPECT_DOUBLE_EQ(bubble.size.width, c.w);
        }
        EXPECT_DOUBLE_EQ(bubble.size.height, c.h);
        // The bubble image view fills the message view exactly, from its own origin.
        EXPECT_EQ(cell->bubbleView()->frame(), (gfx::Rect{{0, 0}, bubble.size}));
        EXPECT_DOUBLE_EQ(cell->userAvatar()->frame().origin.x, c.avatarX);
        EXPECT_DOUBLE_EQ(cell->userAvatar()->frame().origin.y, c.avatarY);
        // The tap area reaches 15 beyond the avatar on each side and is 68 × 68; an avatar at 13,
        // −4 gives a space at −2, −19.
        EXPECT_EQ(cell->avatarSpace()->frame(),
                  (gfx::Rect{c.avatarX - 15, c.avatarY - 15, 68, 68}));
        // Direction is 1 for own messages and 0 for received ones.
        EXPECT_EQ(cell->bubbleView()->direction(), c.own ? 1 : 0);
        EXPECT_EQ(cell->bubbleView()->bubbleType(), c.type);
        EXPECT_TRUE(cell->bubbleView()->bubbleView()->image());
    }
}

TEST_F(MessageRowGeometryTest, CardLabelsFollowTheScreenWidth) {
    // The card labels start at 81 and are 180 wide on 375 but 151 on 320, 29 narrower, while the
    // card bubble narrows by 36, from 273 to 237.
    for (auto [width, labels] : {std::pair{375.0, 180.0}, std::pair{320.0, 151.0}}) {
        auto& screen = show({cardRow(card(false))}, width);
        auto cell = screen.cellAs<ZVMessagePersonalCardTableViewCell>(0);
        ASSERT_TRUE(cell);
        for (const auto& label :
             {cell->labelNickname(), cell->labelZorvelId(), cell->labelRecommendReason()}) {
            EXPECT_DOUBLE_EQ(label->frame().origin.x, 81);
            EXPECT_DOUBLE_EQ(label->frame().size.width, labels) << width;
        }
        // The ID label shows the card user's id, 100234, after a fixed prefix.
        EXPECT_EQ(cell->labelZorvelId()->text(), "ZorvelID: 100234");
    }
}

// Each row gets a tap on its message view, then on its avatar space, and the log keeps that order.
// Voice and video are logged by messageId, the story by relatiedId 77 rather than its sender 7,
// and avatars by sender uid.
TEST_F(MessageRowGeometryTest, TapsReachTheBusWithTheirArguments) {
    auto voice = received<ZVEventVoiceMessage>(5);
    auto video = received<ZVEventVideoMessage>(6);
    auto story = received<ZVEventStoryMessage>(7);
    story->relatiedId = 77;
    auto cardMessage = card(false);
    // A height of 667 keeps all four rows on screen so each one can be tapped.
    auto& screen =
        show({voiceRow(voice), videoRow(video), storyRow(story), cardRow(cardMessage)}, 375, 667);
    for (long row = 0; row < 4; ++row) {
        auto cell = screen.cellAs<ZVMessageCell>(row);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(window().tap(cell->messageView()));
        EXPECT_TRUE(window().tap(cell->avatarSpace()));
    }
    EXPECT_EQ(taps->log, (std::vector<std::string>{
                             "voice " + *voice->messageId, "avatar 5", "video " + *video->messageId,
                             "avatar 6", "story 77", "avatar 7", "card card", "avatar 5"}));
    EXPECT_EQ(taps->lastMessage, cardMessage);
}

// Until a user record exists, the avatar loads the @!80-80 form of the address. A pushed record
// makes only the matching row reload, this time from the full address.
TEST_F(MessageRowGeometryTest, AvatarsComeFromTheUserCacheAndFollowUpdates) {
    auto& screen = show(
        {voiceRow(received<ZVEventVoiceMessage>(5)), voiceRow(received<ZVEventVoiceMessage>(6))});
    auto first = screen.cellAs<ZVMessageCell>(0);
    auto second = screen.cellAs<ZVMessageCell>(1);
    auto imageOf = [](const std::shared_ptr<ZVMessageCell>& cell) {
        return [cell] { return cell->userAvatar()->imageForState(ui::ControlState::Normal); };
    };
    // The fixture server answers the unknown users; the thumbnail follows.
    EXPECT_TRUE(waitForColour(imageOf(first), colourOf("/avatar/5.png@!80-80")));
    EXPECT_TRUE(waitForColour(imageOf(second), colourOf("/avatar/6.png@!80-80")));

    // A fresh record of sender 5 reloads its avatar from the full address;
    // the row of sender 6 stays as it is.
    auto fresh = std::make_shared<UserInfo>();
    fresh->uid = 5;
    fresh->nickName = "新";
    fresh->avatarUrl = server.url("/avatar/5-new.png");
    // Both rows get the update, but only the one whose sender uid matches reacts.
    first->onUserInfoUpdate(fresh);
    second->onUserInfoUpdate(fresh);
    EXPECT_TRUE(waitForColour(imageOf(first), colourOf("/avatar/5-new.png")));
    // settle lets any load started by mistake finish before the second row is checked again.
    settle();
    EXPECT_TRUE(waitForColour(imageOf(second), colourOf("/avatar/6.png@!80-80")));
}

// A row reused for sender 9 while sender 8's user request is stalled must not take 8's avatar when
// that answer arrives late.
TEST_F(MessageRowGeometryTest, LateAnswerForThePreviousSenderOfAReusedRowIsDropped) {
    // Sender 8's record comes only when released; sender 9 answers at once.
    server.on("GET", "/user/8", [&] {
        auto reply = zvtest::FixtureReply::json(msgtest::okReply(
            {{"user", {{"uid", 8}, {"nickName", "慢"}, {"avatarUrl", avatarUrl(8)}}}}));
        // stall holds the reply until releaseStalled, leaving time to reuse the cell.
        reply.stall = true;
        return reply;
    }());
    auto& screen = show({voiceRow(received<ZVEventVoiceMessage>(8))});
    auto cell = screen.cellAs<ZVMessageVoiceTableViewCell>(0);
    // Waits until sender 8's request is in flight, so the reuse happens in the middle of it.
    ASSERT_TRUE(waitFor([&] { return !server.requests("/user/8").empty(); }));
    cell->prepareForReuse();
    cell->setMessage(received<ZVEventVoiceMessage>(9));
    auto image = [cell] { return cell->userAvatar()->imageForState(ui::ControlState::Normal); };
    EXPECT_TRUE(waitForColour(image, colourOf("/avatar/9.png@!80-80")));
    server.releaseStalled();
    EXPECT_TRUE(
        waitFor([] { return ZVUserInfoManager::sharedInstance().cachedUserInfo(8) != nullptr; }));
    settle();
    // No request for sender 8's @!80-80 avatar shows the late answer was dropped, rather than
    // loaded and then covered over.
    EXPECT_TRUE(server.requests("/avatar/8.png@!80-80").empty());
    EXPECT_TRUE(waitForColour(image, colourOf("/avatar/9.png@!80-80")));
}

}  // namespace
}  // namespace rowstest
