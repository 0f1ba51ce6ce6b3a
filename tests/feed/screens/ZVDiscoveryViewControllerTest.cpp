/*
 * Tests for the discovery tab, driven against a fixture server and a test window. They cover the
 * post grid with its two billboard tiles, paging by context, and the search bar that swaps the
 * grid for a table of recommended or found users. They also cover stale search replies, pulls that
 * cross each other, row taps, scroll-to-top, and the billboard cell and album layout on their own.
 * The fixture builds the page inside its navigation controller and registers the routes. open()
 * must run first, since it makes the window and waits for the opening six posts. After that,
 * until() pumps the window while a condition is checked, and activate() opens the search bar and
 * waits for the two recommended users.
 */
#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "feed/ZVScrollToTop.h"
#include "feed/screens/ZVBillboardCollectionViewCell.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVDiscoveryViewController.h"
#include "feed/screens/ZVPhotoAlbumLayout.h"
#include "paid/ZVPhotoAlbumCollectionViewCell.h"
#include "people/ZVBillboardViewController.h"
#include "people/ZVContactCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/feed/screens/DiscoveryTestSupport.h"
#include "tests/feed/screens/SquareTestSupport.h"
#include "tests/people/PeopleTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/ZVRefreshFooter.h"

namespace {

using discoverytest::users;
using json = nlohmann::json;
using zvtest::FixtureReply;

// The page posts to these routes, and the tests read back the form fields it sent, such as size,
// context, query and uid.
constexpr const char* kGridPath = "/square/4/posts";
constexpr const char* kRecommendPath = "/user/billboard/3";
constexpr const char* kSearchPath = "/search/user";

// The discovery tab in its navigation controller, user 42 signed in; the
// grid answers six coloured posts, the recommended users two.
class DiscoveryTest : public feedtest::FeedTest {
  protected:
    zvtest::NamedImages images;
    // Built with the fixture but not shown until open() hands nav to a new window.
    std::shared_ptr<ZVDiscoveryViewController> page = std::make_shared<ZVDiscoveryViewController>();
    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(page);
    // Stays null until open(), so until, activate, shoot and every tap need open() to have run
    // first.
    std::unique_ptr<ui::testing::TestWindow> window;

    DiscoveryTest() {
        // One colour per cover, picked by id - 1 for the ids 1 to 6.
        const unsigned colours[] = {0x4fc396, 0xe05a47, 0x4a90d9, 0xf5a623, 0x9b59b6, 0x34495e};
        json list = json::array();
        // Six type-1 posts, ids 1 to 6, each with a coverUrl that the fixture server answers with
        // a picture in its colour.
        for (long long id = 1; id <= 6; ++id) {
            const auto url = discoverytest::servePicture(
                server, "/cover" + std::to_string(id) + ".png", colours[id - 1]);
            list.push_back(squaretest::postJson(id, {{"type", 1}, {"coverUrl", url}}));
        }
        // hasMore true with context "g1", so the grid's next page is expected to send context g1.
        server.on("POST", kGridPath,
                  FixtureReply::json(
                      feedtest::okReply({{"list", list}, {"hasMore", true}, {"context", "g1"}})));
        // Two users, 101 and 102, with more to come and context "r1", which the first recommended
        // next page must send back.
        server.on("POST", kRecommendPath, FixtureReply::json(users({101, 102}, true, "r1")));
        // The channel screen pushed from a post tile asks this route; an empty ok reply is enough
        // for it.
        server.on("POST", "/post/listV2", FixtureReply::json(feedtest::okReply({})));
    }

