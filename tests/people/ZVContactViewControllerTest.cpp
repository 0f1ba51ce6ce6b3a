/*
 * Tests the contacts screen: recommended users paged by cursor through a pull-down header and a
 * pull-up footer, the pop-up menu's entries, the photo-library entry, relationship notifications
 * from cells, story editing callbacks, and replies that cross each other's pulls. ContactTest
 * makes the screen the root of a navigation controller; open() queues one first page and waits
 * until it was requested and the loading overlay has gone. StoryLog records what the story bus
 * tells its observers for the callback test. The table-driven tests pop back to the root after
 * each case so every case starts at the same depth.
 */
#include "people/ZVContactViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/ZVBaseNavigationController.h"
#include "messaging/screens/ZVPublishDetailViewController.h"
#include "messaging/screens/ZVPublishPictureViewController.h"
#include "people/UserRecommendServerModel.h"
#include "people/ZVContactCell.h"
#include "people/ZVContactSearchViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "story/Story.h"
#include "story/StoryListeners.h"
#include "story/StoryManager.h"
#include "story/StoryScene.h"
#include "tests/people/PeopleTestSupport.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"
#include "wallet/ZVPublishTicketViewController.h"

namespace {

using namespace peopletest;
using zvtest::FixtureReply;

// Each request to this path is counted by asked() and read by lastForm() and server.requests().
constexpr const char* kPath = "/user/recommendUsers";

// What the story observers heard, in order.
class StoryLog : public StoryDateListener, public EventUploadListener {
  public:
    void onLocalDeleteStory(const std::shared_ptr<Story>&) override { log.push_back("delete"); }
    void onLocalStoryChanged(const std::shared_ptr<Story>&) override { log.push_back("changed"); }
    void uploadStoryProgress(const std::shared_ptr<Story>&, float) override {
        // Progress can fire many times for one upload, so consecutive calls collapse into one
        // "upload" entry and the expected log does not depend on the step count.
        if (log.empty() || log.back() != "upload") log.push_back("upload");
    }
    std::vector<std::string> log;
};

// The contacts screen as the root of a navigation controller; its first
// page has more.
class ContactTest : public ScreenTest {
  protected:
    std::shared_ptr<ZVContactViewController> page = std::make_shared<ZVContactViewController>();
    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(page);

    // The default first page holds ids 1 to 20 with more to come and cursor c1. Each poll advances
    // the clock half a second so the overlay can hide; the wait ends once the single request was
    // made and no progress HUD is left on the table.
    void open(const std::string& firstPage = peopletest::page(range(1, 20), true, "c1")) {
        server.once("POST", kPath, FixtureReply::json(firstPage));
        show(nav);
        ASSERT_TRUE(until([&] {
            window->advance(0.5);
            return asked(kPath) == 1 && !ui::ProgressHUD::HUDForView(page->tableView());
        }));
    }
    // Builds a menu from the screen's own entries with the screen as delegate, shows it on the
    // navigation view at 360,64, then advances a second so its appearance finishes.
    std::shared_ptr<ZVPopMenuView> showMenu() {
        auto menu = std::make_shared<ZVPopMenuView>(page->menus());
        menu->setDelegate(std::static_pointer_cast<ZVPopMenuViewDelegate>(page));
        menu->showMenuOnView(nav->view(), {360, 64});
        window->advance(1);
        return menu;
    }
    std::size_t depth() { return nav->viewControllers().size(); }
};

TEST_F(ContactTest, PagesUnderTheHeaderAndAFailedPullUpKeepsListAndCursor) {
    // Three users with no more: three rows and a footer in its no-more state.
    open(peopletest::page(range(1, 3), false, "c1"));
    const auto form = lastForm(kPath);
    EXPECT_EQ(form.at("uid"), "42");
    EXPECT_EQ(form.at("size"), "20");
    EXPECT_EQ(form.count("context"), 0u);
    auto& table = *page->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 3);
    EXPECT_EQ(page->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->frame().height(), 100);
    auto header =
        std::dynamic_pointer_cast<ui::Label>(page->tableViewViewForHeaderInSection(table, 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), "    热门推荐");
    EXPECT_EQ(page->tableViewHeightForHeaderInSection(table, 0), 34);

