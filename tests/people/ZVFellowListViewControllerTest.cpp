/*
 * Tests the follows and followers lists: title and request path by list type and uid, pages
 * appended under a loading overlay, row styling, failures that keep the current state, a pull-down
 * that replaces every row, and pulls whose replies cross. The local page() builds reply data that
 * reply() and the paging handler wrap in okReply before serving it. The fixture opens a list by
 * pushing it, and row() idles the window before reading a cell so the latest reply is laid out.
 * The last test drives every paging order against a server list through a PagedScreenDriver.
 */
#include "people/ZVFellowListViewController.h"

#include <gtest/gtest.h>

#include "account/ZVUserInfoSimpleModel.h"
#include "people/UserRecommendServerModel.h"
#include "people/ZVFellowListCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/people/PeopleScreenTestSupport.h"
#include "tests/support/PagedListOrders.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using namespace peopletest;

// Sets authenticationAuditStatus to 2 for even uids and 1 for odd ones, so uids 2 and 10000 get 2
// and uid 3 gets 1. Context comes before hasMore, and unqualified calls to page in this file reach
// this function, not the one the using-directive brings in.
json page(std::vector<long long> uids, const std::string& context, bool hasMore) {
    json users = json::array();
    for (long long uid : uids)
        users.push_back({{"uid", uid},
                         {"nickName", "用户" + std::to_string(uid)},
                         {"authenticationAuditStatus", uid % 2 == 0 ? 2 : 1}});
    return {{"users", users}, {"context", context}, {"hasMore", hasMore}};
}

class ZVFellowListViewControllerTest : public PeopleScreenTest {
  protected:
    std::shared_ptr<ZVFellowListViewController> open(long long uid, std::int64_t type) {
        auto list = std::make_shared<ZVFellowListViewController>(uid, type);
        push(list);
        return list;
    }
    // Gives null when the cell at that row is not a ZVFellowListCell.
    std::shared_ptr<ZVFellowListCell> row(const std::shared_ptr<ZVFellowListViewController>& list,
                                          long index) {
        window.runUntilIdle();
        return std::dynamic_pointer_cast<ZVFellowListCell>(
            list->tableView()->cellForRowAtIndexPath({0, index}));
    }
    // Queues one success reply for the next request to the path.
    void reply(const std::string& path, const json& data) {
        server.once("POST", path, FixtureReply::json(accounttest::okReply(data)));
    }
};

TEST_F(ZVFellowListViewControllerTest, TitlesNameTheListWhoeverItBelongsTo) {
    struct Case {
        long long uid;
        std::int64_t type;
        const char* path;
        // Type 1 requests follows and type 2 followers under the given uid; the title follows the
        // type alone, for the signed-in uid 42 and for uid 7 alike.
        const char* title;
    } cases[] = {{kMe, 1, "/user/42/follows", "我的偶像"},
                 {kMe, 2, "/user/42/followers", "我的粉丝"},
                 {7, 1, "/user/7/follows", "我的偶像"},
                 {7, 2, "/user/7/followers", "我的粉丝"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        reply(c.path, page({1}, "c1", false));
        auto list = open(c.uid, c.type);
        ASSERT_TRUE(waitFor([&] { return list->userRecommendList().size() == 1; }));
        EXPECT_EQ(list->title(), c.title);
        EXPECT_EQ(sent(c.path).at(0).form.at("size"), "20");
        // Back to the root before the next case pushes its list.
        nav->popToRootViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVFellowListViewControllerTest, PagesAppendUnderTheOverlayAndALastPageEndsTheFooter) {
    // Stalled so the overlay can be checked while the first request is still open.
    server.once("POST", "/user/7/followers", stalled(page({2, 10000}, "c1", true)));
    auto list = open(7, 2);
    ASSERT_TRUE(waitFor([&] { return sent("/user/7/followers").size() == 1; }));
    EXPECT_TRUE(overlayShown(list->tableView()));
    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return list->userRecommendList().size() == 2; }));
    settleScreen();
    EXPECT_FALSE(overlayShown(list->tableView()));
    EXPECT_EQ(list->context(), "c1");
    // hasMore true leaves the footer able to load more.
    EXPECT_NE(list->refreshFooter()->state(), ui::RefreshState::NoMoreData);

    // Rows: colour of uid 10000, authentication mark for status 2 only.
    auto first = row(list, 0), second = row(list, 1);
    ASSERT_TRUE(first && second);
    // Uid 2 keeps a black nickname and shows the mark for status 2; uid 10000 gets the E75D59
    // colour.
    EXPECT_EQ(first->labelNickname()->textColor(), gfx::Color::black());
    EXPECT_TRUE(ui::testing::isVisible(*first->imageViewAuth()));
    EXPECT_EQ(second->labelNickname()->textColor(), colorWithHexColorString("E75D59", 1));
    // The mark sits at least 5 points right of where the nickname ends.
    EXPECT_GE(first->imageViewAuth()->frame().minX(), first->labelNickname()->frame().maxX() + 5);

    reply("/user/7/followers", page({3}, "c2", false));
    // Sends cursor c1 and appends uid 3; hasMore false ends the footer.
    list->loadMoreData();
    ASSERT_TRUE(waitFor([&] { return list->userRecommendList().size() == 3; }));
    EXPECT_EQ(sent("/user/7/followers").back().form.at("context"), "c1");
    EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::NoMoreData);

    // A failure keeps rows, cursor and footer.
    server.once("POST", "/user/7/followers", FixtureReply::json("{}", 500));
    // Waits for the third request, then settles so the failed reply has been handled before the
    // checks.
    list->loadMoreData();
    ASSERT_TRUE(waitFor([&] { return sent("/user/7/followers").size() == 3; }));
    settleScreen();
    EXPECT_EQ(list->userRecommendList().size(), 3u);
    EXPECT_EQ(list->context(), "c2");

    // A pull-down replaces every row and makes the footer usable again.
    reply("/user/7/followers", page({8}, "n1", true));
    // A pull-down sends no context, replaces all three rows with uid 8, takes cursor n1 and makes
    // the footer Idle again.
    list->loadNewData();
    ASSERT_TRUE(waitFor([&] { return list->userRecommendList().size() == 1; }));
    EXPECT_EQ(sent("/user/7/followers").back().form.count("context"), 0u);
    EXPECT_EQ(list->context(), "n1");
    EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::Idle);
    EXPECT_EQ(list->title(), "我的粉丝");

    // A failed pull-down changes nothing.
    server.once("POST", "/user/7/followers", FixtureReply::json("{}", 500));
    // The fifth request is the failed pull-down; the single row stays and the header stops
    // refreshing.
    list->loadNewData();
    ASSERT_TRUE(waitFor([&] { return sent("/user/7/followers").size() == 5; }));
    settleScreen();
    EXPECT_EQ(list->userRecommendList().size(), 1u);
    EXPECT_FALSE(list->refreshHeader()->isRefreshing());

    // A tap opens the row's user.
    ASSERT_TRUE(window.tap(row(list, 0)));
    window.runUntilIdle();
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(top());
    ASSERT_TRUE(home);
    // Row 0 after the pull-down is uid 8.
    EXPECT_EQ(home->uid(), 8);
}

