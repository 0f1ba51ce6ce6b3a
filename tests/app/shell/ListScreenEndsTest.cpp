// The pushed and presented list screens, each filled past one screen and
// dragged to its end in the shell's window: their last row rests where it can
// be seen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

#include "app/shell/ZVDebugSettingViewController.h"
#include "camera/ZVDraftViewController.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixManager.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelCommentViewController.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVChoiceViewController.h"
#include "messaging/screens/ZVSystemNotifyViewController.h"
#include "paid/ZVAlbumPhotoDetailViewController.h"
#include "paid/ZVBuyMembershipViewController.h"
#include "paid/ZVChoiceParentViewController.h"
#include "paid/ZVMyMembershipCardsViewController.h"
#include "paid/ZVMyMembershipListViewController.h"
#include "people/ZVBillboardViewController.h"
#include "people/ZVContactViewController.h"
#include "people/ZVFellowListViewController.h"
#include "people/ZVProfileViewController.h"
#include "platform/av/AssetsLibrary.h"
#include "platform/foundation/Date.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "publish/ZVPublishAlbumPhotoViewController.h"
#include "publish/picker/QamuAssetsPickerController.h"
#include "settings/ZVEditUserTagViewController.h"
#include "story/ZVBlessListViewController.h"
#include "tests/app/shell/ListEndsTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

using zvtest::FixtureReply;

// Serves users 7 and 8 and both billboards, and builds each list screen the tests drag; each
// builder returns after its data has arrived, so the list is full when the test measures it.
class ListScreenEndsTest : public zvtest::ListEndsTest {
  protected:
    using ListPtr = std::shared_ptr<ui::ScrollView>;

    // Every user route answers alike for both users, so a screen for either one loads the same
    // twenty rows.
    ListScreenEndsTest() {
        for (int uid : {7, 8}) {
            const std::string user = "/user/" + std::to_string(uid);
            server.on("GET", user,
                      FixtureReply::json(ok(
                          {{"user", {{"uid", uid}, {"nickName", "用户" + std::to_string(uid)}}}})));
            server.on("GET", user + "/tags", FixtureReply::json(ok(json::array())));
            // Follows and followers share one page of users, each one page long, so a list never
            // asks for more.
            server.on("POST", user + "/follows", users());
            server.on("POST", user + "/followers", users());
            server.on("POST", user + "/memberships", members());
        }
        for (const char* board : {"/user/billboard/1", "/user/billboard/2"})
            server.on("POST", board, users());
    }
    // The drafts case stores twelve drafts in the shared store; this reset keeps them from
    // reaching other tests.
    ~ListScreenEndsTest() override { ZVRemixManager::resetSharedInstanceForTesting(); }

    // A page of twenty users, the last one.
    static FixtureReply users() {
        // Uids 101 to 120 with `hasMore` false: a list loads these twenty and stops.
        json list = json::array();
        for (int uid = 101; uid <= 120; ++uid)
            list.push_back({{"uid", uid}, {"nickName", "用户" + std::to_string(uid)}});
        return FixtureReply::json(ok({{"users", list}, {"context", "c1"}, {"hasMore", false}}));
    }
    // Twenty members, the last page.
    static FixtureReply members() {
        json list = json::array();
        for (int no = 1; no <= 20; ++no)
            list.push_back(
                {{"uid", 900 + no}, {"nickName", "会员" + std::to_string(no)}, {"no", no}});
        return FixtureReply::json(ok({{"list", list}, {"context", "c1"}, {"hasMore", false}}));
    }

    // Pushes the screen onto the tab's stack, as the screen of that tab that opens it does.
    template <class Screen>
    std::shared_ptr<Screen> push(std::size_t index, std::shared_ptr<Screen> screen) {
        // The tap makes that tab's stack the visible one; the push is animated, so one step lets
        // it finish.
        EXPECT_TRUE(window.tap(shell->tabButton(index)));
        tab(index)->pushViewController(screen, true);
        window.advance(1);
        return screen;
    }
    // Waits for the list to show what it was given, and lets it settle.
    ListPtr once(const std::function<bool()>& loaded, ListPtr list) {
        // EXPECT, not ASSERT, so a timed-out load still returns the list and the case's own checks
        // report what is missing.
        EXPECT_TRUE(time.waitFor(loaded));
        window.advance(1);
        return list;
    }

