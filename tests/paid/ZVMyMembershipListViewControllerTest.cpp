/*
 * Drives the owner's membership list screen against a fixture server that answers POSTs to the
 * owner's memberships path, and checks the first load, paging, row content and tapping a row. Each
 * test queues a reply with answer or once before the action that sends the request. loaded then
 * waits until the expected number of requests has gone out and the overlay, header and footer have
 * all stopped. numbers walks every row, scrolling to each one so a cell exists before its number
 * label is read. The last test hands paging to a shared driver that replays pulls crossing each
 * other in every order.
 */
#include "paid/ZVMyMembershipListViewController.h"

#include <gtest/gtest.h>

#include "app/ZVHelp.h"
#include "paid/ZVMembershipModel.h"
#include "paid/ZVMyMembershipListCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/paid/MembershipScreensTestSupport.h"
#include "tests/ui/PullPagingDriver.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace zv_my_membership_list_view_controller_test {

using namespace paidtest;
using ui::RefreshState;
using zvtest::FixtureReply;

// kMembers embeds the same 55, so the owner id and the path must change together.
constexpr long long kOwner = 55;
const std::string kMembers = "/user/55/memberships";

// Each number n becomes a row with uid 900 + n, nickname 会员n and no n, so members({12}, ...)
// yields uid 912, the uid the home-page test expects. context is the cursor a later pull-up sends
// back, as the paging test checks with c1.
json members(std::vector<long long> numbers, const std::string& context, bool hasMore) {
    json list = json::array();
    for (long long no : numbers)
        list.push_back({{"uid", 900 + no}, {"nickName", "会员" + std::to_string(no)}, {"no", no}});
    return {{"list", list}, {"context", context}, {"hasMore", hasMore}};
}

class ZVMyMembershipListViewControllerTest : public MembershipScreensTest {
  protected:
    std::shared_ptr<ZVMyMembershipListViewController> list =
        std::make_shared<ZVMyMembershipListViewController>(kOwner);

    // With stall set, the server holds the reply until releaseStalled, so a test can see the
    // screen while the load is still outstanding.
    void answer(const json& data, bool stall = false) {
        auto reply = FixtureReply::json(okReply(data));
        reply.stall = stall;
        server.once("POST", kMembers, reply);
    }
    std::size_t sentCount() const { return server.requests(kMembers).size(); }
    // Settles only when exactly that many POSTs have gone out and nothing is loading: no overlay
    // on the table, header not refreshing and footer not Refreshing. The count check stops a test
    // from passing on the idle state of an earlier load before the new request is sent.
    bool loaded(std::size_t requests) {
        return settle([&] {
            return sentCount() == requests && !overlayShown(list->tableView()) &&
                   !list->refreshHeader()->isRefreshing() &&
                   list->refreshFooter()->state() != RefreshState::Refreshing;
        });
    }
    // Scrolls to each row and runs the window until idle so every row has a cell before it is
    // read; a missing cell, or one of another type, reads as "?".
    std::vector<std::string> numbers() {
        window.runUntilIdle();
        std::vector<std::string> out;
        for (long i = 0; i < list->tableView()->numberOfRowsInSection(0); ++i) {
            list->tableView()->scrollToRowAtIndexPath({0, i}, ui::TableViewScrollPosition::None,
                                                      false);
            window.runUntilIdle();
            auto cell = std::dynamic_pointer_cast<ZVMyMembershipListCell>(
                list->tableView()->cellForRowAtIndexPath({0, i}));
            out.push_back(cell ? cell->labelMembershipNum()->text() : "?");
        }
        return out;
    }
};

// An empty first page is still one request, sent with size 20 and an empty context; the
// placeholder image shows and the footer goes straight to NoMoreData because hasMore is false.
TEST_F(ZVMyMembershipListViewControllerTest, AUserWithoutMembersShowsThePicture) {
    answer(members({}, "", false));
    open(list);
    ASSERT_TRUE(loaded(1));
    EXPECT_EQ(list->title(), "我的会员");
    const auto form = server.requests(kMembers).at(0).form;
    EXPECT_EQ(form.at("size"), "20");
    EXPECT_EQ(form.at("context"), "");
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(ui::testing::isVisible(*list->imageViewNull()));
    EXPECT_EQ(list->refreshFooter()->state(), RefreshState::NoMoreData);
}

TEST_F(ZVMyMembershipListViewControllerTest, PagesAppendInOrderUnderTheOverlay) {
    // The stalled first reply keeps the request open, so the overlay can be checked before
    // releaseStalled lets the load finish.
    answer(members({1, 2}, "c1", true), true);
    open(list);
    ASSERT_TRUE(waitFor([&] { return sentCount() == 1; }));
    EXPECT_TRUE(overlayShown(list->tableView()));
    server.releaseStalled();
    ASSERT_TRUE(loaded(1));
    EXPECT_FALSE(ui::testing::isVisible(*list->imageViewNull()));
    EXPECT_EQ(list->refreshFooter()->state(), RefreshState::Idle);

    // The pull-up sends the previous page's context c1 and appends member 3; hasMore false then
    // moves the footer to NoMoreData.
    answer(members({3}, "c2", false));
    pullUp(list->tableView());
    ASSERT_TRUE(loaded(2));
    EXPECT_EQ(server.requests(kMembers).back().form.at("context"), "c1");
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1号会员", "2号会员", "3号会员"}));
    EXPECT_EQ(list->refreshFooter()->state(), RefreshState::NoMoreData);

    // A failed pull-down keeps the rows.
    server.once("POST", kMembers, FixtureReply::json(errorReply(-1, "出错了")));
    pullDown(list->tableView());
    ASSERT_TRUE(loaded(3));
    EXPECT_EQ(list->memberships().size(), 3u);

    // A first page with more reopens the footer.
    answer(members({7}, "n1", true));
    // A successful pull-down replaces the rows instead of appending, so only member 7 is left.
    pullDown(list->tableView());
    ASSERT_TRUE(loaded(4));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"7号会员"}));
    EXPECT_EQ(list->refreshFooter()->state(), RefreshState::Idle);
}

