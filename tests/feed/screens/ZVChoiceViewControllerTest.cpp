/*
 * Tests the featured post grid of user 7, its cell and its unlock flow against a fixture server,
 * with user 42 signed in. choicePost and choicePage shape server posts and pages. The
 * ChoiceListTest fixture opens the list inside a navigation controller in a fresh test window;
 * pull requests one page and waits until the visible snapshot changes, and cell fetches a grid
 * cell by item. The tests cover each mode's path and form fields, paging by context, the empty
 * picture, post-update broadcasts, which taps ask to unlock, unlock outcomes and a grid
 * screenshot. ChoiceCellTest fills a single cell directly, and the last test runs shared
 * paging-order checks on both lists.
 */
#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/screens/ZVChoiceCell.h"
#include "feed/screens/ZVChoiceLayout.h"
#include "feed/screens/ZVChoiceViewController.h"
#include "paid/ZVPriceView.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/feed/screens/DiscoveryTestSupport.h"
#include "tests/feed/screens/SquareTestSupport.h"
#include "tests/support/SignatureCheck.h"
#include "tests/ui/PullPagingDriver.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

using feedtest::errorReply;
using feedtest::okReply;
using json = nlohmann::json;
using zvtest::FixtureReply;

// Featured and unlocked-only lists post to these two paths; the unlockedOnly flag passed to open
// picks between them.
constexpr const char* kChoicePath = "/post/choicePosts";
constexpr const char* kUnlockedPath = "/post/unlockedPosts";

// A featured post of user 7: a video (type 1) or a photo set (6).
json choicePost(long long id, long long type, std::optional<long long> price, bool unlocked = false,
                const json& extra = json::object()) {
    // Every post carries choice 1 and twelve album photos, the count the cell label shows for
    // photo sets.
    json post = squaretest::postJson(
        id,
        {{"type", type}, {"unlocked", unlocked ? 1 : 0}, {"choice", 1}, {"albumPhotosCount", 12}});
    // std::nullopt leaves the price key out entirely, while -1 and 0 are sent as values, and the
    // cell treats these three cases differently.
    if (price) post["price"] = *price;
    // extra is merged last, so it overrides any field set above, such as uid or choice.
    post.update(extra);
    return post;
}

std::string choicePage(const std::vector<json>& posts, bool hasMore,
                       const json& context = nullptr) {
    json data = {{"list", posts}, {"hasMore", hasMore}};
    // A null context leaves the key out of the page rather than sending null.
    if (!context.is_null()) data["context"] = context;
    return okReply(data);
}

// A featured list of user 7 on its own screen, user 42 signed in.
class ChoiceListTest : public feedtest::FeedTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<ZVChoiceViewController> list;
    std::unique_ptr<ui::testing::TestWindow> window;

    // type and unlockedOnly go straight to the controller with 7 as the other user. Each call
    // replaces both the fixture's list and its window.
    void open(unsigned long long type = 1, bool unlockedOnly = false) {
        list = std::make_shared<ZVChoiceViewController>(type, 7, unlockedOnly);
        // As the featured screen shows it: below a navigation bar.
        window = std::make_unique<ui::testing::TestWindow>(
            std::make_shared<ZVBaseNavigationController>(list));
        window->runUntilIdle();
    }
    // Runs the window on every poll so replies reach the list, then once more after the wait so
    // follow-up layout settles. Returns whether pred became true before waitFor gave up.
    bool until(const std::function<bool()>& pred) {
        const bool ok = waitFor([&] {
            window->runUntilIdle();
            return pred();
        });
        window->runUntilIdle();
        return ok;
    }
    std::vector<long long> ids() const {
        std::vector<long long> out;
        for (const auto& p : list->data()) out.push_back(p->postId.value_or(-1));
        return out;
    }
    // Covers everything a page answer can change, so pull also notices a failure that only ends
    // the header's refreshing.
    auto snapshot() const {
        return std::make_tuple(ids(), list->context(), list->refreshFooter()->state(),
                               list->refreshHeader()->isRefreshing(),
                               list->imageViewNull()->isHidden());
    }
    // One pull whose answer changes what the list shows, waited for.
    void pull(const char* path, bool more, const std::string& reply) {
        // once serves this reply to a single request, so every pull registers its own. The
        // snapshot is taken before the load call, so the wait is for the answer, not the request.
        server.once("POST", path, FixtureReply::json(reply));
        const auto before = snapshot();
        more ? list->loadMoreData() : list->loadNewData();
        ASSERT_TRUE(until([&] { return snapshot() != before; }));
    }
    // May be null when the item has no cell on screen, which is why the tap test scrolls first.
    std::shared_ptr<ZVChoiceCell> cell(long item) {
        return std::dynamic_pointer_cast<ZVChoiceCell>(
            list->collectionView()->cellForItemAtIndexPath({0, item}));
    }
    void shoot(const std::string& name) {
        window->advance(1);
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window->window(), path.string())) << path;
    }
};

