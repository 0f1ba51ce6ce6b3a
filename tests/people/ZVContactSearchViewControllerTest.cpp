/*
 * Exercises the contact search screen against a fixture server: the recommended users loaded on
 * open, a search for each change of text, paging of search results by the server's cursor,
 * dropping a reply meant for earlier text, and taps in either table opening a user's home page.
 * The fixture puts the screen in a navigation controller and queues the recommended reply in its
 * constructor, so each test starts with open(), which waits until those 20 rows are applied. The
 * helpers reach the search bar and results table through the screen's search controller. type()
 * waits until both the stored search string and the row count match, so every check after it sees
 * the applied search.
 */
#include "people/ZVContactSearchViewController.h"

#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "people/ZVContactCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/people/PeopleTestSupport.h"
#include "ui/ZVRefreshFooter.h"

namespace {

using namespace peopletest;
using zvtest::FixtureReply;

// Request paths the fixture server answers; asked() and lastForm() count and read requests by
// these same strings.
constexpr const char* kRecommendPath = "/user/recommendUsers";
constexpr const char* kSearchPath = "/search/user";

// The search screen in its navigation controller; the recommended users
// answer a page of 20 that says more would follow.
class ContactSearchTest : public ScreenTest {
  protected:
    std::shared_ptr<ZVContactSearchViewController> page =
        std::make_shared<ZVContactSearchViewController>();
    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(page);

    // The reply is registered before any test shows the screen, so the load that showing starts
    // already has an answer.
    ContactSearchTest() {
        server.on("POST", kRecommendPath,
                  FixtureReply::json(peopletest::page(range(101, 120), true, "r1")));
    }

    // ASSERT inside this void helper leaves only the helper, so a timed-out wait still lets the
    // calling test continue.
    void open() {
        show(nav);
        ASSERT_TRUE(until([&] { return page->recommendList().size() == 20; }));
    }
    const std::shared_ptr<ui::SearchBar>& bar() { return page->searchController()->searchBar(); }
    const std::shared_ptr<ui::TableView>& results() {
        return page->searchController()->searchResultsTableView();
    }
    // Cells come from the screen's data-source method rather than the table's visible cells, so
    // every row is read whether on screen or not; each row must be a ZVContactCell.
    std::vector<std::string> names(ui::TableView& table) {
        std::vector<std::string> out;
        for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<ZVContactCell>(
                page->tableViewCellForRowAtIndexPath(table, {0, row}));
            out.push_back(cell->labelNickname()->text());
        }
        return out;
    }
    // Types and waits until the search of the whole text has been applied.
    void type(const std::string& text, std::size_t rows) {
        // Text goes into the focused field, so the search field must be tapped first, and calls
        // add to what is there: "阿" then "a" gives the query "阿a".
        ASSERT_TRUE(window->typeText(text));
        // Both conditions are needed: a row count alone could match the reply for an earlier text.
        ASSERT_TRUE(until([&] {
            return page->searchString() == bar()->text() && page->searchList().size() == rows;
        }));
    }
    ui::RefreshState footerState() { return page->searchFooter()->state(); }
};

