/*
 * Tests of the feed's post row cells (text, picture, voice, unknown and forwarded), run on the
 * channel screen fixture, which provides the server, window, clock, event observer and recorder. A
 * cell is either built off-screen with make, which goes through the frame factory by reuse
 * identifier, or put in the window with shown, which also sets its post, gives it a 375-wide
 * frame, adds it to the root view and runs the loop. The cases check that each static row height
 * matches the laid-out card, and how the like pill, voice length, publish overlay and trash button
 * are placed. They also check that publish reports reach only the cell whose post they name, and
 * that taps reach every registered observer.
 */
#include <gtest/gtest.h>

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/screens/ZVPostCellForwardPost.h"
#include "feed/screens/ZVPostCellPicture.h"
#include "feed/screens/ZVPostCellText.h"
#include "feed/screens/ZVPostCellUnknown.h"
#include "feed/screens/ZVPostCellVoice.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "tests/feed/screens/ChannelPageTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "ui/ZVAvatarView.h"

namespace zv_post_cell_test {

using chantest::post;
using json = nlohmann::json;
using zvtest::FixtureReply;

// Width of the post card in a 375-wide cell; the picture heights are scaled by it, and the corner,
// icon and trash positions are checked against it.
constexpr double kCard = 310;  // 375 - 65

class PostCellTest : public chantest::ChannelScreenTest {
  protected:
    template <class Cell>
    std::shared_ptr<Cell> make() {
        // Every cell type built here goes through ZVPostCellFrame's factory, keyed by the class's
        // own kReuseIdentifier; only the forwarded-post test calls a constructor directly.
        return ZVPostCellFrame::create<Cell>(Cell::kReuseIdentifier);
    }
    // A cell shown in the window, at the top of the root screen.
    template <class Cell>
    std::shared_ptr<Cell> shown(const std::shared_ptr<ZVPostModel>& p) {
        auto cell = make<Cell>();
        cell->setPostModel(p);
        cell->setFrame({0, 0, 375, 600});
        // Adding the cell to the root view lets window.tap hit it; runUntilIdle lets layout and
        // any queued work finish before the test reads anything.
        root->view()->addSubview(cell);
        window.runUntilIdle();
        return cell;
    }
    // Bottom edge of the card in cell coordinates; a correct row height is this plus four.
    static double cardBottom(ZVPostCellFrame& cell) {
        return cell.postContentView()->frame().maxY();
    }
};

TEST_F(PostCellTest, RowHeightIsTheLaidOutCardsBottomPlusFour) {
    const std::string line = "一行字";
    const std::string lines =
        "很长的一段文字，足够折成好几行，看看测量出来的高度和排出来的卡片是否一致。" +
        std::string("再加一句，让它更长一些，超过三行才好。");
    // type is the post type given to post(): 5 picks the text cell, 2 the picture cell, and 3 (or
    // anything else) the voice cell, as the branch below shows.
    struct Case {
        const char* name;
        long long type;
        json extra;
        double expected;  // 0: measured, checked against the layout only
    };
    // A picture with no size, a missing side, zero width or negative height falls back to a square
    // card, so kCard + 79. A size of 1080 x 1920 scales to 310 * 1920 / 1080 ≈ 551.1, plus 79 ≈
    // 630.1. Voice rows are 36 + 99 whether or not they carry text or a duration.
    const std::vector<Case> cases = {
        {"text without text", 5, json::object(), 79},
        {"text, empty text", 5, {{"content", ""}}, 79},
        {"text, one line", 5, {{"content", line}}, 0},
        {"text, several lines", 5, {{"content", lines}}, 0},
        {"picture, no size", 2, json::object(), kCard + 79},
        {"picture, missing height", 2, {{"resourceInfo", R"({"resourceWidth":100})"}}, kCard + 79},
        {"picture, zero width",
         2,
         {{"resourceInfo", R"({"resourceWidth":0,"resourceHeight":100})"}},
         kCard + 79},
        {"picture, negative height",
         2,
         {{"resourceInfo", R"({"resourceWidth":100,"resourceHeight":-5})"}},
         kCard + 79},
        {"picture, 1080 x 1920",
         2,
         {{"resourceInfo", R"({"resourceWidth":1080,"resourceHeight":1920})"}},
         310.0 * 1920 / 1080 + 79},
        {"picture with text",
         2,
         {{"resourceInfo", R"({"resourceWidth":"200","resourceHeight":"100"})"},
          {"content", lines}},
         0},
        {"voice", 3, {{"resourceDuration", 5000}}, 36 + 99},
        {"voice with text", 3, {{"content", lines}}, 36 + 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = post(1, c.type, c.extra);
        std::shared_ptr<ZVPostCellFrame> cell;
        double height = 0;
        // The cell class and its static getCellHeight are chosen together, so the measured height
        // and the laid-out card always come from the same type.
        if (c.type == 5) {
            cell = make<ZVPostCellText>();
            height = ZVPostCellText::getCellHeight(*p);
        } else if (c.type == 2) {
            cell = make<ZVPostCellPicture>();
            height = ZVPostCellPicture::getCellHeight(*p);
        } else {
            cell = make<ZVPostCellVoice>();
            height = ZVPostCellVoice::getCellHeight(*p);
        }
        // setPostModel lays the card out by itself; no window or run loop is involved before its
        // frame is read.
        cell->setPostModel(p);
        if (c.expected > 0) {
            EXPECT_NEAR(height, c.expected, 0.05);
        }
        // The row height must be exactly four points below the card, up to floating-point noise,
        // for every case, including the fixed ones.
        EXPECT_NEAR(cardBottom(*cell) + 4, height, 1e-9);
    }
    // Measured text: the one-line row is that line's height + 99.
    const double oneLine = ZVPostCellFrame::measureContent(line, 375 - 95);
    EXPECT_NEAR(ZVPostCellText::getCellHeight(*post(1, 5, {{"content", line}})), oneLine + 99,
                1e-9);
    // The long text must wrap to more than twice the one-line height, so the several-lines case
    // really tests wrapping.
    EXPECT_GT(ZVPostCellFrame::measureContent(lines, 375 - 95), 2 * oneLine);
    // The unknown-type row needs no post and has a fixed height of 5.
    EXPECT_EQ(ZVPostCellUnknown::getCellHeight(), 5);
}

TEST_F(PostCellTest, AForwardedPostsRowIsEmptyAndKeepsItsPost) {
    // Built with the default style and an empty reuse identifier, not through make.
    auto cell = std::make_shared<ZVPostCellForwardPost>(ui::TableViewCellStyle::Default, "");
    auto kept = post(1, 5);
    cell->setPostModel(kept);
    EXPECT_EQ(cell->postModel(), kept);
    EXPECT_EQ(ZVPostCellForwardPost::getCellHeight(), 0);
    EXPECT_TRUE(cell->contentView()->subviews().empty());
}

TEST_F(PostCellTest, VoiceRowsShowTheLengthAndTheMembersCorner) {
    // After makeChannelMine, the posts below carry feedtest::kMyUid, so the check covers the
    // user's own voice posts.
    makeChannelMine();
    struct Case {
        std::optional<long long> ms;
        const char* text;
    };
    // One cell is reused across all cases, so each setPostModel must fully replace the previous
    // length text.
    auto cell = make<ZVPostCellVoice>();
    // Durations are in milliseconds, shown as mm:ss, with an hour field added from an hour up.
    // 65000 gives 01:05, 999 rounds down to 00:00, 3600000 gives 01:00:00, and a missing duration
    // shows 00:00.
    for (const auto& c : {Case{65000, "01:05"}, Case{999, "00:00"}, Case{3600000, "01:00:00"},
                          Case{std::nullopt, "00:00"}}) {
        auto p = post(1, 3, {{"uid", feedtest::kMyUid}});
        p->resourceDuration = c.ms;
        cell->setPostModel(p);
        EXPECT_EQ(cell->labelVoiceTime()->text(), c.text);
        const auto icon = cell->imageViewVoice()->frame();
        const auto label = cell->labelVoiceTime()->frame();
        // The length label starts 23 points right of the icon and is centred on it vertically.
        EXPECT_DOUBLE_EQ(label.x(), icon.maxX() + 23);
        EXPECT_NEAR(label.y() + label.height() / 2, icon.y() + icon.height() / 2, 1e-9);
        // The corner is on every voice row, the user's own included.
        EXPECT_FALSE(cell->imageViewLimitCorner()->isHidden());
        // The corner sits at the card's top right: right edge at kCard, top at 0.
        EXPECT_EQ(cell->imageViewLimitCorner()->frame().maxX(), kCard);
        EXPECT_EQ(cell->imageViewLimitCorner()->frame().y(), 0);
    }
}

TEST_F(PostCellTest, LikePillFollowsTheCount) {
    auto cell = make<ZVPostCellText>();
    // The heart image's own width enters the pill width when a count is shown.
    const auto heart = gfx::Image::named("channel_like")->size();
    struct Case {
        std::optional<long long> likes;
        bool showsCount;
    };
    // A missing count and a count of zero both hide the number; one like shows it.
    for (const auto& c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}}) {
        auto p = post(1, 5, {{"content", "字"}});
        p->likedCount = c.likes;
        cell->setPostModel(p);
        const auto pill = cell->likeSpace()->frame();
        const auto card = cell->postContentView()->bounds();
        EXPECT_EQ(cell->labelLike()->isHidden(), !c.showsCount);
        // Whatever the count, the pill is pinned 7 points from the card's right and bottom edges
        // and is 25 high.
        EXPECT_DOUBLE_EQ(pill.maxX(), card.width() - 7);
        EXPECT_DOUBLE_EQ(pill.maxY(), card.height() - 7);
        EXPECT_DOUBLE_EQ(pill.height(), 25);
        // With a number, the pill widens to heart + label + 36. Without one, it is a 25-point
        // square with the heart centred at 12.5.
        if (c.showsCount) {
            EXPECT_EQ(cell->labelLike()->text(), "1");
            EXPECT_DOUBLE_EQ(pill.width(), heart.width + cell->labelLike()->frame().width() + 36);
        } else {
            EXPECT_DOUBLE_EQ(pill.width(), 25);
            EXPECT_NEAR(cell->btnLike()->frame().x() + heart.width / 2, 12.5, 1e-9);
        }
        // The operate area stays 12 points left of the pill and level with its top, so it moves as
        // the pill widens.
        const auto op = cell->operateSpace()->frame();
        EXPECT_DOUBLE_EQ(op.maxX(), pill.x() - 12);
        EXPECT_DOUBLE_EQ(op.y(), pill.y());
    }
}