TEST_F(ChoiceListTest, EachModeAsksItsListAndPagesByTwenty) {
    struct Case {
        bool unlockedOnly;
        const char* path;
    };
    // Featured requests go to kChoicePath without a token; unlocked-only requests go to
    // kUnlockedPath with the token and a valid signature.
    for (const Case c : {Case{false, kChoicePath}, Case{true, kUnlockedPath}}) {
        SCOPED_TRACE(c.path);
        server.clearRequests();
        FixtureReply first = FixtureReply::json(
            choicePage({choicePost(1, 6, -1), choicePost(2, 6, 300)}, true, "c1"));
        // Stalling the first page lets the test see the overlay and the footer while the request
        // is outstanding.
        first.stall = true;
        server.once("POST", c.path, first);
        open(6, c.unlockedOnly);
        ASSERT_TRUE(until([&] { return server.requests(c.path).size() == 1; }));
        // Nothing to pull up yet; the overlay covers the grid.
        EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::NoMoreData);
        EXPECT_TRUE(ui::ProgressHUD::HUDForView(list->collectionView()));
        server.releaseStalled();
        ASSERT_TRUE(until([&] { return list->data().size() == 2; }));
        window->advance(1);
        EXPECT_FALSE(ui::ProgressHUD::HUDForView(list->collectionView()));
        // hasMore true in the reply brings the footer back to Idle.
        EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::Idle);
        auto form = server.requests(c.path).back().form;
        EXPECT_EQ(form["type"], "6");
        EXPECT_EQ(form["uid"], "42");
        EXPECT_EQ(form["otherUid"], "7");
        EXPECT_EQ(form["size"], "20");
        // The first page sends no context; c1 from its reply is kept for the next page.
        EXPECT_EQ(form.count("context"), 0u);
        if (c.unlockedOnly) {
            EXPECT_EQ(form["token"], feedtest::kMyToken);
            EXPECT_TRUE(zvtest::hasValidSignature(server.requests(c.path).back(),
                                                  zvtest::kTestSigningSecret));
        } else {
            EXPECT_EQ(form.count("token"), 0u);
        }

        // A next page: no overlay, the stored context, footer back to no more data.
        pull(c.path, true, choicePage({choicePost(3, 6, 0)}, false));
        EXPECT_EQ(server.requests(c.path).back().form["context"], "c1");
        EXPECT_EQ(ids(), (std::vector<long long>{1, 2, 3}));
        EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::NoMoreData);

        // A pull-down starts again and replaces the list.
        pull(c.path, false, choicePage({choicePost(9, 6, -1)}, false));
        EXPECT_EQ(server.requests(c.path).back().form.count("context"), 0u);
        EXPECT_EQ(ids(), (std::vector<long long>{9}));
    }
}

TEST_F(ChoiceListTest, EmptyPictureFollowsTheFirstPageAndFailuresKeepTheList) {
    server.once("POST", kChoicePath, FixtureReply::json(choicePage({}, false)));
    open();
    // An empty first page shows the empty picture and sets the footer to no more data.
    ASSERT_TRUE(until([&] { return !list->imageViewNull()->isHidden(); }));
    EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    EXPECT_EQ(list->imageViewNull()->superview(), list->collectionView());
    // The picture sits inside the collection view, centred across its width.
    EXPECT_EQ(list->imageViewNull()->center().x, list->collectionView()->bounds().width() / 2);
    shoot("featured-empty.png");

    // A non-empty page hides the picture again and stores c1 for the failure checks below.
    pull(kChoicePath, false, choicePage({choicePost(1, 1, -1), choicePost(2, 1, 5)}, true, "c1"));
    EXPECT_TRUE(list->imageViewNull()->isHidden());

    // Failed pages end their control and change nothing else.
    struct Case {
        bool more;
    };
    // false exercises the header with a refresh; true exercises the footer with a next page.
    for (const Case c : {Case{false}, Case{true}}) {
        ui::RefreshComponent& control =
            c.more ? static_cast<ui::RefreshComponent&>(*list->refreshFooter())
                   : static_cast<ui::RefreshComponent&>(*list->refreshHeader());
        server.once("POST", kChoicePath, FixtureReply::json(errorReply(500, "坏了")));
        const auto asked = server.requests(kChoicePath).size();
        c.more ? list->loadMoreData() : list->loadNewData();
        // Starting the control after the request lets the wait below see the failure end its
        // refreshing.
        control.beginRefreshing();
        ASSERT_TRUE(until([&] {
            return server.requests(kChoicePath).size() > asked && !control.isRefreshing();
        }));
        // A failed page leaves the ids, the stored context and the hidden empty picture as they
        // were, and leaves no overlay or alert behind.
        EXPECT_EQ(ids(), (std::vector<long long>{1, 2})) << c.more;
        EXPECT_EQ(list->context(), "c1");
        EXPECT_TRUE(list->imageViewNull()->isHidden());
        window->advance(1);
        EXPECT_FALSE(ui::ProgressHUD::HUDForView(list->collectionView()));
        EXPECT_FALSE(ui::testing::visibleAlert());
    }
}

