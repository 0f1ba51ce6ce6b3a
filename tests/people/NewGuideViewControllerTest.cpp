/*
 * Tests the new-user guide, presented in a navigation controller over a plain root. It loads
 * recommended users from kGuidePath, starts with all of them selected and follows the chosen ones
 * through kFollowPath. Skip, or a follow round where every request succeeds, dismisses it and sets
 * isOldPerson. A refused follow keeps the guide open and leaves only the failed users selected.
 * Because the config is a shared singleton, the fixture clears isOldPerson both before and after
 * each test.
 */
#include "people/NewGuideViewController.h"

#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "messaging/ZVMessageManager.h"
#include "people/NewGuideUserCollectionViewCell.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "tests/people/PeopleTestSupport.h"

namespace {

using namespace peopletest;
using zvtest::FixtureReply;

constexpr const char* kGuidePath = "/recommendUser/forNewGuide";
constexpr const char* kFollowPath = "/user/follow";

// Builds a guide reply of uids 1 to count, each with a numbered nickname.
std::string guideUsers(int count) {
    json list = json::array();
    for (int uid = 1; uid <= count; ++uid)
        list.push_back({{"uid", uid}, {"nickName", "新朋友" + std::to_string(uid)}});
    return feedtest::okReply(list);
}

// The constructor registers this as the standing follow answer. Every follow therefore succeeds
// unless a queued reply comes first.
FixtureReply followed() {
    return FixtureReply::json(feedtest::okReply({{"defaultChannel", {{"id", 5}}}}));
}

// The guide presented in its navigation controller over a plain screen, as
// the conversation list presents it.
class NewGuideTest : public ScreenTest {
  protected:
    std::shared_ptr<zvtest::PlainScreen> root = std::make_shared<zvtest::PlainScreen>();
    std::shared_ptr<NewGuideViewController> guide = std::make_shared<NewGuideViewController>();

    NewGuideTest() {
        ZVConfig::sharedConfig().setIsOldPerson(false);
        server.on("POST", kFollowPath, followed());
    }
    ~NewGuideTest() override { ZVConfig::sharedConfig().setIsOldPerson(false); }

    // Presents the guide and advances time until exactly one guide request has gone out and no HUD
    // is left on its view. Only then is the row count checked against users.
    void open(std::size_t users) {
        show(root);
        root->presentViewController(std::make_shared<ZVBaseNavigationController>(guide), false);
        window->advance(1);
        // Loaded once the overlay has gone.
        ASSERT_TRUE(until([&] {
            window->advance(0.5);
            return asked(kGuidePath) == 1 && !ui::ProgressHUD::HUDForView(guide->view());
        }));
        ASSERT_EQ(guide->recommendList().size(), users);
    }
    void tapItem(long index) {
        // The selection delegate is called directly, always in section 0.
        guide->collectionViewDidSelectItemAtIndexPath(*guide->collectionView(), {0, index});
    }
    // Right is the finish button and left is skip. The button is found and tapped by its title
    // text in the window.
    void pressBarButton(bool right) {
        auto& item = guide->navigationItem();
        auto button = right ? item.rightBarButtonItem() : item.leftBarButtonItem();
        ASSERT_TRUE(button);
        ASSERT_TRUE(window->tapText(button->title()));
    }
    // The from argument lets a later round's follows be read on their own.
    std::vector<std::string> followedUids(std::size_t from = 0) {
        std::vector<std::string> out;
        const auto all = server.requests(kFollowPath);
        for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].form.at("toUid"));
        return out;
    }
    bool closed() { return !root->presentedViewController(); }
    void waitRound() {
        ASSERT_TRUE(until([&] { return !guide->isFollowing(); }));
    }
};