TEST_F(PostCellTest, ThreeLikeTapsCountAtOnceAndSendOneRequest) {
    server.on("POST", "/post/5/like", FixtureReply::json(feedtest::okReply(json::object())));
    // The post starts at 2 likes, so three taps must show 5 on the label and in the model.
    auto cell = shown<ZVPostCellPicture>(post(5, 2, {{"likedCount", 2}}));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.tap(cell->likeSpace()));
    EXPECT_EQ(cell->labelLike()->text(), "5");
    EXPECT_EQ(cell->postModel()->likedCount, 5);
    // Each tap is reported to observers at once, with the cell and the tap point, while the server
    // request is held back.
    EXPECT_EQ(std::count(events->log.begin(), events->log.end(), "like"), 3);
    EXPECT_EQ(events->lastCell, cell);
    const auto pill = cell->likeSpace()->frame();
    const auto card = cell->postContentView()->frame();
    // The tap lands on the pill's centre, given in the content view.
    EXPECT_NEAR(events->lastPoint.x, card.x() + pill.x() + pill.width() / 2, 1);
    EXPECT_NEAR(events->lastPoint.y, card.y() + pill.y() + pill.height() / 2, 1);

    // On the test clock, nothing is sent 9 seconds after the taps. At the tenth second one request
    // goes out, carrying count 3, the sum of the taps.
    time.advance(9);
    EXPECT_TRUE(server.requests("/post/5/like").empty());
    time.advance(1);
    // The fake clock only triggers the send; the waits cover the request's trip to the local
    // server.
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(waitFor([&] { return server.requests("/post/5/like").size() == 1; }));
    EXPECT_EQ(server.requests("/post/5/like")[0].form.at("count"), "3");
}