TEST_F(ChoiceListTest, PostUpdatesReplaceOrDropTheListedPost) {
    server.on("POST", kChoicePath,
              FixtureReply::json(choicePage(
                  {choicePost(1, 1, 100), choicePost(2, 1, 100), choicePost(3, 1, 100)}, false)));
    open();
    ASSERT_TRUE(until([&] { return list->data().size() == 3; }));
    struct Case {
        json update;
        std::vector<long long> ids;
        bool replaced;  // post 2 is now the update
    };
    // An unknown id leaves the list alone, and an update without an id matches nothing. A same-id
    // update with choice 1 takes post 2's slot, while choice 0 removes post 2.
    const Case cases[] = {
        {choicePost(9, 1, 100, true), {1, 2, 3}, false},
        {json{{"type", 1}, {"choice", 1}}, {1, 2, 3}, false},
        {choicePost(2, 1, 100, true), {1, 2, 3}, true},
        {choicePost(2, 1, 100, true, {{"choice", 0}}), {1, 3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update.dump());
        const auto before = list->data();
        auto post = ZVPostModel::initWithDictionary(c.update);
        // Delivers the update to every channel-manager delegate. The ids are checked right after
        // without waiting, so the list must apply it during the broadcast.
        zvbus::broadcast<ZVPostChannelManagerDelegate>(
            [&](ZVPostChannelManagerDelegate& d) { d.onPostUpdated(post); });
        EXPECT_EQ(ids(), c.ids);
        if (c.replaced) {
            EXPECT_EQ(list->data()[1], post);
        } else if (c.ids.size() == 3) {
            // Untouched cases must keep the very same model objects, not equal copies.
            EXPECT_EQ(list->data(), before);
        }
    }
}

TEST_F(ChoiceListTest, OnlyALockedVideoOffersTheUnlockWithItsPrice) {
    // Locked videos at 100, 101 and 0, an unlocked video, a photo set with a price, and a video
    // without a price.
    const std::vector<json> posts = {
        choicePost(1, 1, 100),       choicePost(2, 1, 101), choicePost(3, 1, 0),
        choicePost(4, 1, 500, true), choicePost(5, 6, 500), choicePost(6, 1, std::nullopt),
    };
    server.on("POST", kChoicePath, FixtureReply::json(choicePage(posts, false)));
    open();
    ASSERT_TRUE(until([&] { return list->data().size() == 6; }));
    struct Case {
        long item;
        const char* message;  // nullptr: no confirmation
    };
    // Only the three locked videos ask first; 100 and 0 carry the member note and 101 does not.
    const Case cases[] = {
        {0, "解锁价格: 100Mibble(会员免费)"},
        {1, "解锁价格: 101Mibble"},
        {2, "解锁价格: 0Mibble(会员免费)"},
        {3, nullptr},
        {4, nullptr},
        // Without a price the cover plays; the message would read 0 without the note.
        {5, nullptr},
    };
    // Checked directly, since tapping the unpriced video never shows this message.
    EXPECT_EQ(ZVChoiceViewController::unlockMessage(*list->data()[5]), "解锁价格: 0Mibble");
    squaretest::Posted play(kChoicePlayVideoViewController);
    squaretest::Posted album(kOpenAlbumDetailViewController);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ui::testing::clearShownAlerts();
        auto target = cell(c.item);
        // Cells below the visible area exist only after scrolling their item to the top.
        if (!target) {
            list->collectionView()->scrollToItemAtIndexPath(
                {0, c.item}, ui::CollectionViewScrollPosition::Top, false);
            window->runUntilIdle();
            target = cell(c.item);
        }
        ASSERT_TRUE(target);
        ASSERT_TRUE(window->tap(target));
        window->runUntilIdle();
        auto alert = ui::testing::visibleAlert();
        if (!c.message) {
            EXPECT_FALSE(alert);
            continue;
        }
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, "要解锁这个视频吗？");
        EXPECT_EQ(alert->message, c.message);
        EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "解锁"}));
        // The tapped post is kept as the one to unlock while the confirmation is up.
        EXPECT_EQ(list->currentUnlockPost(), list->data()[c.item]);
        if (c.item == 0) shoot("featured-unlock-confirmation.png");
        ASSERT_TRUE(window->pressAlertButton(0));
    }
    // The unlocked video plays and the photo set opens its detail.
    ASSERT_EQ(play.log.size(), 2u);
    EXPECT_EQ(play.log[0].object.as<ZVPostModel>(), list->data()[3]);
    EXPECT_EQ(play.log[1].object.as<ZVPostModel>(), list->data()[5]);
    ASSERT_EQ(album.log.size(), 1u);
    EXPECT_EQ(album.log[0].object.as<ZVPostModel>(), list->data()[4]);
}