    // The list's last row, or the last item of a grid.
    std::shared_ptr<ui::View> lastRow(ui::ScrollView& list) {
        // Lays the list out first, so the cell for the last index exists to be asked for.
        window.runUntilIdle();
        if (auto table = dynamic_cast<ui::TableView*>(&list)) {
            // The last row of the last section; for two sections of five rows that is section 1,
            // row 4.
            const long section = table->numberOfSections() - 1;
            return table->cellForRowAtIndexPath(
                {section, table->numberOfRowsInSection(section) - 1});
        }
        if (auto grid = dynamic_cast<ui::CollectionView*>(&list)) {
            const long section = grid->numberOfSections() - 1;
            return grid->cellForItemAtIndexPath(
                ui::IndexPath::forItem(grid->numberOfItemsInSection(section) - 1, section));
        }
        // Neither a table nor a grid: the caller's assert on the row fails.
        return nullptr;
    }
    // What of the list the window shows: the list's own frame, within the window.
    static gfx::Rect shownPart(const ui::ScrollView& list) {
        // Clips the list's window frame to the 667-point window height: a frame from y -20 to 700
        // gives top 0 and height 667.
        const gfx::Rect frame = list.convertRectToView(list.bounds(), nullptr);
        const double top = std::max(0.0, frame.y()), bottom = std::min(667.0, frame.maxY());
        return {frame.x(), top, frame.width(), bottom - top};
    }
    // Back to the four tab roots.
    void closeAll() {
        // Dismisses first and closes tab 1's menu, then lets that settle before the four stacks
        // are popped without animation.
        if (shell->presentedViewController()) shell->dismissViewController(false);
        if (tab(1)->isMenuOpen()) tab(1)->closeMenuWithCompletion();
        window.advance(1);
        for (std::size_t i = 0; i < 4; ++i) tab(i)->popToRootViewController(false);
        window.advance(1);
    }