    // A pull-down whose page has more makes the footer usable again.
    server.once("POST", kPath, FixtureReply::json(peopletest::page(range(21, 40), true, "c2")));
    // A pull-down sends no context and replaces the three rows with the twenty of the new page.
    page->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(until([&] {
        window->advance(0.2);
        return page->context() == "c2";
    }));
    EXPECT_EQ(lastForm(kPath).count("context"), 0u);
    EXPECT_EQ(page->userRecommendList().size(), 20u);
    EXPECT_EQ(page->refreshFooter()->state(), ui::RefreshState::Idle);
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());

    // A failed pull-up: list and cursor stay, the next pull-up asks again.
    server.once("POST", kPath, FixtureReply::json(feedtest::errorReply(-1, "失败")));
    // Replies are taken in order: the first loadMoreData gets the error, the second gets id 41.
    server.once("POST", kPath, FixtureReply::json(peopletest::page({41}, true, "c3")));
    page->loadMoreData();
    // Three requests by then: the opening, the pull-down and the failed pull-up.
    ASSERT_TRUE(until([&] { return asked(kPath) == 3; }));
    page->loadMoreData();
    ASSERT_TRUE(until([&] { return page->userRecommendList().size() == 21; }));
    const auto asks = server.requests(kPath);
    EXPECT_EQ(asks[2].form.at("context"), "c2");
    // Entries 2 and 3 are the two pull-ups; both sent c2, so the failure left the cursor where it
    // was.
    EXPECT_EQ(asks[3].form.at("context"), "c2");
    EXPECT_EQ(page->context(), "c3");

    // A tap opens the user.
    window->advance(1);
    auto cell = table.cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(window->tap(cell));
    window->advance(1);
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->topViewController());
    ASSERT_TRUE(home);
    // Row 1 after the pull-down is uid 22, since that page held ids 21 to 40.
    EXPECT_EQ(home->uid(), 22);
}

TEST_F(ContactTest, AnEmptyFirstPageLeavesTheHeaderAndNoOverlay) {
    // An empty page with no more; open() already waits for the HUD to go, so the table is empty
    // and free of the overlay.
    open(peopletest::page({}, false));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(page->tableView()));
}