    // A failed ASSERT inside this helper ends only the helper, so a test calling it carries on
    // regardless.
    void open() {
        window = std::make_unique<ui::testing::TestWindow>(nav);
        ASSERT_TRUE(until([&] { return page->data().size() == 6; }));
    }
    // waitFor re-checks pred with the window pumped before each check. The last runUntilIdle lets
    // whatever the final step queued settle before the caller asserts. Returns whether pred ever
    // held.
    bool until(const std::function<bool()>& pred) {
        const bool ok = waitFor([&] {
            window->runUntilIdle();
            return pred();
        });
        window->runUntilIdle();
        return ok;
    }
    std::size_t asked(const char* path) const { return server.requests(path).size(); }
    // Uses back(), so callers first wait until the path has been asked at least once.
    std::map<std::string, std::string> lastForm(const char* path) const {
        return server.requests(path).back().form;
    }
    const std::shared_ptr<ui::SearchBar>& bar() { return page->searchController()->searchBar(); }
    // The count taken before the tap makes the wait need a fresh recommended request, not one left
    // from earlier, and both users to be listed.
    void activate() {
        const auto before = asked(kRecommendPath);
        ASSERT_TRUE(window->tap(bar()->searchField()));
        ASSERT_TRUE(until(
            [&] { return asked(kRecommendPath) > before && page->recommendList().size() == 2; }));
    }
    // Builds each row of section 0 through the page's own data-source method and collects the
    // nickname labels in row order.
    std::vector<std::string> rows() {
        std::vector<std::string> names;
        auto& table = *page->tableView();
        for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<ZVContactCell>(
                page->tableViewCellForRowAtIndexPath(table, {0, row}));
            names.push_back(cell->labelNickname()->text());
        }
        return names;
    }
    // Settles the window, then writes the shot under home/shots; on failure the path is printed
    // with the assertion.
    void shoot(const std::string& name) {
        window->runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window->window(), path.string())) << path;
    }
};

TEST_F(DiscoveryTest, GridShowsBillboardsThenPostTilesAndPagesByFifteen) {
    open();
    // The first page asks for 15 and sends no context.
    EXPECT_EQ(lastForm(kGridPath)["size"], "15");
    EXPECT_EQ(lastForm(kGridPath).count("context"), 0u);
    auto& grid = *page->collectionView();
    EXPECT_FALSE(nav->navigationBar()->isTranslucent());
    // 8 items: the two billboard tiles and then the six posts.
    EXPECT_EQ(grid.numberOfItemsInSection(0), 8);

    auto hot = std::dynamic_pointer_cast<ZVBillboardCollectionViewCell>(
        grid.cellForItemAtIndexPath({0, 0}));
    auto fresh = std::dynamic_pointer_cast<ZVBillboardCollectionViewCell>(
        grid.cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(hot && fresh);
    EXPECT_EQ(hot->imageView()->image(), gfx::Image::named("billboard_hot"));
    EXPECT_EQ(fresh->imageView()->image(), gfx::Image::named("billboard_new"));
    // Two billboards share the 375-point row: 375 - 3 × 2 = 369, halved to 184.5 wide; the second
    // starts at 2 + 184.5 + 2 = 188.5.
    EXPECT_EQ(hot->frame(), (gfx::Rect{2, 2, 184.5, 150}));
    EXPECT_EQ(fresh->frame(), (gfx::Rect{188.5, 2, 184.5, 150}));
    // 375 less 8 points, split into three: 367 / 3 ≈ 122.333. This matches
    // tileSideForScreenWidth(375, 3) in the last test.
    const double side = (375.0 - 8) / 3;
    auto tile = grid.cellForItemAtIndexPath({0, 2});
    ASSERT_TRUE(tile);
    EXPECT_NEAR(tile->frame().width(), side, 1e-9);
    EXPECT_NEAR(tile->frame().height(), side, 1e-9);
    // The first post tile sits below the billboards: 2 inset + 150 high + 2 = 154.
    EXPECT_EQ(tile->frame().origin, (gfx::Point{2, 154}));
    // Waits until every post tile, items 2 to 7, holds its downloaded cover before the screenshot
    // is taken.
    ASSERT_TRUE(until([&] {
        for (long item = 2; item < 8; ++item) {
            auto cell = std::dynamic_pointer_cast<ZVPhotoAlbumCollectionViewCell>(
                grid.cellForItemAtIndexPath({0, item}));
            if (!cell || !cell->imageView()->image()) return false;
        }
        return true;
    }));
    shoot("discovery-grid.png");

    // The next page asks with the last context and appends.
    server.once("POST", kGridPath, FixtureReply::json(squaretest::page({7}, false)));
    page->loadMoreData();
    ASSERT_TRUE(until([&] { return page->data().size() == 7; }));
    EXPECT_EQ(lastForm(kGridPath)["context"], "g1");
    // A reply with hasMore false leaves the footer showing that no more data remains.
    EXPECT_EQ(page->refreshFooter()->state(), ui::RefreshState::NoMoreData);
}

TEST_F(DiscoveryTest, TilesPushTheBillboardOrTheChannelAtThatPost) {
    open();
    auto& grid = *page->collectionView();
    struct Case {
        long item;
        long long billboard;  // 0: a post
    };
    // Item 1 opens billboard type 2 and item 0 opens type 1. Item 3 is the second post tile, since
    // posts start at item 2, so it opens the channel at post id 2.
    for (const Case c : {Case{1, 2}, Case{0, 1}, Case{3, 0}}) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(window->tap(grid.cellForItemAtIndexPath({0, c.item})));
        // Moves the window clock one second before the top controller is read.
        window->advance(1);
        auto top = nav->topViewController();
        if (c.billboard) {
            auto board = std::dynamic_pointer_cast<ZVBillboardViewController>(top);
            ASSERT_TRUE(board);
            EXPECT_EQ(board->billboardType(), c.billboard);
        } else {
            ASSERT_TRUE(std::dynamic_pointer_cast<ZVChannelViewController>(top));
            ASSERT_TRUE(until([&] { return !server.requests("/post/listV2").empty(); }));
            const auto form = lastForm("/post/listV2");
            EXPECT_EQ(form.at("mode"), "3");
            EXPECT_EQ(form.at("postId"), "2");
            EXPECT_EQ(form.at("channelId"), "11");
        }
        // Popped without animation, so the next case starts again from the discovery page.
        nav->popViewController(false);
        window->runUntilIdle();
    }
}