    // A channel page of twelve posts, with a comment board of twenty.
    std::shared_ptr<ZVChannelViewController> channelPage() {
        // Twelve posts of type 5, and twenty comments on one page.
        server.on("POST", "/post/listV2",
                  FixtureReply::json(ok({{"channel", {{"id", 1}, {"title", "频道1"}}},
                                         {"posts", posts({{"type", 5}})},
                                         {"isFollowChannelOwner", true}})));
        json comments = json::array();
        for (int id = 1; id <= 20; ++id)
            comments.push_back({{"id", id},
                                {"content", "留言" + std::to_string(id)},
                                {"createTime", 1'700'000'000'000LL},
                                {"uid", 100 + id},
                                {"nickName", "访客" + std::to_string(id)},
                                {"mStatus", 1}});
        server.on(
            "POST", "/channelComment/list",
            FixtureReply::json(ok({{"list", comments}, {"context", "c1"}, {"hasMore", false}})));
        auto page = push(1, ZVChannelViewController::initWithChannelId(1));
        // Waits for both the posts and the comment board, since the comment case needs the board
        // loaded too.
        EXPECT_TRUE(time.waitFor([&] {
            return page->pages().size() == 12 && page->commentViewController() &&
                   page->commentViewController()->commentList().size() == 20;
        }));
        window.advance(1);
        return page;
    }
    // Sixty tags in the first category, "  +  " after them.
    std::shared_ptr<ZVEditUserTagViewController> tagEditor() {
        // Sixty tags in category 1 and none in category 2, so only the first category scrolls.
        json tags = json::array();
        for (int i = 1; i <= 60; ++i)
            tags.push_back({{"tag", "标签" + std::to_string(i)}, {"color", "ff8800"}});
        server.on("GET", "/api/getAllSysTags",
                  FixtureReply::json(ok({{"1", tags}, {"2", json::array()}})));
        auto editor = push(3, std::make_shared<ZVEditUserTagViewController>());
        // The editor has its tag view once the tags arrived.
        EXPECT_TRUE(time.waitFor([&] { return editor->tagViewInfo() != nullptr; }));
        window.advance(1);
        return editor;
    }
    // User 8's featured photo sets and videos, twenty of each: the sets' tab
    // asks first.
    std::shared_ptr<ZVChoiceParentViewController> featured() {
        // Post ids are `type * 100 + id`, so sets (601 to 620) and videos (101 to 120) never share
        // an id.
        auto page = [&](int type) {
            json list = json::array();
            for (int id = 1; id <= 20; ++id)
                list.push_back({{"postId", type * 100 + id},
                                {"channelId", 2},
                                {"type", type},
                                {"uid", 8},
                                {"nickName", "阿八"},
                                {"content", "精选" + std::to_string(id)},
                                {"choice", 1},
                                {"albumPhotosCount", 12},
                                {"coverUrl", picture("/choice.png")}});
            return FixtureReply::json(ok({{"list", list}, {"hasMore", false}}));
        };
        // The first request, from the sets tab, gets the type-6 page; every later one gets type 1.
        server.once("POST", "/post/choicePosts", page(6));
        server.on("POST", "/post/choicePosts", page(1));
        return push(1, std::make_shared<ZVChoiceParentViewController>(8, "阿八", false));
    }
    // A photo set of forty photos by user 8.
    std::shared_ptr<ZVAlbumPhotoDetailViewController> photoSet() {
        // Forty photos, each at its own picture path.
        json photos = json::array();
        for (int i = 0; i < 40; ++i)
            photos.push_back({{"resourceUrl", picture("/p" + std::to_string(i) + ".jpg")}});
        const json post = {{"postId", 9},       {"type", 6},  {"uid", 8},      {"nickName", "阿八"},
                           {"content", "海边"}, {"price", 0}, {"unlocked", 1}, {"photos", photos}};
        // The detail screen fetches post 9 itself; the model it is given also carries a cover.
        server.on("GET", "/post/9/v2", FixtureReply::json(ok({{"post", post}, {"mStatus", 0}})));
        json given = post;
        given["coverUrl"] = picture("/cover.png");
        return push(1, ZVAlbumPhotoDetailViewController::initWithPostModel(
                           ZVPostModel::initWithDictionary(given)));
    }
    // The photo-set picker over a library of sixty photos, presented in its
    // navigation as the publish menu does.
    std::shared_ptr<QamuAssetsPickerController> picker() {
        // Sixty JPEGs written into the library directory the picker reads.
        const auto library = av::AssetsLibrary::directory();
        std::filesystem::create_directories(library);
        for (int i = 0; i < 60; ++i)
            zvtest::makeJpeg(library / ("p" + std::to_string(i) + ".jpg"), 60, 40);
        auto screen = std::make_shared<QamuAssetsPickerController>(1);
        screen->setMaximumNumberOfSelectionPhoto(30);
        shell->presentViewController(std::make_shared<ZVBaseNavigationController>(screen), false);
        // Lays out on each poll, since the grid's item count only shows once it has loaded.
        EXPECT_TRUE(time.waitFor([&] {
            window.runUntilIdle();
            return screen->collectionView() &&
                   screen->collectionView()->numberOfItemsInSection(0) == 60;
        }));
        window.advance(1);
        return screen;
    }
};