TEST_F(PostCellTest, PublishOverlayByState) {
    auto cell = make<ZVPostCellPicture>();
    cell->setPostModel(post(1, 2, {{"content", "标题"}}));
    const auto& overlay = cell->viewProgressBackground();
    EXPECT_TRUE(overlay->isHidden());

    // With status 2, the overlay covers the whole card with the progress figure and bar, trash
    // stays hidden, and no retry tap is attached.
    cell->updatePostPublishStatus(2);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(overlay->frame(), cell->postContentView()->bounds());
    EXPECT_FALSE(cell->lableProgress()->isHidden());
    EXPECT_FALSE(cell->progressView()->isHidden());
    EXPECT_TRUE(cell->btnTrash()->isHidden());
    EXPECT_FALSE(cell->retryTapAttached());

    // Progress 0.5 shows as 50.00 with two decimals, right-aligned 3 points left of the separate
    // sign label; the bar gets 0.5 unchanged.
    cell->updateProgress(0.5f);
    EXPECT_EQ(cell->lableProgress()->text(), "50.00");
    EXPECT_DOUBLE_EQ(cell->lableProgress()->frame().maxX(),
                     cell->lableProgressEx()->frame().x() - 3);
    EXPECT_DOUBLE_EQ(cell->progressView()->progress(), 0.5);
    const double signX = cell->lableProgressEx()->frame().x();
    cell->updateProgress(1.0f);
    EXPECT_EQ(cell->lableProgress()->text(), "100.00");
    EXPECT_DOUBLE_EQ(cell->lableProgressEx()->frame().x(), signX);  // the figure grows left

    cell->updatePostPublishStatus(1);  // stacked: icon over text, trash at the picture's foot
    EXPECT_TRUE(cell->lableProgress()->isHidden());
    EXPECT_FALSE(cell->labelFailed()->isHidden());
    // Status 1 swaps the figure for the failure text and attaches retry. The icon sits 10 above
    // the text and is centred on the card; trash sits 15 in from the picture's bottom and the
    // card's right.
    EXPECT_TRUE(cell->retryTapAttached());
    const auto text = cell->labelFailed()->frame();
    const auto icon = cell->failedIcon()->frame();
    EXPECT_DOUBLE_EQ(icon.maxY(), text.y() - 10);
    EXPECT_NEAR(icon.x() + icon.width() / 2, kCard / 2, 1e-9);
    EXPECT_DOUBLE_EQ(cell->btnTrash()->frame().maxY(), cell->coverImageView()->frame().maxY() - 15);
    EXPECT_DOUBLE_EQ(cell->btnTrash()->frame().maxX(), kCard - 15);

    cell->updatePostPublishStatus(3);  // unknown: unchanged
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_FALSE(cell->labelFailed()->isHidden());

    // Status 0 clears all of it: overlay and trash are hidden and the retry tap is detached.
    cell->updatePostPublishStatus(0);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(cell->btnTrash()->isHidden());
    EXPECT_FALSE(cell->retryTapAttached());

    // The inline layout of voice and text: icon 5 left of the centred text.
    auto voice = make<ZVPostCellVoice>();
    voice->setPostModel(post(2, 3));
    voice->updatePostPublishStatus(1);
    const auto vText = voice->labelFailed()->frame();
    EXPECT_NEAR(vText.x() + vText.width() / 2, kCard / 2, 1e-9);
    EXPECT_DOUBLE_EQ(voice->failedIcon()->frame().maxX(), vText.x() - 5);
    EXPECT_DOUBLE_EQ(voice->btnTrash()->frame().maxY(),
                     voice->postContentView()->bounds().height() - 15);
}