TEST_F(ContactTest, MenuEntriesOpenTheirScreens) {
    open();
    shoot("contacts.png");
    auto menu = showMenu();
    shoot("contacts-menu.png");
    // The first menu only serves the screenshot and is removed before the cases.
    menu->removeFromSuperview();
    struct Case {
        long index;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> pushed;  // none: stays
    };
    // A null pushed means the entry pushes nothing and depth stays 1; otherwise the check inspects
    // the screen pushed on top.
    const Case cases[] = {
        {0, nullptr},
        {2,
         [](auto top) { return !!std::dynamic_pointer_cast<ZVPublishTicketViewController>(top); }},
        {3, nullptr},
        {4,
         [](auto top) {
             auto detail = std::dynamic_pointer_cast<ZVPublishDetailViewController>(top);
             // The detail screen must carry no container event.
             return detail && !detail->containerEvent();
         }},
        {5,
         [](auto top) { return !!std::dynamic_pointer_cast<ZVContactSearchViewController>(top); }},
        {9, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto shown = showMenu();
        ASSERT_TRUE(shown->superview());
        // The selection is sent straight to the screen's delegate method; the menu must leave its
        // superview as a result.
        page->popMenuViewDidSelectedMenuAtIndex(*shown, c.index);
        EXPECT_FALSE(shown->superview());
        // Checked as pushed: the detail screen leaves by itself once it
        // appears without an event.
        EXPECT_EQ(depth(), c.pushed ? 2u : 1u);
        if (c.pushed) {
            EXPECT_TRUE(c.pushed(nav->topViewController()));
        }
        // Advancing before and after the pop lets the push and pop, and the detail screen's own
        // exit, finish before the next case.
        window->advance(1);
        nav->popToRootViewController(false);
        window->advance(1);
    }
}

TEST_F(ContactTest, ThePhotoEntryPushesThePictureScreenWithTheLibraryPicture) {
    setSetting("device_photo_library", "1");
    // A 300 by 200 PNG is written into the picker's library directory, so the image handed to pick
    // is read back from that file.
    const auto library = ui::ImagePickerController::photoLibraryDirectory();
    std::filesystem::create_directories(library);
    auto picture = gfx::Image::withColor(gfx::Color::rgba(0.2, 0.5, 0.8), {300, 200});
    ASSERT_TRUE(picture->writePng((library / "beach.png").string()));
    open();

    // Each round opens menu entry 1 and checks its sheet lists three buttons in a fixed order; the
    // loop ends on the library choice, so the picker checked after it comes from that choice.
    for (const char* choice : {"拍照", "取消", "从相册中选取"}) {
        SCOPED_TRACE(choice);
        auto menu = showMenu();
        page->popMenuViewDidSelectedMenuAtIndex(*menu, 1);
        window->advance(1);
        auto sheet = window->visibleAlert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"拍照", "从相册中选取", "取消"}));
        ASSERT_TRUE(window->tapText(choice));
        window->advance(1);
    }
    auto picker =
        std::dynamic_pointer_cast<ui::ImagePickerController>(nav->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerController::SourceType::PhotoLibrary);
    // The picker is limited to images.
    EXPECT_EQ(picker->mediaTypes(), std::vector<std::string>{"public.image"});
    auto picked = gfx::Image::fromFile((library / "beach.png").string());
    // Picking dismisses the picker and pushes the picture screen holding that same image object
    // and no delegate.
    picker->pick(picked);
    window->advance(1);
    EXPECT_FALSE(nav->presentedViewController());
    auto publish =
        std::dynamic_pointer_cast<ZVPublishPictureViewController>(nav->topViewController());
    ASSERT_TRUE(publish);
    EXPECT_EQ(publish->imagePicked(), picked);
    EXPECT_FALSE(publish->delegate());
}

