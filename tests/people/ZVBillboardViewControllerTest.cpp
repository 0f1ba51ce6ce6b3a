/*
 * Drives ZVBillboardViewController against the fixture server. The tests cover titles and likes
 * per type, the size and context form fields, paging, the pull-down restart, the no-more footer,
 * tapping a row, teardown with a reply still pending, and crossing pulls. open shows a board
 * inside a navigation controller and waits for its row count. row asks the board's data source for
 * a cell directly, so the cell's labels can be read without scrolling.
 */
#include "people/ZVBillboardViewController.h"

#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "people/ZVContactCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/people/PeopleTestSupport.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using namespace peopletest;
using zvtest::FixtureReply;

// Each type has its own POST endpoint, so type 2 asks "/user/billboard/2".
std::string pathOf(long long type) {
    return "/user/billboard/" + std::to_string(type);
}

class BillboardTest : public ScreenTest {
  protected:
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. The board is still returned when the wait fails.
    std::shared_ptr<ZVBillboardViewController> open(long long type, std::size_t rows) {
        auto board = std::make_shared<ZVBillboardViewController>(type);
        show(std::make_shared<ZVBaseNavigationController>(board));
        EXPECT_TRUE(until([&] { return board->data().size() == rows; }));
        return board;
    }
    // Asks for section 0, row index; the cast yields null if the cell is not a ZVContactCell.
    std::shared_ptr<ZVContactCell> row(ZVBillboardViewController& board, long index) {
        return std::dynamic_pointer_cast<ZVContactCell>(
            board.tableViewCellForRowAtIndexPath(*board.tableView(), {0, index}));
    }
};