TEST_F(ZVFellowListViewControllerTest, AnEmptyLastPageLeavesAnEmptyTable) {
    // An empty page with an empty cursor and no more: overlay gone, no rows, footer in its no-more
    // state.
    reply("/user/7/follows", page({}, "", false));
    auto list = open(7, 1);
    ASSERT_TRUE(waitFor([&] { return !overlayShown(list->tableView()); }));
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::NoMoreData);
}

// Pulls crossing the opening page, each other and repeated pages leave the
// server's current list once, in order.
TEST_F(ZVFellowListViewControllerTest, AnswersThatCrossPullsLeaveEveryFanOnce) {
    zvtest::PagedServerList fans;
    // Reads the cursor from the form only when present and lets fans answer; a missing next cursor
    // is sent as an empty string.
    server.handle("POST", "/user/7/followers", [&fans](const zvtest::FixtureRequest& r) {
        const auto cursor =
            r.form.count("context") ? std::optional(r.form.at("context")) : std::nullopt;
        return fans.answer(cursor, [](const zvtest::PagedServerList::Page& p) {
            return FixtureReply::json(
                accounttest::okReply(page(p.ids, p.next.value_or(""), p.hasMore)));
        });
    });
    std::shared_ptr<ZVFellowListViewController> list;
    // Starts the control's refresh and advances a second so its request goes out.
    const auto pull = [&](const std::shared_ptr<ui::RefreshComponent>& control) {
        control->beginRefreshing();
        window.advance(1);
    };
    zvtest::PagedScreenDriver driver;
    driver.open = [&] { list = open(7, 2); };
    driver.close = [&] {
        nav->popToRootViewController(false);
        list.reset();
    };
    driver.pullDown = [&] { pull(list->refreshHeader()); };
    driver.pullUp = [&] { pull(list->refreshFooter()); };
    // The opening page is a next page with no cursor: the footer's second
    // way to the same page.
    driver.askNextPageAgain = [&] { list->loadMoreData(); };
    // Settled only when no page is loading, the overlay is gone and neither control is refreshing.
    driver.settled = [&] {
        return !list->pages().loading() && !overlayShown(list->tableView()) &&
               !list->refreshHeader()->isRefreshing() && !list->refreshFooter()->isRefreshing();
    };
    // Reads uids from the list's models, with -1 for a user without a uid.
    driver.shown = [&] {
        std::vector<long long> uids;
        for (const auto& user : list->userRecommendList())
            uids.push_back(user->userInfoSimple->uid.value_or(-1));
        return uids;
    };
    driver.rows = [&] { return list->tableView()->numberOfRowsInSection(0); };
    driver.updateError = [&] { return list->tableView()->lastUpdateError(); };
    zvtest::runEveryPagingOrder(fans, server, driver);
}

}  // namespace
