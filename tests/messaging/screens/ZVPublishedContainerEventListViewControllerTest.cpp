// The published events list against the signed-in messaging core and the
// fixture server: rows from the core, history paging, titles and pictures by
// kind, send states and retry, deleting, opening and the new-like mark.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "messaging/ZVMessageKinds.h"
#include "messaging/screens/ZVPublishDetailViewController.h"
#include "messaging/screens/ZVPublishedContainerEventListViewController.h"
#include "messaging/screens/ZVPublishedContainerTableViewCell.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "tests/messaging/screens/PublishedEventsTestSupport.h"
#include "tests/support/MainTurnMeter.h"
#include "tests/support/RawSqliteFile.h"
#include "ui/QJLabel.h"
#include "ui/ZVRefreshFooter.h"

namespace zv_published_container_event_list_view_controller_test {

using eventstest::EventPtr;
using eventstest::json;
using List = ZVPublishedContainerEventListViewController;
using Row = ZVPublishedContainerTableViewCell;

class ZVPublishedContainerEventListViewControllerTest : public eventstest::EventScreensTest {
  protected:
    // Replaces any earlier screen with a new one and shows it. The returned reference stays valid
    // while `list` holds the shared pointer, so a test can keep `screen` across later helper
    // calls.
    List& open() {
        list = std::make_shared<List>();
        show(list);
        return *list;
    }
    // Counts rows in section 0, the only section these tests read.
    long rows() { return list->tableView()->numberOfRowsInSection(0); }
    // Asks the table view for the cell at row i and casts it to the published row type; the result
    // is null when the cell is of another type.
    std::shared_ptr<Row> row(long i) {
        return std::dynamic_pointer_cast<Row>(
            list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(i, 0)));
    }
    // Counts the history requests the server has logged so far; callers compare it with a count
    // taken before an action.
    std::size_t historyRequests() { return server.requests("/event/listByPage4Client").size(); }
    // Queues a single reply for the next history POST, with the messages and the hasMore flag
    // inside the ok envelope.
    void serveHistory(const json& messages, bool hasMore) {
        server.once("POST", "/event/listByPage4Client",
                    zvtest::FixtureReply::json(
                        msgtest::okReply({{"messages", messages}, {"hasMore", hasMore}})));
    }
    // A pull at the end of the list; the page is asked for.
    void startPull() {
        // Taken before the footer starts, so the wait below needs one new request and is not met
        // by an earlier one.
        const std::size_t before = historyRequests();
        list->footer()->beginRefreshing();
        // Moves the window clock half a second so the footer's refresh action gets to run.
        window->advance(0.5);
        ASSERT_TRUE(waitForRequest("/event/listByPage4Client", before + 1));
    }
    // A page has landed once the footer leaves Refreshing, whether it goes to Idle or to
    // NoMoreData.
    bool pageLanded() const { return list->footer()->state() != ui::RefreshState::Refreshing; }
    // A pull at the end of the list, answered and stored.
    void pull() {
        startPull();
        ASSERT_TRUE(waitFor([&] { return pageLanded(); }));
        // Lets the main queue apply the stored rows after the footer settles.
        pump();
    }
    // Calls the table's commit-editing delegate method directly with the Delete style for row i,
    // as a swipe-to-delete would.
    void deleteRow(long i) {
        list->tableViewCommitEditingStyleForRowAtIndexPath(
            *list->tableView(), ui::TableViewCellEditingStyle::Delete, ui::IndexPath::forRow(i, 0));
    }

    // The screen under test; held here so that it outlives each helper call and row() can reach
    // it.
    std::shared_ptr<List> list;
};

