/*
 * Tests the reward detail screen: a grid of entries under a header showing the reward's title,
 * prize, end time and join button. The screen opens either by id or with a record. Opened by id,
 * one GET of the reward brings both the record and the first page of entries. Opened with a
 * record, only the posts endpoint is asked. Each test registers fixture replies on the local
 * server and pushes the detail over a plain root in a navigation controller. It then waits with
 * settle until the data and the progress overlay reach the asserted state.
 */
#include "paid/ZVRewardDetailViewController.h"

#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVSquareCell.h"
#include "paid/ZVRewardDetailHeaderView.h"
#include "paid/ZVRewardModel.h"
#include "paid/ZVRewardViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "tests/paid/RewardTestSupport.h"
#include "tests/ui/PullPagingDriver.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVCustomAlertView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

// The entries endpoint for reward 31, the id that rewardJson(31) and the by-id tests use.
constexpr const char* kPostsPath = "/reward/31/posts";

class ZVRewardDetailViewControllerTest : public RewardScreenTest {
  protected:
    std::shared_ptr<ZVBaseNavigationController> nav;
    std::shared_ptr<ZVRewardDetailViewController> detail;

    // Pushed over a plain root, as the square and the lists push it.
    void show(std::shared_ptr<ZVRewardDetailViewController> screen) {
        // The navigation controller is presented and run to idle before the push, so the detail
        // lands on a stack already on screen.
        detail = std::move(screen);
        nav = std::make_shared<ZVBaseNavigationController>(std::make_shared<zvtest::PlainScreen>());
        host->presentViewController(nav, false);
        window.runUntilIdle();
        nav->pushViewController(detail, false);
        window.runUntilIdle();
    }
    void showRecord(const json& reward = rewardJson(31)) {
        show(ZVRewardDetailViewController::initWithRewardModel(
            ZVRewardModel::initWithDictionary(reward)));
    }
    // The progress HUD on the collection view is the loading overlay; its absence is how the tests
    // tell a first load has ended.
    bool overlaid() const {
        return ui::ProgressHUD::HUDForView(detail->collectionView()) != nullptr;
    }
    // The first page applied and the overlay gone.
    bool settled(std::size_t entries) {
        // Both conditions are needed: with zero entries expected, the count matches before any
        // reply arrives, so only the overlay's removal proves the page was applied.
        return settle([&] { return detail->data().size() == entries && !overlaid(); });
    }
    std::shared_ptr<ZVRewardDetailHeaderView> header() const {
        // Looks among the visible section headers only, so this returns null until the grid has
        // laid its header out.
        for (const auto& v : detail->collectionView()->visibleSupplementaryViewsOfKind(
                 ui::CollectionElementKindSectionHeader))
            if (auto h = std::dynamic_pointer_cast<ZVRewardDetailHeaderView>(v)) return h;
        return nullptr;
    }
};