TEST_F(ZVMyMembershipListViewControllerTest, ARowShowsTheMemberAndOpensTheirHomePage) {
    // Member 12 has no avatarUrl and falls back to the named default head image. Member 13's
    // avatar is stored under the 80x80 URL that ZVHelp derives, so the cell's image can be
    // compared with the cached one.
    json page = members({12}, "", false);
    page["list"].push_back({{"uid", 913},
                            {"nickName", "有头像"},
                            {"no", 13},
                            {"avatarUrl", "http://avatar.zorvel.invalid/13.jpg"}});
    const auto avatar =
        picture(*ZVHelp::imageUrl80_80("http://avatar.zorvel.invalid/13.jpg"), 0x57d0f3);
    answer(page);
    open(list);
    ASSERT_TRUE(loaded(1));
    window.runUntilIdle();
    auto first = std::dynamic_pointer_cast<ZVMyMembershipListCell>(
        list->tableView()->cellForRowAtIndexPath({0, 0}));
    auto second = std::dynamic_pointer_cast<ZVMyMembershipListCell>(
        list->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->labelNickname()->text(), "会员12");
    EXPECT_EQ(first->imageViewHead()->image(), gfx::Image::named("headpic_defult"));
    EXPECT_EQ(second->imageViewHead()->image(),
              kits::ImageCache::sharedImageCache().imageFromMemoryCache(avatar));
    EXPECT_EQ(first->frame().height(), 65);
    EXPECT_EQ(first->separatorInset(), std::optional<gfx::EdgeInsets>(gfx::EdgeInsets{0, 0, 0, 0}));

    // The tap pushes the home page for uid 912 (900 + 12), and no row stays selected afterwards.
    ASSERT_TRUE(window.tap(first));
    window.runUntilIdle();
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(top());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->uid(), 912);
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
}

TEST_F(ZVMyMembershipListViewControllerTest, Screenshot) {
    // Each of the three rows gets its own tinted avatar; advance(1) moves the clock on one second
    // before the shot.
    json page = members({1, 2, 3}, "", false);
    const unsigned tints[] = {0xf5a623, 0x57d0f3, 0x7ed321};
    for (int i = 0; i < 3; ++i) {
        const std::string url = "http://avatar.zorvel.invalid/m" + std::to_string(i) + ".jpg";
        page["list"][i]["avatarUrl"] = url;
        picture(*ZVHelp::imageUrl80_80(url), tints[i]);
    }
    answer(page);
    open(list);
    ASSERT_TRUE(loaded(1));
    window.advance(1);
    shoot("member_list.png");
}

// Pulls that cross the opening page, each other and a repeated page leave
// each member once, in the server's order.
TEST_F(ZVMyMembershipListViewControllerTest, AnswersThatCrossPullsLeaveEveryMemberOnce) {
    // Pages are served by the context each request carries, and a page's next cursor becomes the
    // reply context, or an empty string when there is none.
    zvtest::PagedServerList listed;
    server.handle("POST", kMembers, [&listed](const zvtest::FixtureRequest& request) {
        return listed.answer(zvtest::formContext(request), [](const auto& page) {
            return FixtureReply::json(
                okReply(members(page.ids, page.next.value_or(""), page.hasMore)));
        });
    });
    // driver.open rebuilds screen and driver.close drops it, so the lambdas below read it through
    // the captured reference rather than holding one instance.
    std::shared_ptr<ZVMyMembershipListViewController> screen;
    zvtest::PagedScreenDriver driver;
    driver.open = [&] {
        screen = std::make_shared<ZVMyMembershipListViewController>(kOwner);
        open(screen);
    };
    driver.close = [&] {
        host->dismissViewController(false);
        window.runUntilIdle();
        screen.reset();
    };
    zvtest::drivePulls(
        driver,
        {[&] { return screen->refreshHeader().get(); },
         [&] { return screen->refreshFooter().get(); }, [&](double s) { window.advance(s); },
         [&] { return screen->pages().loading(); }, [&] { return screen->tableView(); }});
    // Calls loadMoreData directly, outside a footer pull, so the driver can ask for the next page
    // again.
    driver.askNextPageAgain = [&] { screen->loadMoreData(); };
    driver.shown = [&] {
        std::vector<long long> numbers;
        auto& table = *screen->tableView();
        for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<ZVMyMembershipListCell>(
                screen->tableViewCellForRowAtIndexPath(table, {0, row}));
            // stoll reads the leading digits of a label such as 1号会员, giving 1; a missing cell
            // reads as -1.
            numbers.push_back(cell ? std::stoll(cell->labelMembershipNum()->text()) : -1);
        }
        return numbers;
    };
    driver.rows = [&] { return screen->tableView()->numberOfRowsInSection(0); };
    driver.updateError = [&] { return screen->tableView()->lastUpdateError(); };
    zvtest::runEveryPagingOrder(listed, server, driver);
}

}  // namespace zv_my_membership_list_view_controller_test
