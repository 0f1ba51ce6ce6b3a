/*
 * Drives the square tab inside a tab bar against a fake API server. Covers the title buttons that
 * page a horizontal pager of three grids, the indicator and title colours while swiping, lazy
 * loading of each grid, and scroll-to-top. Also checks the bell badge, the screens pushed by card
 * notifications, the debug logo, the placeholder grid and the signed-out gate. The fixture
 * registers the server replies first, builds the tab bar, and only `open()` creates the window, so
 * each test can change replies before anything loads.
 */
#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "app/ZVLocalStorage.h"
#include "camera/ZVCameraViewController.h"
#include "feed/ZVScrollToTop.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVSquareCell.h"
#include "feed/screens/ZVSquareParentViewController.h"
#include "feed/screens/ZVSquareViewController.h"
#include "messaging/screens/ZVSystemNotifyViewController.h"
#include "paid/ZVRewardDetailViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonBadge.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "settings/LoginViewController.h"
#include "tests/feed/screens/SquareTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/UIColor+Hex.h"

namespace zv_square_tab_test {

using json = nlohmann::json;
using squaretest::page;
using zvtest::FixtureReply;

// The assumed screen width: each pager page is W wide, and each title button takes a third of it.
constexpr double W = 375;

// The square tab as the shell holds it, user 42 signed in, next to a plain
// second tab; every category answers a few posts.
class SquareTabTest : public feedtest::FeedTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<ZVSquareParentViewController> square =
        std::make_shared<ZVSquareParentViewController>();
    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(square);
    std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
    std::unique_ptr<ui::testing::TestWindow> window;

    SquareTabTest() {
        // Categories 1, 2 and 5 back the three grids; each reply carries four posts, more to come,
        // and a cursor.
        for (int category : {1, 2, 5})
            server.on("POST", "/square/" + std::to_string(category) + "/posts",
                      FixtureReply::json(page({1, 2, 3, 4}, true, "c1")));
        // Page 0 with pictures, the second post taking part in a reward.
        json list = json::array();
        // One solid colour per cover, so a screenshot shows which post landed in which card.
        const unsigned colours[] = {0x4fc396, 0xe05a47, 0x4a90d9, 0xf5a623};
        for (long long id = 1; id <= 4; ++id) {
            const auto path = "/cover" + std::to_string(id) + ".png";
            const auto png =
                *gfx::Image::withColor(gfx::Color::fromRGB(colours[id - 1]), {200, 200}, 1)
                     ->pngData();
            server.on("GET", path,
                      FixtureReply::text(std::string(png.begin(), png.end()), "image/png"));
            json extra = {{"coverUrl", server.url(path)}};
            // Only post 2 carries reward fields, so the first page's screenshot includes one
            // reward card.
            if (id == 2) extra.update({{"rewardId", 12}, {"rewardMoney", 50}});
            list.push_back(squaretest::postJson(id, extra));
        }
        // Registered after the loop, so this page with cover images replaces the plain category 2
        // reply; category 2 backs the first page.
        server.on("POST", "/square/2/posts",
                  FixtureReply::json(feedtest::okReply({{"list", list}, {"hasMore", true}})));
        server.on("POST", "/post/listV2", FixtureReply::json(feedtest::okReply({})));
        tabs->setViewControllers({nav, std::make_shared<zvtest::PlainScreen>()});
    }
    // The debug flag lives in a shared config, so it is reset here to keep it from leaking into
    // later tests.
    ~SquareTabTest() override { ZVConfig::sharedConfig().setIsDebug(false); }

    void open() {
        window = std::make_unique<ui::testing::TestWindow>(tabs);
        settleAnswers();
    }
    // A grid counts as settled once it is loaded and has data; grids never loaded are skipped, so
    // unvisited pages don't block the wait.
    void settleAnswers() {
        waitFor([&] {
            for (const auto& grid : square->squares())
                if (grid->isViewLoaded() && grid->data().empty()) return false;
            return true;
        });
        window->runUntilIdle();
    }
    // Counts every request to a category's endpoint; the tests use it to prove a grid loads once,
    // on its first visit.
    std::size_t asked(int category) const {
        return server.requests("/square/" + std::to_string(category) + "/posts").size();
    }
    ui::Button& button(std::size_t i) { return *square->buttons()[i]; }
    gfx::Color colour(std::size_t i) { return button(i).currentTitleColor(); }
    // Measured without a practical width limit, so the result is the title's natural width.
    double titleWidth(std::size_t i) {
        return button(i).titleLabel()->sizeThatFits({1000, 1000}).width;
    }
    // Where the indicator stands under page i's title.
    double indicatorUnder(std::size_t i) {
        // The indicator is the title width plus 12, centred in its third of the screen. For
        // example, with W = 375 and a 34-point title on page 2: 2 × 125 + (125 − 46) / 2 = 289.5.
        return static_cast<double>(i) * W / 3 + (W / 3 - titleWidth(i) - 12) / 2;
    }
    // Lets pending layout and image work finish first, so the screenshot matches the checked
    // state.
    void shoot(const std::string& name) {
        window->runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window->window(), path.string())) << path;
    }
};

