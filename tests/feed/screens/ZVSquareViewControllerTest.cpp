/*
 * Tests a category's square grid screen inside a test window against the fixture server, and the
 * grid's card on its own. SquareGridTest builds a controller for category 2 but attaches it to a
 * window only in open(). Replies must therefore be queued on the server before open() is called.
 * Its pull() queues one reply, starts a header or footer load, and waits until the snapshot of
 * ids, context, footer state and header refreshing changes. SquareCardTest places a single
 * ZVSquareCell in a plain screen and fills it from a post model, so taps, the badge and the like
 * count can be checked without any paging.
 */
#include <gtest/gtest.h>

#include "feed/ZVPostModel.h"
#include "feed/screens/ZVSquareCell.h"
#include "feed/screens/ZVSquareLayout.h"
#include "feed/screens/ZVSquareViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/feed/screens/SquareTestSupport.h"
#include "tests/support/PagedListOrders.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using feedtest::errorReply;
using squaretest::page;
using zvtest::FixtureReply;

// Every page request of the grid for category 2 is posted here; replies are queued and request
// forms are read back against this path.
constexpr const char* kPath = "/square/2/posts";

// A grid of category 2 in a window against the fixture server.
class SquareGridTest : public feedtest::FeedTest {
  protected:
    zvtest::NamedImages images;
    // Built for category 2 to match kPath; nothing is requested until open() puts it in a window.
    std::shared_ptr<ZVSquareViewController> grid = std::make_shared<ZVSquareViewController>(2);
    std::unique_ptr<ui::testing::TestWindow> window;

    // Creating the window starts the grid, and test 66 sees the first page request only after this
    // call, so replies have to be queued before it.
    void open() { window = std::make_unique<ui::testing::TestWindow>(grid); }
    // Waits for the predicate, then drains the window once more so that UI updates caused by the
    // answer are in place before assertions; the wait's result is returned even when it timed out.
    bool until(const std::function<bool()>& pred) {
        const bool ok = waitFor(pred);
        window->runUntilIdle();
        return ok;
    }
    // What a page's answer changes, to wait for it.
    auto snapshot() const {
        // Tuples compare element by element, so any change in the shown ids, the stored context,
        // the footer state or the header's refreshing counts as the answer having been applied.
        return std::make_tuple(ids(), grid->context(), grid->refreshFooter()->state(),
                               grid->refreshHeader()->isRefreshing());
    }
    // Sends one pull and waits for its answer to be applied: each pull here
    // changes the posts, the context or the state of a control.
    void pull(bool more, const std::string& reply) {
        // A once reply serves a single request and is registered before the load starts, so the
        // request cannot miss it.
        server.once("POST", kPath, FixtureReply::json(reply));
        // Taken before the load is triggered, so any change caused by the answer differs from it.
        const auto before = snapshot();
        more ? grid->loadMoreData() : grid->loadNewData();
        ASSERT_TRUE(until([&] {
            // Drained inside the predicate so queued UI work runs between polls; otherwise the
            // snapshot might never change.
            window->runUntilIdle();
            return snapshot() != before;
        }));
    }
    std::map<std::string, std::string> lastForm() const {
        // Form fields of the latest request to kPath; callers only use it after at least one
        // request was sent.
        return server.requests(kPath).back().form;
    }
    // Counts cells in section 0, which includes placeholder cards, so it can differ from
    // data().size().
    long items() { return grid->collectionView()->numberOfItemsInSection(0); }
    std::vector<long long> ids() const {
        std::vector<long long> out;
        // A post without an id is recorded as -1 so it still appears in comparisons.
        for (const auto& p : grid->data()) out.push_back(p->postId.value_or(-1));
        return out;
    }
};

TEST_F(SquareGridTest, FirstPageAsksTwentyWithoutContextAndShowsPlaceholdersUntilPosts) {
    // A stalled reply keeps the first request unanswered, leaving the grid in its loading state
    // while the placeholders are checked.
    FixtureReply stalled = FixtureReply::json(page({1}, false));
    stalled.stall = true;
    server.once("POST", kPath, stalled);
    open();
    ASSERT_TRUE(until([&] { return server.requests(kPath).size() == 1; }));
    // The first page asks for 20 posts and carries no context field at all.
    EXPECT_EQ(lastForm()["size"], "20");
    EXPECT_EQ(lastForm().count("context"), 0u);
    EXPECT_EQ(items(), ZVSquareViewController::kPlaceholderCount);
    for (const auto& cell : grid->collectionView()->visibleCells())
        EXPECT_FALSE(std::static_pointer_cast<ZVSquareCell>(cell)->viewUnload()->isHidden());
    // Lets the held reply through so the single post replaces the placeholders.
    server.releaseStalled();
    ASSERT_TRUE(until([&] { return grid->data().size() == 1; }));
    EXPECT_EQ(items(), 1);

    // An empty first page brings the placeholder back.
    pull(false, page({}, false));
    EXPECT_EQ(items(), ZVSquareViewController::kPlaceholderCount);
}