TEST_F(PostCellTest, TextCellShowsPublishingWithoutAFigure) {
    auto cell = make<ZVPostCellText>();
    auto p = post(1, 5, {{"content", "发出去"}});
    p->localId = "local-1";
    cell->setPostModel(p);
    // A text cell has no progress figure or bar at all; the pointers are null, not merely hidden.
    EXPECT_FALSE(cell->lableProgress());
    EXPECT_FALSE(cell->progressView());
    // A publish report for this post, broadcast on the bus, turns on the overlay with the
    // publishing label and marks the post Publishing.
    zvbus::broadcast<ZVPostChannelManagerDelegate>(
        [&](ZVPostChannelManagerDelegate& d) { d.onPublishPost(p, "上传", 0.5f); });
    EXPECT_FALSE(cell->viewProgressBackground()->isHidden());
    ASSERT_TRUE(cell->lablePublishing());
    EXPECT_FALSE(cell->lablePublishing()->isHidden());
    EXPECT_EQ(cell->lablePublishing()->text(), "发布中...");
    EXPECT_EQ(p->localStatus, ZVPostModel::Publishing);
    // Failure replaces the publishing label with the failure text.
    cell->updatePostPublishStatus(1);
    EXPECT_TRUE(cell->lablePublishing()->isHidden());
    EXPECT_FALSE(cell->labelFailed()->isHidden());
}