TEST_F(DiscoveryTest, SearchSwitchesBetweenRecommendedAndFoundUsersAndCancelRestoresTheGrid) {
    open();
    // The grid offset set before searching; after cancel the test checks it is back at 40.
    page->collectionView()->setContentOffset({0, 40});
    activate();
    EXPECT_TRUE(page->collectionView()->isHidden());
    EXPECT_FALSE(page->tableView()->isHidden());
    EXPECT_EQ(page->labelTitle()->text(), "热门关注");
    EXPECT_EQ(lastForm(kRecommendPath)["size"], "20");
    EXPECT_EQ(lastForm(kRecommendPath).count("context"), 0u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"用户101", "用户102"}));
    // 667 less 64 and 49 leaves 554 points for the table.
    EXPECT_EQ(page->tableView()->frame().height(), 667 - 64 - 49);
    shoot("discovery-search-recommended.png");

    // Found users are built with the 找到 prefix, so their rows read 找到7, while recommended rows
    // read 用户101.
    server.on("POST", kSearchPath, FixtureReply::json(users({7}, false, "s1", "找到")));
    ASSERT_TRUE(window->typeText("阿"));
    ASSERT_TRUE(until([&] { return page->searchList().size() == 1; }));
    auto form = lastForm(kSearchPath);
    EXPECT_EQ(form["uid"], "42");
    EXPECT_EQ(form["query"], "阿");
    EXPECT_EQ(form["size"], "20");
    EXPECT_EQ(page->labelTitle()->text(), "搜索结果");
    EXPECT_EQ(rows(), (std::vector<std::string>{"找到7"}));
    shoot("discovery-search-results.png");

    const auto recommendAsked = asked(kRecommendPath);
    const auto searchAsked = asked(kSearchPath);
    // Deleting the only character empties the text; the page shows the kept recommended list and
    // asks neither route again.
    ASSERT_TRUE(window->deleteBackward());
    window->runUntilIdle();
    EXPECT_EQ(page->labelTitle()->text(), "热门关注");
    EXPECT_EQ(rows(), (std::vector<std::string>{"用户101", "用户102"}));
    EXPECT_EQ(asked(kRecommendPath), recommendAsked);
    EXPECT_EQ(asked(kSearchPath), searchAsked);

    ASSERT_TRUE(window->tap(bar()->cancelButton()));
    window->runUntilIdle();
    EXPECT_FALSE(page->searchController()->isActive());
    EXPECT_FALSE(page->collectionView()->isHidden());
    EXPECT_TRUE(page->tableView()->isHidden());
    EXPECT_EQ(page->data().size(), 6u);
    EXPECT_EQ(page->collectionView()->contentOffset().y, 40);
    // Cancel brings back the grid's kept six posts without asking the grid route a second time.
    EXPECT_EQ(asked(kGridPath), 1u);
}