TEST_F(ZVPublishedContainerEventListViewControllerTest, RowsComeFromTheCoreAndOlderPagesArePulled) {
    // Two events already on file, with 41 carrying the later timestamp; the screen should list
    // them without any network call.
    fileHistory(json::array(
        {event(41, ZVEventSubTypeVoice, 2'000'000), event(40, ZVEventSubTypeVideo, 1'000'000)}));
    const std::size_t before = historyRequests();
    auto& screen = open();
    EXPECT_EQ(screen.title(), "群发消息");
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(screen.containerArray()[0]->eventId, 41) << "newest first";
    EXPECT_EQ(historyRequests(), before) << "opening asks the server nothing";

    // Older events follow the last row's id and are appended as they come.
    serveHistory(json::array({event(39, ZVEventSubTypeVoice, 500'000)}), true);
    // The pull sends the smallest listed id (40) as minEventId, and the returned 39 is appended
    // after it as row 2.
    pull();
    EXPECT_EQ(server.requests("/event/listByPage4Client").back().form.at("minEventId"), "40");
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(screen.containerArray()[2]->eventId, 39);
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::Idle);

    // A failure looks like more to come: the footer can be pulled again.
    server.once("POST", "/event/listByPage4Client",
                zvtest::FixtureReply::json(msgtest::errorReply(-5, "忙")));
    // The error reply adds nothing, and the footer returns to Idle rather than NoMoreData, so the
    // footer can be pulled again.
    pull();
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::Idle);

    // An empty page with hasMore false ends paging; the cursor is still 39, the last row.
    serveHistory(json::array(), false);
    pull();
    EXPECT_EQ(server.requests("/event/listByPage4Client").back().form.at("minEventId"), "39");
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::NoMoreData);
}

// A page of thousands of events, some listed twice and one already shown,
// lands while the store is busy (a slow disk): no turn of the main queue
// waits for the store, and every event is listed and stored once,
// in the server's order.
TEST_F(ZVPublishedContainerEventListViewControllerTest, AHugePageIsStoredWithoutHoldingTheScreen) {
    // Ids run from 8000 down to 1; the screen starts with only 8000, taken from the file history.
    constexpr long long kEvents = 8000;
    // Clears local events, so the single filed event is the only row when the screen opens.
    core().deleteLocalEvent();
    fileHistory(json::array({event(kEvents, ZVEventSubTypeVoice, kEvents * 1000)}));
    auto& screen = open();
    ASSERT_EQ(rows(), 1);
    json page = json::array();
    // Builds the page newest first. After each id ending in 001 (1, 1001, …, 7001) it adds id+1
    // again (2, 1002, …, 7002), giving 8 repeats and 8008 entries; id 8000 also repeats the row
    // already shown.
    for (long long id = kEvents; id >= 1; --id) {
        page.push_back(event(id, ZVEventSubTypeVoice, id * 1000));
        if (id % 1000 == 1) page.push_back(event(id + 1, ZVEventSubTypeVoice, id * 1000));
    }
    auto reply =
        zvtest::FixtureReply::json(msgtest::okReply({{"messages", page}, {"hasMore", true}}));
    // The reply is held at the server until releaseStalled, so the store can be made busy before
    // the page arrives.
    reply.stall = true;
    server.once("POST", "/event/listByPage4Client", reply);
    startPull();

    // The store is held for a while; a turn of the main queue that waited
    // for it would still be under way at the moment it is let go.
    std::atomic<bool> busy{false};
    // Written on the other thread as it lets the store go; it is read only after the join.
    zvtest::MainTurnMeter::Clock::time_point letGo;
    // A second thread holds the database inside a queryEventList callback for two seconds.
    std::thread slowDisk([&] {
        db().queryEventList([&](auto) {
            busy = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            letGo = zvtest::MainTurnMeter::Clock::now();
        });
    });
    while (!busy) std::this_thread::yield();
    // Released only once the store is held, so the page has to be written while the store is busy.
    server.releaseStalled();
    zvtest::MainTurnMeter meter;
    // Runs the main queue until the page lands, recording when each turn starts and ends.
    const bool landed = meter.runUntil([&] { return pageLanded(); });
    // Joined before letGo is read, so the value written on the other thread is visible here.
    slowDisk.join();
    ASSERT_TRUE(landed);
    // A turn that was still running at letGo would have been blocked on the store.
    EXPECT_FALSE(meter.aTurnSpanned(letGo)) << "a turn waited for the store";

    // The 8008 entries collapse to 8000 rows: the 8 repeats and the already-listed 8000 are each
    // listed once, in falling id order.
    ASSERT_EQ(rows(), kEvents);
    for (long long i = 0; i < kEvents; ++i)
        ASSERT_EQ(screen.containerArray()[i]->eventId, kEvents - i) << "row " << i;
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::Idle);
    // Opens the database file directly, bypassing the core, to count what was actually written.
    zvtest::RawSqliteFile file(*db().databasePath());
    // The total count equals the distinct count, so no event was stored twice.
    EXPECT_EQ(file.rows("SELECT COUNT(*) || ' ' || COUNT(DISTINCT event_id) FROM t_event"),
              std::vector<std::string>{"8000 8000"});
    // The same check for messages: each event's message is stored once.
    EXPECT_EQ(file.rows("SELECT COUNT(*) || ' ' || COUNT(DISTINCT message_id) FROM t_message"),
              std::vector<std::string>{"8000 8000"});
    pump();
    shoot("published_events_huge_page.png");
}