// A notification sent by a cell outside the table changes nothing, even though it shows the same
// user; only the table's own cell at row 2 updates that user's relationship.
TEST_F(ContactTest, OnlyThisTablesRowsUpdateTheirRelationship) {
    open();
    auto& table = *page->tableView();
    auto ours = std::dynamic_pointer_cast<ZVContactCell>(table.cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(ours);
    auto other = std::make_shared<ZVContactCell>();
    // Filling the outside cell from the same model leaves the sending cell as the only difference.
    other->updateCellByUserRecommendServerModel(page->userRecommendList()[2]);
    auto& centre = foundation::NotificationCenter::defaultCenter();
    centre.post(ZVContactCell::kRelationshipNotification, other, {{"relationship", 2LL}});
    // The outside cell's value 2 was not applied; the field stays unset.
    EXPECT_FALSE(page->userRecommendList()[2]->relationship);
    centre.post(ZVContactCell::kRelationshipNotification, ours, {{"relationship", 1LL}});
    EXPECT_EQ(page->userRecommendList()[2]->relationship, 1);
}

TEST_F(ContactTest, StoryCallbacks) {
    open();
    auto listener = std::make_shared<StoryLog>();
    zvbus::registerObserver<StoryDateListener>(listener);
    zvbus::registerObserver<EventUploadListener>(listener);
    auto& stories = StoryManager::sharedStoryManager();
    // make builds the story, call is the screen method under test, heard is the exact log
    // expected, deleteAsked says whether a delete request must reach the server, and popped
    // whether the pushed screen is gone afterwards.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Story>()> make;
        void (ZVContactViewController::*call)(const std::shared_ptr<Story>&);
        std::vector<std::string> heard;
        bool deleteAsked;
        bool popped;
    };
    // A story with one scene, so it does not count as empty.
    auto withScene = [] {
        auto story = std::make_shared<Story>();
        story->scenes.push_back(std::make_shared<StoryScene>());
        return story;
    };
    // Traced: a story with scenes is reported changed; one without scenes but with server id 77
    // sends a delete with eventId 77 and logs nothing; a local empty story, finished or deleted,
    // logs delete; an upload logs changed then upload and pops back to the root.
    const Case cases[] = {
        {"finished with scenes",
         withScene,
         &ZVContactViewController::storyEditFinished,
         {"changed"},
         false,
         false},
        {"finished without scenes, on the server",
         [] { return Story::initWithStoryId(77); },
         &ZVContactViewController::storyEditFinished,
         {},
         true,
         false},
        {"finished without scenes, local",
         [&] { return stories.newStory(); },
         &ZVContactViewController::storyEditFinished,
         {"delete"},
         false,
         false},
        {"deleted, local",
         [&] { return stories.newStory(); },
         &ZVContactViewController::storyEditDelete,
         {"delete"},
         false,
         false},
        {"uploaded",
         withScene,
         &ZVContactViewController::storyUpload,
         {"changed", "upload"},
         false,
         true},
    };
    // A standing success reply for every delete request the cases may send.
    server.on("POST", "/event/delete", FixtureReply::json(feedtest::okReply(json::object())));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain screen is pushed on top, so a pop shows as depth falling from 2 to 1.
        nav->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
        window->runUntilIdle();
        auto story = c.make();
        // Settling before clearing the log and reading the delete count keeps anything from the
        // story's creation out of the case's results.
        settle();
        listener->log.clear();
        const auto deletes = asked("/event/delete");
        ((*page).*c.call)(story);
        if (c.deleteAsked) {
            ASSERT_TRUE(until([&] { return asked("/event/delete") > deletes; }));
        }
        // Waits for at least the expected entries, then advances a second so any extra entry would
        // fail the exact comparison.
        ASSERT_TRUE(until([&] { return listener->log.size() >= c.heard.size(); }));
        window->advance(1);
        EXPECT_EQ(listener->log, c.heard);
        if (c.deleteAsked) {
            EXPECT_EQ(lastForm("/event/delete").at("eventId"), "77");
        } else {
            EXPECT_EQ(asked("/event/delete"), deletes);
        }
        const auto queue = stories.unDeliveredStorys();
        // Where the story was deleted locally it must also be gone from the undelivered queue.
        if (c.heard == std::vector<std::string>{"delete"}) {
            EXPECT_EQ(std::count(queue.begin(), queue.end(), story), 0);
        }
        EXPECT_EQ(depth(), c.popped ? 1u : 2u);
        nav->popToRootViewController(false);
        window->runUntilIdle();
    }
}

// Pulls that cross the opening page, each other and a repeated page leave
// each recommended user once, in the server's order.
TEST_F(ContactTest, AnswersThatCrossPullsLeaveEveryUserOnce) {
    // The server's list that servePages answers from, page by page, by cursor.
    zvtest::PagedServerList users;
    servePages(server, kPath, users);
    std::shared_ptr<ZVContactViewController> screen;
    zvtest::PagedScreenDriver driver;
    // Each ordering run opens a fresh screen in a new navigation controller; close drops the
    // window and the screen so the next run starts clean.
    driver.open = [&] {
        screen = std::make_shared<ZVContactViewController>();
        show(std::make_shared<ZVBaseNavigationController>(screen));
    };
    driver.close = [&] {
        window.reset();
        screen.reset();
    };
    // Hands over getters for header and footer, a clock step, the screen's loading flag and the
    // table.
    zvtest::drivePulls(
        driver,
        {[&] { return screen->refreshHeader().get(); },
         [&] { return screen->refreshFooter().get(); }, [&](double s) { window->advance(s); },
         [&] { return screen->pages().loading(); }, [&] { return screen->tableView(); }});
    // A second route to the next page, besides pulling the footer.
    driver.askNextPageAgain = [&] { screen->loadMoreData(); };
    driver.shown = [&] { return shownUids(*screen->tableView()); };
    driver.rows = [&] { return screen->tableView()->numberOfRowsInSection(0); };
    driver.updateError = [&] { return screen->tableView()->lastUpdateError(); };
    // The run compares shown uids and row counts with the server's list and reads the table's last
    // update error through these callbacks.
    zvtest::runEveryPagingOrder(users, server, driver);
}

}  // namespace