TEST_F(BillboardTest, TypeDecidesTitleAndLikes) {
    struct Case {
        long long type;
        const char* title;
        bool likes;
    };
    // Types 1 and 2 have titles and type 3 has none. Only type 1 shows likes.
    const Case cases[] = {{1, "人气榜", true}, {2, "新人榜", false}, {3, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        server.on("POST", pathOf(c.type), FixtureReply::json(page(range(1, 5), true, "c1")));
        auto board = open(c.type, 5);
        EXPECT_EQ(board->title(), c.title);
        // A first load sends size 20 and no context at all.
        const auto form = lastForm(pathOf(c.type));
        EXPECT_EQ(form.at("size"), "20");
        EXPECT_EQ(form.count("context"), 0u);
        auto first = row(*board, 0);
        EXPECT_EQ(first->labelTopIndex()->text(), "1");
        EXPECT_FALSE(first->imageViewTopIndex()->isHidden());
        // With likes, the counts line ends with the works count followed by a separator, and the
        // like icon is visible.
        EXPECT_EQ(first->labelFollower()->text().ends_with("作品  |"), c.likes);
        EXPECT_EQ(!first->imageViewLike()->isHidden(), c.likes);
        EXPECT_EQ(board->tableView()->frame(), board->view()->bounds());
        if (c.type == 1) shoot("billboard-popularity.png");
        if (c.type == 2) shoot("billboard-newcomers.png");
    }
}

// Three queued replies: ranks 1–20 with more to come, then 21–25 with no more, then 51–70 for the
// refresh.
TEST_F(BillboardTest, PagesContinueThePlacesAndAPullDownRestartsThem) {
    const auto path = pathOf(2);
    server.once("POST", path, FixtureReply::json(page(range(1, 20), true, "c1")));
    server.once("POST", path, FixtureReply::json(page(range(21, 25), false, "c2")));
    server.once("POST", path, FixtureReply::json(page(range(51, 70), true, "c3")));
    auto board = open(2, 20);
    EXPECT_EQ(board->refreshFooter()->state(), ui::RefreshState::Idle);

    // Loading more sends the first page's context "c1" and appends. Row index 20 shows rank 21
    // with no medal, and the footer switches to NoMoreData.
    board->loadMoreData();
    ASSERT_TRUE(until([&] { return board->data().size() == 25; }));
    EXPECT_EQ(lastForm(path).at("context"), "c1");
    auto twentyFirst = row(*board, 20);
    EXPECT_EQ(twentyFirst->labelNickname()->text(), "用户21");
    EXPECT_EQ(twentyFirst->labelTopIndex()->text(), "21");
    EXPECT_TRUE(twentyFirst->imageViewTopIndex()->isHidden());
    EXPECT_EQ(board->refreshFooter()->state(), ui::RefreshState::NoMoreData);

    // A pull-down sends no context and replaces the 25 rows with 20. Ranks restart at 1 with the
    // top medal even though the user is 51, and the footer goes back to Idle.
    board->loadNewData();
    // Waiting on "c3" proves the third reply was applied, not just that a request went out.
    ASSERT_TRUE(until([&] { return board->context() == "c3"; }));
    EXPECT_EQ(lastForm(path).count("context"), 0u);
    EXPECT_EQ(board->data().size(), 20u);
    auto first = row(*board, 0);
    EXPECT_EQ(first->labelNickname()->text(), "用户51");
    EXPECT_EQ(first->labelTopIndex()->text(), "1");
    EXPECT_EQ(first->imageViewTopIndex()->image(), gfx::Image::named("billboard_top1"));
    EXPECT_EQ(board->refreshFooter()->state(), ui::RefreshState::Idle);
    EXPECT_FALSE(board->refreshHeader()->isRefreshing());
}

// A first page with hasMore false puts the footer straight into NoMoreData, with no load-more
// round trip.
TEST_F(BillboardTest, AFirstPageWithoutMoreShowsTheNoMoreStateAtOnce) {
    server.on("POST", pathOf(1), FixtureReply::json(page({1, 2}, false)));
    auto board = open(1, 2);
    EXPECT_EQ(board->refreshFooter()->state(), ui::RefreshState::NoMoreData);
}

TEST_F(BillboardTest, ATapOpensTheUser) {
    server.on("POST", pathOf(1), FixtureReply::json(page({5, 6}, false)));
    auto board = open(1, 2);
    // Analytics is reset after the board loads, so only the tap's events are counted.
    kits::Analytics::shared().reset();
    ASSERT_TRUE(window->tap(board->tableView()->cellForRowAtIndexPath({0, 1})));
    // The tapped row holds uid 6; advancing a second lets the push finish before the top
    // controller is read.
    window->advance(1);
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(
        board->navigationController()->topViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->uid(), 6);
    EXPECT_EQ(kits::Analytics::shared().count("Userhome_search"), 1u);
}

// The stalled reply is held until releaseStalled. The board exists only inside the block and the
// window is reset there, so the pending request must not keep the controller alive, and the late
// reply must not bring it back.
TEST_F(BillboardTest, AReplyAfterTheScreenIsGoneChangesNothing) {
    FixtureReply late = FixtureReply::json(page({1}, false));
    late.stall = true;
    server.once("POST", pathOf(1), late);
    std::weak_ptr<ZVBillboardViewController> weak;
    {
        auto board = std::make_shared<ZVBillboardViewController>(1);
        weak = board;
        show(std::make_shared<ZVBaseNavigationController>(board));
        // Waits until the request has actually been made, so the stall is in flight when the
        // screen goes away.
        ASSERT_TRUE(until([&] { return asked(pathOf(1)) == 1; }));
        window.reset();
    }
    settle();
    EXPECT_TRUE(weak.expired());
    server.releaseStalled();
    settle();
    EXPECT_TRUE(weak.expired());
}

// Pulls that cross the opening page, each other and a repeated page leave
// each user listed once in the server's order: the ranks come from the row.
TEST_F(BillboardTest, AnswersThatCrossPullsLeaveEveryUserOnceInRankOrder) {
    // The driver only tells the shared paging harness how to open, close, pull and inspect this
    // screen. runEveryPagingOrder supplies the orders and the served user list.
    const auto path = pathOf(2);
    zvtest::PagedServerList users;
    servePages(server, path, users);
    std::shared_ptr<ZVBillboardViewController> board;
    zvtest::PagedScreenDriver driver;
    driver.open = [&] {
        board = std::make_shared<ZVBillboardViewController>(2);
        show(std::make_shared<ZVBaseNavigationController>(board));
    };
    // Dropping both the window and the board reference lets the next open start from a fresh
    // screen.
    driver.close = [&] {
        window.reset();
        board.reset();
    };
    zvtest::drivePulls(driver, {[&] { return board->refreshHeader().get(); },
                                [&] { return board->refreshFooter().get(); },
                                [&](double s) { window->advance(s); },
                                [&] { return board->pages().loading(); },
                                {}});
    // A repeated page request calls loadMoreData directly, not through the footer.
    driver.askNextPageAgain = [&] { board->loadMoreData(); };
    driver.shown = [&] { return shownUids(*board->tableView()); };
    driver.rows = [&] { return board->tableView()->numberOfRowsInSection(0); };
    driver.updateError = [&] { return board->tableView()->lastUpdateError(); };
    zvtest::runEveryPagingOrder(users, server, driver);
}

}  // namespace