TEST_F(SquareTabTest, TitlesSelectPagesAndLoadEachGridOnItsFirstVisit) {
    open();
    const auto black = colorWithHexColorString("000000", 1);
    const auto grey = colorWithHexColorString("999999", 1);
    EXPECT_EQ(square->selTitleButton()->currentTitle(), "发现");
    EXPECT_EQ(colour(0), black);
    EXPECT_EQ(colour(1), grey);
    EXPECT_EQ(colour(2), grey);
    EXPECT_DOUBLE_EQ(square->viewSelected()->frame().origin.x, indicatorUnder(0));
    EXPECT_DOUBLE_EQ(square->viewSelected()->frame().size.width, titleWidth(0) + 12);
    // Only the first page's grid (category 2) has asked at open; the other two wait for a visit.
    EXPECT_EQ((std::vector<std::size_t>{asked(2), asked(1), asked(5)}),
              (std::vector<std::size_t>{1, 0, 0}));
    // Puts a dot on the bell and waits until every visible card has its cover image, so the
    // screenshot is complete.
    square->onNotifyShowCount(2);
    waitFor([&] {
        for (const auto& cell : square->squares()[0]->collectionView()->visibleCells())
            if (!std::static_pointer_cast<ZVSquareCell>(cell)->imageViewCover()->image())
                return false;
        return true;
    });
    shoot("square-cards.png");

    ASSERT_TRUE(window->tap(square->buttons()[2]));
    settleAnswers();
    // A title tap jumps straight to page 2 (offset 750) with no deceleration left running.
    EXPECT_DOUBLE_EQ(square->contentScrollView()->contentOffset().x, 2 * W);
    EXPECT_FALSE(square->contentScrollView()->isDecelerating());
    EXPECT_EQ(asked(5), 1u);
    EXPECT_EQ(colour(0), grey);
    EXPECT_EQ(colour(2), black);
    EXPECT_DOUBLE_EQ(square->viewSelected()->frame().origin.x, indicatorUnder(2));
    // Only the visible grid answers a status-bar tap.
    EXPECT_FALSE(square->squares()[0]->collectionView()->scrollsToTop());
    EXPECT_TRUE(square->squares()[2]->collectionView()->scrollsToTop());

    // A second visit asks nothing more.
    ASSERT_TRUE(window->tap(square->buttons()[0]));
    ASSERT_TRUE(window->tap(square->buttons()[2]));
    EXPECT_EQ(asked(5), 1u);
    EXPECT_EQ(asked(2), 1u);
}

TEST_F(SquareTabTest, ASwipeBlendsTheTitlesAndSelectsWhenItSettles) {
    open();
    auto& pager = *square->contentScrollView();
    // Half a page between titles 0 and 1 gives both titles the same blended colour. The indicator
    // moves at a third of the pager's rate: 187.5 / 1125 × 375 = 62.5 points, plus title 0's
    // centring offset.
    pager.setContentOffset({W / 2, 0});
    window->runUntilIdle();
    const auto halfway = gfx::Color::white(0.306);
    EXPECT_EQ(colour(0), halfway);
    EXPECT_EQ(colour(1), halfway);
    EXPECT_DOUBLE_EQ(square->viewSelected()->frame().origin.x,
                     W / 2 / (3 * W) * W + (W / 3 - titleWidth(0) - 12) / 2);
    shoot("square-half-swiped.png");

    // A real drag to the left settles on page 1.
    pager.setContentOffset({0, 0});
    window->runUntilIdle();
    const auto centre = pager.convertPointToView(
        {pager.contentOffset().x + W / 2, pager.bounds().size.height / 3}, nullptr);
    // A 250-point drag to the left in 0.2 s pages forward. Once it settles, page 1 is selected and
    // its grid loads for the first time.
    ASSERT_TRUE(window->drag(centre, {centre.x - 250, centre.y}, 0.2));
    window->advance(2);
    EXPECT_DOUBLE_EQ(pager.contentOffset().x, W);
    EXPECT_EQ(square->selTitleButton()->currentTitle(), "最新");
    EXPECT_TRUE(waitFor([&] { return asked(1) == 1; }));
}