TEST_F(ContactSearchTest, RecommendedPageThenSearchesPagedByTheirCursor) {
    open();
    EXPECT_EQ(page->title(), "添加好友");
    // Showing the screen records the page event once.
    EXPECT_EQ(kits::Analytics::shared().count("Page_search"), 1u);
    // One page of the recommended users, never more.
    ASSERT_EQ(asked(kRecommendPath), 1u);
    const auto form = lastForm(kRecommendPath);
    // A first page carries the signed-in uid 42, a size of 20 and no context, since there is no
    // cursor yet.
    EXPECT_EQ(form.at("uid"), "42");
    EXPECT_EQ(form.at("size"), "20");
    EXPECT_EQ(form.count("context"), 0u);
    EXPECT_EQ(page->recommendTableView()->numberOfRowsInSection(0), 20);
    // The table starts at the origin and is 667 - 64 = 603 points tall.
    EXPECT_EQ(page->recommendTableView()->frame(), (gfx::Rect{0, 0, 375, 667 - 64}));
    EXPECT_EQ(page->recommendTableView()->tableHeaderView(), bar());
    EXPECT_EQ(bar()->placeholder(), "搜索用户");
    EXPECT_FALSE(bar()->isTranslucent());
    EXPECT_EQ(bar()->autocapitalizationType(), ui::TextAutocapitalizationType::None);
    shoot("contact-search-recommended.png");

    // Editing activates: dimmed contents, "取消", no results table yet.
    ASSERT_TRUE(window->tap(bar()->searchField()));
    EXPECT_TRUE(page->searchController()->isActive());
    EXPECT_FALSE(bar()->cancelButton()->isHidden());
    EXPECT_TRUE(page->searchController()->dimmingView());
    // Until a search reply arrives the results table stays hidden under the dimmed contents.
    EXPECT_TRUE(results()->isHidden());

    // Each change searches; a last page puts the footer into its no-more state.
    server.once("POST", kSearchPath, FixtureReply::json(peopletest::page({7}, false, "s1")));
    // One id with hasMore false: one row, and the footer shows no more data.
    type("阿", 1);
    auto search = lastForm(kSearchPath);
    EXPECT_EQ(search.at("query"), "阿");
    EXPECT_EQ(search.at("uid"), "42");
    EXPECT_EQ(search.at("size"), "20");
    EXPECT_EQ(search.count("context"), 0u);
    EXPECT_FALSE(results()->isHidden());
    EXPECT_EQ(results()->frame().y(), 44);
    EXPECT_EQ(footerState(), ui::RefreshState::NoMoreData);

    // The next text's first page has more: the footer is usable again.
    server.once("POST", kSearchPath, FixtureReply::json(peopletest::page({8, 9}, true, "s2")));
    type("a", 2);
    // The bar already held "阿", so typing "a" sends the whole text "阿a", not just the new letter.
    EXPECT_EQ(lastForm(kSearchPath).at("query"), "阿a");
    EXPECT_EQ(footerState(), ui::RefreshState::Idle);
    EXPECT_EQ(names(*results()), (std::vector<std::string>{"用户8", "用户9"}));
    shoot("contact-search-results.png");

    // More: the stored cursor and text, appended.
    server.once("POST", kSearchPath, FixtureReply::json(peopletest::page({10}, true, "s3")));
    // Sends the stored cursor s2 with the stored query and appends the reply's row, taking the
    // list from 2 to 3 and the cursor to s3.
    page->loadMoreSearchData();
    ASSERT_TRUE(until([&] { return page->searchList().size() == 3; }));
    EXPECT_EQ(lastForm(kSearchPath).at("context"), "s2");
    EXPECT_EQ(lastForm(kSearchPath).at("query"), "阿a");
    EXPECT_EQ(page->searchContext(), "s3");

    // A failed more stops the footer and keeps results and cursor.
    server.once("POST", kSearchPath, FixtureReply::json(feedtest::errorReply(-1, "不行")));
    // Driving the footer, not calling loadMoreSearchData, checks the footer's own path; advancing
    // the clock each poll lets its refresh run. Four replies have arrived by then: "阿", "阿a", the
    // more page and this failure.
    page->searchFooter()->beginRefreshing();
    ASSERT_TRUE(until([&] {
        window->advance(0.2);
        return page->searchRepliesArrived() == 4;
    }));
    EXPECT_EQ(lastForm(kSearchPath).at("context"), "s3");
    EXPECT_FALSE(page->searchFooter()->isRefreshing());
    EXPECT_EQ(page->searchList().size(), 3u);
    EXPECT_EQ(page->searchContext(), "s3");

    // "取消" clears the text and shows the recommended users again.
    ASSERT_TRUE(window->tap(bar()->cancelButton()));
    EXPECT_FALSE(page->searchController()->isActive());
    EXPECT_EQ(bar()->text(), "");
    EXPECT_FALSE(page->searchController()->dimmingView());
    EXPECT_TRUE(results()->isHidden());
    // The recommended list comes back without a new request; the count stays at the one from
    // opening.
    EXPECT_EQ(asked(kRecommendPath), 1u);
}

// Two replies are queued in order: the first is stalled until releaseStalled, so it lands after
// the reply to the longer text and must be ignored.
TEST_F(ContactSearchTest, AStalledReplyOfEarlierTextIsDropped) {
    open();
    ASSERT_TRUE(window->tap(bar()->searchField()));
    FixtureReply late = FixtureReply::json(peopletest::page({1}, false, "old"));
    late.stall = true;
    server.once("POST", kSearchPath, late);
    server.once("POST", kSearchPath, FixtureReply::json(peopletest::page({2}, true, "new")));
    // Plain typeText, not type(), because the stalled reply would never satisfy type's wait.
    ASSERT_TRUE(window->typeText("a"));
    // Waiting for the first request pins which queued reply goes to which text: "a" takes the
    // stalled one, "ab" the other.
    ASSERT_TRUE(until([&] { return asked(kSearchPath) == 1; }));
    type("b", 1);
    server.releaseStalled();
    // Both replies count as arrived, yet rows, string, cursor and footer all come from "ab"; Idle
    // shows the stale hasMore false was not applied.
    ASSERT_TRUE(until([&] { return page->searchRepliesArrived() == 2; }));
    EXPECT_EQ(names(*results()), (std::vector<std::string>{"用户2"}));
    EXPECT_EQ(page->searchString(), "ab");
    EXPECT_EQ(page->searchContext(), "new");
    EXPECT_EQ(footerState(), ui::RefreshState::Idle);
}

TEST_F(ContactSearchTest, ATapInEitherTableOpensThatUsersHomePage) {
    open();
    struct Case {
        const char* name;
        bool results;
        long row;
        long long uid;
    };
    // Row 2 of the recommended page is uid 103 because that page holds ids 101 to 120; row 1 of
    // the found page is uid 8 from the reply of 7 and 8.
    const Case cases[] = {{"recommended", false, 2, 103}, {"found", true, 1, 8}};
    server.on("POST", kSearchPath, FixtureReply::json(peopletest::page({7, 8}, false)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the counter lets each case expect exactly one Userhome_search event of its
        // own.
        kits::Analytics::shared().reset();
        if (c.results) {
            ASSERT_TRUE(window->tap(bar()->searchField()));
            type("x", 2);
        }
        auto& table = c.results ? *results() : *page->recommendTableView();
        // The delegate method is called on the chosen table, so the screen must tell its two
        // tables apart by that argument.
        page->tableViewDidSelectRowAtIndexPath(table, {0, c.row});
        window->advance(1);
        auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->topViewController());
        ASSERT_TRUE(home);
        EXPECT_EQ(home->uid(), c.uid);
        EXPECT_EQ(kits::Analytics::shared().count("Userhome_search"), 1u);
        // Popping without animation and idling returns to the search screen before the next case.
        nav->popViewController(false);
        window->runUntilIdle();
    }
}

}  // namespace