TEST_F(SquareGridTest, PagingFollowsHasMoreAndTheContext) {
    // An on reply answers every request alike; hasMore false puts the footer in NoMoreData.
    server.on("POST", kPath, FixtureReply::json(page({1, 2, 3, 4, 5, 6, 7}, false)));
    open();
    ASSERT_TRUE(until([&] { return grid->data().size() == 7; }));
    EXPECT_EQ(items(), 7);
    EXPECT_EQ(grid->refreshFooter()->state(), ui::RefreshState::NoMoreData);

    // A header pull with hasMore true and context c1 brings the footer back to Idle and stores c1
    // for the next page.
    pull(false, page({1, 2}, true, "c1"));
    EXPECT_EQ(grid->refreshFooter()->state(), ui::RefreshState::Idle);
    EXPECT_EQ(grid->context(), "c1");

    // The load-more request sends the stored c1, appends 3 and 4 to 1 and 2, and stores c2.
    pull(true, page({3, 4}, true, "c2"));
    EXPECT_EQ(lastForm()["context"], "c1");
    EXPECT_EQ(ids(), (std::vector<long long>{1, 2, 3, 4}));
    EXPECT_EQ(grid->context(), "c2");

    // A failed load-more keeps everything, so the next one asks the same page.
    grid->refreshFooter()->beginRefreshing();
    pull(true, errorReply(500, "boom"));
    EXPECT_EQ(lastForm()["context"], "c2");
    EXPECT_EQ(ids(), (std::vector<long long>{1, 2, 3, 4}));
    EXPECT_EQ(grid->context(), "c2");
    EXPECT_FALSE(grid->refreshFooter()->isRefreshing());
    // A last page without a context clears the stored context to nullopt after appending 5.
    pull(true, page({5}, false));
    EXPECT_EQ(lastForm()["context"], "c2");
    EXPECT_EQ(ids(), (std::vector<long long>{1, 2, 3, 4, 5}));
    EXPECT_EQ(grid->context(), std::nullopt);

    // A header pull replaces all cards.
    pull(false, page({9}, true, "n1"));
    // The header pull sends no context even though one could be stored, and its page replaces the
    // list.
    EXPECT_EQ(lastForm().count("context"), 0u);
    EXPECT_EQ(ids(), (std::vector<long long>{9}));
}

TEST_F(SquareGridTest, FailedFirstPageKeepsPlaceholderAndLoadMoreBeforeAnyPageAsksTheFirst) {
    server.once("POST", kPath, FixtureReply::json(errorReply(500, "boom")));
    open();
    ASSERT_TRUE(until([&] { return server.requests(kPath).size() == 1; }));
    // Lets the failed answer be handled completely before the grid's state is checked.
    settle();
    window->runUntilIdle();
    EXPECT_TRUE(grid->data().empty());
    EXPECT_EQ(items(), ZVSquareViewController::kPlaceholderCount);
    EXPECT_FALSE(grid->refreshHeader()->isRefreshing());

    // With no stored context a footer load asks the first page: no context field, and 4 and 5
    // become the whole list.
    pull(true, page({4, 5}, true, "c1"));
    EXPECT_EQ(lastForm().count("context"), 0u);
    EXPECT_EQ(ids(), (std::vector<long long>{4, 5}));
}