TEST_F(SquareTabTest, ScrollToTopMovesOnlyTheSelectedGrid) {
    open();
    ASSERT_TRUE(window->tap(square->buttons()[1]));
    settleAnswers();
    ASSERT_TRUE(window->tap(square->buttons()[0]));
    auto first = square->squares()[0]->collectionView();
    auto second = square->squares()[1]->collectionView();
    first->setContentOffset({0, 120});
    second->setContentOffset({0, 120});
    // Posted for indices 1, 2 and 0 while page 0 is selected. Only grid 0 returns to the top; grid
    // 1 stays at 120, so a notification for a page that isn't selected moves nothing.
    for (int index : {1, 2, 0})
        foundation::NotificationCenter::defaultCenter().post(kScrollToTopNotification, {},
                                                             {{"index", index}});
    window->advance(1);
    EXPECT_EQ(first->contentOffset().y, 0);
    EXPECT_EQ(second->contentOffset().y, 120);
}

TEST_F(SquareTabTest, BellShowsADotForUnreadAndOpensTheNotifications) {
    open();
    auto badge = ui::ButtonBadge::of(*square->bellButton());
    ASSERT_TRUE(badge);
    struct Case {
        std::int64_t count;
        bool shown;
    };
    // Only a positive unread count shows the dot; zero and negative counts hide it, and each
    // update replaces the previous state.
    for (const Case& c : {Case{3, true}, Case{0, false}, Case{-2, false}, Case{1, true}}) {
        square->onNotifyShowCount(c.count);
        EXPECT_EQ(badge->isShown(), c.shown) << c.count;
    }
    shoot("square-bell.png");
    ASSERT_TRUE(window->tap(square->bellButton()));
    window->advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVSystemNotifyViewController>(nav->topViewController()));
}

TEST_F(SquareTabTest, CardNotificationsPushTheirScreens) {
    open();
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto post = ZVPostModel::initWithDictionary(squaretest::postJson(77));

    // Not on screen: the channel is left to whoever shows the card.
    tabs->setSelectedIndex(1);
    window->runUntilIdle();
    center.post(kOpenChannelViewController, post);
    window->advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Nor the author: a reward's entries elsewhere show the same cards.
    center.post(kSquareOpenUserHomeV, {}, {{"uid", 7LL}});
    window->advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The reward opens without that test.
    center.post(kOpenRewardDetailViewController, {}, {{"rewardId", 12LL}});
    window->advance(1);
    auto reward = std::dynamic_pointer_cast<ZVRewardDetailViewController>(nav->topViewController());
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->rewardId(), 12);
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    nav->popToRootViewController(false);
    tabs->setSelectedIndex(0);
    window->runUntilIdle();
    // On screen, the author opens here; a notification without a uid does nothing.
    center.post(kSquareOpenUserHomeV, {}, {{"uid", 7LL}});
    // Posted in the same turn as the valid one; the stack still grows by exactly one screen.
    center.post(kSquareOpenUserHomeV);
    window->advance(1);
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->topViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->uid(), 7);
    EXPECT_TRUE(home->hidesBottomBarWhenPushed());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    nav->popToRootViewController(false);
    window->runUntilIdle();
    center.post(kOpenChannelViewController, post);
    window->advance(1);
    auto channel = std::dynamic_pointer_cast<ZVChannelViewController>(nav->topViewController());
    ASSERT_TRUE(channel);
    // The channel id comes from the post built by `squaretest::postJson(77)`. The channel screen's
    // first request uses mode 3 and anchors on that post's id.
    EXPECT_EQ(channel->channelId(), 11);
    ASSERT_TRUE(waitFor([&] { return !server.requests("/post/listV2").empty(); }));
    const auto form = server.requests("/post/listV2").back().form;
    EXPECT_EQ(form.at("mode"), "3");
    EXPECT_EQ(form.at("postId"), "77");
}