TEST_F(NewGuideTest, EveryUserStartsSelectedAndTwoTapsRestoreIt) {
    server.on("GET", kGuidePath, FixtureReply::json(guideUsers(6)));
    // Opening the guide raises the voice forbid count by one, and closing it brings the count
    // back.
    const auto forbidBefore = ZVMessageManager::sharedInstance().voiceForbitCount();
    open(6);
    EXPECT_EQ(kits::Analytics::shared().count("Page_recommend"), 1u);
    EXPECT_EQ(ZVMessageManager::sharedInstance().voiceForbitCount(), forbidBefore + 1);
    EXPECT_EQ(guide->checkList(), std::vector<bool>(6, true));
    EXPECT_EQ(guide->navigationItem().leftBarButtonItem()->title(), "跳过");
    EXPECT_EQ(guide->navigationItem().rightBarButtonItem()->title(), "完成  ");
    // Sized from the view as it loads, before the bar takes its top.
    EXPECT_EQ(guide->collectionView()->frame(), (gfx::Rect{12, 40, 375 - 24, 667 - 166}));
    EXPECT_EQ(guide->cellWidth(), (375 - 24) / 4.0);
    EXPECT_EQ(guide->cellHeight(), (667 - 166) / 3.0 - 25);
    EXPECT_EQ(guide->followAllButton()->frame().y(), guide->collectionView()->frame().maxY() + 15);

    tapItem(1);
    tapItem(3);
    tapItem(3);
    // One tap unticks item 1, and two taps on item 3 leave it ticked.
    EXPECT_EQ(guide->checkList(), (std::vector<bool>{true, false, true, true, true, true}));
    auto cell = std::dynamic_pointer_cast<NewGuideUserCollectionViewCell>(
        guide->collectionView()->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isChecked());
    EXPECT_EQ(cell->checkImageView()->image(), gfx::Image::named("guide_follow_select"));
    EXPECT_EQ(cell->labelNickName()->text(), "新朋友2");
    shoot("new-guide.png");

    // Skip closes the guide without any follow request.
    pressBarButton(false);
    window->advance(1);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(ZVConfig::sharedConfig().isOldPerson());
    EXPECT_TRUE(server.requests(kFollowPath).empty());
    EXPECT_EQ(ZVMessageManager::sharedInstance().voiceForbitCount(), forbidBefore);
}

// Each case builds a fresh guide and clears the recorded requests. Follow-all follows every user
// in order even when some are unticked. The bar button follows only the ticked users. With zero
// users the guide still closes.
TEST_F(NewGuideTest, FollowRoundsFollowInOrderAndCloseOnlyWhenAllSucceeded) {
    struct Case {
        const char* name;
        int users;
        bool all;
        std::vector<long> untick;
        std::vector<std::string> uids;
    };
    const Case cases[] = {
        {"selected", 4, false, {1}, {"1", "3", "4"}},
        {"all", 4, true, {1, 2}, {"1", "2", "3", "4"}},
        {"none to follow", 0, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVConfig::sharedConfig().setIsOldPerson(false);
        guide = std::make_shared<NewGuideViewController>();
        server.clearRequests();
        server.on("GET", kGuidePath, FixtureReply::json(guideUsers(c.users)));
        open(c.users);
        for (auto index : c.untick) tapItem(index);
        if (c.all)
            ASSERT_TRUE(window->tap(guide->followAllButton()));
        else
            pressBarButton(true);
        waitRound();
        window->advance(1);
        EXPECT_EQ(followedUids(), c.uids);
        EXPECT_TRUE(closed());
        EXPECT_TRUE(ZVConfig::sharedConfig().isOldPerson());
    }
}

// The second follow is refused, but the round still goes on to user 3. Afterwards only user 2
// stays ticked, and the refusal text is shown.
TEST_F(NewGuideTest, ARefusedFollowKeepsTheGuideAndTheNextRoundFollowsTheRest) {
    server.on("GET", kGuidePath, FixtureReply::json(guideUsers(3)));
    server.once("POST", kFollowPath, followed());
    server.once("POST", kFollowPath, FixtureReply::json(feedtest::errorReply(7, "对方不接受关注")));
    open(3);
    pressBarButton(true);
    waitRound();
    EXPECT_EQ(followedUids(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(closed());
    EXPECT_FALSE(ZVConfig::sharedConfig().isOldPerson());
    EXPECT_TRUE(window->viewWithText("对方不接受关注"));
    EXPECT_EQ(guide->checkList(), (std::vector<bool>{false, true, false}));

    window->advance(2);
    pressBarButton(true);
    waitRound();
    window->advance(1);
    // Requests from index 3 onward belong to the second round, which asks again only for user 2
    // and then closes.
    EXPECT_EQ(followedUids(3), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(closed());
    EXPECT_TRUE(ZVConfig::sharedConfig().isOldPerson());
}

// A failed load leaves zero items and no HUD, and skip still closes the guide and sets
// isOldPerson.
TEST_F(NewGuideTest, AFailedLoadLeavesAnEmptyGridThatSkipStillCloses) {
    server.on("GET", kGuidePath, FixtureReply::json(feedtest::errorReply(9, "忙")));
    open(0);
    EXPECT_EQ(guide->collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(guide->view()));
    pressBarButton(false);
    window->advance(1);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(ZVConfig::sharedConfig().isOldPerson());
}

}  // namespace
