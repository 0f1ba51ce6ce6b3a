/*
 * Drives the channel page controller against a fixture server that answers the post list endpoint.
 * The tests check the form each list request sends, the order and number of posts kept, the
 * table's row heights and scroll offset, and how bus reports from the publishing manager change
 * the list. In the ChannelPageTest fixture, answer and answerOnce register replies, open pushes
 * the page and waits for its first answer, and until or untilCount pump the window before anything
 * is inspected. Cases that open several pages in a loop pop each one before the next, so every
 * iteration starts again from the navigation root.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVChannelModel.h"
#include "feed/screens/ZVPostCellPicture.h"
#include "feed/screens/ZVPostCellText.h"
#include "feed/screens/ZVPostCellUnknown.h"
#include "feed/screens/ZVPostCellVideo.h"
#include "feed/screens/ZVPostCellVoice.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/TextLayout.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/feed/screens/ChannelPageTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace zv_channel_view_controller_test {

using chantest::kChannel;
using chantest::pageReply;
using chantest::postJson;
using feedtest::errorReply;
using json = nlohmann::json;
using zvtest::FixtureReply;

// Path of the post list endpoint; both the replies and the recorded requests are looked up by it.
constexpr const char* kList = "/post/listV2";

class ChannelPageTest : public chantest::ChannelScreenTest {
  protected:
    // The page under test, set by open; holding it here keeps it alive until it is replaced or
    // reset.
    std::shared_ptr<ZVChannelViewController> page;

    // answer sets the reply for every later list request, and answerOnce queues a reply for the
    // next request only, so a test can give the opening request and each pull its own page.
    void answer(const std::string& reply) { server.on("POST", kList, FixtureReply::json(reply)); }
    void answerOnce(const std::string& reply) {
        server.once("POST", kList, FixtureReply::json(reply));
    }
    // Opens the page and waits for its first answer to be applied: every
    // page answered here carries a membership status; a failure, a tip.
    void open(std::shared_ptr<ZVChannelViewController> screen) {
        // The page is stored before it is pushed, so the wait below reads the new page and not one
        // left from an earlier case.
        page = std::move(screen);
        push(page);
        // An ASSERT here returns only from open, so a caller's later checks still run after a
        // failed wait.
        ASSERT_TRUE(until([&] { return page->membershipStatus() || errorTip(*page->view()); }));
    }
    std::map<std::string, std::string> lastListForm() const {
        // Form of the most recent list request; every caller uses it only after at least one list
        // request was made.
        return server.requests(kList).back().form;
    }
    std::vector<long long> ids() const {
        std::vector<long long> out;
        // A post without an id is listed as -1, so local posts still take their place in the
        // compared order.
        for (const auto& p : page->postList()) out.push_back(p->postId.value_or(-1));
        return out;
    }
    // Pumps until the list holds n posts.
    bool untilCount(std::size_t n) {
        return until([&] { return page->postList().size() == n; });
    }
    // Scrolling the row to the middle, without animation, and pumping first lets rows that start
    // outside the visible area come back as cells.
    std::shared_ptr<ui::TableViewCell> cellAt(long row) {
        page->tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle,
                                                  false);
        window.runUntilIdle();
        return page->tableView()->cellForRowAtIndexPath({0, row});
    }
    // As a person's pull ends: the control refreshes and calls the page.
    void pull(const std::shared_ptr<ui::RefreshComponent>& control) {
        control->beginRefreshing();
        window.advance(1);
    }
    // Sums row heights over the half-open range [from, to), so rowsHeight(r, r + 1) is the height
    // of row r alone.
    double rowsHeight(long from, long to) {
        double h = 0;
        for (long r = from; r < to; ++r)
            h += page->tableView()->rectForRowAtIndexPath({0, r}).height();
        return h;
    }
};

// Posts of types 2, 3, 5, 7 and 1, which the first test expects as picture, voice, text, unknown
// and video cells, in that order.
json mixedPosts() {
    return json::array(
        {postJson(1, 2, {{"content", "傍晚的河边"}}), postJson(2, 3, {{"resourceDuration", 65000}}),
         postJson(3, 5, {{"content", "今天天气不错"}}), postJson(4, 7), postJson(5, 1)});
}

TEST_F(ChannelPageTest, FirstPageShowsOneCellPerKindAtTheBottom) {
    answer(pageReply(mixedPosts()));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    ASSERT_TRUE(untilCount(5));

    const auto form = lastListForm();
    // mode 0 with no postId is the first-page request, and it asks for 10 posts.
    EXPECT_EQ(form.at("mode"), "0");
    EXPECT_EQ(form.at("size"), "10");
    EXPECT_EQ(form.count("postId"), 0u);
    EXPECT_EQ(page->title(), "阿七的频道");
    EXPECT_TRUE(page->placeholderView()->isHidden());
    EXPECT_TRUE(page->refreshHeader());
    EXPECT_FALSE(page->refreshFooter());  // not opened at a post

    // Scrolled to the last row: it ends at the bottom of the visible area.
    auto& table = *page->tableView();
    const auto last = table.rectForRowAtIndexPath({0, 4});
    EXPECT_NEAR(last.maxY() + table.contentInset().bottom,
                table.contentOffset().y + table.bounds().height(), 0.5);

    EXPECT_TRUE(std::dynamic_pointer_cast<ZVPostCellPicture>(cellAt(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVPostCellVoice>(cellAt(1)));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVPostCellText>(cellAt(2)));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVPostCellUnknown>(cellAt(3)));  // kind 7
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVPostCellVideo>(cellAt(4)));
    // The unknown kind gets a fixed row 5 points high.
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 3}).height(), 5);
    shoot("channel_page_bottom.png");
}

// Server values are outside input: absurd media sizes, a huge unbroken text
// and a like count at the integer's limit still give every row its own
// bounded place on the page.
TEST_F(ChannelPageTest, HostileServerValuesKeepEveryRowBoundedAndInPlace) {
    constexpr double kCard = 310;  // 375 - 65
    const std::string unbroken(20000, 'w');
    // Sizes reach the post as a JSON string inside resourceInfo, not as nested fields.
    auto size = [](double w, double h) {
        return json{{"resourceWidth", w}, {"resourceHeight", h}}.dump();
    };
    struct Case {
        const char* name;
        json post;
        double rowHeight;  // 0: the text's measured height + 99
    };
    // Picture rows are expected at 79 plus kCard times height over width, bounded: 1 x 1e4 gives 5
    // * kCard, 1e4 x 1 gives kCard / 5, and 1080 x 1920 gives about 551.1 + 79. Both 1 x 1e7 and
    // 1e30 x 1e30 fall back to kCard. The video with absurd sizes is expected at the height of a
    // video post built without any size.
    const std::vector<Case> cases = {
        {"1 x 10,000,000 picture", postJson(1, 2, {{"resourceInfo", size(1, 1e7)}}), kCard + 79},
        {"1 x 10,000 picture", postJson(2, 2, {{"resourceInfo", size(1, 1e4)}}), 5 * kCard + 79},
        {"10,000 x 1 picture", postJson(8, 2, {{"resourceInfo", size(1e4, 1)}}), kCard / 5 + 79},
        {"1e30 x 1e30 picture", postJson(3, 2, {{"resourceInfo", size(1e30, 1e30)}}), kCard + 79},
        {"1e-30 x 1e30 video", postJson(4, 1, {{"resourceInfo", size(1e-30, 1e30)}}),
         ZVPostCellVideo::getCellHeight(*chantest::post(4, 1))},
        {"1080 x 1920 picture", postJson(5, 2, {{"resourceInfo", size(1080, 1920)}}),
         kCard * 1920 / 1080 + 79},
        {"20,000 letters unbroken", postJson(6, 5, {{"content", unbroken}}), 0},
        {"likes at the limit",
         postJson(7, 5, {{"content", "赞"}, {"likedCount", std::numeric_limits<long long>::max()}}),
         0},
    };
    json posts = json::array();
    // All cases go into one page, so their rows stack and each can be checked against the row
    // above it.
    for (const auto& c : cases) posts.push_back(c.post);
    answer(pageReply(posts));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    ASSERT_TRUE(untilCount(cases.size()));

    auto& table = *page->tableView();
    double previousBottom = 0;
    for (long row = 0; row < static_cast<long>(cases.size()); ++row) {
        const auto& post = *page->postList()[static_cast<std::size_t>(row)];
        // Rows are matched to cases by post id rather than by position, so the checks hold
        // whatever order the page keeps.
        const auto& c = *std::find_if(cases.begin(), cases.end(), [&](const Case& k) {
            return post.postId == k.post["postId"].get<long long>();
        });
        SCOPED_TRACE(c.name);
        const auto rect = table.rectForRowAtIndexPath({0, row});
        // Text rows expect the content measured 280 wide (375 - 95) plus 99; a zero rowHeight
        // selects this path.
        const double expected = c.rowHeight > 0
                                    ? c.rowHeight
                                    : ZVPostCellFrame::measureContent(*post.content, 375 - 95) + 99;
        EXPECT_NEAR(rect.height(), expected, 0.05);
        // Each row starts where the one before it ends and has room of its
        // own: none lands on another.
        EXPECT_NEAR(rect.minY(), previousBottom, 1e-6);
        EXPECT_GT(rect.maxY(), rect.minY());
        previousBottom = rect.maxY();
    }
    // The content height equals the last row's bottom, so no space is left below the rows.
    EXPECT_NEAR(table.contentSize().height, previousBottom, 1e-6);

    // Yields -1 when no listed post has the id.
    auto rowOf = [&](long long postId) {
        const auto& list = page->postList();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->postId == postId) return static_cast<long>(i);
        return -1L;
    };
    // The huge text is measured once for its row, not on every request.
    const long textRow = rowOf(6);
    ASSERT_GE(textRow, 0);
    const auto& text = *page->postList()[static_cast<std::size_t>(textRow)];
    ASSERT_TRUE(text.measuredContent);
    // The cached measurement must equal the row height minus the same 99 points, which ties the
    // row to the stored layout.
    EXPECT_DOUBLE_EQ(text.measuredContent->height, rowsHeight(textRow, textRow + 1) - 99);

    // A like on the post at the limit stays there instead of turning negative.
    const long likedRow = rowOf(7);
    auto liked = std::dynamic_pointer_cast<ZVPostCellText>(cellAt(likedRow));
    ASSERT_TRUE(liked);
    ASSERT_TRUE(window.tap(liked->likeSpace()));
    const auto limit = std::numeric_limits<long long>::max();
    EXPECT_EQ(liked->labelLike()->text(), std::to_string(limit));
    EXPECT_EQ(page->postList()[static_cast<std::size_t>(likedRow)]->likedCount, limit);
    shoot("channel_page_like_at_the_limit.png");
    // The text row is scrolled to again before the second shot, because fetching the like cell
    // moved the table elsewhere.
    cellAt(textRow);
    shoot("channel_page_huge_text.png");
}

// A post's text is laid out once for its width: the row's height, the cell's
// layout and the drawing of the cell all take that one layout.
TEST_F(ChannelPageTest, APostsTextIsLaidOutOnceForItsRowItsCellAndItsDrawing) {
    // Repeats mixed CJK text, emoji sequences and newlines until the text is at least 2000 UTF-16
    // units, so it holds multi-unit characters and many paragraphs.
    std::string cjk;
    while (foundation::utf16Length(cjk) < 2000)
        cjk +=
            "今天的天气真好，和朋友们一起去公园散步👨‍👩‍👧，看到了很多🇨🇳美丽的花"
            "。"
            "\n";
    const std::vector<std::string> texts = {std::string(20000, 'm'), cjk};
    std::vector<int> layouts(texts.size(), 0);
    // Pango layouts of (a part of) each text; a part may end in an ellipsis.
    auto previous = gfx::TextLayout::observePangoLayouts([&](std::string_view part) {
        // The first 64 bytes of a laid-out part tell which text it came from; shorter strings are
        // skipped, so short texts from other labels on the page are never counted.
        if (part.size() < 64) return;
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part.substr(0, 64)) != std::string::npos) ++layouts[i];
    });
    answer(pageReply(json::array(
        {postJson(1, 5, {{"content", texts[0]}}), postJson(2, 5, {{"content", texts[1]}})})));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    ASSERT_TRUE(untilCount(2));
    for (long row = 0; row < 2; ++row) {
        ASSERT_TRUE(cellAt(row));
        shoot("channel_page_text_row_" + std::to_string(row) + ".png");
    }
    // Reinstalls the observer that was in place before, so later code is no longer counted.
    gfx::TextLayout::observePangoLayouts(previous);
    // Each text must be laid out exactly once across the row height, the cell layout and the
    // drawing; a count of 2 would mean a second layout.
    EXPECT_EQ(layouts, std::vector<int>(texts.size(), 1));
}

TEST_F(ChannelPageTest, OwnPostsShowTheirPublishState) {
    makeChannelMine();
    // The page for the owner's own channel also asks for its unread comment count; a count of 2 is
    // what turns the board button to channel_board_2.
    server.on("GET", "/channel/11/unreadCommentCount", FixtureReply::json(feedtest::okReply(2)));
    const auto picture = zvtest::makeJpeg(home.path() / "river.jpg", 160, 90).string();
    answer(pageReply(json::array(
        {postJson(1, 3, {{"resourceDuration", 3600000}, {"likedCount", 12}}),
         postJson(2, 5, {{"content", "周末去河边走了走，风很大，水很清。"}, {"likedCount", 1}})})));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    ASSERT_TRUE(untilCount(2));

    // Two local posts built by hand and authored by the current user: one still publishing, with a
    // local picture file, and one whose publish failed.
    auto publishing = ZVPostModel::init();
    publishing->channelId = kChannel;
    publishing->type = ZVPostModel::Picture;
    publishing->localResourcePath = picture;
    publishing->resourceInfoDict = json{{"resourceWidth", 160}, {"resourceHeight", 90}};
    publishing->localStatus = ZVPostModel::Publishing;
    auto failed = ZVPostModel::init();
    failed->channelId = kChannel;
    failed->type = ZVPostModel::TextPost;
    failed->content = "这一条没有发出去";
    failed->localStatus = ZVPostModel::Failed;
    for (const auto& p : {publishing, failed}) {
        p->userInfoSimple = ZVUserInfoSimpleModel::initWithDictionary(
            {{"uid", feedtest::kMyUid}, {"nickName", "我"}});
        p->createTime = 1'700'000'000'000LL;
    }
    // onChannel appends each post at once, as the size check right after shows. They follow the
    // two fetched posts, so they take rows 2 and 3.
    for (const auto& p : {publishing, failed})
        zvbus::broadcast<ZVPostChannelManagerDelegate>(
            [&](ZVPostChannelManagerDelegate& d) { d.onChannel(kChannel, p); });
    ASSERT_EQ(page->postList().size(), 4u);
    window.runUntilIdle();
    // A progress of 0.42 is expected on the picture cell as the text 42.00.
    zvbus::broadcast<ZVPostChannelManagerDelegate>(
        [&](ZVPostChannelManagerDelegate& d) { d.onPublishPost(publishing, "上传中", 0.42f); });

    auto shown = std::dynamic_pointer_cast<ZVPostCellPicture>(
        page->tableView()->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->lableProgress()->text(), "42.00");
    EXPECT_FALSE(shown->viewProgressBackground()->isHidden());
    auto failedCell =
        std::dynamic_pointer_cast<ZVPostCellText>(page->tableView()->cellForRowAtIndexPath({0, 3}));
    ASSERT_TRUE(failedCell);
    EXPECT_TRUE(ui::testing::isVisible(*failedCell->labelFailed()));
    EXPECT_TRUE(ui::testing::isVisible(*failedCell->btnTrash()));
    // Waits for the unread count to reach the board button before the screenshot.
    until([&] {
        return page->rightButton()->currentImage() == gfx::Image::named("channel_board_2");
    });
    shoot("channel_page_publishing.png");
    // Scrolled to the top for a second shot, where the fetched posts are, since the list is kept
    // oldest first.
    page->tableView()->setContentOffset({0, 0}, false);
    shoot("channel_page_top.png");
}

TEST_F(ChannelPageTest, AnEmptyChannelSaysWhoseItIs) {
    struct Case {
        bool mine;
        const char* text;
        const char* shot;
    };
    for (const Case& c : {Case{true, "主人，你还没发布任何东西哦", "channel_empty_own.png"},
                          Case{false, "主人，TA还没发布任何东西哦", "channel_empty_other.png"}}) {
        SCOPED_TRACE(c.text);
        if (c.mine) makeChannelMine();
        server.on("GET", "/channel/11/unreadCommentCount",
                  FixtureReply::json(feedtest::okReply(0)));
        answer(pageReply(json::array()));
        open(ZVChannelViewController::initWithChannelId(kChannel));
        EXPECT_EQ(page->isMy(), c.mine);
        EXPECT_TRUE(ui::testing::isVisible(*page->placeholderView()));
        EXPECT_TRUE(window.viewWithText(c.text));
        shoot(c.shot);
        // Pops without animation and pumps, so the next case opens from the root.
        nav->popViewController(false);
        window.runUntilIdle();
        // Clearing the default channel id undoes makeChannelMine, so the next case sees the
        // channel as belonging to someone else.
        AccountManager::sharedAccountManager().myInfo()->defaultChannelId.reset();
    }
}

TEST_F(ChannelPageTest, OpeningAtAPost) {
    struct Case {
        const char* name;
        std::vector<long long> answered;
        long long anchor;
        bool withPost;
        long expectedRow;
        std::optional<long long> expectedPlaceholder;
        bool noMoreData;
    };
    // An anchor found in the answer takes its row and becomes the placeholder post. An id not
    // found leaves no placeholder, unless a whole post was given, which is then kept as that same
    // object. Answers of one or zero posts leave the footer in NoMoreData; five posts do not.
    const std::vector<Case> cases = {
        {"anchor in the middle", {1, 2, 3, 4, 5}, 3, false, 2, 3, false},
        {"anchor missing, id only", {1, 2, 3, 4, 5}, 9, false, 0, std::nullopt, false},
        {"anchor missing, post given", {1, 2, 3, 4, 5}, 9, true, 0, 9, false},
        {"one post", {3}, 3, false, 0, 3, true},
        {"no posts", {}, 3, false, -1, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json posts = json::array();
        for (long long id : c.answered) posts.push_back(postJson(id, 2));
        answer(pageReply(posts));
        auto screen = ZVChannelViewController::initWithChannelId(kChannel);
        std::shared_ptr<ZVPostModel> given;
        if (c.withPost) {
            given = chantest::post(c.anchor, 2);
            screen->setPlaceholderPost(given);
        } else {
            screen->setPlaceholderPostId(c.anchor);
        }
        open(screen);
        ASSERT_TRUE(untilCount(c.answered.size()));
        const auto form = lastListForm();
        // mode 3 with the anchor's id is the request for a page around a post.
        EXPECT_EQ(form.at("mode"), "3");
        EXPECT_EQ(form.at("postId"), std::to_string(c.anchor));
        // A page opened at a post has a footer whatever came back, even when no post did.
        ASSERT_TRUE(page->refreshFooter());
        EXPECT_EQ(page->refreshFooter()->state() == ui::RefreshState::NoMoreData, c.noMoreData);
        // Opened at a post too, the empty state shows exactly when no post came.
        EXPECT_EQ(page->placeholderView()->isHidden(), !c.answered.empty());
        if (c.expectedPlaceholder) {
            ASSERT_TRUE(page->placeholderPost());
            EXPECT_EQ(page->placeholderPost()->postId, c.expectedPlaceholder);
            if (given) {
                EXPECT_EQ(page->placeholderPost(), given);
            }
        } else {
            EXPECT_FALSE(page->placeholderPost());
        }
        if (c.expectedRow >= 0) {
            auto& table = *page->tableView();
            const auto row = table.rectForRowAtIndexPath({0, c.expectedRow});
            const double top = table.contentOffset().y;
            if (c.expectedRow == 2) {  // room above and below: centred
                const auto inset = table.contentInset();
                // The middle is taken over the height above the bottom inset; the row's centre
                // must sit within half a point of it.
                const double middle = top + (table.bounds().height() - inset.bottom) / 2;
                EXPECT_NEAR(row.y() + row.height() / 2, middle, 0.5);
            }
            // The anchor's row must come back as a cell, which means it lies within the visible
            // area.
            EXPECT_TRUE(table.cellForRowAtIndexPath({0, c.expectedRow}));
        }
        nav->popViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ChannelPageTest, HeaderPullLoadsOlderPostsWithoutMovingTheVisibleRows) {
    answerOnce(pageReply(
        json::array({postJson(5, 5, {{"content", "五"}}), postJson(6, 2), postJson(7, 2)})));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    ASSERT_TRUE(untilCount(3));
    const double before = page->tableView()->contentOffset().y;
    ASSERT_GT(before, 0);  // at the bottom, the newest post in view

    // The older page brings 3 and 4; the request sends mode 1 with the oldest id held, which is 5.
    answerOnce(pageReply(json::array({postJson(3, 2), postJson(4, 5, {{"content", "四"}})})));
    page->loadPostDataForHeaderRefresh();
    ASSERT_TRUE(untilCount(5));
    const auto form = lastListForm();
    EXPECT_EQ(form.at("mode"), "1");
    EXPECT_EQ(form.at("postId"), "5");
    // Older posts go in before the ones already held, so the list stays oldest first.
    EXPECT_EQ(ids(), (std::vector<long long>{3, 4, 5, 6, 7}));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 5);
    // Rows 0 and 1 are the inserted picture and text. Their heights come from the cells' own
    // height functions, so the offset check does not depend on fixed sizes.
    const double added = ZVPostCellPicture::getCellHeight(*chantest::post(3, 2)) +
                         ZVPostCellText::getCellHeight(*page->postList()[1]);
    EXPECT_DOUBLE_EQ(rowsHeight(0, 2), added);
    // The offset grows by exactly the inserted height, so the rows that were in view keep their
    // place on screen.
    EXPECT_DOUBLE_EQ(page->tableView()->contentOffset().y, before + added);
}

TEST_F(ChannelPageTest, APulledHeaderEndsWhenOlderPostsArrive) {
    answerOnce(pageReply(json::array({postJson(5, 5)})));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    ASSERT_TRUE(untilCount(1));
    answerOnce(pageReply(json::array({postJson(4, 5)})));
    // Pulls through the control instead of calling the loader, so the control's own refreshing
    // state is what must end.
    pull(page->refreshHeader());
    ASSERT_TRUE(untilCount(2));
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
}

TEST_F(ChannelPageTest, HeaderPullOnAnEmptyListAsksForTheFirstPage) {
    // An empty first page leaves no post to anchor on, so the header pull falls back to a
    // first-page request with mode 0 and no postId.
    answerOnce(pageReply(json::array()));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    answerOnce(pageReply(json::array({postJson(1, 5, {{"content", "一"}})})));
    page->loadPostDataForHeaderRefresh();
    ASSERT_TRUE(untilCount(1));
    const auto form = lastListForm();
    EXPECT_EQ(form.at("mode"), "0");
    EXPECT_EQ(form.count("postId"), 0u);
    EXPECT_TRUE(page->placeholderView()->isHidden());
}

TEST_F(ChannelPageTest, FooterPullLoadsNewerPostsUntilNoMore) {
    answerOnce(pageReply(
        json::array({postJson(1, 5, {{"content", "一"}}), postJson(2, 5, {{"content", "二"}})})));
    auto screen = ZVChannelViewController::initWithChannelId(kChannel);
    // Opening at post 1 gives the page a footer, and the two-post answer does not put it in
    // NoMoreData.
    screen->setPlaceholderPostId(1);
    open(screen);
    ASSERT_TRUE(untilCount(2));
    auto footer = page->refreshFooter();
    ASSERT_NE(footer->state(), ui::RefreshState::NoMoreData);

    answerOnce(pageReply(
        json::array({postJson(3, 5, {{"content", "三"}}), postJson(4, 5, {{"content", "四"}})})));
    page->loadPostDataForFooterRefresh();
    ASSERT_TRUE(untilCount(4));
    EXPECT_EQ(lastListForm().at("mode"), "2");
    // Each newer request anchors on the newest id held: first 2, then 4.
    EXPECT_EQ(lastListForm().at("postId"), "2");
    EXPECT_EQ(ids(), (std::vector<long long>{1, 2, 3, 4}));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_NE(footer->state(), ui::RefreshState::NoMoreData);

    answerOnce(pageReply(json::array({postJson(5, 5, {{"content", "五"}})})));
    page->loadPostDataForFooterRefresh();
    ASSERT_TRUE(untilCount(5));
    EXPECT_EQ(lastListForm().at("postId"), "4");
    // A one-post page sets NoMoreData, while the two-post page before it did not.
    EXPECT_EQ(footer->state(), ui::RefreshState::NoMoreData);
}

TEST_F(ChannelPageTest, FooterPullOnAnEmptyListOnlyEndsInNoMoreData) {
    // answer covers every request and answerOnce only the next one, so open's request gets the
    // empty page while any later request would get post 8.
    answer(pageReply(json::array({postJson(8, 5)})));
    auto screen = ZVChannelViewController::initWithChannelId(kChannel);
    screen->setPlaceholderPostId(8);
    answerOnce(pageReply(json::array()));
    open(screen);
    // NoMoreData is cleared first, so the check below shows that the pull itself set it.
    page->refreshFooter()->resetNoMoreData();
    const auto asked = server.requests(kList).size();
    page->loadPostDataForFooterRefresh();
    window.runUntilIdle();
    EXPECT_EQ(page->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    // The number of list requests is unchanged: with an empty list, the footer ends without asking
    // the server.
    EXPECT_EQ(server.requests(kList).size(), asked);
}

// Answers that land together, and reports that come among them, keep every
// post once, oldest first, and a consistent table.
TEST_F(ChannelPageTest, PagesAndReportsThatCrossKeepEveryPost) {
    // Older pages bring 3 and 4, newer ones 7 and 8, held until released.
    server.handle("POST", kList, [](const zvtest::FixtureRequest& r) {
        // Every request that is not mode 1 or 2, such as the opening one in either mode, gets
        // posts 5 and 6 at once.
        const std::string mode = r.form.count("mode") ? r.form.at("mode") : "";
        if (mode != "1" && mode != "2")
            return FixtureReply::json(pageReply(json::array({postJson(5, 2), postJson(6, 2)})));
        auto reply = FixtureReply::json(
            pageReply(mode == "1" ? json::array({postJson(3, 2), postJson(4, 2)})
                                  : json::array({postJson(7, 2), postJson(8, 2)})));
        reply.stall = true;
        return reply;
    });
    auto updated = chantest::post(6, 5, {{"content", "改过"}});
    auto published = chantest::post(9, 5, {{"content", "新发"}});
    using Page = ZVChannelViewController;
    struct Case {
        const char* name;
        bool atPost;  // opened at post 5: the footer exists, publishes are not shown
        bool older, newer;
        std::function<void(Page&)> between;  // after the answers are handled, before their rows
        std::vector<long long> expected;
        std::shared_ptr<ZVPostModel> shown;
    };
    // Publishes show only on a page not opened at a post, so the second case ends with 9. An
    // update replaces post 6 in place, so the third case keeps four posts.
    const std::vector<Case> cases = {
        {"older and newer page together", true, true, true, nullptr, {3, 4, 5, 6, 7, 8}, nullptr},
        {"a publish while older posts go in",
         false,
         true,
         false,
         [&](Page& p) { p.onChannel(kChannel, published); },
         {3, 4, 5, 6, 9},
         published},
        {"an update while newer posts go in",
         true,
         false,
         true,
         [&](Page& p) { p.onPostUpdated(updated); },
         {5, 6, 7, 8},
         updated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = Page::initWithChannelId(kChannel);
        if (c.atPost) screen->setPlaceholderPostId(5);
        open(screen);
        ASSERT_TRUE(untilCount(2));
        const std::size_t asked = server.requests(kList).size();
        // Waits until each pull's request has reached the server and stalled, so both are in
        // flight before any answer is released.
        const std::size_t pulls = (c.older ? 1 : 0) + (c.newer ? 1 : 0);
        if (c.older) page->loadPostDataForHeaderRefresh();
        if (c.newer) page->loadPostDataForFooterRefresh();
        ASSERT_TRUE(until([&] { return server.requests(kList).size() == asked + pulls; }));

        // The answers land in either order, and the report among them.
        server.releaseStalled();
        if (c.between) {
            // The report is queued two main-queue turns later, so it lands while the released
            // answers are being handled. The weak pointer drops the call if the page was released
            // in the meantime.
            std::weak_ptr<Page> weak = page;
            auto between = c.between;
            foundation::DispatchQueue::main().async([weak, between] {
                foundation::DispatchQueue::main().async([weak, between] {
                    if (auto p = weak.lock()) between(*p);
                });
            });
        }
        // Done once the page's pager is idle and every control has stopped; the footer is checked
        // only when it exists, which is when the page was opened at a post.
        ASSERT_TRUE(until([&] {
            return !page->pages().loading() && !page->refreshHeader()->isRefreshing() &&
                   (!page->refreshFooter() || !page->refreshFooter()->isRefreshing());
        }));
        window.runUntilIdle();
        EXPECT_EQ(ids(), c.expected);
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0),
                  static_cast<long>(c.expected.size()));
        // The table must record no error from its last batch update, meaning the inserted rows
        // matched the list.
        EXPECT_FALSE(page->tableView()->lastUpdateError());
        if (c.shown) {
            const auto& list = page->postList();
            EXPECT_NE(std::find(list.begin(), list.end(), c.shown), list.end());
        }
        nav->popViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ChannelPageTest, FailuresEndTheirControlAndShowTheReplysMessage) {
    answerOnce(errorReply(3, "频道不存在"));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    auto tip = errorTip(*page->view());
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->labelText()->text(), "频道不存在");
    EXPECT_FALSE(page->placeholderView()->isHidden());  // nothing listed
    shoot("channel_error_tip.png");
    // Removed, so the wait below finds only the tip from the failed pull.
    tip->removeFromSuperview();

    // A failed pull after a failed first load still names the channel.
    answerOnce(errorReply(4, "服务器忙"));
    pull(page->refreshHeader());
    ASSERT_TRUE(until([&] { return errorTip(*page->view()) != nullptr; }));
    EXPECT_EQ(lastListForm().at("channelId"), "11");
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
    EXPECT_EQ(errorTip(*page->view())->labelText()->text(), "服务器忙");
}

TEST_F(ChannelPageTest, FailedFooterPullEndsRefreshingAndShowsTheTip) {
    answerOnce(pageReply(json::array({postJson(1, 5), postJson(2, 5)})));
    auto screen = ZVChannelViewController::initWithChannelId(kChannel);
    screen->setPlaceholderPostId(1);
    open(screen);
    ASSERT_TRUE(untilCount(2));
    answerOnce(errorReply(5, "加载失败"));
    pull(page->refreshFooter());
    ASSERT_TRUE(until([&] { return errorTip(*page->view()) != nullptr; }));
    EXPECT_FALSE(page->refreshFooter()->isRefreshing());
    EXPECT_EQ(errorTip(*page->view())->labelText()->text(), "加载失败");
    // The two posts held before the failure are kept.
    EXPECT_EQ(page->postList().size(), 2u);
}

TEST_F(ChannelPageTest, ChannelRecordAndMembershipAreApplied) {
    // The followed record starts with a different title; after the answer, the manager's record
    // carries the title from the reply.
    auto followed = ZVChannelModel::initWithDictionary({{"id", kChannel}, {"title", "旧标题"}});
    manager().followChannel(followed);
    answer(pageReply(json::array({postJson(1, 5)}), false, 1));
    open(ZVChannelViewController::initWithChannel(followed));
    EXPECT_EQ(page->title(), "阿七的频道");
    EXPECT_EQ(page->labelMembershipTitle()->text(), "阿七的专属会员可见");
    EXPECT_EQ(manager().getChannelModelById(kChannel)->channelTitle, "阿七的频道");
    EXPECT_EQ(page->membershipStatus(), 1);
    EXPECT_TRUE(page->isMembership());
    EXPECT_TRUE(page->membershipViewSpace()->isHidden());
}

TEST_F(ChannelPageTest, UnreadCommentsMarkTheBoardButtonOnTheOwnChannelOnly) {
    struct Case {
        const char* name;
        bool mine;
        std::string reply;
        const char* image;
    };
    // Only the owner's own channel asks for the count. Three unread switches the board to
    // channel_board_2, while none, a failed count or another person's channel keep channel_board.
    const std::vector<Case> cases = {
        {"own, 3 unread", true, feedtest::okReply(3), "channel_board_2"},
        {"own, none unread", true, feedtest::okReply(0), "channel_board"},
        {"own, count fails", true, errorReply(9, "失败"), "channel_board"},
        {"another's", false, feedtest::okReply(3), "channel_board"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mine) makeChannelMine();
        // Recorded requests are cleared, so the count check below sees only this case's requests.
        server.clearRequests();
        server.on("GET", "/channel/11/unreadCommentCount", FixtureReply::json(c.reply));
        answer(pageReply(json::array({postJson(1, 5)})));
        open(ZVChannelViewController::initWithChannelId(kChannel));
        if (c.mine) {
            ASSERT_TRUE(
                until([&] { return !server.requests("/channel/11/unreadCommentCount").empty(); }));
            // The image changes only after the count reply arrives, so the own-channel cases wait
            // for it before the checks.
            time.waitFor(
                [&] { return page->rightButton()->currentImage() == gfx::Image::named(c.image); },
                1);
        }
        window.runUntilIdle();
        EXPECT_EQ(page->rightButton()->currentImage(), gfx::Image::named(c.image));
        EXPECT_EQ(server.requests("/channel/11/unreadCommentCount").size(), c.mine ? 1u : 0u);
        const auto& items = page->navigationItem().rightBarButtonItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0]->customView(), page->rightButton());  // the outer one
        EXPECT_EQ(items[1]->image(), gfx::Image::named("channel_choice"));
        nav->popViewController(false);
        window.runUntilIdle();
        AccountManager::sharedAccountManager().myInfo()->defaultChannelId.reset();
    }
}

TEST_F(ChannelPageTest, ManagerReportsChangeOnlyThisChannelsList) {
    answer(pageReply(json::array({postJson(1, 5, {{"content", "一"}})})));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    ASSERT_TRUE(untilCount(1));
    auto local = ZVPostModel::init();
    local->channelId = kChannel;
    local->type = ZVPostModel::TextPost;
    local->content = "新的";
    local->localStatus = ZVPostModel::Publishing;

    zvbus::broadcast<ZVPostChannelManagerDelegate>(
        [&](ZVPostChannelManagerDelegate& d) { d.onChannel(12, local); });
    EXPECT_EQ(page->postList().size(), 1u);  // another channel
    zvbus::broadcast<ZVPostChannelManagerDelegate>(
        [&](ZVPostChannelManagerDelegate& d) { d.onChannel(kChannel, local); });
    ASSERT_EQ(page->postList().size(), 2u);  // at once, at the bottom
    EXPECT_EQ(page->postList().back(), local);
    window.runUntilIdle();
    EXPECT_TRUE(page->tableView()->cellForRowAtIndexPath({0, 1}));

    struct Report {
        const char* name;
        std::function<void(ZVPostChannelManagerDelegate&, const std::shared_ptr<ZVPostModel>&)>
            send;
        std::function<void(ZVPostModel&)> shape;
        bool replaces;
    };
    // Each report starts with no local id and is then shaped. Finish and error reports are
    // expected to replace by local id within this channel, and updates by post id; unmatched
    // reports change nothing.
    const std::vector<Report> reports = {
        {"finish, another channel", [](auto& d, const auto& p) { d.onPublishPostFinish(p); },
         [&](ZVPostModel& p) { p.localId = local->localId, p.channelId = 12; }, false},
        {"finish, same local id", [](auto& d, const auto& p) { d.onPublishPostFinish(p); },
         [&](ZVPostModel& p) { p.localId = local->localId, p.postId = 77; }, true},
        {"error, same local id",
         [](auto& d, const auto& p) {
             d.onPublishPostError({"失败", 1}, p);
         },
         [&](ZVPostModel& p) { p.localId = local->localId, p.localStatus = 1; }, true},
        {"updated, same post id", [](auto& d, const auto& p) { d.onPostUpdated(p); },
         [](ZVPostModel& p) { p.postId = 1; }, true},
        {"updated, unknown post id", [](auto& d, const auto& p) { d.onPostUpdated(p); },
         [](ZVPostModel& p) { p.postId = 999; }, false},
    };
    // Reports run against the list left by the one before. After the finish replaces the local
    // post, the error report still matches, because the replacing post carries the same local id.
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        const auto before = page->postList();
        auto reported = ZVPostModel::initWithDictionary({{"channelId", kChannel}, {"type", 5}});
        // The local id is cleared first, so only shape decides whether one is present.
        reported->localId.reset();
        r.shape(*reported);
        zvbus::broadcast<ZVPostChannelManagerDelegate>(
            [&](ZVPostChannelManagerDelegate& d) { r.send(d, reported); });
        const auto& after = page->postList();
        // No report changes the count; a replacement shows only as the reported object appearing
        // in the list.
        ASSERT_EQ(after.size(), before.size());
        const bool replaced = std::find(after.begin(), after.end(), reported) != after.end();
        EXPECT_EQ(replaced, r.replaces);
    }
}

TEST_F(ChannelPageTest, APageOpenedAtAPostDoesNotShowNewPosts) {
    answer(pageReply(json::array({postJson(1, 5), postJson(2, 5)})));
    auto screen = ZVChannelViewController::initWithChannelId(kChannel);
    screen->setPlaceholderPostId(2);
    open(screen);
    ASSERT_TRUE(untilCount(2));
    auto local = ZVPostModel::init();
    local->channelId = kChannel;
    // A publish on this channel is ignored, because the page was opened at a post.
    zvbus::broadcast<ZVPostChannelManagerDelegate>(
        [&](ZVPostChannelManagerDelegate& d) { d.onChannel(kChannel, local); });
    EXPECT_EQ(page->postList().size(), 2u);
}

TEST_F(ChannelPageTest, PublishedPostsAreCountedByKindAndPrice) {
    answer(pageReply(json::array()));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    struct Case {
        long long type;
        std::optional<long long> price;
        const char* event;
    };
    // A video with price -1 counts as publish_video, and any other price, 0 included, as
    // publish_video_price. Type 6 counts as publish_album, and type 2 counts none of the three.
    const std::vector<Case> cases = {{1, -1, "publish_video"},
                                     {1, 0, "publish_video_price"},
                                     {1, 30, "publish_video_price"},
                                     {6, 10, "publish_album"},
                                     {2, -1, nullptr}};
    const char* all[] = {"publish_video", "publish_video_price", "publish_album"};
    for (const auto& c : cases) {
        kits::Analytics::shared().reset();
        auto post = ZVPostModel::init();
        post->channelId = kChannel;
        post->type = c.type;
        post->price = c.price;
        zvbus::broadcast<ZVPostChannelManagerDelegate>(
            [&](ZVPostChannelManagerDelegate& d) { d.onPublishPostFinish(post); });
        // Every event is checked for every case, so each report must count its own event once and
        // no other.
        for (const char* event : all)
            EXPECT_EQ(kits::Analytics::shared().count(event),
                      c.event && std::string(c.event) == event ? 1u : 0u)
                << c.type << " " << c.price.value_or(-99) << " " << event;
    }
    kits::Analytics::shared().reset();
    auto other = ZVPostModel::init();
    other->channelId = 12;
    other->type = 6;
    // A finish for channel 12 counts nothing on this page.
    zvbus::broadcast<ZVPostChannelManagerDelegate>(
        [&](ZVPostChannelManagerDelegate& d) { d.onPublishPostFinish(other); });
    EXPECT_EQ(kits::Analytics::shared().count("publish_album"), 0u);
}

TEST_F(ChannelPageTest, LeavingClearsTheNewMarkAndAReleasedPageHearsNothing) {
    auto followed = ZVChannelModel::initWithDictionary({{"id", kChannel}, {"title", "阿七的频道"}});
    manager().followChannel(followed);
    manager().getChannelModelById(kChannel)->hasNew = 1;
    answer(pageReply(json::array({postJson(1, 5)})));
    open(ZVChannelViewController::initWithChannelId(kChannel));
    std::weak_ptr<ZVChannelViewController> weak = page;

    nav->popViewController(false);
    window.runUntilIdle();
    // Popping the page clears the followed channel's hasNew mark.
    EXPECT_EQ(manager().getChannelModelById(kChannel)->hasNew, 0);

    // Dropping the test's own reference must release the page, which shows as the weak pointer
    // expiring.
    page.reset();
    window.runUntilIdle();
    ASSERT_TRUE(weak.expired());
    // After the release, every live observer of ZVChannelViewDelegate must be the fixture's events
    // object, so the page left no registration behind.
    auto list = ZVExtensionCenter::extensionFor<ZVChannelViewDelegate>()->getObserverList();
    for (const auto& entry : *list) {
        if (auto obj = entry->obj()) {
            EXPECT_EQ(obj.get(), static_cast<ZVObserver*>(events.get()));
        }
    }
    // Reports after the page went reach the others and nothing crashes.
    auto post = ZVPostModel::init();
    post->channelId = kChannel;
    zvbus::broadcast<ZVPostChannelManagerDelegate>(
        [&](ZVPostChannelManagerDelegate& d) { d.onChannel(kChannel, post); });
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onClickVoice(post); });
    // The click still reaches events, which logs it as voice.
    EXPECT_EQ(events->log.back(), "voice");
}

}  // namespace zv_channel_view_controller_test