// Each list screen, dragged to its end, shows its last row (the tag editor
// its "  +  ") whole, inside the list and above the window's bottom.
TEST_F(ListScreenEndsTest, EachListsLastRowRestsInSight) {
    // `last` is for screens whose final view is not a row, such as the tag editor's add button.
    struct Case {
        const char* name;
        std::function<ListPtr()> show;
        // The row that ends the list; none: its last row or item.
        std::function<std::shared_ptr<ui::View>()> last = {};
    };
    // Outlive the case lambdas, since the tag editor's `last` reads the editor its `show` made.
    std::shared_ptr<ZVEditUserTagViewController> editor;
    std::shared_ptr<ZVChoiceParentViewController> choice;
    auto fellows = [&](long long uid, std::int64_t type) {
        auto list = push(3, std::make_shared<ZVFellowListViewController>(uid, type));
        return once([=] { return list->userRecommendList().size() == 20; }, list->tableView());
    };
    auto memberList = [&](long long uid) {
        auto list = push(3, std::make_shared<ZVMyMembershipListViewController>(uid));
        return once([=] { return list->memberships().size() == 20; }, list->tableView());
    };
    auto billboard = [&](long long type) {
        auto list = push(2, std::make_shared<ZVBillboardViewController>(type));
        return once([=] { return list->data().size() == 20; }, list->tableView());
    };
    // Index 0 is the tab shown on opening; any other index is tapped first.
    auto featuredGrid = [&](std::size_t index) {
        choice = featured();
        if (index > 0) {
            EXPECT_TRUE(window.tap(choice->buttons().at(index)));
        }
        window.advance(1);
        auto grid = choice->choices().at(index);
        return once([=] { return grid->data().size() == 20; }, grid->collectionView());
    };
    const Case cases[] = {
        {"follows-own", [&] { return fellows(7, 1); }},
        {"followers-own", [&] { return fellows(7, 2); }},
        {"follows-other", [&] { return fellows(8, 1); }},
        {"followers-other", [&] { return fellows(8, 2); }},
        {"members-own", [&] { return memberList(7); }},
        {"members-other", [&] { return memberList(8); }},
        {"tag-editor",
         [&] {
             // Kept so the `last` lambda can reach the editor's tag buttons; the list is category
             // 1's scroll view.
             editor = tagEditor();
             return editor->categoryScrollView(1);
         },
         [&] { return std::shared_ptr<ui::View>(editor->tagViewInfo()->tagButtons().back()); }},
        {"channel-page", [&] { return ListPtr(channelPage()->tableView()); }},
        {"comment-board",
         [&] {
             auto page = channelPage();
             EXPECT_TRUE(window.tap(page->rightButton()));
             window.advance(1);
             return ListPtr(page->commentViewController()->tableView());
         }},
        {"notifications",
         [&] {
             // Newest first, 20 down to 1.
             json notices = json::array();
             for (int i = 20; i >= 1; --i)
                 notices.push_back({{"content", "通知" + std::to_string(i)},
                                    {"timestamp", 1'700'000'000'000LL + i * 1000},
                                    {"type", 8},
                                    {"relatedId", 5},
                                    {"fromUid", 9},
                                    {"fromNickName", "小明"},
                                    {"mStatus", 0}});
             server.on("POST", "/notify/list", FixtureReply::json(ok({{"notifys", notices}})));
             auto list = push(0, std::make_shared<ZVSystemNotifyViewController>());
             return once([=] { return list->notifyList().size() == 20; }, list->tableView());
         }},
        {"ranking-popularity", [&] { return billboard(1); }},
        {"ranking-newcomers", [&] { return billboard(2); }},
        {"drafts",
         [&] {
             // Twelve drafts in the shared store; the fixture's destructor empties it.
             for (int i = 1; i <= 12; ++i) {
                 auto draft = std::make_shared<ZVRemix>();
                 draft->setTitle("草稿" + std::to_string(i));
                 ZVRemixManager::sharedInstance().replaceRemixDraft(draft);
             }
             auto list = push(3, std::make_shared<ZVDraftViewController>());
             return once([=] { return list->datas().size() == 12; }, list->tableView());
         }},
        {"membership-cards",
         [&] {
             // Each card expires a day from now (86,400,000 ms), so all ten are current.
             json cards = json::array();
             for (long long uid = 1; uid <= 10; ++uid)
                 cards.push_back({{"fromUid", 7},
                                  {"fromNickName", "阿七"},
                                  {"toUid", uid},
                                  {"toNickName", "主人" + std::to_string(uid)},
                                  {"no", uid + 100},
                                  {"status", 1},
                                  {"expireTime", foundation::nowMilliseconds() + 86'400'000}});
             server.on(
                 "POST", "/user/7/membershipCards",
                 FixtureReply::json(ok({{"list", cards}, {"context", "c1"}, {"hasMore", false}})));
             auto list = push(3, std::make_shared<ZVMyMembershipCardsViewController>());
             return once([=] { return list->cardList().size() == 10; }, list->tableView());
         }},
        {"featured-sets", [&] { return featuredGrid(0); }},
        {"featured-videos", [&] { return featuredGrid(1); }},
        {"photo-set-detail",
         [&] {
             auto detail = photoSet();
             return once([=] { return detail->photoList().size() == 40; },
                         detail->collectionViewPhotos());
         }},
        // Its cells act as a touch begins: dragged, the grid scrolls and
        // opens no preview.
        {"photo-picker",
         [&] {
             auto screen = picker();
             return ListPtr(screen ? screen->collectionView() : nullptr);
         }},
    };
    // One case; a failed check ends only its own case.
    auto check = [&](const Case& c) {
        auto list = c.show();
        ASSERT_TRUE(list);
        // Measured before the drag: the last row must rest within where the list was shown.
        const gfx::Rect shown = shownPart(*list);
        EXPECT_GT(list->contentSize().height, list->bounds().height());  // it scrolls
        const auto screen = window.visibleViewController();
        dragToEnd(*list);
        // Dragging must scroll, not tap: the visible screen stays the same.
        EXPECT_EQ(window.visibleViewController(), screen) << "a drag opened a screen";
        auto last = c.last ? c.last() : lastRow(*list);
        ASSERT_TRUE(last);
        const gfx::Rect row = last->convertRectToView(last->bounds(), nullptr);
        // Half a point of slack for fractional layout.
        EXPECT_GE(row.y(), shown.y() - 0.5);
        EXPECT_LE(row.maxY(), shown.maxY() + 0.5) << "the list shows down to " << shown.maxY();
        shoot(std::string("ends-") + c.name + ".png");
    };
    // `SCOPED_TRACE` names the case in each failure; `closeAll` returns to the tab roots before
    // the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
        closeAll();
    }
}

