/*
 * Tests the two reward lists, all rewards and those the current user published, which share a
 * paging base class and card cells. Covered are paging with the kept context, failures, the
 * needRefresh reload on reappearing, the card layout and its row of entrant avatars, the
 * my-rewards empty state, navigation from rows and the add button, and crossing pull answers. Each
 * list is pushed over a plain root in a navigation controller. settledOn then waits for the row
 * count with no progress HUD and no header refresh left running.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/ZVBaseNavigationController.h"
#include "paid/ZVMyRewardCell.h"
#include "paid/ZVMyRewardViewController.h"
#include "paid/ZVNewRewardViewController.h"
#include "paid/ZVRewardCell.h"
#include "paid/ZVRewardDetailViewController.h"
#include "paid/ZVRewardModel.h"
#include "paid/ZVRewardViewController.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/paid/RewardTestSupport.h"
#include "tests/ui/PullPagingDriver.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

const std::string kAllPath = "/reward/list";
// The published-rewards path is built from kMyUid, the same uid the my-rewards screen reports.
const std::string kMinePath = "/user/" + std::to_string(kMyUid) + "/publishedRewards";

class ZVRewardListsTest : public RewardScreenTest {
  protected:
    std::shared_ptr<ZVBaseNavigationController> nav;

    // Presents the navigation controller and runs it idle before pushing, so the list's first load
    // starts on screen.
    void show(const std::shared_ptr<ZVRewardPagingViewController>& list) {
        nav = std::make_shared<ZVBaseNavigationController>(std::make_shared<zvtest::PlainScreen>());
        host->presentViewController(nav, false);
        window.runUntilIdle();
        nav->pushViewController(list, false);
        window.runUntilIdle();
    }
    // Rows can reach the count while the overlay or the header is still active, so all three must
    // hold.
    bool settledOn(ZVRewardPagingViewController& list, std::size_t rows) {
        return settle([&] {
            return list.data().size() == rows && !ui::ProgressHUD::HUDForView(list.view()) &&
                   !list.refreshHeader()->isRefreshing();
        });
    }
    // Reward 31 with the given extra fields, parsed through the model's dictionary initializer.
    static std::shared_ptr<ZVRewardModel> reward(const json& extra) {
        return ZVRewardModel::initWithDictionary(rewardJson(31, extra));
    }
};

TEST_F(ZVRewardListsTest, BothListsPageWithTheKeptContext) {
    struct Case {
        std::function<std::shared_ptr<ZVRewardPagingViewController>()> make;
        std::string path;
        std::string title;
    };
    // Both list types run the same paging script, each against its own path and title.
    const Case cases[] = {
        {[] { return std::make_shared<ZVRewardViewController>(); }, kAllPath, "悬赏"},
        {[] { return std::make_shared<ZVMyRewardViewController>(); }, kMinePath, "我发起的悬赏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Clears the request log so request indices in this case start at zero.
        server.clearRequests();
        FixtureReply first =
            FixtureReply::json(pageReply({rewardJson(1), rewardJson(2)}, true, "c1"));
        first.stall = true;
        server.once("POST", c.path, first);
        auto list = c.make();
        show(list);
        EXPECT_EQ(list->title(), c.title);
        EXPECT_TRUE(list->hidesBottomBarWhenPushed());
        ASSERT_TRUE(settle([&] { return server.requests(c.path).size() == 1; }));
        EXPECT_TRUE(ui::ProgressHUD::HUDForView(list->view()));
        server.releaseStalled();
        ASSERT_TRUE(settledOn(*list, 2));
        EXPECT_EQ(server.requests(c.path)[0].form,
                  (std::map<std::string, std::string>{{"size", "20"}}));
        // hasMore true with context c1 leaves the footer Idle.
        EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::Idle);

        // The next page sends the context and appends; no more data ends the footer.
        server.once("POST", c.path, FixtureReply::json(pageReply({rewardJson(3)}, false, "c2")));
        list->refreshFooter()->beginRefreshing();
        ASSERT_TRUE(settle([&] { return list->data().size() == 3; }));
        // The footer pull sends c1 and appends reward 3. The new context c2 is kept, and hasMore
        // false ends the footer.
        EXPECT_EQ(server.requests(c.path).back().form.at("context"), "c1");
        EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::NoMoreData);
        EXPECT_EQ(list->context(), "c2");

        // Failures end only their control and change nothing.
        server.on("POST", c.path, FixtureReply::json(errorReply(9, "稍后再试")));
        list->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(settle([&] {
            return !list->refreshHeader()->isRefreshing() &&
                   !ui::ProgressHUD::HUDForView(list->view());
        }));
        EXPECT_EQ(list->data().size(), 3u);
        EXPECT_EQ(list->context(), "c2");
        EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::NoMoreData);

        // Shown again after needRefresh: one reload of the first page.
        server.on("POST", c.path, FixtureReply::json(pageReply({rewardJson(4)}, true, "n1")));
        nav->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
        window.runUntilIdle();
        // A push and pop without needRefresh must ask the server nothing.
        const auto asked = server.requests(c.path).size();
        nav->popViewController(false);
        window.runUntilIdle();
        EXPECT_EQ(server.requests(c.path).size(), asked);
        // With the flag set, reappearing reloads the first page once and clears the flag. The
        // one-row reply then replaces the three rows and puts the footer back to Idle.
        list->setNeedRefresh(true);
        nav->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
        window.runUntilIdle();
        nav->popViewController(false);
        window.runUntilIdle();
        EXPECT_FALSE(list->needRefresh());
        ASSERT_TRUE(settledOn(*list, 1));
        EXPECT_EQ(server.requests(c.path).size(), asked + 1);
        EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::Idle);
        nav->dismissViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVRewardListsTest, ARowShowsItsReward) {
    struct Case {
        json extra;
        std::string endTime;
        const char* corner;
        std::string money;  // the prize as the server gave it
    };
    // The prize comes as an integer, a float or a string, and each must show as the server wrote
    // it.
    const Case cases[] = {
        {{{"status", 1}}, "结束时间：2030-03-18 01:46", "reward_corner", "10"},
        {{{"status", 2}}, "结束时间：已结束", "reward_corner_grey", "10"},
        {{{"status", 0}, {"money", 100}, {"joinedCount", 0}},
         "结束时间：已结束",
         "reward_corner_grey",
         "100"},
        {{{"status", 2}, {"money", 10.5}}, "结束时间：已结束", "reward_corner_grey", "10.5"},
        {{{"status", 2}, {"money", "10.5"}}, "结束时间：已结束", "reward_corner_grey", "10.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.dump());
        const auto model = reward(c.extra);
        ZVRewardCell cell(ui::TableViewCellStyle::Default, "cell");
        cell.setFrame({0, 0, 375, ZVRewardCardCell::kRowHeight});
        ZVMyRewardCell mine(ui::TableViewCellStyle::Default, "cell");
        mine.setFrame({0, 0, 375, ZVRewardCardCell::kRowHeight});
        // Both cell types are checked through their shared card base, so the two must lay out
        // title, prize, count, end time and corner alike.
        for (ZVRewardCardCell* card :
             {static_cast<ZVRewardCardCell*>(&cell), static_cast<ZVRewardCardCell*>(&mine)}) {
            card->updateCellWithRewardModel(model);
            EXPECT_EQ(card->labelTitle()->text(), "最美日落");
            EXPECT_EQ(card->labelMoney()->text(), c.money);
            EXPECT_EQ(card->labelUnit()->text(), "元");
            // The unit starts where the money label ends, so it moves with the width of the prize
            // text.
            EXPECT_DOUBLE_EQ(card->labelUnit()->frame().minX(), card->labelMoney()->frame().maxX());
            EXPECT_EQ(card->labelPostCount()->text(),
                      "参与  " + std::to_string(*model->joinedCount));
            EXPECT_EQ(card->labelEndTime()->text(), c.endTime);
            EXPECT_EQ(card->imageViewRewardIcon()->image(), gfx::Image::named(c.corner));
            // The card is inset 10 points on each side: 375 - 20 = 355 wide.
            EXPECT_EQ(card->viewCard()->frame(), (gfx::Rect{10, 10, 355, 137}));
        }
        // Only the all-rewards cell shows the publisher's nickname and a 35-point avatar.
        EXPECT_EQ(cell.labelNickName()->text(), "阿杰");
        EXPECT_DOUBLE_EQ(cell.imageViewAvatar()->frame().size.width, 35);
    }
}

TEST_F(ZVRewardListsTest, EntrantsRunFromTheRightWithTheFirstCrowned) {
    auto avatars = [](int n) {
        json users = json::array();
        for (int i = 0; i < n; ++i) users.push_back({{"avatarUrl", ""}});
        return users;
    };
    struct Case {
        int entrants;
        // Avatar frames in list order, card coordinates; the card is 355 × 137.
        std::vector<gfx::Rect> frames;
        bool crowned = true;  // the first entrant is among them
    };
    // Thousands of entrants: only the eleven the card's width shows get a
    // view, the last one reaching in past the card's left edge.
    std::vector<gfx::Rect> rightmost;
    // k from 10 down to 0 gives x = 320 - 33k: from -10, past the card's left edge, up to 320, in
    // 33-point steps of 25 × 25 avatars at y 104.
    for (int k = 10; k >= 0; --k) rightmost.push_back({320.0 - 33 * k, 104, 25, 25});
    // Eleven: the crowned first one still shows its right edge.
    std::vector<gfx::Rect> eleven = {{-20, 94, 35, 35}};
    eleven.insert(eleven.end(), rightmost.begin() + 1, rightmost.end());
    const Case cases[] = {
        {0, {}},
        {1, {{310, 94, 35, 35}}},
        {2000, rightmost, false},
        {11, eleven},
        {3, {{244, 94, 35, 35}, {287, 104, 25, 25}, {320, 104, 25, 25}}},
    };
    // One cell is reused for every case and first filled with five entrants, so each case also
    // checks that leftover avatars are removed.
    ZVMyRewardCell cell(ui::TableViewCellStyle::Default, "cell");
    cell.setFrame({0, 0, 375, ZVRewardCardCell::kRowHeight});
    // Filled with many entrants first, as a reused row is.
    cell.updateCellWithRewardModel(reward({{"joinedUsers", avatars(5)}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entrants);
        cell.updateCellWithRewardModel(reward({{"joinedUsers", avatars(c.entrants)}}));
        std::vector<gfx::Rect> frames;
        std::shared_ptr<ui::ImageView> crown;
        // Among the card's image views, the crown is told apart by its image and avatars by their
        // rounded corners.
        for (const auto& v : cell.viewCard()->subviews()) {
            auto image = std::dynamic_pointer_cast<ui::ImageView>(v);
            if (!image) continue;
            if (image->image() == gfx::Image::named("reward_crown"))
                crown = image;
            else if (image->layer()->cornerRadius() > 0)
                frames.push_back(image->frame());
        }
        // Frames are sorted by x so the check does not depend on subview order.
        std::sort(frames.begin(), frames.end(),
                  [](const gfx::Rect& a, const gfx::Rect& b) { return a.minX() < b.minX(); });
        EXPECT_EQ(frames, c.frames);
        const bool crowned = c.crowned && !c.frames.empty();
        // viewJoinUsers holds the avatars plus the crown when the first entrant is shown.
        EXPECT_EQ(cell.viewJoinUsers().size(), c.frames.size() + (crowned ? 1 : 0));
        ASSERT_EQ(crown != nullptr, crowned);
        if (crown) {
            // The crown is right-aligned with the first avatar and sits 5 points above it.
            EXPECT_DOUBLE_EQ(crown->frame().maxX(), c.frames[0].maxX());
            EXPECT_DOUBLE_EQ(crown->frame().minY(), c.frames[0].minY() - 5);
        }
    }
}

TEST_F(ZVRewardListsTest, MyRewardsShowsItsEmptyStateUntilAPageHasRewards) {
    server.once("POST", kMinePath, FixtureReply::json(pageReply({}, false)));
    auto mine = std::make_shared<ZVMyRewardViewController>();
    EXPECT_EQ(mine->uid(), kMyUid);
    show(mine);
    ASSERT_TRUE(settledOn(*mine, 0));
    ASSERT_TRUE(mine->imageViewNull());
    EXPECT_FALSE(mine->imageViewNull()->isHidden());
    EXPECT_FALSE(mine->labelNull()->isHidden());
    EXPECT_EQ(mine->labelNull()->text(), "拟个题让勇士揭榜？");
    // The my-rewards list has no right bar item.
    EXPECT_FALSE(mine->navigationItem().rightBarButtonItem());
    shoot("my-rewards-empty.png");

    json users = json::array({{{"avatarUrl", ""}}, {{"avatarUrl", ""}}, {{"avatarUrl", ""}}});
    server.once(
        "POST", kMinePath,
        FixtureReply::json(pageReply(
            {rewardJson(1, {{"joinedUsers", users}}), rewardJson(2, {{"status", 2}})}, false)));
    // Reloading to a page with rewards hides the placeholder views.
    mine->loadNewData();
    ASSERT_TRUE(settledOn(*mine, 2));
    EXPECT_TRUE(mine->imageViewNull()->isHidden());
    EXPECT_TRUE(mine->labelNull()->isHidden());
    shoot("my-rewards.png");
}

TEST_F(ZVRewardListsTest, RowsOpenTheirDetailAndTheBarButtonANewReward) {
    server.on("POST", kAllPath,
              FixtureReply::json(pageReply({rewardJson(1), rewardJson(2)}, false)));
    server.on("POST", "/reward/2/posts", FixtureReply::json(pageReply({}, false)));
    auto list = std::make_shared<ZVRewardViewController>();
    show(list);
    ASSERT_TRUE(settledOn(*list, 2));
    shoot("reward-list.png");

    // Selecting row 1 pushes a detail holding the very model of that row, id 2. The posts stub for
    // reward 2 answers its first entries request.
    list->tableViewDidSelectRowAtIndexPath(*list->tableView(), {0, 1});
    window.advance(1);
    auto detail = std::dynamic_pointer_cast<ZVRewardDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->rewardModel(), list->data()[1]);
    EXPECT_EQ(detail->rewardId(), 2);
    nav->popViewController(false);
    window.runUntilIdle();

    auto add = list->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(add);
    // The add item pushes the new-reward screen.
    add->sendAction();
    window.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVNewRewardViewController>(nav->topViewController()));
}

// On either list, pulls that cross the opening page, each other and a
// repeated page leave each reward once, in the server's order.
TEST_F(ZVRewardListsTest, AnswersThatCrossPullsLeaveEveryRewardOnce) {
    struct Case {
        std::function<std::shared_ptr<ZVRewardPagingViewController>()> make;
        std::string path;
    };
    const Case cases[] = {
        {[] { return std::make_shared<ZVRewardViewController>(); }, kAllPath},
        {[] { return std::make_shared<ZVMyRewardViewController>(); }, kMinePath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        zvtest::PagedServerList rewards;
        // Each reward's title is set to its id, so driver.shown can read the ids back from the
        // card titles.
        server.handle("POST", c.path, [&rewards](const zvtest::FixtureRequest& request) {
            return rewards.answer(zvtest::formContext(request), [](const auto& page) {
                std::vector<json> list;
                for (auto id : page.ids)
                    list.push_back(rewardJson(id, {{"title", std::to_string(id)}}));
                return FixtureReply::json(pageReply(list, page.hasMore, page.next));
            });
        });
        std::shared_ptr<ZVRewardPagingViewController> list;
        zvtest::PagedScreenDriver driver;
        // Opening builds a new list each time, and closing drops it.
        driver.open = [&] {
            list = c.make();
            show(list);
        };
        driver.close = [&] {
            host->dismissViewController(false);
            window.runUntilIdle();
            list.reset();
        };
        zvtest::drivePulls(
            driver,
            {[&] { return list->refreshHeader().get(); },
             [&] { return list->refreshFooter().get(); }, [&](double s) { window.advance(s); },
             [&] { return list->pages().loading(); }, [&] { return list->view(); }});
        driver.askNextPageAgain = [&] { list->loadMoreData(); };
        driver.shown = [&] {
            std::vector<long long> ids;
            auto& table = *list->tableView();
            // Cells come from the data source method for every row; -1 marks any cell that is not
            // a card.
            for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
                auto card = std::dynamic_pointer_cast<ZVRewardCardCell>(
                    list->tableViewCellForRowAtIndexPath(table, {0, row}));
                ids.push_back(card ? std::stoll(card->labelTitle()->text()) : -1);
            }
            return ids;
        };
        driver.rows = [&] { return list->tableView()->numberOfRowsInSection(0); };
        driver.updateError = [&] { return list->tableView()->lastUpdateError(); };
        zvtest::runEveryPagingOrder(rewards, server, driver);
    }
}

}  // namespace
