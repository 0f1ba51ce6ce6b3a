// The greeting-call history and its preview against the fixture server:
// paging, rows by type, the preview's addresses and page, sharing and
// deleting.
#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVHelp.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/kits/share/ShareService.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WebView.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/Alerts.h"
#include "platform/ui/testing/TestWindow.h"
#include "story/BlessHtmlViewController.h"
#include "story/StoryCoverInfoServerModle.h"
#include "story/ZVBlessListCell.h"
#include "story/ZVBlessListViewController.h"
#include "tests/story/StoryTestSupport.h"
#include "tests/ui/PullPagingDriver.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/ZVRefreshFooter.h"

namespace {

using storytest::json;

// Creation time in milliseconds, shared by the events built here, so each row's time label can be
// compared with ZVHelp::dateFormatMillSeconds(kCreated).
constexpr long long kCreated = 1'700'000'000'000;

// Builds one event as the list endpoint returns it. When no title is given the key is left out
// entirely, which differs from an empty title; the row test checks both cases.
json event(long long id, long long type, std::optional<std::string> title = std::nullopt) {
    json e = {{"id", id}, {"type", type}, {"createTime", kCreated}};
    if (title) e["title"] = *title;
    return e;
}

// Wraps events in a page body. The content key carries the cursor that the list sends back as
// context on its next request, and it is omitted when next is empty. For example, page(..., "c2",
// true) leaves the screen's context at c2 with more to load.
json page(json events, std::optional<std::string> next, bool hasMore) {
    json data = {{"events", std::move(events)}, {"hasMore", hasMore}};
    if (next) data["content"] = *next;
    return data;
}

// Extends StoryTest with a test window holding a plain root screen, in which the greeting list is
// presented inside its navigation controller. Helpers reach the table's rows and open previews by
// selecting a row.
class ZVBlessScreensTest : public storytest::StoryTest {
  protected:
    // Each test starts with no recorded alerts and a share handler that answers 200 to every post.
    // Analytics are cleared, static pages are served from the fixture server, and any /avatar/
    // path returns a 40 by 40 red PNG, so a share has an image to attach.
    ZVBlessScreensTest() {
        ui::testing::clearShownAlerts();
        kits::ShareService::shared().reset();
        kits::ShareService::shared().setShareHandler([](const auto&) { return 200; });
        kits::Analytics::shared().reset();
        setSetting("static_page_host", server.hostAndPort());
        server.handle("GET", "/avatar/", [](const zvtest::FixtureRequest&) {
            auto png = gfx::Image::withColor(gfx::Color::red(), {40, 40})->pngData();
            return zvtest::FixtureReply::text(std::string(png->begin(), png->end()), "image/png");
        });
        // The list is presented over this plain root, so dismissing it can be checked through the
        // window's presentedViewController.
        root = std::make_shared<zvtest::PlainScreen>();
        window = std::make_unique<ui::testing::TestWindow>(root);
    }
    // The share service is shared across tests, so its handler and recorded posts are cleared at
    // teardown as well.
    ~ZVBlessScreensTest() override { kits::ShareService::shared().reset(); }

    // Works like signIn but also sets a nick name and an avatar address, which the share texts and
    // the share image depend on; nullopt leaves either unset.
    void signInAs(std::optional<std::string> nickName, std::optional<std::string> avatarUrl) {
        auto me = std::make_shared<UserInfo>();
        me->uid = storytest::kMyUid;
        me->token = storytest::kMyToken;
        me->nickName = std::move(nickName);
        me->avatarUrl = std::move(avatarUrl);
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
        settle();
    }

