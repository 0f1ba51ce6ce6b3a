// The picture row: where its picture comes from, what a tap passes, the
// private mark, the caption strip and the reply-row form.
#include <gtest/gtest.h>

#include <filesystem>

#include "feed/ZVReplyModel.h"
#include "messaging/screens/ZVMessagePictureTableViewCell.h"
#include "tests/messaging/screens/MessageRowsTestSupport.h"

namespace rowstest {
namespace {

class ZVMessagePictureTableViewCellTest : public MessageRowsTest {
  protected:
    std::shared_ptr<ZVMessagePictureTableViewCell> showPicture(
        const std::shared_ptr<ZVMessage>& m) {
        // Shows a screen with a single picture row and returns that row's cell.
        return show({pictureRow(m)}).cellAs<ZVMessagePictureTableViewCell>(0);
    }
    // A picture file of the app's own, 30 × 20 pixels.
    std::string localPicture() {
        const auto path = home.path() / "own.png";
        // A solid colour lets waitForColour tell the local file apart from any thumbnail the
        // server returns.
        gfx::Image::withColor(gfx::Color::fromRGB(0x336699), {30, 20})->writePng(path.string());
        return path.string();
    }
    std::function<gfx::ImagePtr()> pictureOf(
        const std::shared_ptr<ZVMessagePictureTableViewCell>& cell) {
        // Returns a getter rather than the image, so waitForColour can poll whatever image the
        // view holds at each check.
        return [cell] { return cell->pictureView()->image(); };
    }
};

TEST_F(ZVMessagePictureTableViewCellTest, OwnPictureShowsItsFileThenTheRemoteThumbnail) {
    auto m = own<ZVNormalMessage>();
    m->resourcePath = localPicture();
    m->resourceUrl = imageUrl("p1.png");
    auto cell = showPicture(m);
    // A readable resourcePath wins over resourceUrl, and a tap passes that path.
    EXPECT_TRUE(waitForColour(pictureOf(cell), gfx::Color::fromRGB(0x336699)));
    EXPECT_TRUE(window().tap(cell->messageView()));
    EXPECT_EQ(taps->lastPicturePath, m->resourcePath);

    // The file is gone: the 300-point thumbnail of the remote picture, and a
    // tap passes the remote address.
    std::filesystem::remove(*m->resourcePath);
    // With the file removed, the remote "@!300-300" thumbnail is loaded instead, and a tap passes
    // the URL and the picture view.
    cell->setMessage(m, m->resourceUrl);
    EXPECT_TRUE(waitForColour(pictureOf(cell), colourOf("/img/p1.png@!300-300")));
    EXPECT_TRUE(window().tap(cell->messageView()));
    EXPECT_EQ(taps->lastPicturePath, m->resourceUrl);
    EXPECT_EQ(taps->lastView, cell->pictureView());

    // Neither: no picture and no placeholder.
    auto bare = own<ZVNormalMessage>();
    cell->setMessage(bare, std::nullopt);
    settle();
    // With neither a path nor a URL the view is left empty, without the placeholder the story row
    // keeps.
    EXPECT_FALSE(cell->pictureView()->image());
}

// The tap log carries relatiedId only for an event picture ("picture 77"); chat pictures log
// "picture none". The private mark shows only for a received chat picture. In every case it sits
// at (201, 10).
TEST_F(ZVMessagePictureTableViewCellTest, EventIdAndPrivateMarkFollowTheKind) {
    auto event = received<ZVEventPictureMessage>();
    event->relatiedId = 77;
    auto chat = received<ZVNormalMessage>();
    chat->resourceType = ZVMessageResourcePicture;
    auto mine = own<ZVNormalMessage>();
    mine->resourceType = ZVMessageResourcePicture;
    struct Case {
        std::shared_ptr<ZVMessage> message;
        std::string tap;
        bool mark;
    } cases[] = {
        {event, "picture 77", false}, {chat, "picture none", true}, {mine, "picture none", false}};
    for (const auto& c : cases) {
        // The log is cleared per case, so each case checks exactly one tap.
        taps->log.clear();
        c.message->resourceUrl = imageUrl("p.png");
        auto cell = showPicture(c.message);
        EXPECT_TRUE(window().tap(cell->messageView()));
        EXPECT_EQ(taps->log, std::vector<std::string>{c.tap});
        EXPECT_EQ(ui::testing::isVisible(*cell->imagePrivateIcon()), c.mark) << c.tap;
        EXPECT_EQ(cell->imagePrivateIcon()->frame().origin, (gfx::Point{201, 10}));
    }
}

TEST_F(ZVMessagePictureTableViewCellTest, CaptionStripOnlyForAMessageText) {
    auto withText = received<ZVEventPictureMessage>();
    withText->content = "海边";
    auto cell = showPicture(withText);
    EXPECT_TRUE(ui::testing::isVisible(*cell->contentBackgroundView()));
    EXPECT_EQ(cell->labelContent()->text(), "海边");
    // The strip shows only for non-empty content, and the caption is laid out at (14, 10) in a 114
    // x 12 frame.
    EXPECT_EQ(cell->labelContent()->frame(), (gfx::Rect{14, 10, 114, 12}));

    auto empty = received<ZVEventPictureMessage>();
    empty->content = "";
    // Empty content hides the strip in the same cell, so the strip's visibility is set again on
    // each setMessage.
    cell->setMessage(empty, empty->resourceUrl);
    EXPECT_FALSE(ui::testing::isVisible(*cell->contentBackgroundView()));
}

TEST_F(ZVMessagePictureTableViewCellTest, ReplyRowIsTallerAndKeepsItsAvatarLow) {
    auto reply = std::make_shared<ZVReplyModel>();
    reply->uid = 5;
    reply->content = "回复的文字";
    reply->resourceUrl = imageUrl("reply.png");
    auto& screen = show({pictureReplyRow(reply)});
    auto cell = screen.cellAs<ZVMessagePictureTableViewCell>(0);
    ASSERT_TRUE(cell);
    // Reply rows (type 2) are 196 high. The bubble is 133 x 160 at (63, 27), and the avatar sits
    // low at y 132. The reply button starts 9 points past the bubble, at 205.
    EXPECT_DOUBLE_EQ(ZVMessagePictureTableViewCell::getCellHeightForMessageCellType(2), 196);
    EXPECT_EQ(cell->messageView()->frame(), (gfx::Rect{63, 27, 133, 160}));
    EXPECT_DOUBLE_EQ(cell->userAvatar()->frame().origin.y, 132);
    EXPECT_FALSE(ui::testing::isVisible(*cell->contentBackgroundView()));
    EXPECT_TRUE(ui::testing::isVisible(*cell->imagePrivateIcon()));
    EXPECT_TRUE(ui::testing::isVisible(*cell->buttonReply()));
    EXPECT_DOUBLE_EQ(cell->buttonReply()->frame().origin.x, 63 + 133 + 9);
    // The replier's nickname arrives asynchronously as "用户5". Its label is placed at x 72,
    // vertically centred on y 16.
    EXPECT_TRUE(waitFor([&] { return cell->labelNickname()->text() == "用户5"; }));
    const gfx::Rect nickname = cell->labelNickname()->frame();
    EXPECT_DOUBLE_EQ(nickname.origin.x, 72);
    EXPECT_DOUBLE_EQ(nickname.origin.y + nickname.size.height / 2, 16);
    EXPECT_TRUE(waitForColour(pictureOf(cell), colourOf("/img/reply.png@!300-300")));

    // A replier already known arrives at once, before the bubble is placed.
    auto& again = show({pictureReplyRow(reply)});
    auto known = again.cellAs<ZVMessagePictureTableViewCell>(0);
    ASSERT_TRUE(known);
    EXPECT_EQ(known->labelNickname()->text(), "用户5");
    EXPECT_DOUBLE_EQ(known->labelNickname()->frame().origin.x, 72);
}

TEST_F(ZVMessagePictureTableViewCellTest, ReuseCancelsTheRunningDownload) {
    stallImage("/img/slow.png@!300-300");
    auto m = received<ZVNormalMessage>();
    m->resourceUrl = imageUrl("slow.png");
    auto cell = showPicture(m);
    ASSERT_TRUE(waitFor([&] { return !server.requests("/img/slow.png@!300-300").empty(); }));
    // Reuse clears the picture and hides the private mark at once, while the thumbnail request is
    // still held.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->pictureView()->image());
    EXPECT_FALSE(ui::testing::isVisible(*cell->imagePrivateIcon()));
    server.releaseStalled();
    // Long enough for the late picture to arrive, were it still wanted.
    time.waitFor([] { return false; }, 0.5);
    EXPECT_FALSE(cell->pictureView()->image());
}

}  // namespace
}  // namespace rowstest