TEST_F(ZVRewardDetailViewControllerTest, ByIdOneDetailRequestFillsHeaderAndFirstPage) {
    json data = {{"reward", rewardJson(31)},
                 {"postsNode", {{"list", {entryJson(1), entryJson(2)}}, {"hasMore", false}}}};
    FixtureReply reply = FixtureReply::json(okReply(data));
    // Stalling holds the detail request open, so the header can be checked in its pre-record state
    // before releaseStalled lets the reply through.
    reply.stall = true;
    server.on("GET", "/reward/31", reply);
    show(ZVRewardDetailViewController::initWithRewardId(31));
    EXPECT_EQ(detail->title(), "悬赏话题");
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    EXPECT_FALSE(detail->navigationItem().leftBarButtonItem());
    ASSERT_TRUE(settle([&] { return server.requests("/reward/31").size() == 1; }));
    EXPECT_FALSE(overlaid());
    // Before the record: the ended look, 200 high, no texts.
    ASSERT_TRUE(header());
    EXPECT_DOUBLE_EQ(header()->frame().height(), 200);
    EXPECT_FALSE(header()->buttonJoin()->isEnabled());
    EXPECT_EQ(header()->labelEndTime()->text(), "结束时间：已结束");
    EXPECT_EQ(header()->labelMoney()->text(), "");
    EXPECT_EQ(header()->labelPostCount()->text(), "");

    server.releaseStalled();
    ASSERT_TRUE(settle([&] { return detail->data().size() == 2; }));
    const auto sent = server.requests("/reward/31");
    ASSERT_EQ(sent.size(), 1u);
    // The page size goes as a query item on the GET. No posts request follows, because the
    // postsNode in the detail reply already carries the first page.
    EXPECT_EQ(sent[0].queryItems, (std::map<std::string, std::string>{{"size", "20"}}));
    EXPECT_TRUE(server.requests(kPostsPath).empty());
    ASSERT_TRUE(detail->rewardModel());
    EXPECT_EQ(header()->labelTitle()->text(), "最美日落");
    EXPECT_EQ(header()->labelMoney()->text(), "10");
    EXPECT_EQ(header()->labelUnit()->text(), "元");
    EXPECT_EQ(header()->labelPostCount()->text(), "参与  3");
    // hasMore false in the postsNode puts the footer straight into NoMoreData.
    EXPECT_EQ(detail->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    // The grid shows the entries' votes.
    auto cell = std::dynamic_pointer_cast<ZVSquareCell>(
        detail->collectionView()->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelLikeCount()->text(), "2");
    EXPECT_TRUE(cell->viewReward()->isHidden());
    shoot("reward-detail-open.png");
}

TEST_F(ZVRewardDetailViewControllerTest, HeaderFollowsTheStatus) {
    struct Case {
        json status;
        std::string endTime;
        bool open;
    };
    const Case cases[] = {
        // Whole seconds: 01:46:59.999 reads 01:46.
        {1, "结束时间：2030-03-18 01:46", true},
        {2, "结束时间：已结束", false},
        {0, "结束时间：已结束", false},
        {nullptr, "结束时间：已结束", false},
    };
    // A null status means a record without the key at all, so the erase tests the header on an
    // absent field; of the values tried, only 1 gives the open look.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.dump());
        auto reward = rewardJson(31);
        if (c.status.is_null())
            reward.erase("status");
        else
            reward["status"] = c.status;
        // The header is built on its own with a fixed frame, so no screen or server is involved in
        // these checks.
        ZVRewardDetailHeaderView view({0, 0, 375, 300});
        view.updateViewWithRewardModel(ZVRewardModel::initWithDictionary(reward));
        EXPECT_EQ(view.labelEndTime()->text(), c.endTime);
        EXPECT_EQ(view.imageViewRewardIcon()->image(),
                  gfx::Image::named(c.open ? "reward_corner" : "reward_corner_grey"));
        EXPECT_EQ(view.buttonJoin()->isEnabled(), c.open);
        EXPECT_EQ(view.buttonJoin()->currentTitle(), c.open ? "参加" : "已结束");
        EXPECT_EQ(view.buttonJoin()->backgroundColor(),
                  colorWithHexColorString(c.open ? "fff000" : "8A8A8A", 1));
    }
}