// Pulls crossing the opening page, each other and repeated pages leave the
// server's current posts once, in order: a pull-up under the placeholder
// cards asks the first page as well, and a next page asked before a pull-down
// is not appended to the new first page.
TEST_F(SquareGridTest, AnswersThatCrossPullsLeaveEveryPostOnce) {
    // Server-side list that answers each request by the cursor it brings.
    zvtest::PagedServerList posts;
    server.handle("POST", kPath, [&posts](const zvtest::FixtureRequest& r) {
        // A request without a context field asks the first page.
        const auto cursor =
            r.form.count("context") ? std::optional(r.form.at("context")) : std::nullopt;
        return posts.answer(cursor, [](const zvtest::PagedServerList::Page& p) {
            // The next context is put in the reply only when the page has one.
            return FixtureReply::json(p.next ? page(p.ids, p.hasMore, *p.next)
                                             : page(p.ids, p.hasMore));
        });
    });
    // Pulls go through the controls as a user gesture would: begin refreshing, then advance the
    // window's clock by 1.
    const auto pull = [&](const std::shared_ptr<ui::RefreshComponent>& control) {
        control->beginRefreshing();
        window->advance(1);
    };
    zvtest::PagedScreenDriver driver;
    driver.open = [&] {
        // Each open builds a new controller, so a reopened screen starts without posts or context.
        grid = std::make_shared<ZVSquareViewController>(2);
        open();
    };
    driver.close = [&] { window.reset(); };
    driver.pullDown = [&] { pull(grid->refreshHeader()); };
    driver.pullUp = [&] { pull(grid->refreshFooter()); };
    // Calls loadMoreData directly, bypassing the footer, to ask the next page again while one may
    // be in flight.
    driver.askNextPageAgain = [&] { grid->loadMoreData(); };
    // Settled means no page load is running and neither control is refreshing.
    driver.settled = [&] {
        return !grid->pages().loading() && !grid->refreshHeader()->isRefreshing() &&
               !grid->refreshFooter()->isRefreshing();
    };
    driver.shown = [&] { return ids(); };
    driver.rows = [&] { return items(); };
    driver.updateError = [&] { return grid->collectionView()->lastUpdateError(); };
    // The shared runner plays pull orders against posts through these hooks, which are its only
    // view of the screen.
    zvtest::runEveryPagingOrder(posts, server, driver);
}

TEST_F(SquareGridTest, CardsFillTwoColumnsAndATapSelectsNothing) {
    struct Case {
        double screen;
        gfx::Size card;
    };
    // Both widths leave 24 points for three 8-point gaps: 8+148+8+148+8=320 and
    // 8+175.5+8+175.5+8=375; each card is 42 points taller than wide.
    for (const Case& c : {Case{320, {148, 190}}, Case{375, {175.5, 217.5}}})
        EXPECT_EQ(ZVSquareLayout::itemSizeForScreenWidth(c.screen), c.card) << c.screen;

    server.on("POST", kPath, FixtureReply::json(page({1, 2, 3}, false)));
    open();
    ASSERT_TRUE(until([&] { return grid->data().size() == 3; }));
    auto first = grid->collectionView()->cellForItemAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    // The 175.5 width is the 375 case, and the first card sits 8 points from the left edge.
    EXPECT_EQ(first->frame().size, (gfx::Size{175.5, 217.5}));
    EXPECT_EQ(first->frame().origin.x, 8);
    // Records every post of the open-channel notification so the tap can be shown to post none.
    squaretest::Posted opened(kOpenChannelViewController);
    // The white space right of the title belongs to no gesture of the card.
    // Right of the title, near the card's bottom.
    EXPECT_TRUE(window->tapAt(first->convertPointToView({168, 205}, nullptr)));
    EXPECT_TRUE(opened.log.empty());
    // The tap also leaves no item selected in the collection view.
    EXPECT_TRUE(grid->collectionView()->indexPathsForSelectedItems().empty());
}

// ---- The card

class SquareCardTest : public ::testing::Test {
  protected:
    zvtest::NamedImages images;
    // The cell is 175.5 by 217.5, the card size for a 375-point screen, placed at 10,80 inside a
    // plain screen.
    std::shared_ptr<zvtest::PlainScreen> screen = std::make_shared<zvtest::PlainScreen>();
    ui::testing::TestWindow window{screen};
    std::shared_ptr<ZVSquareCell> card =
        std::make_shared<ZVSquareCell>(gfx::Rect{10, 80, 175.5, 217.5});

    // Adding the card and running the window lays it out before any test reads frames or taps it.
    SquareCardTest() {
        screen->view()->addSubview(card);
        window.runUntilIdle();
    }
    // The flag puts the card in reward-detail mode, which changes the badge, the count and the
    // icon.
    void fill(const std::shared_ptr<ZVPostModel>& post, bool reward = false) {
        card->updateCellWithPostModel(post, reward);
        window.runUntilIdle();
    }
};