TEST_F(ChoiceListTest, UnlockOutcomes) {
    server.on("POST", kChoicePath, FixtureReply::json(choicePage({choicePost(1, 1, 500)}, false)));
    open();
    ASSERT_TRUE(until([&] { return list->data().size() == 1; }));
    // Unlock requests go to a per-post path, here for post 1.
    const char* kUnlock = "/post/1/_unlock";
    // Taps the only cell and presses button 1 of the confirmation, which sends the unlock request.
    auto confirm = [&] {
        ui::testing::clearShownAlerts();
        ASSERT_TRUE(window->tap(cell(0)));
        window->runUntilIdle();
        ASSERT_TRUE(window->pressAlertButton(1));
    };

    // Balance too low: the recharge offer, then the recharge screen.
    server.once("POST", kUnlock, FixtureReply::json(errorReply(-5000, "余额不足")));
    confirm();
    ASSERT_TRUE(until([&] {
        auto a = ui::testing::visibleAlert();
        return a && a->buttonTitles.size() == 2 && a->buttonTitles[1] == "充值";
    }));
    EXPECT_EQ(ui::testing::visibleAlert()->message, "你的余额不足，请充值");
    EXPECT_EQ(ui::testing::visibleAlert()->title, "");
    window->advance(1);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(list->view()));
    // Button 1 of the offer presents the purchase screen in a navigation controller over the list.
    ASSERT_TRUE(window->pressAlertButton(1));
    window->advance(1);
    auto nav =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(list->presentedViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVPurchaseViewController>(nav->topViewController()));
    // Dismissing it returns to the list so the next confirm can tap the cell again.
    nav->dismissViewController(false);
    window->runUntilIdle();

    // Another error: its text under "出错提示".
    server.once("POST", kUnlock, FixtureReply::json(errorReply(33, "帖子已下架")));
    confirm();
    ASSERT_TRUE(until([&] {
        auto a = ui::testing::visibleAlert();
        return a && a->title == "出错提示";
    }));
    EXPECT_EQ(ui::testing::visibleAlert()->message, "帖子已下架");
    EXPECT_EQ(ui::testing::visibleAlert()->buttonTitles, std::vector<std::string>{"好的"});
    ASSERT_TRUE(window->pressAlertButton(0));

    // Success: the broadcast redraws the cell, whose cover now plays.
    kits::Analytics::shared().reset();
    // The reply carries the unlocked post. Once the list entry reads unlocked, the cell takes
    // cover taps and shows the unlocked tag.
    server.once("POST", kUnlock, FixtureReply::json(okReply(choicePost(1, 1, 500, true))));
    confirm();
    ASSERT_TRUE(until([&] { return list->data()[0]->unlocked == 1; }));
    EXPECT_EQ(kits::Analytics::shared().count("unlock_video"), 1u);
    EXPECT_TRUE(cell(0)->imageViewCover()->isUserInteractionEnabled());
    EXPECT_EQ(cell(0)->priceView()->labelPrice()->text(), "已解锁");
    EXPECT_TRUE(
        zvtest::hasValidSignature(server.requests(kUnlock).back(), zvtest::kTestSigningSecret));
}

