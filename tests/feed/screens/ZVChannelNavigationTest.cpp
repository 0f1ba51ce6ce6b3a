/*
 * Tests how a channel page pushed into ChannelScreenTest's navigation hands off to other screens:
 * the comment board as a slide-out right menu, pages stacked over pages, and cell actions leading
 * to home pages, rewards, albums, the picture browser, the membership overlay and voice calls.
 * open() stubs the page reply with a channel owned by uid 7 and waits until the page holds the
 * given number of posts. A fixture-wide observer counts stop-all-playing notifications, and
 * analytics are reset on construction so events() sees only this test's events.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "calls/ZVChannelCallViewController.h"
#include "feed/screens/ZVChannelCommentViewController.h"
#include "feed/screens/ZVPostCellPicture.h"
#include "feed/screens/ZVPostCellText.h"
#include "paid/ZVAlbumPhotoDetailViewController.h"
#include "paid/ZVBuyMembershipViewController.h"
#include "paid/ZVChoiceParentViewController.h"
#include "paid/ZVRewardDetailViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/EmitterLayer.h"
#include "platform/ui/ImageView.h"
#include "tests/feed/screens/ChannelPageTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVImageDetailAnimation.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVImageModel.h"
#include "ui/ZVLikeUnit.h"

namespace {

using chantest::kChannel;
using chantest::postJson;
using feedtest::okReply;
using json = nlohmann::json;
using zvtest::FixtureReply;

// The nav view's x while the menu is open: the page slides left by 375 − 60 = 315, leaving a
// 60-point strip on screen.
constexpr double kOpen = -(375 - 60);

// mStatus passes through unchanged; in these tests a visitor with 1 gets the voice post as a call,
// while the default 2 does so only on the signed-in user's own channel.
std::string ownedPageReply(const json& posts, long long mStatus = 2) {
    return okReply(
        {{"channel",
          {{"id", kChannel}, {"owner", 7}, {"title", "阿七的频道"}, {"ownerNickName", "阿七"}}},
         {"posts", posts},
         {"isFollowChannelOwner", true},
         {"mStatus", mStatus}});
}

class ChannelNavigationTest : public chantest::ChannelScreenTest {
  protected:
    std::shared_ptr<ZVChannelViewController> page;
    // Counts stop-all-playing notifications; tests set it to zero just before the action they
    // check.
    int stopAll = 0;
    foundation::NotificationCenter::Token stopToken =
        foundation::NotificationCenter::defaultCenter().addObserver(
            "kZVNotificationChannelCell_StopAllPlaying", {},
            [this](const foundation::Notification&) { ++stopAll; });

    ChannelNavigationTest() { kits::Analytics::shared().reset(); }

    // The wait compares the page's post count with the reply's, so open returns only once the
    // posts are in; board asks the page to open its comment board.
    std::shared_ptr<ZVChannelViewController> open(const json& posts, long long mStatus = 2,
                                                  bool board = false) {
        server.on("POST", "/post/listV2", FixtureReply::json(ownedPageReply(posts, mStatus)));
        auto p = ZVChannelViewController::initWithChannelId(kChannel);
        p->setOpenCommentBoard(board);
        push(p);
        EXPECT_TRUE(until([&] { return p->postList().size() == posts.size(); }));
        return p;
    }
    // 0 while the menu is closed, kOpen while open, and −375 while the board writes full screen.
    double navX() const { return nav->view()->frame().x(); }
    // The screen's own events: a failed load of the page or the board (the
    // fixture answers no more than each test needs) may land at any time.
    std::vector<std::string> events() const {
        std::vector<std::string> ids;
        for (const auto& e : kits::Analytics::shared().events())
            if (e.id != "http_error") ids.push_back(e.id);
        return ids;
    }
    // Scrolls the row to the middle and runs to idle first so the table has built the cell before
    // it is fetched.
    std::shared_ptr<ui::TableViewCell> cellAt(long row) {
        page->tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle,
                                                  false);
        window.runUntilIdle();
        return page->tableView()->cellForRowAtIndexPath({0, row});
    }
    template <class T>
    std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(nav->topViewController());
    }
};

TEST_F(ChannelNavigationTest, TheBoardIsTheRightMenu) {
    makeChannelMine();
    server.on("GET", "/channel/11/unreadCommentCount", FixtureReply::json(okReply(3)));
    page = open(json::array({postJson(1, 5, {{"content", "第一条"}})}));
    // The unread count of 3 from the stub switches the button to channel_board_2 once it arrives.
    ASSERT_TRUE(until([&] {
        return page->rightButton()->currentImage() == gfx::Image::named("channel_board_2");
    }));
    const auto board = page->commentViewController();
    ASSERT_TRUE(board->isViewLoaded());
    EXPECT_EQ(board->view()->superview(), nav->view()->superview());  // beneath the page

    stopAll = 0;
    ASSERT_TRUE(window.tap(page->rightButton()));
    window.advance(0.3);
    EXPECT_EQ(navX(), kOpen);
    EXPECT_TRUE(nav->isMenuOpen());
    // Opening the board logs exactly one event of its own.
    EXPECT_EQ(events(), std::vector<std::string>{"channel_comment"});
    EXPECT_EQ(page->rightButton()->currentImage(), gfx::Image::named("channel_board"));
    EXPECT_EQ(page->rightButton()->frame().size, gfx::Image::named("channel_board")->size());
    // The featured button stays beside the board button.
    EXPECT_EQ(page->navigationItem().rightBarButtonItems().size(), 2u);
    // Opening the board stops anything playing.
    EXPECT_GE(stopAll, 1);
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
    shoot("channel_board_open.png");

    // The board's full-screen writing moves the page off, then back.
    board->enterEditing();
    window.advance(0.3);
    EXPECT_EQ(navX(), -375);
    shoot("channel_board_full_screen.png");
    board->exitEditing();
    window.advance(0.3);
    EXPECT_EQ(navX(), kOpen);

    // A tap on the strip closes the menu (the page takes no touches meanwhile).
    page->onClickComment();
    window.advance(0.3);
    EXPECT_EQ(navX(), 0);
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_EQ(events().size(), 1u);  // closing counts nothing
}

TEST_F(ChannelNavigationTest, TheBoardOpensOnceAfterTheFirstAppearanceWhenAsked) {
    // The last argument asks the page to open its board after it first appears.
    page = open(json::array({postJson(1, 5, {{"content", "第一条"}})}), 2, true);
    window.advance(0.3);
    EXPECT_EQ(navX(), kOpen);
    page->onClickComment();
    window.advance(0.3);
    // Away and back: it stays closed.
    page->onClickChoice();
    window.advance(1);
    auto choice = top<ZVChoiceParentViewController>();
    ASSERT_TRUE(choice);
    // The choice screen takes the owner's uid and nickname from the page reply.
    EXPECT_EQ(choice->uid(), 7);
    EXPECT_EQ(choice->nickName(), "阿七");
    EXPECT_FALSE(choice->unlockedOnly());
    nav->popViewController(false);
    window.advance(1);
    EXPECT_EQ(navX(), 0);
}

// A channel page opened from another and closed again leaves the lower
// page's board in place: its button still slides the board open.
TEST_F(ChannelNavigationTest, ClosingAPageOverAnotherKeepsTheLowerPagesBoard) {
    page = open(json::array({postJson(1, 5, {{"content", "第一条"}})}));
    const auto board = page->commentViewController();
    // The board of the page on top is the one the navigation holds as its right menu.
    ASSERT_EQ(nav->righMenu(), board);
    std::weak_ptr<ZVChannelViewController> upper;
    {
        auto second = open(json::array({postJson(2, 5, {{"content", "第二条"}})}));
        upper = second;
        ASSERT_NE(nav->righMenu(), board);
        nav->popViewController(false);
        window.advance(1);
    }
    window.runUntilIdle();
    ASSERT_TRUE(upper.expired());
    EXPECT_EQ(nav->righMenu(), board);
    ASSERT_TRUE(window.tap(page->rightButton()));
    window.advance(0.3);
    EXPECT_EQ(navX(), kOpen);
    EXPECT_EQ(board->view()->superview(), nav->view()->superview());
    EXPECT_FALSE(board->view()->isHidden());
}

// Leaving from the board: the menu closes at once, then the next screen.
TEST_F(ChannelNavigationTest, LeavingFromTheBoardClosesTheMenuAtOnce) {
    page = open(json::array({postJson(1, 5, {{"content", "第一条"}})}));
    page->onClickComment();
    window.advance(0.3);
    // The menu is already closed before any time passes, and the home page follows.
    page->onCommentClickAvatar(21);
    EXPECT_EQ(navX(), 0);
    window.advance(1);
    auto home = top<ZVUserHomeViewController>();
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->hidesBottomBarWhenPushed());
    nav->popViewController(false);
    window.advance(1);

    page->onClickComment();
    window.advance(0.3);
    page->onClickCommentMembership();
    EXPECT_EQ(navX(), 0);
    window.advance(1);
    // Membership purchase is presented inside its own navigation controller.
    auto buy = std::dynamic_pointer_cast<ui::NavigationController>(page->presentedViewController());
    ASSERT_TRUE(buy);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVBuyMembershipViewController>(buy->topViewController()));
}

// Every living page hears every cell; only the one in the window acts.
TEST_F(ChannelNavigationTest, OnlyThePageOnScreenActsOnCellTaps) {
    // Two pages stay alive on the stack; one avatar tap must push exactly one home page.
    auto below = open(json::array({postJson(1, 5, {{"content", "下面"}})}));
    page = open(json::array({postJson(1, 5, {{"content", "上面"}})}));
    auto cell = std::dynamic_pointer_cast<ZVPostCellFrame>(cellAt(0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(window.tap(cell->avatarView()));
    window.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 4u);  // root, two pages, one home page
    EXPECT_TRUE(top<ZVUserHomeViewController>());
}

TEST_F(ChannelNavigationTest, CellReportsLeadToTheirScreens) {
    // A real JPEG on disk for the local-file picture case.
    const auto picture = zvtest::makeJpeg(home.path() / "local.jpg");
    // By index: 0 is a picture, 1 carries a link and a reward, 2 opens an album photo, 3 is a
    // voice post.
    page = open(json::array(
        {postJson(1, 2, {{"resourceUrl", "http://image.zorvel.invalid/1.jpg"}}),
         postJson(2, 1, {{"outsideLink", "https://shop.test/item"}, {"rewardId", 44}}),
         postJson(3, 6), postJson(4, 3, {{"resourceUrl", "http://video.zorvel.invalid/4.m4a"}})}));
    const auto post = [&](std::size_t i) { return page->postList()[i]; };
    const std::size_t depth = nav->viewControllers().size();
    // Dismisses anything presented, pops back to the page and checks the stack depth is as it was.
    auto back = [&] {
        if (page->presentedViewController()) page->dismissViewController(false);
        nav->popToViewController(page, false);
        window.advance(1);
        ASSERT_EQ(nav->viewControllers().size(), depth);
    };

    // Like: the burst rises where the finger lifted, in the page's view.
    auto cell = std::dynamic_pointer_cast<ZVPostCellFrame>(cellAt(0));
    ASSERT_TRUE(cell);
    const gfx::Point inCell{100, 40};
    page->onLikeClick(inCell, cell);
    EXPECT_TRUE(page->likeUnit()->isEmitting());
    // The emitter sits at the tap point converted from the cell's content view into the page's
    // view.
    EXPECT_EQ(page->likeUnit()->likeEmitter()->emitterPosition(),
              cell->contentView()->convertPointToView(inCell, page->view().get()));

    page->onLinkClick(post(1));
    const auto& opened = ui::Application::shared().openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "https://shop.test/item");

    page->onRewardVoteClick(post(1));
    // A reward vote neither pushes nor presents a screen.
    EXPECT_EQ(nav->viewControllers().size(), depth);
    EXPECT_FALSE(page->presentedViewController());

    page->onClickReward(post(1));
    window.advance(1);
    ASSERT_TRUE(top<ZVRewardDetailViewController>());
    back();

    page->onClickAlbumPhoto(post(2));
    window.advance(1);
    ASSERT_TRUE(top<ZVAlbumPhotoDetailViewController>());
    EXPECT_EQ(top<ZVAlbumPhotoDetailViewController>()->postModel(), post(2));
    back();

    // A visitor who is no member sees the members-only overlay instead.
    stopAll = 0;
    page->onClickVoice(post(3));
    window.advance(1);
    EXPECT_GE(stopAll, 1);
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_FALSE(page->membershipViewSpace()->isHidden());
    page->closeMembershipSpace();

    // The picture: the local file when it exists, else the server address.
    struct PictureCase {
        const char* name;
        std::string local;
        std::string shown;
    };
    for (const auto& c :
         {PictureCase{"local file", picture.string(), picture.string()},
          PictureCase{"local file gone", "/nowhere/x.jpg", "http://image.zorvel.invalid/1.jpg"}}) {
        SCOPED_TRACE(c.name);
        // Sets the local path on the model, then fetches the cell again so it shows that file.
        post(0)->localResourcePath = c.local;
        auto pictureCell = std::dynamic_pointer_cast<ZVPostCellPicture>(cellAt(0));
        ASSERT_TRUE(pictureCell);
        const auto thumb = pictureCell->coverImageView();
        // The thumbnail's frame in window coordinates; after dismissal the transition image view
        // must return to exactly this frame.
        const auto start = thumb->convertRectToView(thumb->bounds(), nullptr);
        page->onClickPicture(post(0), thumb);
        window.advance(1);
        auto browser =
            std::dynamic_pointer_cast<ZVImageDetailViewController>(page->presentedViewController());
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->imageDetailType(), 1);
        ASSERT_EQ(browser->datas().size(), 1u);
        EXPECT_EQ(browser->datas()[0]->imageUrl(), c.shown);
        // The transition's snapshot is the page's own start image view.
        EXPECT_EQ(page->cubeAnimation()->snapshotView, page->transitionStartImageView());
        browser->dismissViewController(true);
        window.advance(1);
        EXPECT_FALSE(page->presentedViewController());
        EXPECT_EQ(page->transitionStartImageView()->frame(), start);
        // The page is back in the window after the browser closes.
        EXPECT_TRUE(page->view()->window());
    }
}

TEST_F(ChannelNavigationTest, OwnersAndMembersGetTheVoicePostAsACall) {
    for (const bool mine : {true, false}) {
        SCOPED_TRACE(mine ? "owner" : "member");
        // The first pass runs as owner with mStatus 2, the second as a visitor with mStatus 1.
        if (mine) makeChannelMine();
        page = open(
            json::array({postJson(4, 3, {{"resourceUrl", "http://video.zorvel.invalid/4.m4a"}})}),
            mine ? 2 : 1);
        page->onClickVoice(page->postList()[0]);
        window.advance(1);
        auto call =
            std::dynamic_pointer_cast<ZVChannelCallViewController>(page->presentedViewController());
        ASSERT_TRUE(call);
        EXPECT_EQ(call->postModel(), page->postList()[0]);
        page->dismissViewController(false);
        nav->popToRootViewController(false);
        window.advance(1);
        // Clears the signed-in user's defaultChannelId so the member pass no longer counts as
        // owner.
        AccountManager::sharedAccountManager().myInfo()->defaultChannelId.reset();
    }
}

}  // namespace