TEST_F(DiscoveryTest, EachUserListPagesWithItsOwnContext) {
    open();
    activate();
    // This page answers context r2, and its request must carry r1 from the opening reply.
    server.once("POST", kRecommendPath, FixtureReply::json(users({103}, true, "r2")));
    page->loadMoreSearchData();
    ASSERT_TRUE(until([&] { return page->recommendList().size() == 3; }));
    EXPECT_EQ(lastForm(kRecommendPath)["context"], "r1");

    server.on("POST", kSearchPath, FixtureReply::json(users({7, 8}, true, "s1", "找到")));
    ASSERT_TRUE(window->typeText("a"));
    ASSERT_TRUE(until([&] { return page->searchList().size() == 2; }));
    // The found users' next page must send s1 and keep the query "a".
    server.once("POST", kSearchPath, FixtureReply::json(users({9}, false, "s2", "找到")));
    page->loadMoreSearchData();
    ASSERT_TRUE(until([&] { return page->searchList().size() == 3; }));
    EXPECT_EQ(lastForm(kSearchPath)["context"], "s1");
    EXPECT_EQ(lastForm(kSearchPath)["query"], "a");

    // Back to the recommended users: their next page follows their own
    // cursor, not the search's.
    ASSERT_TRUE(window->deleteBackward());
    // No context in this reply; the request itself must still carry r2, taken from the reply at
    // the start of this test.
    server.once("POST", kRecommendPath, FixtureReply::json(users({104}, false)));
    page->loadMoreSearchData();
    ASSERT_TRUE(until([&] { return page->recommendList().size() == 4; }));
    EXPECT_EQ(lastForm(kRecommendPath)["context"], "r2");
}

TEST_F(DiscoveryTest, ALateReplyForOlderTextDoesNotReplaceNewerResults) {
    open();
    activate();
    // The reply to "a" is held back by stall, and the reply to "ab" comes first; the nicknames 旧
    // and 新 tell the two apart.
    FixtureReply late = FixtureReply::json(users({1}, false, nullptr, "旧"));
    late.stall = true;
    server.once("POST", kSearchPath, late);
    server.once("POST", kSearchPath, FixtureReply::json(users({2}, false, nullptr, "新")));
    ASSERT_TRUE(window->typeText("a"));
    // The first request must be out, and stalled, before "b" is typed, so that two separate
    // requests are made.
    ASSERT_TRUE(until([&] { return asked(kSearchPath) == 1; }));
    ASSERT_TRUE(window->typeText("b"));
    ASSERT_TRUE(until([&] { return page->searchList().size() == 1; }));
    EXPECT_EQ(server.requests(kSearchPath)[1].form.at("query"), "ab");
    // Frees the stalled reply, then waits until the page has received both. The rows must still
    // show 新2, so the older reply is dropped.
    server.releaseStalled();
    ASSERT_TRUE(until([&] { return page->searchRepliesArrived() == 2; }));
    EXPECT_EQ(rows(), (std::vector<std::string>{"新2"}));
}