    // Presents the list in its navigation controller and waits for the
    // `pages`-th page request to be answered.
    ZVBlessListViewController& present() {
        // The list and its navigation controller are kept in the fixture, so row, rows and openRow
        // can still reach them after this returns.
        list = std::make_shared<ZVBlessListViewController>();
        nav = std::make_shared<ZVBaseNavigationController>(list);
        root->presentViewController(nav, false);
        window->runUntilIdle();
        awaitPages(1);
        return *list;
    }
    // Waits until at least count page requests have reached the server, then pumps so the last
    // answer is applied to the screen. A timeout fails the test through ASSERT_TRUE.
    void awaitPages(std::size_t count) {
        ASSERT_TRUE(
            waitFor([&] { return server.requests("/event/publishedBlessings").size() >= count; }));
        pump();
    }
    void pump() {
        foundation::DispatchQueue::global().drain();
        // The predicate never holds, so this always waits out the full 0.2 span of manual time.
        // The window then advances half a second so animations and overlays finish.
        time.waitFor([] { return false; }, 0.2);
        window->advance(0.5);
    }
    // Asks the table for the cell at row i of section 0. The cast yields null if that cell is not
    // a ZVBlessListCell.
    std::shared_ptr<ZVBlessListCell> row(long i) {
        return std::dynamic_pointer_cast<ZVBlessListCell>(
            list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(i, 0)));
    }
    long rows() { return list->tableView()->numberOfRowsInSection(0); }
    std::shared_ptr<BlessHtmlViewController> openRow(long i) {
        // Selects the row through the list's own delegate method and advances past the push
        // animation. It returns the top controller, or null if that is not a preview.
        list->tableViewDidSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(i, 0));
        window->advance(1);
        return std::dynamic_pointer_cast<BlessHtmlViewController>(nav->viewControllers().back());
    }
    void shoot(const std::string& name) {
        // Pending layout finishes before the capture, and the image is written under the test
        // home's shots folder.
        window->runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window->window(), path.string())) << path;
    }

    zvtest::NamedImages images;
    std::shared_ptr<zvtest::PlainScreen> root;
    std::unique_ptr<ui::testing::TestWindow> window;
    std::shared_ptr<ZVBlessListViewController> list;
    std::shared_ptr<ZVBaseNavigationController> nav;
};

// The first request carries uid 42, size 20 and no context, and its answer gives two rows and
// cursor c2 with more to load. A 500 on the second page keeps both rows and the cursor. The third
// request still sends c2, appends the titled event as row 2 and, because hasMore is false, puts
// the footer in NoMoreData.
TEST_F(ZVBlessScreensTest, PagesFollowTheReturnedContextAndAFailedPageKeepsTheList) {
    serve("POST", "/event/publishedBlessings",
          page({event(1, 6), event(2, 7)}, std::string("c2"), true));
    auto& screen = present();
    EXPECT_EQ(screen.title(), "我的拜年历史");
    auto first = server.requests("/event/publishedBlessings").front().form;
    EXPECT_EQ(first["uid"], "42");
    EXPECT_EQ(first["size"], "20");
    EXPECT_EQ(first.count("context") ? first["context"] : "", "");
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(screen.context(), "c2");
    EXPECT_NE(screen.footer()->state(), ui::RefreshState::NoMoreData);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen.tableView()));
    shoot("bless_list.png");

    serveError("POST", "/event/publishedBlessings", 500, "忙");
    screen.loadMoreData();
    awaitPages(2);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(screen.context(), "c2");

    serve("POST", "/event/publishedBlessings", page({event(3, 5, "全家福")}, std::nullopt, false));
    // This time the load starts through the footer, the path a user's pull takes, rather than
    // through loadMoreData.
    screen.footer()->beginRefreshing();
    window->advance(0.5);
    awaitPages(3);
    EXPECT_EQ(server.requests("/event/publishedBlessings").back().form["context"], "c2");
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(row(2)->labelNickname()->text(), "全家福");
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::NoMoreData);

    // "取消" leaves the screen.
    ASSERT_TRUE(window->tapText("取消"));
    window->advance(1);
    EXPECT_FALSE(window->presentedViewController());
}

// The first page is held back until user 43 has signed in. Once it is released, the list applies
// nothing from it: no rows and no context, though its loading overlay still goes away.
TEST_F(ZVBlessScreensTest, APageAnsweredAfterAnotherUserSignedInIsDropped) {
    zvtest::FixtureReply stalled =
        zvtest::FixtureReply::json(storytest::okReply(page({event(1, 6)}, "c2", true)));
    // With stall set, the server does not answer until releaseStalled is called.
    stalled.stall = true;
    server.on("POST", "/event/publishedBlessings", stalled);
    auto& screen = present();
    signIn(43, "tok-43");
    server.releaseStalled();
    // The overlay fades out on the manual clock once the answer is applied.
    ASSERT_TRUE(waitFor([&] {
        window->advance(0.1);
        return !ui::ProgressHUD::HUDForView(screen.tableView());
    }));
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(screen.context());
}