TEST_F(ChoiceListTest, GridScreenshot) {
    // Each post gets its own served cover, so the wait below can tell when every on-screen cell
    // has loaded a picture.
    const auto cover = [&](int n, unsigned rgb) {
        return json{{"coverUrl",
                     discoverytest::servePicture(server, "/c" + std::to_string(n) + ".png", rgb)}};
    };
    std::vector<json> posts = {
        choicePost(1, 1, 500, false, cover(1, 0x4fc396)),
        choicePost(2, 1, 0, false, cover(2, 0xe05a47)),
        choicePost(3, 1, 300, true, cover(3, 0x4a90d9)),
        choicePost(4, 6, -1, false, cover(4, 0xf5a623)),
        choicePost(5, 6, 200, false, cover(5, 0x9b59b6)),
        choicePost(6, 1, 800, false, cover(6, 0x34495e)),
    };
    // uid 42 is the signed-in user, so the last tile is the user's own post.
    posts.back()["uid"] = 42;  // one's own: the grey bean
    server.on("POST", kChoicePath, FixtureReply::json(choicePage(posts, true, "c1")));
    open();
    ASSERT_TRUE(until([&] {
        // Cells that are not on screen are skipped rather than waited for.
        if (list->data().size() != 6) return false;
        for (long i = 0; i < 6; ++i)
            if (auto c = cell(i); c && !c->imageViewCover()->image()) return false;
        return true;
    }));
    // Tiles start 8 points from the left with 8 between them: the second starts at 8 + side + 8.
    const double side = ZVChoiceLayout::tileSideForScreenWidth(375);
    EXPECT_EQ(cell(0)->frame(), (gfx::Rect{8, 0, side, side}));
    EXPECT_EQ(cell(1)->frame(), (gfx::Rect{16 + side, 0, side, side}));
    shoot("featured-grid.png");
}

// ---- The cell

class ChoiceCellTest : public feedtest::FeedTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<zvtest::PlainScreen> screen = std::make_shared<zvtest::PlainScreen>();
    ui::testing::TestWindow window{screen};
    // Sized as a grid tile on a 375-point screen and added straight to the plain screen, with no
    // collection view.
    std::shared_ptr<ZVChoiceCell> cell =
        std::make_shared<ZVChoiceCell>(gfx::Rect{8, 80, ZVChoiceLayout::tileSideForScreenWidth(375),
                                                 ZVChoiceLayout::tileSideForScreenWidth(375)});
    // Holds every filled model; keep.back() is the post a cover tap must report.
    std::vector<std::shared_ptr<ZVPostModel>> keep;

    ChoiceCellTest() {
        screen->view()->addSubview(cell);
        window.runUntilIdle();
    }
    void fill(const json& post) {
        keep.push_back(ZVPostModel::initWithDictionary(post));
        cell->updateCellWithPostModel(keep.back());
        window.runUntilIdle();
    }
};