TEST_F(ZVPublishedContainerEventListViewControllerTest, AnEmptyListAsksForTheFirstPage) {
    // Clears local events so the list opens with no rows and no last id.
    core().deleteLocalEvent();
    auto& screen = open();
    ASSERT_EQ(rows(), 0);
    serveHistory(json::array({event(12, ZVEventSubTypePicture, 1'000)}), false);
    pull();
    // With no last row there is no cursor, so the request carries no minEventId at all.
    EXPECT_FALSE(server.requests("/event/listByPage4Client").back().form.count("minEventId"));
    EXPECT_EQ(rows(), 1);
    // A single page with hasMore false goes straight to NoMoreData.
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::NoMoreData);
}

TEST_F(ZVPublishedContainerEventListViewControllerTest, TitlesAndPicturesByKind) {
    // Sets the title and the content on a message and returns it, so the case table can build
    // messages inline.
    auto titled = [](std::shared_ptr<ZVMessage> m, std::optional<std::string> title,
                     std::optional<std::string> content) {
        m->title = std::move(title);
        m->content = std::move(content);
        return m;
    };
    // A path under the test home that is never created, so this picture's file is missing.
    const std::string gone = (home.path() / "removed.jpg").string();
    auto removed = std::make_shared<ZVEventPictureMessage>();
    removed->resourcePath = gone;
    // The remote address the row falls back to when the local file is missing.
    removed->resourceUrl = imageUrl("p9.jpg");
    auto present = std::make_shared<ZVEventPictureMessage>();
    present->resourcePath = file("here.png");
    struct Case {
        std::shared_ptr<ZVMessage> message;
        std::string title;
        std::string image;  // a named image; empty when not a named one
    };
    // A row's title comes from the title, then the content, then a default for the kind; voice and
    // video rows also get a named icon.
    const std::vector<Case> cases = {
        {titled(std::make_shared<ZVEventStoryMessage>(), "春游", std::nullopt), "春游", ""},
        {titled(std::make_shared<ZVEventStoryMessage>(), std::nullopt, std::nullopt), "发布了Zor",
         ""},
        {titled(std::make_shared<ZVEventPictureMessage>(), std::nullopt, "晚霞"), "晚霞", ""},
        {titled(removed, std::nullopt, std::nullopt), "发布了照片", ""},
        {titled(present, std::nullopt, std::nullopt), "发布了照片", ""},
        {std::make_shared<ZVEventVoiceMessage>(), "发布了Call", "event_list_phone_icon"},
        {std::make_shared<ZVEventVideoMessage>(), "发布了视频", "event_list_video_icon"},
    };
    // Timestamps drop by one per case, so the rows keep the order of the cases.
    std::vector<EventPtr> events;
    for (std::size_t i = 0; i < cases.size(); ++i)
        events.push_back(localEvent(cases[i].message, 1'000'000 - static_cast<long long>(i)));
    // Feeds the events straight to the update callback, bypassing the store and the server.
    open().onContainerEventListUpdate(events);
    pump();
    ASSERT_EQ(rows(), static_cast<long>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto r = row(static_cast<long>(i));
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->title()->text(), cases[i].title) << i;
        if (!cases[i].image.empty()) {
            EXPECT_EQ(r->userAvatar()->image(), gfx::Image::named(cases[i].image)) << i;
        }
    }
    // The picture whose file is gone loads its thumbnail instead.
    EXPECT_TRUE(waitForRequest("/img/p9.jpg@!300-300"));
    // The one whose file is there shows it without asking anything.
    auto local = row(4)->userAvatar()->image();
    ASSERT_TRUE(local);
    // The stored file is shown as a 40 by 40 image.
    EXPECT_EQ(local->size(), (gfx::Size{40, 40}));
}

TEST_F(ZVPublishedContainerEventListViewControllerTest, SendStatesFollowTheirOwnMessageOnly) {
    struct Case {
        long long status;
        bool spinner, retry;
    };
    // Status 1 shows a spinner, 2 shows a retry button, and 0 shows neither.
    const std::vector<Case> cases = {{1, true, false}, {2, false, true}, {0, false, false}};
    std::vector<EventPtr> events;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto m = std::make_shared<ZVEventVoiceMessage>();
        // Each message gets its own local id, so a row reacts only to its own message's status
        // broadcast.
        m->localMessageId = "local-" + std::to_string(i);
        m->setSendStatus(cases[i].status);
        events.push_back(localEvent(m, 1'000 - static_cast<long long>(i)));
    }
    open().onContainerEventListUpdate(events);
    pump();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto r = row(static_cast<long>(i));
        EXPECT_EQ(r->activityIndicatorView() != nullptr, cases[i].spinner) << i;
        EXPECT_EQ(r->buttonSendFail() != nullptr, cases[i].retry) << i;
        if (r->buttonSendFail()) {
            // The retry button sits at x = 375 - 60 - 44 = 271 and y 29, 22 by 22 points, inside
            // the cell's content view.
            EXPECT_EQ(r->buttonSendFail()->frame(), (gfx::Rect{375 - 60 - 44, 29, 22, 22}));
            EXPECT_EQ(r->buttonSendFail()->superview(), r->contentView());
        }
    }

    // A broadcast for another message leaves the row as it was; its own
    // message's broadcast changes it.
    auto stranger = std::make_shared<ZVEventVoiceMessage>();
    // A message with a different local id moving to status 2 must not touch row 0.
    stranger->localMessageId = "someone-else";
    stranger->setSendStatus(2);
    pump();
    EXPECT_TRUE(row(0)->activityIndicatorView());
    EXPECT_FALSE(row(0)->buttonSendFail());
    // Row 0's own message moves to 2: its spinner goes and the retry button appears.
    events[0]->eventMessage->setSendStatus(2);
    pump();
    EXPECT_FALSE(row(0)->activityIndicatorView());
    EXPECT_TRUE(row(0)->buttonSendFail());
}

TEST_F(ZVPublishedContainerEventListViewControllerTest, RetryAsksTheCoreAndTheRowFollowsIt) {
    auto message = ZVEventPictureMessage::initWithContent("看", file("p.png"));
    // The first send is refused, so the core keeps the picture event as failed.
    server.once("POST", "/event", zvtest::FixtureReply::json(msgtest::errorReply(-7, "不行")));
    msgtest::Outcome<> failed;
    core().sendEventPicture(message, failed.ok(), failed.fail());
    ASSERT_TRUE(waitFor([&] { return failed.done; }));
    // The screen finds the failed event through the core; no history page is served.
    open();
    pump();
    ASSERT_EQ(rows(), 1);
    auto r = row(0);
    ASSERT_TRUE(r->buttonSendFail());

    // The second attempt waits at the server: the row spins meanwhile.
    zvtest::FixtureReply stalled =
        zvtest::FixtureReply::json(msgtest::okReply({{"eventId", 77}, {"msgId", "e-77"}}));
    // The second attempt's reply is held, so the row's sending state can be checked while it
    // waits.
    stalled.stall = true;
    server.once("POST", "/event", stalled);
    ASSERT_TRUE(window->tap(r->buttonSendFail()));
    // The second /event request is the resend that the retry tap caused.
    ASSERT_TRUE(waitForRequest("/event", 2));
    pump();
    EXPECT_TRUE(r->activityIndicatorView());
    EXPECT_FALSE(r->buttonSendFail());
    server.releaseStalled();
    // The held reply carries eventId 77, and the message's status reaches 0 once it is handled.
    ASSERT_TRUE(waitFor([&] { return message->sendStatus() == 0; }));
    pump();
    // The same cell object `r` follows the message, with no reload of the row.
    EXPECT_FALSE(r->activityIndicatorView());
    EXPECT_FALSE(r->buttonSendFail());
}

TEST_F(ZVPublishedContainerEventListViewControllerTest, DeletingRowsAndOpeningEvents) {
    // Events 51 and 50, with 51 later and therefore on row 0.
    fileHistory(json::array(
        {event(51, ZVEventSubTypeVoice, 3'000), event(50, ZVEventSubTypeVideo, 2'000)}));
    auto& screen = open();
    ASSERT_EQ(rows(), 2);

    // Refused: the row stays and the server's text shows.
    server.once("POST", "/event/delete",
                zvtest::FixtureReply::json(msgtest::errorReply(-3, "删不了")));
    deleteRow(0);
    ASSERT_TRUE(waitForRequest("/event/delete"));
    // A short pump, enough for the server's error text to appear on the window.
    pump(0.1);
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(window->viewWithText("删不了"));

    // Accepted: that row goes.
    server.once("POST", "/event/delete", zvtest::FixtureReply::json(msgtest::okReply({})));
    // This delete is accepted, so event 51 on row 0 goes and 50 stays.
    deleteRow(0);
    ASSERT_TRUE(waitForRequest("/event/delete", 2));
    pump();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(screen.containerArray()[0]->eventId, 50);

    // The detail screen's delete of an event no longer listed sends nothing.
    auto gone = localEvent(std::make_shared<ZVEventVoiceMessage>(), 1);
    // Id 51 is no longer listed after the accepted delete.
    gone->eventId = 51;
    auto detail = ZVPublishDetailViewController::initWithContainerEvent(gone);
    // The detail screen asks the list to delete event 51; the request count below stays at 2.
    screen.onDeletePublishDetail(*detail, gone);
    pump();
    EXPECT_EQ(server.requests("/event/delete").size(), 2u);

    // A tap opens an accepted event, with the list as the detail's delegate.
    server.on("POST", "/event/50/someCounts", zvtest::FixtureReply::json(msgtest::okReply({})));
    // The two endpoints the detail screen calls for event 50 are answered, so opening it does not
    // stall.
    server.on("POST", "/event/50/replys",
              zvtest::FixtureReply::json(msgtest::okReply({{"hasMore", false}})));
    // Calls the selection delegate directly, as a tap on row 0 (event 50) would.
    screen.tableViewDidSelectRowAtIndexPath(*screen.tableView(), ui::IndexPath::forRow(0, 0));
    pump();
    auto opened =
        std::dynamic_pointer_cast<ZVPublishDetailViewController>(window->navigationStack().back());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->containerEvent()->eventId, 50);
    // The delegate is compared by raw pointer after the list is converted to the delegate
    // interface.
    EXPECT_EQ(opened->delegate().get(), static_cast<ZVPublishDetailDelegate*>(list.get()));
    EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
}

TEST_F(ZVPublishedContainerEventListViewControllerTest, AnEventWithoutServerIdOpensNothing) {
    auto& screen = open();
    // The local event gets no server id here, so selecting it must push nothing.
    screen.onContainerEventListUpdate({localEvent(std::make_shared<ZVEventVoiceMessage>(), 5)});
    pump();
    // The stack depth is taken before the selection, so any push would show up as a difference.
    const auto depth = window->navigationStack().size();
    screen.tableViewDidSelectRowAtIndexPath(*screen.tableView(), ui::IndexPath::forRow(0, 0));
    pump();
    EXPECT_EQ(window->navigationStack().size(), depth);
}

TEST_F(ZVPublishedContainerEventListViewControllerTest, LookingAtTheListClearsTheNewLikeMark) {
    // Stores a container entry in the core so there is an entry to carry the mark.
    core().updateContainerEventEntry(localEvent(std::make_shared<ZVEventVoiceMessage>(), 5));
    auto entry = core().containerEventEntry();
    ASSERT_TRUE(entry);
    // Sets the mark on the entry the core returns; after opening, the flag is read back through
    // the core.
    entry->hasNewLike = true;
    open();
    EXPECT_FALSE(core().containerEventEntry()->hasNewLike) << "on appearing";
    // Set again after the screen has appeared, to check that disappearing also clears it.
    core().containerEventEntry()->hasNewLike = true;
    // Popping the list without animation makes it disappear.
    nav->popViewController(false);
    pump();
    EXPECT_FALSE(core().containerEventEntry()->hasNewLike) << "on disappearing";
}

}  // namespace zv_published_container_event_list_view_controller_test