// The grid and each user list: pulls that cross the opening page, each
// other and a repeated page leave each post or user once, in the server's
// order. The recommended users open with the search bar; new search text
// starts the found users anew.
TEST_F(DiscoveryTest, AnswersThatCrossPullsLeaveEveryPostAndUserOnce) {
    // Each list answers its route for the whole test, as every screen asks
    // the grid and the bar asks the recommended users.
    zvtest::PagedServerList posts, recommended, found;
    // Replaces the route with a handler that reads the context from each request's form and lets
    // the list choose the page. The posts flag picks the grid's page format or the users format,
    // and a missing next becomes a null context.
    const auto serve = [&](const char* path, zvtest::PagedServerList& list, bool posts) {
        server.off("POST", path);
        server.handle("POST", path, [&list, posts](const zvtest::FixtureRequest& request) {
            return list.answer(zvtest::formContext(request), [posts](const auto& p) {
                const json next = p.next ? json(*p.next) : json();
                return FixtureReply::json(posts ? squaretest::page(p.ids, p.hasMore, next)
                                                : users(p.ids, p.hasMore, next));
            });
        });
    };
    // Each paging order opens a new page, controller and window, so no list state carries over
    // between runs.
    const auto fresh = [&] {
        page = std::make_shared<ZVDiscoveryViewController>();
        nav = std::make_shared<ZVBaseNavigationController>(page);
        window = std::make_unique<ui::testing::TestWindow>(nav);
        window->runUntilIdle();
    };
    // Tears down in the reverse order of fresh.
    const auto close = [&] {
        window.reset();
        nav.reset();
        page.reset();
    };
    const auto advance = [&](double s) { window->advance(s); };
    const auto table = [&] { return page->tableView(); };
    // Both user lists share the table, its footer and loadMoreSearchData. They have no header, so
    // the first slot is empty and only footer pulls are driven.
    const auto tableDriver = [&](std::function<void()> open, std::function<bool()> loading) {
        zvtest::PagedScreenDriver driver;
        driver.open = std::move(open);
        driver.close = close;
        zvtest::drivePulls(
            driver,
            {{}, [&] { return page->tableFooter().get(); }, advance, std::move(loading), {}});
        driver.askNextPageAgain = [&] { page->loadMoreSearchData(); };
        driver.shown = [&] { return peopletest::shownUids(*page->tableView()); };
        driver.rows = [&] { return table()->numberOfRowsInSection(0); };
        driver.updateError = [&] { return table()->lastUpdateError(); };
        return driver;
    };

    {
        SCOPED_TRACE("grid");
        serve(kGridPath, posts, true);
        zvtest::PagedScreenDriver driver;
        driver.open = fresh;
        driver.close = close;
        zvtest::drivePulls(driver, {[&] { return page->refreshHeader().get(); },
                                    [&] { return page->refreshFooter().get(); },
                                    advance,
                                    [&] { return page->gridPages().loading(); },
                                    {}});
        driver.askNextPageAgain = [&] { page->loadMoreData(); };
        driver.shown = [&] {
            std::vector<long long> ids;
            for (const auto& post : page->data()) ids.push_back(post->postId.value_or(-1));
            return ids;
        };
        // The two billboard tiles come first.
        driver.rows = [&] { return page->collectionView()->numberOfItemsInSection(0) - 2; };
        driver.updateError = [&] { return page->collectionView()->lastUpdateError(); };
        zvtest::runEveryPagingOrder(posts, server, driver);
    }
    {
        SCOPED_TRACE("recommended users");
        serve(kRecommendPath, recommended, false);
        auto driver = tableDriver(
            [&] {
                fresh();
                ASSERT_TRUE(window->tap(bar()->searchField()));
            },
            [&] { return page->recommendPages().loading(); });
        zvtest::runEveryPagingOrder(recommended, server, driver);
    }
    {
        SCOPED_TRACE("found users");
        serve(kSearchPath, found, false);
        auto driver = tableDriver(
            [&] {
                fresh();
                ASSERT_TRUE(window->tap(bar()->searchField()));
                ASSERT_TRUE(window->typeText("a"));
            },
            [&] { return page->searchPages().loading(); });
        // New text "ab" starts the found users over, which takes the place of a header pull.
        driver.reload = [&] { ASSERT_TRUE(window->typeText("b")); };
        zvtest::runEveryPagingOrder(found, server, driver);
    }
}