// The header is as tall as its drawn texts need: the join button ends inside
// it, whatever the title's script and the screen's width.
TEST_F(ZVRewardDetailViewControllerTest, HeaderHeightHoldsTheDrawnTitleAndDescription) {
    struct Case {
        std::string title, desc;
    };
    // 600 characters makes a description that wraps over many lines.
    const std::string longDesc(600, 'x');
    const Case cases[] = {
        {"一个很长很长的题目，要折成好几行才能放下", longDesc},
        {"Sunset over the harbour with the old lighthouse and the fishing boats", ""},
        {"WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW", "A short description."},
        {"The quick brown fox jumps over the lazy dog while the cat watches", longDesc},
        {"", ""},
    };
    // Both widths are tried because wrapping, and so the needed height, changes with width.
    for (const double width : {375.0, 320.0}) {
        ui::Screen::main().setSize({width, 667});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(width) + " " + c.title);
            auto reward = ZVRewardModel::initWithDictionary(
                rewardJson(31, {{"title", c.title}, {"description", c.desc}}));
            // getHeight works from the model alone. The view is then given exactly that height,
            // and the join button must end within its bottom 10 points.
            const double height = ZVRewardDetailHeaderView::getHeight(reward);
            ZVRewardDetailHeaderView view({0, 0, width, height});
            view.updateViewWithRewardModel(reward);
            const gfx::Rect title = view.labelTitle()->frame();
            // The title frame must be at least as tall as its text needs at that width, so no line
            // is cut off.
            EXPECT_GE(title.height(), view.labelTitle()->sizeThatFits({title.width(), 0}).height);
            EXPECT_LE(view.buttonJoin()->frame().maxY(), height);
            EXPECT_GE(view.buttonJoin()->frame().maxY(), height - 10);
        }
    }
    // The main screen size is shared state, so it is put back before the rest of the test and
    // later tests.
    ui::Screen::main().setSize({375, 667});
    // With no model the height falls back to 200, the same as the header before the record arrives
    // in the by-id test.
    EXPECT_DOUBLE_EQ(ZVRewardDetailHeaderView::getHeight(nullptr), 200);

    // On the screen: the join button stays above the entry cards.
    server.on("POST", kPostsPath, FixtureReply::json(pageReply({entryJson(1)}, false)));
    // cases[2] is the title of wide capital letters with a short description.
    showRecord(rewardJson(31, {{"title", cases[2].title}, {"description", cases[2].desc}}));
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(header());
    EXPECT_LE(header()->buttonJoin()->frame().maxY(), header()->frame().height());
    shoot("reward-detail-latin-title.png");
}

TEST_F(ZVRewardDetailViewControllerTest, ByRecordOnlyEntriesWithOverlayAndThePlaceholder) {
    // An empty page, stalled so the overlay can be seen while the first posts request is in
    // flight.
    FixtureReply empty = FixtureReply::json(pageReply({}, false));
    empty.stall = true;
    server.once("POST", kPostsPath, empty);
    showRecord();
    ASSERT_TRUE(settle([&] { return server.requests(kPostsPath).size() == 1; }));
    EXPECT_TRUE(overlaid());
    // The header shows the record at once.
    EXPECT_EQ(header()->labelTitle()->text(), "最美日落");
    EXPECT_TRUE(header()->buttonJoin()->isEnabled());
    server.releaseStalled();
    ASSERT_TRUE(settled(0));
    // Opened with a record, the reward itself is never fetched, and the page size travels in the
    // POST form instead of the query.
    EXPECT_TRUE(server.requests("/reward/31").empty());
    EXPECT_EQ(server.requests(kPostsPath)[0].form,
              (std::map<std::string, std::string>{{"size", "20"}}));
    // A tall free space: picture and line.
    auto picture = detail->imageViewNull();
    auto line = detail->labelNull();
    ASSERT_TRUE(picture);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "领赏者虚位以待");
    EXPECT_FALSE(picture->isHidden());
    EXPECT_FALSE(line->isHidden());
    // The placeholder line sits 15 points below the picture.
    EXPECT_DOUBLE_EQ(line->frame().minY(), picture->frame().maxY() + 15);
    shoot("reward-detail-empty.png");

    server.once("POST", kPostsPath, FixtureReply::json(pageReply({entryJson(1)}, true, "p2")));
    // loadNewData reloads the first page. With one entry back, both placeholder views hide, and
    // hasMore true returns the footer to Idle.
    detail->loadNewData();
    ASSERT_TRUE(settled(1));
    EXPECT_TRUE(picture->isHidden());
    EXPECT_TRUE(line->isHidden());
    EXPECT_EQ(detail->refreshFooter()->state(), ui::RefreshState::Idle);

    // Emptied again: the same views come back.
    server.once("POST", kPostsPath, FixtureReply::json(pageReply({}, false)));
    detail->loadNewData();
    ASSERT_TRUE(settled(0));
    // The same objects come back, so the placeholder views are hidden and shown rather than
    // rebuilt.
    EXPECT_EQ(detail->imageViewNull(), picture);
    EXPECT_EQ(detail->labelNull(), line);
    EXPECT_FALSE(picture->isHidden());
    EXPECT_FALSE(line->isHidden());
}