// The list opens with a next page of no cursor: a pull-up while it is out
// asks the first page too, and answers that cross leave each event once,
// in the server's order.
TEST_F(ZVBlessScreensTest, AnswersThatCrossPullsLeaveEveryEventOnce) {
    zvtest::PagedServerList events;
    // Passes each request's context to PagedServerList and turns the ids, next cursor and hasMore
    // that it picks into a page of type 1 events.
    server.handle("POST", "/event/publishedBlessings", [&](const zvtest::FixtureRequest& request) {
        return events.answer(zvtest::formContext(request), [](const auto& p) {
            json list = json::array();
            for (auto id : p.ids) list.push_back(event(id, 1));
            return zvtest::FixtureReply::json(storytest::okReply(page(list, p.next, p.hasMore)));
        });
    });
    // The driver gets closures to open and close the screen, pull through the footer, tell whether
    // a page is loading, ask for the next page again, and read the shown ids, the row count and
    // the table's last update error. runEveryPagingOrder then plays each ordering through them.
    zvtest::PagedScreenDriver driver;
    driver.open = [&] {
        list = std::make_shared<ZVBlessListViewController>();
        nav = std::make_shared<ZVBaseNavigationController>(list);
        root->presentViewController(nav, false);
        window->runUntilIdle();
    };
    driver.close = [&] {
        root->dismissViewController(false);
        window->runUntilIdle();
        list.reset();
    };
    zvtest::drivePulls(driver, {{},
                                [&] { return list->footer().get(); },
                                [&](double s) { window->advance(s); },
                                [&] { return list->pages().loading(); },
                                [&] { return list->tableView(); }});
    driver.askNextPageAgain = [&] { list->loadMoreData(); };
    driver.shown = [&] {
        std::vector<long long> ids;
        // An event without sid shows as -1, so a missing id still appears in the compared list.
        for (const auto& e : list->blessList()) ids.push_back(e->sid.value_or(-1));
        return ids;
    };
    driver.rows = [&] { return rows(); };
    driver.updateError = [&] { return list->tableView()->lastUpdateError(); };
    zvtest::runEveryPagingOrder(events, server, driver);
}

