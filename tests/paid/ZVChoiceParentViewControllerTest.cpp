/*
 * Tests the featured screen pushed onto a navigation stack. It checks which post-type lists the
 * screen builds for the signed-in user and for another user, and how the title buttons, pager
 * offset and selection bar stay in step. It also checks that notifications from its lists open a
 * player or an album detail only while the screen is on top, and that a scroll-to-top notification
 * moves only the first tab's list. The fixture answers both the choice and the unlocked endpoints
 * with the same three-post page. open() pushes a fresh screen, and listsSettled() waits for the
 * lists to load before any screenshot or layout check.
 */
#include "paid/ZVChoiceParentViewController.h"

#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "feed/ZVPostModel.h"
#include "feed/ZVScrollToTop.h"
#include "feed/screens/ZVChoiceCell.h"
#include "feed/screens/ZVChoicePlayerViewController.h"
#include "feed/screens/ZVChoiceViewController.h"
#include "paid/ZVAlbumPhotoDetailViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/paid/PaidScreenTest.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

// The expectations assume a pager W points wide, so page i sits at x offset i * W.
constexpr double W = 375;
// A uid other than kMyUid. Opening the screen with it is what makes the unlocked bar button
// appear.
constexpr long long kOther = 42;

class ZVChoiceParentViewControllerTest : public PaidScreenTest {
  protected:
    std::shared_ptr<ZVBaseNavigationController> nav;
    std::shared_ptr<ZVChoiceParentViewController> featured;

    ZVChoiceParentViewControllerTest() {
        // Three posts, ids 1 to 3, all owned by kOther. Both endpoints serve this page, so every
        // list that loads gets data and listsSettled() can finish.
        json posts = json::array();
        for (long long id : {1, 2, 3})
            posts.push_back({{"postId", id},
                             {"type", 6},
                             {"uid", kOther},
                             {"price", 300},
                             {"choice", 1},
                             {"albumPhotosCount", 12},
                             {"content", "海边的一天 " + std::to_string(id)}});
        // hasMore is false, so each list gets a single page and asks for no more.
        const auto page = okReply({{"list", posts}, {"hasMore", false}});
        server.on("POST", "/post/choicePosts", FixtureReply::json(page));
        server.on("POST", "/post/unlockedPosts", FixtureReply::json(page));
    }

    // unlockedOnly goes straight to the constructor. The screen is pushed over a plain root inside
    // a presented navigation controller, so it has a back stack. Running until idle after each
    // step lets the presentation and the push finish before anything is asserted.
    void open(ZVNumberField uid, bool unlockedOnly = false) {
        featured = std::make_shared<ZVChoiceParentViewController>(uid, "阿飞", unlockedOnly);
        // Pushed, as the channel page pushes it.
        nav = std::make_shared<ZVBaseNavigationController>(std::make_shared<zvtest::PlainScreen>());
        host->presentViewController(nav, false);
        window.runUntilIdle();
        nav->pushViewController(featured, false);
        window.runUntilIdle();
    }
    // Every list built so far has its first page and no overlay.
    bool listsSettled(const ZVChoiceParentViewController& screen) {
        // settle keeps re-evaluating the lambda. A list whose collection view is still null is
        // skipped rather than making the wait fail.
        return settle([&] {
            for (const auto& list : screen.choices())
                if (list->collectionView() &&
                    (list->data().empty() || ui::ProgressHUD::HUDForView(list->collectionView())))
                    return false;
            return true;
        });
    }
    ui::Button& title(std::size_t i) { return *featured->buttons()[i]; }
    // The selection bar is expected to be the title label's fitted width plus 12 points. The 1000
    // x 1000 bound is large enough that the fit is not capped.
    double indicatorWidth(std::size_t i) {
        return title(i).titleLabel()->sizeThatFits({1000, 1000}).width + 12;
    }
    // postId is 90 + type, which keeps these ids apart from the fixture's 1 to 3. The tests below
    // send type 1 on the video notification and type 6 on the album notification.
    static std::shared_ptr<ZVPostModel> post(long long type) {
        return ZVPostModel::initWithDictionary({{"postId", 90 + type},
                                                {"type", type},
                                                {"resourceUrl", "file:///clip.mp4"},
                                                {"coverUrl", "file:///cover.jpg"}});
    }
};