TEST_F(PostCellTest, ReportsFollowTheCellsOwnPost) {
    auto cell = make<ZVPostCellVoice>();
    auto mine = post(1, 3);
    mine->localId = "local-1";
    // The cell's post has a local id but no post id, so reports can only be matched to it by
    // localId.
    mine->postId.reset();
    mine->localStatus = ZVPostModel::Publishing;
    cell->setPostModel(mine);

    auto other = post(2, 3);
    other->localId = "local-2";
    auto send = [](auto call) { zvbus::broadcast<ZVPostChannelManagerDelegate>(call); };
    // Every kind of report about another local id is ignored: the cell keeps its post and the
    // figure stays at its initial 0.00.
    send([&](ZVPostChannelManagerDelegate& d) { d.onPublishPost(other, "", 0.3f); });
    send([&](ZVPostChannelManagerDelegate& d) { d.onPublishPostError({"x", 1}, other); });
    send([&](ZVPostChannelManagerDelegate& d) { d.onPublishPostFinish(other); });
    send([&](ZVPostChannelManagerDelegate& d) { d.onPostUpdated(other); });
    EXPECT_EQ(cell->postModel(), mine);
    EXPECT_EQ(cell->lableProgress()->text(), "0.00");

    send([&](ZVPostChannelManagerDelegate& d) { d.onPublishPost(mine, "", 0.25f); });
    EXPECT_EQ(cell->lableProgress()->text(), "25.00");
    auto failedCopy = post(1, 3);
    failedCopy->localId = "local-1";
    // A failure report with a different model object but the same local id still marks the cell's
    // own post Failed.
    send([&](ZVPostChannelManagerDelegate& d) { d.onPublishPostError({"x", 1}, failedCopy); });
    EXPECT_EQ(mine->localStatus, ZVPostModel::Failed);
    EXPECT_FALSE(cell->labelFailed()->isHidden());

    auto published = post(40, 3, {{"likedCount", 7}});
    published->localId = "local-1";
    // Finish with the same local id swaps in the published model and hides the overlay.
    send([&](ZVPostChannelManagerDelegate& d) { d.onPublishPostFinish(published); });
    EXPECT_EQ(cell->postModel(), published);
    EXPECT_TRUE(cell->viewProgressBackground()->isHidden());

    // No local id, the same post id: the cell takes it and lays it out again.
    auto updated = post(40, 3, {{"likedCount", 9}});
    send([&](ZVPostChannelManagerDelegate& d) { d.onPostUpdated(updated); });
    EXPECT_EQ(cell->postModel(), updated);
    EXPECT_EQ(cell->labelLike()->text(), "9");
}

TEST_F(PostCellTest, RetryTapShowsPublishingAndPublishesAgain) {
    // The first POST /post fails with 500, so the publish ends in an error report; acceptPosts
    // sets up the replies the retry gets.
    server.once("POST", "/post", FixtureReply::json(feedtest::errorReply(500, "忙")));
    acceptPosts(9100, 3);
    manager().publishText(std::string("再试一次"), chantest::kChannel);
    ASSERT_TRUE(waitFor([&] { return recorder->has("error 1"); }));
    auto failed = recorder->lastPost;
    auto cell = shown<ZVPostCellText>(failed);
    ASSERT_FALSE(cell->labelFailed()->isHidden());
    // The request count before the tap lets the wait below detect the retry's new request.
    const auto asked = server.requests("/post").size();

    // Tapping the overlay is the retry. The cell switches to publishing at once, before any
    // request is made.
    ASSERT_TRUE(window.tap(cell->viewProgressBackground()));
    EXPECT_FALSE(cell->lablePublishing()->isHidden());  // at once
    EXPECT_TRUE(cell->labelFailed()->isHidden());
    ASSERT_TRUE(waitFor([&] { return server.requests("/post").size() > asked; }));
    ASSERT_TRUE(waitFor([&] { return recorder->has("finish 0"); }));
    window.runUntilIdle();
    // After the finish report and an idle run, the overlay is gone.
    EXPECT_TRUE(cell->viewProgressBackground()->isHidden());
}