TEST_F(ZVRewardDetailViewControllerTest, AShortFreeSpaceShowsOnlyTheLine) {
    server.once("POST", kPostsPath, FixtureReply::json(pageReply({}, false)));
    // A 900-character description on an ended reward makes the header so tall that the space below
    // it is short. So only the line is shown and imageViewNull stays null.
    showRecord(rewardJson(31, {{"description", std::string(900, 'x')}, {"status", 2}}));
    ASSERT_TRUE(settled(0));
    ASSERT_TRUE(detail->labelNull());
    EXPECT_FALSE(detail->labelNull()->isHidden());
    EXPECT_FALSE(detail->imageViewNull());
    window.runUntilIdle();
    shoot("reward-detail-ended.png");
}

TEST_F(ZVRewardDetailViewControllerTest, PagingKeepsContextAndEndsOnlyTheAskingControl) {
    // The first page says no more data, yet carries context p2.
    server.once("POST", kPostsPath,
                FixtureReply::json(pageReply({entryJson(1), entryJson(2)}, false, "p2")));
    showRecord();
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(detail->refreshFooter()->state(), ui::RefreshState::NoMoreData);

    // A pull-down with more to come puts the footer back.
    server.once("POST", kPostsPath, FixtureReply::json(pageReply({entryJson(3)}, true, "p3")));
    // A header pull replaces the data with the one-entry page and keeps p3. Since that page has
    // more to come, the footer leaves NoMoreData for Idle.
    detail->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return detail->context() == "p3"; }));
    EXPECT_EQ(detail->refreshFooter()->state(), ui::RefreshState::Idle);
    EXPECT_FALSE(detail->refreshHeader()->isRefreshing());

    // The next page sends the kept context and appends.
    server.once("POST", kPostsPath, FixtureReply::json(pageReply({entryJson(4)}, true, "p4")));
    detail->refreshFooter()->beginRefreshing();
    // Entry 4 appended to entry 3 gives two. The request carries p3, the context from the previous
    // reply.
    ASSERT_TRUE(settle([&] { return detail->data().size() == 2; }));
    EXPECT_EQ(server.requests(kPostsPath).back().form.at("context"), "p3");

    // A failed pull-up only stops the footer.
    server.once("POST", kPostsPath, FixtureReply::json(errorReply(9, "稍后再试")));
    detail->refreshFooter()->beginRefreshing();
    // The footer shows refreshing as soon as it is started, before the error reply arrives.
    ASSERT_TRUE(detail->refreshFooter()->isRefreshing());
    ASSERT_TRUE(settle([&] { return !detail->refreshFooter()->isRefreshing(); }));
    // After the failure, data and context stay as they were and no alert is raised.
    EXPECT_EQ(detail->data().size(), 2u);
    EXPECT_EQ(detail->context(), "p4");
    EXPECT_FALSE(ui::testing::visibleAlert());
}