TEST_F(ChoiceCellTest, CoverTapsTagAndMarksFollowTheKindPriceAndOwner) {
    struct Case {
        const char* name;
        json post;
        bool coverTakesTaps;
        const char* posts;  // what a cover tap posts, nullptr: nothing
        std::string tag;    // "" when hidden
        const char* bean;   // nullptr: no icon
        bool playMark;
    };
    // A locked video with a price shows the bean and takes no cover taps. Price 0 shows the free
    // tag without a bean, and -1 hides the tag. The user's own video shows the grey bean and
    // plays.
    const Case cases[] = {
        {"locked video", choicePost(1, 1, 500), false, nullptr, "500    ", "bean", true},
        {"unlocked video", choicePost(1, 1, 500, true), true, kChoicePlayVideoViewController,
         "已解锁", nullptr, true},
        {"free video", choicePost(1, 1, 0), false, nullptr, "免费", nullptr, true},
        {"video without price", choicePost(1, 1, -1), true, kChoicePlayVideoViewController, "",
         nullptr, true},
        // Reused from the locked video above: the photo set takes taps again.
        {"photo set", choicePost(2, 6, 500), true, kOpenAlbumDetailViewController, "500    ",
         "bean", false},
        {"own video", choicePost(3, 1, 500, true, {{"uid", 42}}), true,
         kChoicePlayVideoViewController, "500    ", "bean_grey", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cell is filled as a locked video first, so this case checks that a reused cell turns
        // cover taps back on.
        if (std::string(c.name) == "photo set") fill(choicePost(1, 1, 500));
        fill(c.post);
        // New recorders per case, so each log counts only this case's tap.
        squaretest::Posted play(kChoicePlayVideoViewController);
        squaretest::Posted album(kOpenAlbumDetailViewController);
        EXPECT_EQ(cell->imageViewCover()->isUserInteractionEnabled(), c.coverTakesTaps);
        EXPECT_FALSE(cell->priceView()->isUserInteractionEnabled());
        EXPECT_EQ(cell->priceView()->isHidden(), c.tag.empty());
        if (!c.tag.empty()) {
            EXPECT_EQ(cell->priceView()->labelPrice()->text(), c.tag);
        }
        const bool bean = !cell->priceView()->imageViewBean()->isHidden();
        EXPECT_EQ(bean, c.bean != nullptr);
        if (c.bean && bean) {
            EXPECT_EQ(cell->priceView()->imageViewBean()->image(), gfx::Image::named(c.bean));
        }
        EXPECT_EQ(!cell->imageViewPlay()->isHidden(), c.playMark);
        // The photo-count label is the reverse of the play mark: videos hide it, and photo sets
        // show the count of 12 padded with spaces.
        EXPECT_EQ(cell->labelPicCount()->isHidden(), c.playMark);
        if (!c.playMark) {
            EXPECT_EQ(cell->labelPicCount()->text(), " 12 ");
        }

        // A tap in the cover's lower left, clear of the tag and the marks.
        window.tapAt(cell->convertPointToView({30, 60}, nullptr));
        window.runUntilIdle();
        // Uses the album log only when an album post is expected, otherwise the play log.
        const auto& log = std::string(c.posts ? c.posts : "") == kOpenAlbumDetailViewController
                              ? album.log
                              : play.log;
        // The sum across both logs catches a tap that posts the wrong notification, or one that
        // posts when nothing is expected.
        EXPECT_EQ(play.log.size() + album.log.size(), c.posts ? 1u : 0u);
        if (c.posts) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].object.as<ZVPostModel>(), keep.back());
        }
    }
    // The tag sits 6 points in from the top right, 19 high.
    EXPECT_EQ(cell->priceView()->frame().origin.y, 6);
    EXPECT_EQ(cell->priceView()->frame().maxX(), cell->bounds().width() - 6);
    EXPECT_EQ(cell->priceView()->frame().height(), 19);
}

// On the featured and the unlocked list, pulls that cross the opening page,
// each other and a repeated page leave each post once, in the server's order.
TEST_F(ChoiceListTest, AnswersThatCrossPullsLeaveEveryPostOnce) {
    // One shared server list answers both paths, paging by the context each request sends.
    zvtest::PagedServerList posts;
    for (const char* path : {kChoicePath, kUnlockedPath})
        server.handle("POST", path, [&posts](const zvtest::FixtureRequest& request) {
            return posts.answer(zvtest::formContext(request), [](const auto& p) {
                std::vector<json> list;
                // Posts carry no price, and only their ids matter for the order checks.
                for (auto id : p.ids) list.push_back(choicePost(id, 1, std::nullopt));
                return zvtest::FixtureReply::json(
                    choicePage(list, p.hasMore, p.next ? json(*p.next) : json()));
            });
        });
    for (const bool unlockedOnly : {false, true}) {
        SCOPED_TRACE(unlockedOnly ? "unlocked" : "featured");
        zvtest::PagedScreenDriver driver;
        driver.open = [&] { open(1, unlockedOnly); };
        // Destroys the window before the list, so each open starts from nothing.
        driver.close = [&] {
            window.reset();
            list.reset();
        };
        // The lambdas read list and window at call time, so the driver follows each reopened
        // screen's header, footer, clock, loading flag and grid.
        zvtest::drivePulls(
            driver,
            {[&] { return list->refreshHeader().get(); },
             [&] { return list->refreshFooter().get(); }, [&](double s) { window->advance(s); },
             [&] { return list->pages().loading(); }, [&] { return list->collectionView(); }});
        driver.askNextPageAgain = [&] { list->loadMoreData(); };
        driver.shown = [&] { return ids(); };
        driver.rows = [&] { return list->collectionView()->numberOfItemsInSection(0); };
        driver.updateError = [&] { return list->collectionView()->lastUpdateError(); };
        // Runs every shared ordering of opening, refreshing, loading more and repeated pages
        // against the currently open list.
        zvtest::runEveryPagingOrder(posts, server, driver);
    }
}

}  // namespace