// Screens that size their list or scroll view from their view as it loads,
// before the navigation controller places it under the bar: the list follows
// the view, keeping its bottom margin, and ends inside the window.
TEST_F(ListScreenEndsTest, ListsSizedAtLoadFollowTheirScreenUnderTheBar) {
    struct Case {
        const char* name;
        std::function<ListPtr()> show;
        // E.g. profile: with its view's bottom at 667, its list should end at 642.
        double margin;  // between the list's bottom and its view's
    };
    const Case cases[] = {
        {"debug-settings",
         [&] {
             return ListPtr(push(3, std::make_shared<ZVDebugSettingViewController>())->tableView());
         },
         0},
        // Presented in its own navigation, as the screens that offer a membership do.
        {"buy-membership",
         [&] {
             // Presented rather than pushed, so no tab bar sits under it.
             auto buy = std::make_shared<ZVBuyMembershipViewController>(8, "阿八", 0);
             shell->presentViewController(std::make_shared<ZVBaseNavigationController>(buy), false);
             window.advance(1);
             return buy->backgroundScroll();
         },
         0},
        {"contacts",
         [&] { return ListPtr(push(3, std::make_shared<ZVContactViewController>())->tableView()); },
         0},
        {"profile",
         [&] { return ListPtr(push(3, std::make_shared<ZVProfileViewController>())->tableView()); },
         25},
        {"publish-photo-set",
         [&] {
             // With no assets the photo grid is empty, which checks only its frame.
             auto screen = std::make_shared<ZVPublishAlbumPhotoViewController>(
                 std::vector<av::LibraryAssetPtr>{});
             return ListPtr(push(3, screen)->collectionViewPhotos());
         },
         62},
        {"bless-history",
         [&] {
             return ListPtr(push(3, std::make_shared<ZVBlessListViewController>())->tableView());
         },
         20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = c.show();
        // The list must be in a view, since its bottom is measured against its superview's.
        ASSERT_TRUE(list && list->superview());
        EXPECT_NEAR(bottomInWindow(*list), bottomInWindow(*list->superview()) - c.margin, 0.5);
        // Whatever its margin, the list must not reach past the window's bottom.
        EXPECT_LE(bottomInWindow(*list), 667.5);
        // Whatever it holds can be dragged into sight.
        dragToEnd(*list);
        // After dragging, the content's end lies within the list's own bottom edge.
        EXPECT_LE(endInWindow(*list), bottomInWindow(*list) + 0.5);
        shoot(std::string("fits-") + c.name + ".png");
        closeAll();
    }
}

}  // namespace