// Own content gets no unlocked button. Another user's content gets "已解锁", which pushes a second
// screen restricted to unlocked posts. That second screen does not log another choice_show.
TEST_F(ZVChoiceParentViewControllerTest, OwnAndOthersContentAndTheUnlockedList) {
    open(kMyUid);
    EXPECT_EQ(featured->title(), "阿飞的精选");
    EXPECT_TRUE(featured->hidesBottomBarWhenPushed());
    EXPECT_FALSE(featured->navigationItem().rightBarButtonItem());
    EXPECT_EQ(kits::Analytics::shared().count("choice_show"), 1u);
    // Two tabs in fixed order: photo sets (type 6), then videos (type 1).
    ASSERT_EQ(featured->choices().size(), 2u);
    EXPECT_EQ(featured->choices()[0]->postType(), 6u);
    EXPECT_EQ(featured->choices()[1]->postType(), 1u);
    EXPECT_EQ(featured->choices()[0]->uid(), kMyUid);
    // Dismissing the whole navigation controller clears the first screen before the second open.
    nav->dismissViewController(false);
    window.runUntilIdle();

    open(kOther);
    EXPECT_EQ(kits::Analytics::shared().count("choice_show"), 2u);
    auto unlocked = featured->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(unlocked->title(), "已解锁");
    unlocked->sendAction();
    // One second of simulated time lets the push animation run so the new screen becomes the top
    // view controller.
    window.advance(1);
    auto top = std::dynamic_pointer_cast<ZVChoiceParentViewController>(nav->topViewController());
    ASSERT_TRUE(top);
    ASSERT_NE(top, featured);
    EXPECT_TRUE(top->unlockedOnly());
    EXPECT_EQ(top->uid(), kOther);
    EXPECT_EQ(top->title(), "阿飞的精选");
    EXPECT_FALSE(top->navigationItem().rightBarButtonItem());
    EXPECT_EQ(kits::Analytics::shared().count("choice_show"), 2u);
    for (const auto& list : top->choices()) EXPECT_TRUE(list->unlockedOnly());
    ASSERT_TRUE(listsSettled(*top));
    shoot("featured-unlocked-photosets.png");
}