TEST_F(SquareCardTest, BadgeAndCountFollowTheRewardAndTheMode) {
    struct Case {
        squaretest::json extra;
        bool inRewardDetail;
        bool badge;
        std::string count;
    };
    // Outside reward detail a reward post shows the badge while the count stays 3 whatever
    // votedCount is. Inside reward detail the badge is hidden and the count shows votedCount 8. A
    // rewardId of 0, or no reward fields at all, gives no badge.
    const Case cases[] = {
        {{{"rewardId", 12}, {"rewardMoney", 50}, {"votedCount", 8}}, false, true, "3"},
        {{{"rewardId", 12}, {"rewardMoney", 50}, {"votedCount", 8}}, true, false, "8"},
        {{{"rewardId", 0}}, false, false, "3"},
        {squaretest::json::object(), false, false, "3"},
    };
    for (const auto& c : cases) {
        auto post = ZVPostModel::initWithDictionary(squaretest::postJson(1, c.extra));
        fill(post, c.inRewardDetail);
        SCOPED_TRACE(c.extra.dump() + (c.inRewardDetail ? " detail" : ""));
        EXPECT_EQ(!card->viewReward()->isHidden(), c.badge);
        EXPECT_EQ(card->labelLikeCount()->text(), c.count);
        EXPECT_EQ(
            card->imageViewLikeIcon()->image(),
            gfx::Image::named(c.inRewardDetail ? "reward_vote_yellow" : "channel_liked_yellow"));
        if (c.badge) {
            // A rewardMoney of 50 is shown as the text 50元.
            EXPECT_EQ(card->labelRewardMoney()->text(), "50元");
            // The money icon sticks out at the badge's left.
            EXPECT_LT(card->imageViewMoney()->frame().origin.x, 0);
            // The badge sits 25 points from the card's top and its right edge meets the card's
            // width of 175.5.
            EXPECT_EQ(card->viewReward()->frame().origin.y, 25);
            EXPECT_DOUBLE_EQ(card->viewReward()->frame().maxX(), 175.5);
        }
    }
}

TEST_F(SquareCardTest, EachPartPostsItsNotificationAndAnUnfilledCardPostsNothing) {
    squaretest::Posted channel(kOpenChannelViewController);
    squaretest::Posted home(kSquareOpenUserHomeV);
    squaretest::Posted reward(kOpenRewardDetailViewController);
    // Counts in the order channel, user home, reward detail.
    auto counts = [&] {
        return std::vector<std::size_t>{channel.log.size(), home.log.size(), reward.log.size()};
    };

    // Never filled: the overlay shows and taps pass to nothing.
    EXPECT_FALSE(card->viewUnload()->isHidden());
    // Both a tap and a direct action call on an unfilled card post nothing.
    window.tap(card->imageViewCover());
    card->openUserhomeAction();
    EXPECT_EQ(counts(), (std::vector<std::size_t>{0, 0, 0}));

    auto post = ZVPostModel::initWithDictionary(
        squaretest::postJson(5, {{"rewardId", 12}, {"rewardMoney", 50}}));
    fill(post);
    struct Case {
        std::shared_ptr<ui::View> part;
        std::vector<std::size_t> after;
    };
    // Counts are cumulative: cover and title open the channel, avatar and nickname open the
    // author's home, and the badge opens the reward detail.
    const Case cases[] = {
        {card->imageViewCover(), {1, 0, 0}},  {card->labelTitle(), {2, 0, 0}},
        {card->imageViewAvatar(), {2, 1, 0}}, {card->labelNickname(), {2, 2, 0}},
        {card->viewReward(), {2, 2, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(window.tap(c.part));
        EXPECT_EQ(counts(), c.after);
    }
    // The cover box below the picture belongs to the author.
    window.tapAt(card->convertPointToView({100, 177}, nullptr));
    EXPECT_EQ(home.log.size(), 3u);
    // The channel notification carries the post model itself, the home one the author's uid 7 and
    // the reward one rewardId 12.
    EXPECT_EQ(channel.log.front().object.as<ZVPostModel>(), post);
    EXPECT_EQ(home.log.front().userInfo.integerValue("uid"), 7);
    EXPECT_EQ(reward.log.front().userInfo.integerValue("rewardId"), 12);

    // Reused: grey again and silent until filled again.
    card->prepareForReuse();
    EXPECT_FALSE(card->viewUnload()->isHidden());
    // After reuse a direct channel action posts nothing, leaving the count at 2.
    card->openChannelAction();
    EXPECT_EQ(channel.log.size(), 2u);
    fill(post);
    // Filling the card again hides the grey overlay.
    EXPECT_TRUE(card->viewUnload()->isHidden());
}

}  // namespace