TEST_F(ZVRewardDetailViewControllerTest, EntriesJoinAndRules) {
    server.once("POST", kPostsPath, FixtureReply::json(pageReply({entryJson(1)}, false)));
    showRecord();
    ASSERT_TRUE(settled(1));
    auto& center = foundation::NotificationCenter::defaultCenter();

    // Joining another user's open reward.
    std::vector<long long> joined;
    // Records the object of each open-camera notification, read as a reward id.
    auto token = center.addObserver(kOpenCameraForRewardViewController, {},
                                    [&](const foundation::Notification& n) {
                                        if (const auto* id = n.object.valueAs<long long>())
                                            joined.push_back(*id);
                                    });
    // Tapping join on the open reward posts that notification once, with id 31.
    ASSERT_TRUE(window.tap(header()->buttonJoin()));
    EXPECT_EQ(joined, std::vector<long long>{31});

    auto rules = detail->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->title(), "规则");
    rules->sendAction();
    window.runUntilIdle();
    auto sheet = window.findView<ZVCustomAlertView>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->image());
    EXPECT_EQ(sheet->image()->size(), (gfx::Size{280, 330}));
    shoot("reward-detail-rules.png");
    // A tap at (20, 600), away from the sheet's image, dismisses the sheet.
    ASSERT_TRUE(window.tapAt({20, 600}));
    window.advance(1);
    EXPECT_FALSE(window.findView<ZVCustomAlertView>());

    // An entry's cover opens its channel page at that post, while visible only.
    const auto entry = detail->data().front();
    // Posting with an entry pushes a channel screen for that entry's channel, placed at the
    // entry's post id.
    center.post(kOpenChannelViewController, entry);
    window.advance(1);
    auto channel = std::dynamic_pointer_cast<ZVChannelViewController>(nav->topViewController());
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->channelId(), 71);
    EXPECT_EQ(channel->placeholderPostId(), 1);
    // Posted again while the channel screen covers the detail, it pushes nothing, so the stack
    // stays root, detail, channel.
    center.post(kOpenChannelViewController, entry);
    window.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

// The entries are square cards: a tap on an author opens that user's page on
// the detail's own stack, while the detail is on screen.
TEST_F(ZVRewardDetailViewControllerTest, AnEntrysAuthorOpensTheirPageHere) {
    server.once("POST", kPostsPath, FixtureReply::json(pageReply({entryJson(1)}, false)));
    showRecord();
    ASSERT_TRUE(settled(1));
    auto cell = std::dynamic_pointer_cast<ZVSquareCell>(
        detail->collectionView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // Tapping the author's nickname in a square cell pushes that author's home page, uid 9.
    ASSERT_TRUE(window.tap(cell->labelNickname()));
    window.advance(1);
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->topViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->uid(), 9);
    EXPECT_TRUE(home->hidesBottomBarWhenPushed());
    // Covered by that page, the detail leaves further taps to the screen on top.
    foundation::NotificationCenter::defaultCenter().post(kSquareOpenUserHomeV, {}, {{"uid", 9LL}});
    window.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(ZVRewardDetailViewControllerTest, BackFromANewRewardReturnsToTheListOrTheRoot) {
    // Replies for the list and the detail request, shared by both cases.
    server.on("POST", "/reward/list", FixtureReply::json(pageReply({rewardJson(31)}, false)));
    server.on("GET", "/reward/31",
              FixtureReply::json(
                  okReply({{"reward", rewardJson(31)}, {"postsNode", {{"list", json::array()}}}})));
    struct Case {
        bool listSecond;
    };
    // With listSecond the stack is root, list, plain screen, detail; without it there is no list
    // in the stack at all.
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.listSecond);
        auto list = std::make_shared<ZVRewardViewController>();
        nav = std::make_shared<ZVBaseNavigationController>(std::make_shared<zvtest::PlainScreen>());
        host->presentViewController(nav, false);
        window.runUntilIdle();
        if (c.listSecond) {
            nav->pushViewController(list, false);
            window.runUntilIdle();
            ASSERT_TRUE(settle([&] { return list->data().size() == 1; }));
        }
        nav->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
        detail = ZVRewardDetailViewController::initWithRewardId(31);
        // With isNew set, the detail gets a left bar item of its own, which is what the test
        // presses below.
        detail->setIsNew(true);
        nav->pushViewController(detail, false);
        window.runUntilIdle();
        ASSERT_TRUE(settle([&] { return detail->rewardModel() != nullptr; }));
        // List requests are counted before going back, so the reload triggered by the back press
        // can be measured.
        const auto listed = server.requests("/reward/list").size();

        auto back = detail->navigationItem().leftBarButtonItem();
        ASSERT_TRUE(back);
        back->sendAction();
        window.advance(1);
        // Back skips the plain screen and lands on the list when there is one, reloading it once;
        // otherwise it returns to the root.
        if (c.listSecond) {
            EXPECT_EQ(nav->topViewController(), list);
            // needRefresh brought a reload of the first page, and is cleared.
            EXPECT_FALSE(list->needRefresh());
            EXPECT_TRUE(
                settle([&] { return server.requests("/reward/list").size() == listed + 1; }));
        } else {
            EXPECT_EQ(nav->viewControllers().size(), 1u);
        }
        // Dismissed between cases so each starts with a new navigation controller.
        nav->dismissViewController(false);
        window.runUntilIdle();
    }
}