// One page holds one event per case. Each row must show the event id, the title or the type's
// default text, the formatted creation time and the type's icon. Type 5 falls back to its default
// text for both an empty and a missing title, and type 3 gets no icon.
TEST_F(ZVBlessScreensTest, RowsShowTheTypesIconTextAndTime) {
    struct Case {
        json event;
        const char* icon;  // empty: none
        const char* text;
    };
    const Case cases[] = {
        {event(1, 5, "一起拜年"), "publish_newyear_list_bless_group", "一起拜年"},
        {event(2, 5, ""), "publish_newyear_list_bless_group", "组团拜年电话"},
        {event(3, 5), "publish_newyear_list_bless_group", "组团拜年电话"},
        {event(4, 6), "publish_newyear_list_bless", "拜年电话"},
        {event(5, 7), "publish_newyear_list_bless_video", "视频电话"},
        {event(6, 3), "", "其它"},
    };
    json events = json::array();
    for (const auto& c : cases) events.push_back(c.event);
    serve("POST", "/event/publishedBlessings", page(events, std::nullopt, false));
    present();
    ASSERT_EQ(rows(), static_cast<long>(std::size(cases)));
    for (long i = 0; i < rows(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        auto cell = row(i);
        EXPECT_EQ(cell->sid(), c.event["id"].get<long long>());
        EXPECT_EQ(cell->labelNickname()->text(), c.text);
        EXPECT_EQ(cell->labelCreateTime()->text(), ZVHelp::dateFormatMillSeconds(kCreated));
        auto icon = cell->imageViewHead()->image();
        // An empty icon name means the row must have no image; otherwise its PNG bytes must equal
        // those of the named asset.
        if (*c.icon) {
            ASSERT_TRUE(icon);
            EXPECT_EQ(*icon->pngData(), *gfx::Image::named(c.icon)->pngData());
        } else {
            EXPECT_FALSE(icon);
        }
    }
}

// Every date fits its 60 points whole, the year of another year included.
TEST_F(ZVBlessScreensTest, RowDatesAreNeverCut) {
    // Manual time is in seconds, and multiplying by 1000 gives the millisecond scale of
    // createTime. The three dates are kCreated, ten minutes ago (600,000 ms) and two days ago (2 ×
    // 86,400,000 ms), and each doubles as the event id.
    const long long now = static_cast<long long>(time.now() * 1000);
    json events = json::array();
    for (const long long created : {kCreated, now - 600'000, now - 2 * 86'400'000LL})
        events.push_back({{"id", created}, {"type", 6}, {"createTime", created}});
    serve("POST", "/event/publishedBlessings", page(events, std::nullopt, false));
    present();
    ASSERT_EQ(rows(), 3);
    for (long i = 0; i < rows(); ++i) {
        auto label = row(i)->labelCreateTime();
        SCOPED_TRACE(label->text());
        // Laying the text out in the label's own bounds must neither truncate it nor need more
        // width than the label has.
        EXPECT_FALSE(label->layoutInRect(label->bounds()).isTruncated());
        EXPECT_LE(label->layoutInRect(label->bounds()).size().width, label->bounds().width());
    }
    EXPECT_NE(row(0)->labelCreateTime()->text().find("2023-11"), std::string::npos);
    shoot("bless_list_dates.png");
}

// Each type opens a preview with its own title, and type 9 has none. The page and share addresses
// sit on the static page host and carry eventId and eventType. Ids are 100 plus the type, so the
// first row is event 105 of type 5.
TEST_F(ZVBlessScreensTest, ARowOpensItsPreviewWithTitleAndAddressesByType) {
    struct Case {
        long long type;
        const char* title;
    };
    const Case cases[] = {
        {5, "预览组团拜年电话"}, {6, "预览拜年电话"}, {7, "预览视频电话"}, {9, ""}};
    json events = json::array();
    for (const auto& c : cases) events.push_back(event(100 + c.type, c.type, "团"));
    serve("POST", "/event/publishedBlessings", page(events, std::nullopt, false));
    server.on("GET", "/event4client/index.html",
              zvtest::FixtureReply::text(
                  "<html><head><title>新年好</title></head><body><p>拜年啦</p></body></html>",
                  "text/html"));
    present();
    for (long i = 0; i < static_cast<long>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        auto preview = openRow(i);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->title(), c.title);
        const std::string query =
            "?eventId=" + std::to_string(100 + c.type) + "&eventType=" + std::to_string(c.type);
        const std::string host = "http://" + server.hostAndPort();
        EXPECT_EQ(preview->url(), host + "/event4client/index.html" + query);
        EXPECT_EQ(preview->shareUrl(), host + "/eventshare/index.html" + query);
        // Only the first preview waits for the web view to load the served page, then checks that
        // the page request carried eventId 105.
        if (i == 0) {
            ASSERT_TRUE(waitFor([&] {
                return preview->webView()->pageText().find("新年好") != std::string::npos;
            }));
            EXPECT_EQ(server.requests("/event4client/index.html").back().queryItems.at("eventId"),
                      "105");
            shoot("bless_preview.png");
        }
        // Returns to the list before the next row is opened.
        nav->popViewController(false);
        window->advance(1);
    }
}

// The share title and content depend on the type and on whether the user has a nick name, and a
// share is made only when there is an avatar address. Each case signs in again, resets sharing and
// analytics, pushes a preview for event 77 and taps the sheet button tagged 2.
TEST_F(ZVBlessScreensTest, SharingCarriesTheTextsOfTheTypeOnlyWithAnAvatar) {
    struct Case {
        long long type;
        std::optional<std::string> nickName;
        std::string title, content;
    };
    const std::vector<Case> cases = {
        {5, "阿明", "#组团祝福#团圆", "已参与：阿明"},
        {5, "", "#组团祝福#团圆", "已参与："},
        {6, "阿明", "阿明 给你打电话啦", "群发易得，亲口拜年才是真爱，接听免费哟~"},
        {6, std::nullopt, "给你打电话啦", "群发易得，亲口拜年才是真爱，接听免费哟~"},
        {7, "阿明", "阿明 给你发来视频通话", "给你发来视频通话"},
        {7, "", "刷脸~刷脸~刷脸~", "给你发来视频通话"},
        {9, "阿明", "", ""},
    };
    serve("POST", "/event/publishedBlessings", page(json::array(), std::nullopt, false));
    present();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.nickName.value_or("(none)"));
        // Every case in the loop has an avatar on the fixture server, so each post must carry an
        // image.
        signInAs(c.nickName, server.url("/avatar/42.png"));
        kits::ShareService::shared().reset();
        kits::ShareService::shared().setShareHandler([](const auto&) { return 200; });
        kits::Analytics::shared().reset();
        auto preview = std::make_shared<BlessHtmlViewController>(77, c.type, "团圆");
        nav->pushViewController(preview, false);
        window->advance(1);
        ASSERT_TRUE(window->tapText("分享"));
        window->advance(1);
        ASSERT_TRUE(preview->shareActivity());
        EXPECT_TRUE(window->viewWithText("分享到"));
        EXPECT_TRUE(window->viewWithText("微信朋友圈"));
        EXPECT_TRUE(window->viewWithText("删除"));
        ASSERT_TRUE(window->tap(preview->shareActivity()->backGroundView()->viewWithTag(2)));
        // The post is made asynchronously after the tap, hence the wait before reading it.
        ASSERT_TRUE(waitFor([] { return !kits::ShareService::shared().posts().empty(); }));
        const auto post = kits::ShareService::shared().posts().back();
        EXPECT_EQ(post.content, c.content);
        ASSERT_TRUE(post.message);
        EXPECT_EQ(post.message->title, c.title);
        EXPECT_EQ(post.message->url, preview->shareUrl());
        EXPECT_TRUE(post.image);
        // The first analytics event must carry from set to bless.
        EXPECT_EQ(kits::Analytics::shared().events().at(0).attributes.at("from"), "bless");
        nav->popToRootViewController(false);
        window->advance(1);
    }

    // No avatar address: nothing is shared.
    signInAs("阿明", std::nullopt);
    kits::ShareService::shared().reset();
    auto preview = std::make_shared<BlessHtmlViewController>(77, 6, std::nullopt);
    nav->pushViewController(preview, false);
    window->advance(1);
    // Here the sheet is opened and button 1 is clicked through the controller's methods rather
    // than by taps. After pumping, no post has been made.
    preview->showShareSheet();
    preview->didClickOnShareButton(1);
    pump();
    EXPECT_TRUE(kits::ShareService::shared().posts().empty());
}