// Tapping a title pages the pager. While the pager is dragged, the title colours and the selection
// bar follow the offset.
TEST_F(ZVChoiceParentViewControllerTest, TitlesSelectPagesAndFollowTheOffset) {
    open(kOther);
    // white(0) is black, the colour of the selected title.
    const auto black = gfx::Color::white(0);
    EXPECT_EQ(featured->selTitleButton().get(), &title(0));
    EXPECT_EQ(title(0).currentTitle(), "套图");
    EXPECT_EQ(title(1).currentTitle(), "视频");
    ASSERT_TRUE(listsSettled(*featured));
    shoot("featured-photosets.png");

    // Tapping the second title moves the pager exactly one page width and attaches that list's
    // view.
    ASSERT_TRUE(window.tap(featured->buttons()[1]));
    window.runUntilIdle();
    EXPECT_DOUBLE_EQ(featured->contentScrollView()->contentOffset().x, W);
    EXPECT_EQ(featured->selTitleButton().get(), &title(1));
    EXPECT_EQ(title(1).currentTitleColor(), black);
    EXPECT_TRUE(featured->choices()[1]->viewIfLoaded()->superview());
    // Exactly the shown list answers a status-bar tap.
    EXPECT_FALSE(featured->choices()[0]->collectionView()->scrollsToTop());
    EXPECT_TRUE(featured->choices()[1]->collectionView()->scrollsToTop());
    ASSERT_TRUE(listsSettled(*featured));
    shoot("featured-videos.png");

    // leftGrey and rightGrey are the expected grey levels of the title at index left and of the
    // one after it. rightGrey is empty when no title lies to the right. At offset W / 2 both
    // titles are 0.306, half of 0.612, so the grey moves linearly with the fraction of a page
    // scrolled. The colours are clamped at both ends: -60 matches 0, and W + 50 matches W.
    struct Case {
        double offset;
        std::size_t left;
        double leftGrey;
        std::optional<double> rightGrey;
    };
    const Case cases[] = {
        {-60, 0, 0, 0.612},  // a bounce before the first page
        {0, 0, 0, 0.612},    //
        {W / 2, 0, 0.306, 0.306},
        {W, 1, 0, std::nullopt},
        {W + 50, 1, 0, std::nullopt},  // a bounce past the last page
    };
    auto& pager = *featured->contentScrollView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        pager.setContentOffset({c.offset, 0});
        window.runUntilIdle();
        EXPECT_EQ(title(c.left).currentTitleColor(), gfx::Color::white(c.leftGrey));
        if (c.rightGrey) {
            EXPECT_EQ(title(c.left + 1).currentTitleColor(), gfx::Color::white(*c.rightGrey));
        }
        // The bar width always comes from the left title of the case.
        const double width = indicatorWidth(c.left);
        const auto bar = featured->viewSelected()->frame();
        EXPECT_DOUBLE_EQ(bar.size.width, width);
        // The bar's x is not clamped. Each title spans W / 2, so the bar moves half as far as the
        // pager and stays centred in its slot. For example, at offset W / 2 with a 40-point bar, x
        // = 93.75 + (187.5 - 40) / 2 = 167.5. At -60 the bar therefore sits 30 points left of its
        // resting place.
        EXPECT_DOUBLE_EQ(bar.origin.x, c.offset / (2 * W) * W + (W / 2 - width) / 2);
    }
}

// A video post is presented modally as a player. An album post is pushed as a detail screen. Once
// the detail covers the screen, both notifications are ignored.
TEST_F(ZVChoiceParentViewControllerTest, OpensWhatItsListsAskOnlyWhileVisible) {
    open(kOther);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(kChoicePlayVideoViewController, post(1));
    window.advance(1);
    auto player = std::dynamic_pointer_cast<ZVChoicePlayerViewController>(
        featured->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->videoURL(), "file:///clip.mp4");
    EXPECT_EQ(player->coverImageUrl(), "file:///cover.jpg");
    player->closeAction();
    window.advance(1);
    // Closing the player must dismiss it before the album notification is posted.
    ASSERT_FALSE(featured->presentedViewController());

    const auto album = post(6);
    center.post(kOpenAlbumDetailViewController, album);
    window.advance(1);
    auto detail =
        std::dynamic_pointer_cast<ZVAlbumPhotoDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->postModel(), album);

    // Covered by the detail, the screen opens nothing more.
    center.post(kOpenAlbumDetailViewController, post(6));
    center.post(kChoicePlayVideoViewController, post(1));
    window.advance(1);
    // Three controllers: the plain root, the featured screen and the first detail. The second
    // album post pushed nothing.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_FALSE(featured->presentedViewController());
    EXPECT_FALSE(detail->presentedViewController());
}

// The grid is scrolled down first so a scroll to top has a visible effect.
TEST_F(ZVChoiceParentViewControllerTest, ScrollToTopMovesTheShownListForTheFirstTabOnly) {
    open(kOther);
    ASSERT_TRUE(listsSettled(*featured));
    auto grid = featured->choices()[0]->collectionView();
    // Room to scroll down whatever the three cards measure.
    grid->setContentInset({0, 0, 2000, 0});
    grid->setContentOffset({0, 120});
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Neither index 2 nor a notification without any index moves the grid. Only index 0 reaches
    // the first tab's list.
    center.post(kScrollToTopNotification, {}, {{"index", 2}});
    center.post(kScrollToTopNotification);
    window.advance(1);
    EXPECT_EQ(grid->contentOffset().y, 120);
    center.post(kScrollToTopNotification, {}, {{"index", 0}});
    window.advance(1);
    EXPECT_EQ(grid->contentOffset().y, 0);
}

}  // namespace