TEST_F(DiscoveryTest, RowTapOpensTheUserAndDraggingHidesTheKeyboard) {
    open();
    activate();
    EXPECT_TRUE(bar()->isFirstResponder());
    // Dragging the table upward must resign the search bar and hide the keyboard.
    ASSERT_TRUE(window->drag({180, 400}, {180, 300}));
    EXPECT_FALSE(bar()->isFirstResponder());
    EXPECT_FALSE(ui::Application::shared().isKeyboardVisible());
    window->advance(2);

    // Cleared so that the count below sees only the event from this tap.
    kits::Analytics::shared().reset();
    // Row 1 is the second recommended user, 102.
    ASSERT_TRUE(window->tap(page->tableView()->cellForRowAtIndexPath({0, 1})));
    window->advance(1);
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->topViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->uid(), 102);
    EXPECT_EQ(kits::Analytics::shared().count("Userhome_search"), 1u);
}

TEST_F(DiscoveryTest, ScrollToTopMovesOnlyTheVisibleListForTabTwo) {
    open();
    activate();
    page->collectionView()->setContentOffset({0, 50});
    page->tableView()->setContentOffset({0, 30});
    // Indexes 0 and 1 leave the table's offset at 30.
    for (int index : {0, 1}) {
        foundation::NotificationCenter::defaultCenter().post(kScrollToTopNotification, {},
                                                             {{"index", index}});
        window->advance(1);
        EXPECT_EQ(page->tableView()->contentOffset().y, 30) << index;
    }
    // Index 2 scrolls only the list on show, here the search table, and leaves the hidden grid at
    // 50.
    foundation::NotificationCenter::defaultCenter().post(kScrollToTopNotification, {},
                                                         {{"index", 2}});
    window->advance(1);
    EXPECT_EQ(page->tableView()->contentOffset().y, 0);
    EXPECT_EQ(page->collectionView()->contentOffset().y, 50);
}

TEST(DiscoveryPiecesTest, BillboardCellKeepsItsPictureForOtherTypesAndTheAlbumLayoutFillsTheRow) {
    zvtest::NamedImages images;
    // The same size as a billboard tile in the grid.
    ZVBillboardCollectionViewCell cell({0, 0, 184.5, 150});
    struct Case {
        long long type;
        const char* shows;  // nullptr: nothing
    };
    // The order matters. Type 3 on a new cell shows nothing, and after type 1 it keeps
    // billboard_hot. Types 2 and 0 both show billboard_new.
    for (const Case c : {Case{3, nullptr}, Case{1, "billboard_hot"}, Case{3, "billboard_hot"},
                         Case{2, "billboard_new"}, Case{0, "billboard_new"}}) {
        cell.updateCellWithBillboardType(c.type);
        EXPECT_EQ(cell.imageView()->image(), c.shows ? gfx::Image::named(c.shows) : nullptr)
            << c.type;
    }
    cell.layoutIfNeeded();
    // Centred in the 184.5 × 150 cell: (92.25, 75).
    EXPECT_EQ(cell.imageView()->center(), (gfx::Point{92.25, 75}));

    EXPECT_NEAR(ZVPhotoAlbumLayout::tileSideForScreenWidth(375, 3), 122.333, 1e-3);
    ZVPhotoAlbumLayout layout(3);
    EXPECT_EQ(layout.sectionInset(), (gfx::EdgeInsets{2, 2, 2, 2}));
    EXPECT_EQ(layout.minimumLineSpacing(), 2);
    EXPECT_EQ(layout.minimumInteritemSpacing(), 0);
}

}  // namespace