// A delete request goes out only for a nonzero event id, and the preview leaves only when the
// server accepts it. Each case pushes a plain screen and then the preview, so the stack holds
// three controllers. An accepted delete leaves one, the list, which shows it pops to the root
// rather than back one level.
TEST_F(ZVBlessScreensTest, DeletingAfterConfirmingPopsToTheListOnlyOnSuccess) {
    struct Case {
        const char* name;
        std::optional<long long> eventId;
        bool serverAccepts;
        bool sent, popped;
    };
    const Case cases[] = {
        {"accepted", 77, true, true, true},
        {"refused", 77, false, true, false},
        {"id 0", 0, true, false, false},
        {"no id", std::nullopt, true, false, false},
    };
    serve("POST", "/event/publishedBlessings", page(json::array(), std::nullopt, false));
    present();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.serverAccepts)
            serve("POST", "/event/delete", nullptr);
        else
            serveError("POST", "/event/delete", 500, "删除失败");
        const std::size_t before = server.requests("/event/delete").size();
        auto preview = std::make_shared<BlessHtmlViewController>(c.eventId, 6, std::nullopt);
        nav->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
        nav->pushViewController(preview, false);
        window->advance(1);
        // Alerts recorded by earlier cases are cleared before this case's confirmation is looked
        // for.
        ui::testing::clearShownAlerts();
        preview->showShareSheet();
        window->advance(1);
        ASSERT_TRUE(window->tapText("删除"));
        window->advance(1);
        auto confirm = window->visibleAlert();
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->title, "确定要删除？");
        EXPECT_EQ(confirm->message, "");
        EXPECT_EQ(confirm->buttonTitles, (std::vector<std::string>{"取消", "确定"}));
        // Button 1 is the confirm button, after the cancel button at index 0.
        confirm->pressButton(1);
        if (c.sent) {
            ASSERT_TRUE(waitFor([&] { return server.requests("/event/delete").size() > before; }));
            const auto request = server.requests("/event/delete").back();
            // The request must be signed over every key but eventJson and carry the user's uid and
            // token and event id 77.
            EXPECT_TRUE(signedRight(request));
            EXPECT_EQ(request.form.at("uid"), "42");
            EXPECT_EQ(request.form.at("token"), storytest::kMyToken);
            EXPECT_EQ(request.form.at("eventId"), "77");
        }
        pump();
        // Counted against the size before the case, so a case that should send nothing fails if
        // any request arrives.
        EXPECT_EQ(server.requests("/event/delete").size(), before + (c.sent ? 1 : 0));
        EXPECT_EQ(nav->viewControllers().size(), c.popped ? 1u : 3u);
        // The stack goes back to the list for the next case, whether or not the preview popped.
        nav->popToRootViewController(false);
        window->advance(1);
    }
}

}  // namespace