// Opened by id (the detail request brings the first page) or with a record,
// pulls that cross the opening page, each other and a repeated page leave
// each entry once, in the server's order.
TEST_F(ZVRewardDetailViewControllerTest, AnswersThatCrossPullsLeaveEveryEntryOnce) {
    zvtest::PagedServerList entries;
    // Builds a postsNode from a server page. Each entry's content is set to its id, so
    // driver.shown can read the id back from a cell's title label.
    const auto node = [](const zvtest::PagedServerList::Page& page) {
        json list = json::array();
        for (auto id : page.ids) {
            auto entry = entryJson(id);
            entry["content"] = std::to_string(id);
            list.push_back(entry);
        }
        json data = {{"list", list}, {"hasMore", page.hasMore}};
        if (page.next) data["context"] = *page.next;
        return data;
    };
    // The posts POST is answered from the context in its form. The detail GET is answered as a
    // request with no context, carrying the reward plus that page.
    server.handle("POST", kPostsPath, [&](const zvtest::FixtureRequest& request) {
        return entries.answer(zvtest::formContext(request), [&](const auto& page) {
            return FixtureReply::json(okReply(node(page)));
        });
    });
    server.handle("GET", "/reward/31", [&](const zvtest::FixtureRequest&) {
        return entries.answer(std::nullopt, [&](const auto& page) {
            return FixtureReply::json(
                okReply({{"reward", rewardJson(31)}, {"postsNode", node(page)}}));
        });
    });
    for (const bool byId : {true, false}) {
        SCOPED_TRACE(byId ? "opened by id" : "opened with its record");
        zvtest::PagedScreenDriver driver;
        driver.open = [&] {
            if (byId)
                show(ZVRewardDetailViewController::initWithRewardId(31));
            else
                showRecord();
        };
        // Closing dismisses the stack and drops the detail, so the next open builds a new one.
        driver.close = [&] {
            host->dismissViewController(false);
            window.runUntilIdle();
            detail.reset();
        };
        // Hands the driver the refresh header, the footer, the clock, the loading flag and the
        // grid, so it can start and time pulls.
        zvtest::drivePulls(
            driver,
            {[&] { return detail->refreshHeader().get(); },
             [&] { return detail->refreshFooter().get(); }, [&](double s) { window.advance(s); },
             [&] { return detail->pages().loading(); }, [&] { return detail->collectionView(); }});
        driver.askNextPageAgain = [&] { detail->loadMoreData(); };
        driver.shown = [&] {
            std::vector<long long> ids;
            auto& grid = *detail->collectionView();
            // Cells come from the data source method for every item, not from the visible cells,
            // so off-screen items count too; -1 marks any cell that is not a ZVSquareCell.
            for (long item = 0; item < grid.numberOfItemsInSection(0); ++item) {
                auto cell = std::dynamic_pointer_cast<ZVSquareCell>(
                    detail->collectionViewCellForItemAtIndexPath(grid, {0, item}));
                ids.push_back(cell ? std::stoll(cell->labelTitle()->text()) : -1);
            }
            return ids;
        };
        driver.rows = [&] { return detail->collectionView()->numberOfItemsInSection(0); };
        driver.updateError = [&] { return detail->collectionView()->lastUpdateError(); };
        // Runs the paging orders of the shared server list against this driver, checking the shown
        // ids against the server's order.
        zvtest::runEveryPagingOrder(entries, server, driver);
    }
}

}  // namespace