// Every screen the square pushes shows the bar of the other tabs: yellow,
// with a dark back arrow on it.
TEST_F(SquareTabTest, PushedScreensShowADarkBackArrowOnTheYellowBar) {
    open();
    auto& center = foundation::NotificationCenter::defaultCenter();
    const struct {
        const char* name;
        std::function<void()> go;
    } cases[] = {
        {"notifications", [&] { ASSERT_TRUE(window->tap(square->bellButton())); }},
        {"user page",
         [&] {
             center.post(kSquareOpenUserHomeV, {}, {{"uid", 7LL}});
         }},
        {"channel",
         [&] {
             center.post(kOpenChannelViewController,
                         ZVPostModel::initWithDictionary(squaretest::postJson(77)));
         }},
    };
    const auto yellow = colorWithHexColorString(ZVBaseNavigationController::kBarColorHex, 1);
    const auto dark = colorWithHexColorString(ZVBaseNavigationController::kItemColorHex, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.go();
        window->advance(1);
        // Each case pushes exactly one screen over the square, and it is popped before the next
        // case.
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        const auto& bar = nav->navigationBar();
        ASSERT_TRUE(bar->backButtonView());
        EXPECT_EQ(bar->barTintColor(), yellow);
        EXPECT_EQ(bar->backButtonView()->tintColor(), dark);
        shoot(std::string("square-pushed-") + c.name + ".png");
        nav->popToRootViewController(false);
        window->advance(1);
    }
}

TEST_F(SquareTabTest, TheDebugEnvironmentSwapsTheLogoAtTheNextAppearance) {
    open();
    EXPECT_EQ(square->logoView()->image(), gfx::Image::named("logo_black"));
    // The logo changes only when the square appears again, so the tab is switched away and back.
    ZVConfig::sharedConfig().setIsDebug(true);
    tabs->setSelectedIndex(1);
    window->runUntilIdle();
    tabs->setSelectedIndex(0);
    window->runUntilIdle();
    EXPECT_TRUE(square->isDebug());
    EXPECT_EQ(square->logoView()->image(), gfx::Image::named("logo_gary"));
}

TEST_F(SquareTabTest, TheUnloadedGridShowsGreyCards) {
    // The stalled reply never answers until it is released, which keeps the first grid empty.
    FixtureReply stalled = FixtureReply::json(page({1}, false));
    stalled.stall = true;
    server.on("POST", "/square/2/posts", stalled);
    const auto before = asked(2);
    // A square of its own, made after the stall was set.
    auto root = std::make_shared<ZVSquareParentViewController>();
    auto stack = std::make_shared<ZVBaseNavigationController>(root);
    window = std::make_unique<ui::testing::TestWindow>(stack);
    ASSERT_TRUE(waitFor([&] { return asked(2) > before; }));
    window->runUntilIdle();
    // While the data is missing, the grid shows 100 placeholder grey cards.
    EXPECT_EQ(root->squares()[0]->collectionView()->numberOfItemsInSection(0), 100);
    shoot("square-unloaded.png");
    // Lets the held request finish, so no reply is left pending after the test.
    server.releaseStalled();
}

// Signed out: the guide's record screen on a first start, the login screen
// after it; both over the square, at once and without the tab bar.
TEST_F(SquareTabTest, SignedOutTheGateShowsTheGuideFirstThenTheLogin) {
    struct Case {
        bool guideSeen;
        bool guide;
    };
    // Guide not yet seen: the camera screen in guide mode is expected on top. Guide seen: the
    // login screen is expected instead.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.guideSeen);
        AccountManager::sharedAccountManager().setLogoutStatus(true);
        c.guideSeen ? ZVLocalStorage::hiddenNewUserGuide() : ZVLocalStorage::resetNewUserGuide();
        auto squareRoot = std::make_shared<ZVSquareParentViewController>();
        auto stack = std::make_shared<ZVBaseNavigationController>(squareRoot);
        ui::testing::TestWindow shown(stack);
        auto top = stack->topViewController();
        auto camera = std::dynamic_pointer_cast<ZVCameraViewController>(top);
        EXPECT_EQ(camera && camera->isNewUserGuide(), c.guide);
        EXPECT_EQ(std::dynamic_pointer_cast<LoginViewController>(top) != nullptr, !c.guide);
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        // The gate screen is pushed straight over the square root as soon as the window shows, so
        // the stack holds exactly two screens.
        EXPECT_EQ(stack->viewControllers().size(), 2u);
        if (!c.guide) continue;
        // Skipping the guide: it was seen, and the login screen follows.
        camera->skipNewUserGuide();
        shown.runUntilIdle();
        EXPECT_TRUE(ZVLocalStorage::isHiddenNewUserGuide());
        EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(stack->topViewController()));
    }
}

}  // namespace zv_square_tab_test