TEST_F(PostCellTest, TrashAsksBeforeReportingTheDelete) {
    // Button 0 dismisses the alert with no report; button 1 confirms and reports a delete with
    // this post and cell.
    for (long button : {0L, 1L}) {
        SCOPED_TRACE(button);
        events->log.clear();
        auto p = post(3, 2);
        // Marked Failed so the trash button is shown.
        p->localStatus = ZVPostModel::Failed;
        auto cell = shown<ZVPostCellPicture>(p);
        ASSERT_TRUE(window.tap(cell->btnTrash()));
        auto alert = window.visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, "确定要删除吗？");
        ASSERT_TRUE(window.pressAlertButton(static_cast<std::size_t>(button)));
        // The report comes after the alert closes, so the window clock is moved on before
        // checking.
        window.advance(1);
        if (button == 1) {
            ASSERT_EQ(events->log, std::vector<std::string>{"delete"});
            EXPECT_EQ(events->lastPost, p);
            EXPECT_EQ(events->lastCell, cell);
        } else {
            EXPECT_TRUE(events->log.empty());
        }
        // Removed so that the next iteration's tap cannot land on this cell.
        cell->removeFromSuperview();
    }
}

TEST_F(PostCellTest, TapsAreBroadcastToEveryObserver) {
    auto second = std::make_shared<chantest::CellEvents>();
    // A second observer is registered beside the fixture's; both must log the same taps in the
    // same order.
    zvbus::registerObserver<ZVChannelViewDelegate>(second);
    auto picture = shown<ZVPostCellPicture>(post(1, 2));
    ASSERT_TRUE(window.tap(picture->coverImageView()));
    ASSERT_TRUE(window.tap(picture->avatarView()));
    ASSERT_TRUE(window.tap(picture->operateSpace()));
    picture->removeFromSuperview();
    auto voice = shown<ZVPostCellVoice>(post(2, 3));
    ASSERT_TRUE(window.tap(voice->voiceTapArea()));
    const std::vector<std::string> expected = {"picture", "avatar 7", "operate", "voice"};
    EXPECT_EQ(events->log, expected);
    EXPECT_EQ(second->log, expected);
    // Unregistered by raw pointer so it does not see later tests' events.
    zvbus::unregisterObserver<ZVChannelViewDelegate>(second.get());
}

TEST_F(PostCellTest, PictureSourcePrefersTheLocalFile) {
    const auto file = zvtest::makeJpeg(home.path() / "pic.jpg").string();
    struct Case {
        const char* name;
        std::optional<std::string> local;
        std::optional<std::string> remote;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"file and address", file, "http://image.zorvel.invalid/p.jpg", "file://" + file},
        {"file gone", (home.path() / "gone.jpg").string(), "http://image.zorvel.invalid/p.jpg",
         "http://image.zorvel.invalid/p.jpg"},
        {"address only", std::nullopt, "http://image.zorvel.invalid/p.jpg",
         "http://image.zorvel.invalid/p.jpg"},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    auto cell = make<ZVPostCellPicture>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = post(1, 2);
        p->localResourcePath = c.local;
        p->resourceUrl = c.remote;
        cell->setPostModel(p);
        EXPECT_EQ(cell->requestedImageUrl(), c.expected);
    }
}

// A reused cell never keeps what the previous post showed.
TEST_F(PostCellTest, ReusedCellsShowPlaceholdersForMissingImages) {
    // The avatar and the cover fall back to the same named placeholder.
    const auto placeholder = gfx::Image::named("headpic_defult");
    const auto previous = gfx::Image::withColor(gfx::Color::red(), {5, 5});

    auto cell = make<ZVPostCellPicture>();
    cell->setPostModel(post(1, 2, {{"resourceUrl", "http://image.zorvel.invalid/p.jpg"}}));
    // The old images are set by hand, so the test can see them replaced.
    cell->avatarView()->imageViewAvatar()->setImage(previous);
    cell->coverImageView()->setImage(previous);
    cell->prepareForReuse();
    auto next = post(2, 2, {{"avatarUrl", nullptr}});
    // Both image addresses are cleared, so only the placeholders can be shown.
    next->userInfoSimple->avatarUrl.reset();
    next->resourceUrl.reset();
    cell->setPostModel(next);
    // Placeholders may arrive asynchronously, so the test polls. It then runs idle and checks
    // again, so a late load of the old picture would be caught.
    ASSERT_TRUE(waitFor([&] {
        return cell->avatarView()->imageViewAvatar()->image() == placeholder &&
               cell->coverImageView()->image() == placeholder;
    }));
    window.runUntilIdle();
    EXPECT_EQ(cell->avatarView()->imageViewAvatar()->image(), placeholder);
    EXPECT_EQ(cell->coverImageView()->image(), placeholder);
}

}  // namespace zv_post_cell_test
