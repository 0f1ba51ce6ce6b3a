// The conversation screen against the signed-in messaging core and the
// fixture server: paging, live rows, the mode the relation decides, tickets,
// reply records, the input bar and cell taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "account/UserInfo.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "calls/ZVCallViewController.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVSystemMessage.h"
#include "messaging/ZVTicket.h"
#include "messaging/screens/ZVConversationViewController.h"
#include "messaging/screens/ZVMessagePictureTableViewCell.h"
#include "messaging/screens/ZVPublishPictureViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchQueueTesting.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/Alerts.h"
#include "platform/ui/testing/TestWindow.h"
#include "publish/ZVPublishAudioViewController.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"
#include "tests/support/DesktopWindow.h"
#include "tests/support/StorageBucket.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/TSMessage.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using json = nlohmann::json;
using Screen = ZVConversationViewController;

// The conversation id and peer uid used for every stored and live message in these tests.
constexpr long long kConversation = 700;
constexpr long long kPeer = 9;

// Fixture for the conversation screen. The server, core, deliver, chat, time, home and waitFor
// members come from the messaging-manager base fixture.
class ZVConversationViewControllerTest : public msgtest::ManagerTest {
  protected:
    // Marks the text-ticket tip as already shown. By default the peer does not follow the user and
    // no tickets are served, so a screen opens in ticket mode with zero tickets unless a test
    // serves otherwise before open().
    ZVConversationViewControllerTest() {
        ZVConfig::sharedConfig().setHasShowTicketTipForTextMessage(true);
        serveRelation(false);
        serveTickets(json::array());
    }
    ~ZVConversationViewControllerTest() override {
        // Drops the window, and with it the screen's view tree, before the tip flag is set back to
        // false.
        window_.reset();
        ZVConfig::sharedConfig().setHasShowTicketTipForTextMessage(false);
    }

    // Serves the relation lookup with isBeFollowed set to 1 or 0. A test that calls it again
    // before open() changes the mode the screen picks.
    void serveRelation(bool followed) {
        server.on(
            "POST", "/conversation/extInfo",
            zvtest::FixtureReply::json(msgtest::okReply({{"isBeFollowed", followed ? 1 : 0}})));
    }
    void serveTickets(const json& list) {
        server.on("POST", "/helloTicket/unusedTickets",
                  zvtest::FixtureReply::json(msgtest::okReply(list)));
    }
    static json ticket(long long id, long long expire) {
        // A ticket with the given id and expire time, and status 0.
        return {{"ticketId", id}, {"expireTime", expire}, {"status", 0}};
    }
    // n stored chat messages of the peer, a minute apart, ending at `end`.
    void store(int n, long long end = 10'000'000) {
        json list = json::array();
        for (int i = 0; i < n; ++i)
            list.push_back(
                chat("s" + std::to_string(i), kConversation, kPeer, end - (n - 1 - i) * 60'000LL));
        deliver(list,
                [&] { return core().getConversationByConversationId(kConversation) != nullptr; });
        time.waitFor([] { return false; }, 0.3);
    }
    // Returns the core's stored conversation when there is one. Otherwise it builds a fresh
    // container from a user with the peer's uid and nickname.
    std::shared_ptr<ZVMessageContainerConversation> conversation() {
        if (auto c = core().getConversationByConversationId(kConversation)) return c;
        auto user = std::make_shared<UserInfo>();
        user->uid = kPeer;
        user->nickName = "小林";
        return core().getConversationByUserInfo(user);
    }
    // Pushes the screen and pumps, so the first page's reply has arrived and been shown before the
    // test looks at it.
    Screen& open(std::shared_ptr<ZVMessageContainerConversation> c = nullptr) {
        push(std::move(c));
        pump();
        return *screen;
    }
    // The screen on its stack, its first page asked for but not yet shown.
    Screen& push(std::shared_ptr<ZVMessageContainerConversation> c = nullptr) {
        // A new root, navigation controller and window are built on each call, so a looping test
        // can open the screen again with a fresh stack.
        screen = Screen::initWithConversation(c ? c : conversation());
        auto root = std::make_shared<zvtest::PlainScreen>();
        nav = std::make_shared<ZVBaseNavigationController>(root);
        window_ = std::make_unique<ui::testing::TestWindow>(nav);
        nav->pushViewController(screen, false);
        // Loading the view is what asks for the first page; push() returns before that page is
        // shown.
        screen->view();
        return *screen;
    }
    // Lets server answers arrive (real time), then moves the clock.
    void pump(double seconds = 0.5) {
        // Drains the global queue, waits 0.2 s of real time for fixture replies, then advances the
        // window's clock.
        foundation::DispatchQueue::global().drain();
        time.waitFor([] { return false; }, 0.2);
        window_->advance(seconds);
    }
    long rows() { return screen->tableView()->numberOfRowsInSection(0); }
    // The ids of the message rows, top to bottom.
    std::vector<std::string> messageIds() const {
        std::vector<std::string> ids;
        for (const auto& item : screen->messageArray())
            if (auto m = std::get_if<std::shared_ptr<ZVMessage>>(&item))
                ids.push_back((*m)->messageId.value_or("?"));
        return ids;
    }
    std::shared_ptr<ZVMessage> lastMessage() {
        // Walks the list from the end and returns the first message entry it meets, skipping
        // trailing non-message rows.
        for (auto it = screen->messageArray().rbegin(); it != screen->messageArray().rend(); ++it)
            if (auto m = std::get_if<std::shared_ptr<ZVMessage>>(&*it)) return *m;
        return nullptr;
    }
    // A reply record for the last message (token "tok-r", related id 31),
    // shown in the list; with an event id it is answered as an event reply.
    std::shared_ptr<ZVSystemMessageRespond> insertReplyRecord(
        Screen& s, std::optional<long long> eventId = std::nullopt) {
        // Changes the last message in place, so any answer to the record carries token "tok-r".
        auto related = lastMessage();
        related->token = "tok-r";
        related->relatiedId = 31;
        auto record = std::make_shared<ZVSystemMessageRespond>(eventId, related,
                                                               20'000'000'000'000LL, 0, "tok-r");
        s.insertOldMessage({record});
        pump();
        return record;
    }
    void typeAndSend(const std::string& text) {
        // Opens the text input, types the text, and presses return to send it.
        screen->onClickTextInputView();
        pump();
        window_->typeText(text);
        window_->pressReturn();
        pump();
    }

    zvtest::NamedImages images;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<ZVBaseNavigationController> nav;
    std::unique_ptr<ui::testing::TestWindow> window_;
};

TEST_F(ZVConversationViewControllerTest, PagesLoadNewestFirstAndOlderOnTopInPlace) {
    store(25);
    auto& s = open();
    // Ten messages and a separator, the last row at the bottom.
    const long first = rows();
    // With pages of ten plus a separator, the first page gives at least ten rows. The last row's
    // bottom sits at the visible bottom, which is the bounds height less the bottom inset, within
    // one point.
    ASSERT_GE(first, 10);
    const auto table = s.tableView();
    const gfx::Rect last = table->rectForRowAtIndexPath({0, first - 1});
    EXPECT_NEAR(last.maxY() - table->contentOffset().y,
                table->bounds().height() - table->contentInset().bottom, 1);

    // The row on top stays where it was after the older page goes in.
    table->setContentOffset({0, 0});
    pump();
    const double before = table->rectForRowAtIndexPath({0, 0}).y() - table->contentOffset().y;
    s.loadMessageFromConversation(true);
    pump();
    const long added = rows() - first;
    ASSERT_GE(added, 10);
    const double after = table->rectForRowAtIndexPath({0, added}).y() - table->contentOffset().y;
    EXPECT_NEAR(after, before, 1);

    // Past the oldest: an empty page changes nothing and ends the refreshing.
    s.loadMessageFromConversation(true);
    pump();
    const long third = rows();
    s.loadMessageFromConversation(true);
    pump();
    EXPECT_EQ(rows(), third);
    EXPECT_FALSE(s.refreshHeader()->isRefreshing());
}

// A page read before a live message came in, or a reply row went, is put
// above the rows shown when it is applied, without the messages they show.
TEST_F(ZVConversationViewControllerTest, PagesAndLiveRowsThatCrossKeepEveryMessageOnce) {
    // stored lists s0 through s11, and withLive is the same list with "live" added at the end.
    store(12);  // s0 … s11, the first page s2 … s11
    auto live = [](const std::string& id, long long createTime) {
        auto m =
            ZVNormalMessage::initWithContent("新消息", std::nullopt, std::nullopt, std::nullopt);
        m->messageId = id;
        m->conversationId = kConversation;
        m->createTime = createTime;
        return m;
    };
    std::vector<std::string> stored;
    for (int i = 0; i < 12; ++i) stored.push_back("s" + std::to_string(i));
    std::vector<std::string> withLive = stored;
    withLive.push_back("live");
    using Between = std::function<void(Screen&)>;
    struct Case {
        const char* name;
        bool olderPage;   // else the first page, read as the screen opens
        Between before;   // once the screen is open, before the page is asked for
        Between between;  // after the page was read, before its rows are shown
        std::vector<std::string> expected;
    };
    std::shared_ptr<ZVSystemMessageRespond> record;
    const std::vector<Case> cases = {
        {"the newest stored message arrives live before the first page", false, nullptr,
         [&](Screen& s) {
             // s11 is already in the first page, so arriving live as well must not give it a
             // second row.
             s.onMessageReceiveForConversation(kConversation, {live("s11", 10'000'000)});
         },
         std::vector<std::string>(stored.begin() + 2, stored.end())},
        {"a live message while an older page goes in", true, nullptr,
         [&](Screen& s) {
             s.onMessageReceiveForConversation(kConversation, {live("live", 20'000'000)});
         },
         withLive},
        {"a reply row answered while an older page goes in", true,
         [&](Screen& s) {
             // The record is tied to the last message shown. The expected list has all twelve
             // messages, with no record left.
             auto related = std::get<std::shared_ptr<ZVMessage>>(s.messageArray().back());
             record = std::make_shared<ZVSystemMessageRespond>(std::nullopt, related,
                                                               20'000'000'000'000LL, 0, "tok-r");
             s.insertOldMessage({record});
         },
         [&](Screen& s) {
             // A record inserted as old sits at the front of the list while the older page is
             // still pending.
             ASSERT_TRUE(std::holds_alternative<Screen::RespondPtr>(s.messageArray().front()));
             s.removeSystemRespondCell(record->relatiedMessage());
         },
         stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // push() without pump(), so the first page has been asked for but not applied.
        auto& s = push();
        if (c.olderPage) {
            pump();
            if (c.before) {
                c.before(s);
                pump();
            }
            s.loadMessageFromConversation(true);
        }
        // The page is read and on its way to the main queue. A first page is
        // shown as it is handled: what comes between lands before that. An
        // older page's rows go in a turn later: it lands in that turn.
        ASSERT_TRUE(foundation::testing::waitForOutstandingWork(5));
        // For an older page, the step is queued behind the page's handling, so it runs in the turn
        // where the rows go in. For a first page it runs now, ahead of the queued page.
        if (c.olderPage)
            foundation::DispatchQueue::main().async([&s, &c] { c.between(s); });
        else
            c.between(s);
        pump();
        EXPECT_EQ(messageIds(), c.expected);
        // Row count equal to list size, and no table update error, mean the table and the model
        // stayed in step.
        EXPECT_EQ(rows(), static_cast<long>(s.messageArray().size()));
        EXPECT_FALSE(s.tableView()->lastUpdateError());
        for (const auto& item : s.messageArray())
            EXPECT_FALSE(std::holds_alternative<Screen::RespondPtr>(item));
    }
}

TEST_F(ZVConversationViewControllerTest, ANewConversationAsksNothingAndLiveRowsNeedItsId) {
    // A container with no conversation id shows no rows and has no last message time. Its refresh
    // ends without asking for anything.
    auto& s = open();
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(s.lastMessageTime());
    s.refreshHeader()->beginRefreshing();
    pump();
    EXPECT_FALSE(s.refreshHeader()->isRefreshing());
    // Another conversation's message and an empty list change nothing.
    auto m = ZVNormalMessage::initWithContent("hi", std::nullopt, std::nullopt, std::nullopt);
    m->createTime = 5000;
    // Until the container has an id, even a message for this conversation adds no row.
    s.onMessageReceiveForConversation(kConversation, {m});
    s.onMessageReceiveForConversation(kConversation + 1, {m});
    EXPECT_EQ(rows(), 0);
    // Once the container has its id, the first live message sets the bound.
    s.containerConversation()->conversationId = kConversation;
    s.onMessageReceiveForConversation(kConversation, {});
    EXPECT_EQ(rows(), 0);
    s.onMessageReceiveForConversation(kConversation, {m});
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(s.lastMessageTime(), 5000);
}

TEST_F(ZVConversationViewControllerTest, LiveMessagesGoToTheBottomAndUnreadIsCleared) {
    store(12);
    auto& s = open();
    // Opening the screen zeroes the unread count.
    EXPECT_EQ(s.containerConversation()->messageCountNew(), 0);
    const long before = rows();
    // Waits until the live message adds exactly one row. The list then scrolls so that row's
    // bottom meets the visible bottom.
    deliver(json::array({chat("live", kConversation, kPeer, 20'000'000)}),
            [&] { return rows() == before + 1; });
    pump();
    EXPECT_EQ(lastMessage()->messageId, "live");
    const auto table = s.tableView();
    EXPECT_NEAR(table->rectForRowAtIndexPath({0, rows() - 1}).maxY() - table->contentOffset().y,
                table->bounds().height() - table->contentInset().bottom, 1);
    // Leaving clears what came in while the screen was shown.
    nav->popViewController(false);
    pump();
    EXPECT_EQ(s.containerConversation()->messageCountNew(), 0);
}

TEST_F(ZVConversationViewControllerTest, AFollowingPeerGivesTheFreeCapsule) {
    serveRelation(true);
    auto& s = open();
    ASSERT_TRUE(s.beFollowed());
    EXPECT_TRUE(s.ticketView()->isHidden());
    // In the free mode the capsule is 220 wide and centred in the 375-point-wide view: x = (375 −
    // 220) / 2 = 77.5.
    EXPECT_DOUBLE_EQ(s.inputSpaceView()->frame().width(), 220);
    EXPECT_DOUBLE_EQ(s.inputSpaceView()->frame().x(), (375 - 220) / 2.0);
    // No tickets are fetched, and the text input uses the normal message type with icon 0.
    EXPECT_TRUE(server.requests("/helloTicket/unusedTickets").empty());
    s.onClickTextInputView();
    pump();
    EXPECT_EQ(s.messageForType(), Screen::kTypeNormal);
    EXPECT_EQ(s.messageInputView()->iconType(), 0u);
}

TEST_F(ZVConversationViewControllerTest, ARelationFailureLeavesTicketModeWithNone) {
    // The relation lookup fails, which leaves the screen in ticket mode with a count of 0 and no
    // ticket fetch.
    server.on("POST", "/conversation/extInfo",
              zvtest::FixtureReply::json(msgtest::errorReply(500, "busy")));
    auto& s = open();
    EXPECT_FALSE(s.ticketView()->isHidden());
    EXPECT_EQ(s.labelTicketCount()->text(), "0");
    EXPECT_TRUE(server.requests("/helloTicket/unusedTickets").empty());
    // No ticket: the ticket button alerts and the capsule stays collapsed.
    s.onClickTicketView();
    ASSERT_TRUE(ui::testing::visibleAlert());
    EXPECT_EQ(ui::testing::visibleAlert()->message, "你还没有聊天券,请留意抢券通知");
    // The capsule stays at its collapsed width of 44.
    EXPECT_DOUBLE_EQ(s.inputSpaceView()->frame().width(), 44);
}

TEST_F(ZVConversationViewControllerTest, TicketsAreSpentSoonestFirstAndComeBackOnFailure) {
    // Expiry order is ticket 2 (1000), then 3 (2000), then 1 (3000), so the two sends spend ticket
    // 2 and then ticket 3.
    serveTickets(json::array({ticket(1, 3000), ticket(2, 1000), ticket(3, 2000)}));
    store(1);
    auto& s = open();
    ASSERT_TRUE(waitFor([&] { return s.myTickets().size() == 3u; }));
    s.onClickTicketView();
    pump();
    EXPECT_TRUE(s.isInputSpaceSpread());
    // Spread, the capsule is 262 wide.
    EXPECT_DOUBLE_EQ(s.inputSpaceView()->frame().width(), 262);

    // The first answer comes late, so both sends are in flight together.
    auto late = zvtest::FixtureReply::json(msgtest::errorReply(500, "no"));
    late.delay = 0.5;
    server.once("POST", "/message", late);
    server.once("POST", "/message",
                zvtest::FixtureReply::json(
                    msgtest::okReply({{"msgId", "ok-1"}, {"conversationId", kConversation}})));
    typeAndSend("第一条");
    typeAndSend("第二条");
    ASSERT_TRUE(waitFor([&] { return server.requests("/message").size() == 2; }));
    pump(1);
    const auto sent = server.requests("/message");
    EXPECT_NE(sent[0].body.find("ticketId=2"), std::string::npos) << sent[0].body;
    EXPECT_NE(sent[1].body.find("ticketId=3"), std::string::npos) << sent[1].body;
    // The failed send's ticket is back at the end; the used one is gone.
    ASSERT_TRUE(waitFor([&] { return s.myUsingTickets().empty(); }));
    // Ticket 2 comes back at the end after its failed send, and ticket 3 is spent. That leaves
    // tickets 1 and 2, and the label reads "2".
    ASSERT_EQ(s.myTickets().size(), 2u);
    EXPECT_EQ(s.myTickets().back()->ticketId, 2);
    EXPECT_TRUE(s.myUsingTickets().empty());
    EXPECT_EQ(s.labelTicketCount()->text(), "2");
    // The keyboard gone after the sends, the bar rests on the bottom edge.
    EXPECT_DOUBLE_EQ(s.messageInputView()->frame().maxY(), s.view()->bounds().height());
    // The bottom inset of 56 keeps the last row clear of the resting bar.
    EXPECT_DOUBLE_EQ(s.tableView()->contentInset().bottom, 56);
}

TEST_F(ZVConversationViewControllerTest, SendingTheLastTicketCollapsesTheCapsule) {
    // A single ticket, spent by one successful send.
    serveTickets(json::array({ticket(1, 1000)}));
    store(1);
    auto& s = open();
    s.onClickTicketView();
    pump();
    server.once("POST", "/message",
                zvtest::FixtureReply::json(
                    msgtest::okReply({{"msgId", "ok-1"}, {"conversationId", kConversation}})));
    typeAndSend("最后一张");
    pump(1);
    EXPECT_TRUE(s.myTickets().empty());
    EXPECT_DOUBLE_EQ(s.inputSpaceView()->frame().width(), 44);
    // The flag followed the collapse: the next tap alerts at once.
    s.onClickTicketView();
    // No pump is needed: the collapse already cleared the spread state, so the tap alerts straight
    // away.
    EXPECT_TRUE(ui::testing::visibleAlert());
}

TEST_F(ZVConversationViewControllerTest, GrabbingATicketAnswersByCode) {
    struct Case {
        std::string reply;
        std::string warning;
        bool obtained;
        std::size_t tickets;
    };
    // Success adds the granted ticket. Codes -2003, -2001 and -2002 show their warning and still
    // mark the message as obtained. Any other code shows a generic warning with the code in
    // brackets and does not mark it obtained.
    const std::vector<Case> cases = {
        {msgtest::okReply({{"ticketId", 77}}), "", true, 1},
        {msgtest::errorReply(-2003, "x"), "别贪心，你已经抢过了", true, 0},
        {msgtest::errorReply(-2001, "x"), "你没抢到！下次请早", true, 0},
        {msgtest::errorReply(-2002, "x"), "你没抢到！下次请早", true, 0},
        {msgtest::errorReply(-5, "x"), "出错了!(-5)", false, 0},
    };
    store(1);
    // The screen's own ticket list arrives in real time and replaces the
    // tickets it holds; it must be in before the grab.
    serveTickets(json::array({ticket(1, 3000)}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        auto& s = open();
        ASSERT_TRUE(waitFor([&] { return s.myTickets().size() == 1u; }));
        server.once("POST", "/helloTicketActivity/rob", zvtest::FixtureReply::json(c.reply));
        auto message = std::make_shared<ZVTicketMessage>();
        message->relatiedId = 5;
        // The grab names the message's related id, 5.
        s.OnMessageObtainTicket(message);
        // The answer arrives in real time: the ticket, or the warning's overlay.
        ASSERT_TRUE(waitFor([&] {
            if (c.warning.empty()) return s.myTickets().size() == 1 + c.tickets;
            const auto huds = ui::ProgressHUD::allHUDsForView(s.view());
            return std::any_of(huds.begin(), huds.end(),
                               [&](const auto& h) { return h->labelText() == c.warning; });
        }));
        pump(0.2);
        auto hud = ui::ProgressHUD::HUDForView(s.view());
        if (!c.warning.empty()) {
            ASSERT_TRUE(hud);
            EXPECT_EQ(hud->labelText(), c.warning);
        }
        EXPECT_EQ(message->getHasObtained(), c.obtained);
        pump(1.5);
        // After a further 1.5 s the count and its label are still 1 plus the tickets granted, so
        // no later reply replaced them.
        EXPECT_EQ(s.myTickets().size(), 1 + c.tickets);
        EXPECT_EQ(s.labelTicketCount()->text(), std::to_string(1 + c.tickets));
        // Clears recorded requests so the next case's checks see only its own traffic.
        server.clearRequests();
    }
}

TEST_F(ZVConversationViewControllerTest, ReplyRecordsLockWhileAnsweredAndGoOnSuccess) {
    serveRelation(true);
    store(2);
    auto& s = open();
    // The record has no event id, so it is answered as a normal message.
    auto record = insertReplyRecord(s);
    const long before = rows();
    auto answer = zvtest::FixtureReply::json(
        msgtest::okReply({{"msgId", "ans"}, {"conversationId", kConversation}}));
    // Held until the lock has been seen: a quick answer would lift it first.
    answer.stall = true;
    server.once("POST", "/message", answer);
    // Selecting the record sets the input type. A record without an event id gives kTypeNormal.
    s.OnMessageRespond(record);
    pump();
    EXPECT_EQ(s.messageForType(), Screen::kTypeNormal);
    window_->typeText("回答");
    window_->pressReturn();
    EXPECT_TRUE(s.isSystemMessageRespondLocked(record));
    s.OnMessageRespond(record);  // ignored while locked
    // The second selection was ignored, so no record is current.
    EXPECT_FALSE(s.currentSysMsgRespond());
    ASSERT_TRUE(waitFor([&] { return !server.requests("/message").empty(); }));
    EXPECT_TRUE(s.isSystemMessageRespondLocked(record));
    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return !s.isSystemMessageRespondLocked(record); }));
    pump(1);
    const auto body = server.requests("/message")[0].body;
    // The answer carries the record's token.
    EXPECT_NE(body.find("tok-r"), std::string::npos) << body;
    EXPECT_FALSE(s.isSystemMessageRespondLocked(record));
    // The record's row is gone; the answer's own row may or may not have arrived yet.
    EXPECT_LE(rows(), before);  // the record's row is gone (the answer may have come in)
    for (const auto& item : s.messageArray())
        EXPECT_FALSE(std::holds_alternative<Screen::RespondPtr>(item));
}

TEST_F(ZVConversationViewControllerTest, InputBarGrowsHidesAndKeepsTheInset) {
    serveRelation(true);
    store(3);
    auto& s = open();
    s.onClickTextInputView();
    pump();
    auto bar = s.messageInputView();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isHidden());
    // The window's keyboard is 216 high, and the bar's bottom sits on its top edge within one
    // point.
    const double keyboardTop = s.view()->bounds().height() - 216;
    EXPECT_NEAR(bar->frame().maxY(), keyboardTop, 1);
    // An empty text with Send closes the keyboard and sends nothing.
    window_->pressReturn();
    pump();
    EXPECT_TRUE(server.requests("/message").empty());
    s.onClickTextInputView();
    pump();
    const double height = bar->frame().height();
    // 130 characters make the bar taller, but the text view stops at its maximum height and the
    // bar stays on the keyboard.
    window_->typeText(std::string(130, 'w'));
    pump();
    EXPECT_GT(bar->frame().height(), height);
    EXPECT_LE(bar->textView()->frame().height(), ZVMessageInputView::maxHeight());
    EXPECT_NEAR(bar->frame().maxY(), keyboardTop, 1);
    // A tap on the list hides the bar and keeps its text.
    s.messageInputViewHideForClick();
    pump();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(bar->textView()->text().empty());
    // Hidden, the bar leaves the list's bottom inset at the resting 56.
    EXPECT_DOUBLE_EQ(s.tableView()->contentInset().bottom, 56);
}

// The window draws no keyboard: the text bar then takes the place of the
// capsule it replaces, covering all of it, and the list stays where it was.
TEST_F(ZVConversationViewControllerTest, InTheWindowTheTextBarCoversTheCapsuleItReplaces) {
    serveRelation(true);
    store(20);
    auto& s = open();
    const gfx::Rect capsule = s.inputSpaceView()->frame();
    const double inset = s.tableView()->contentInset().bottom;
    const gfx::Point offset = s.tableView()->contentOffset();
    std::optional<double> tappedAt;
    gfx::Rect bar;
    double insetThen = 0;
    gfx::Point offsetThen;
    // Runs the real window one frame at a time. The first frame clicks the centre of the text
    // button in window coordinates. Frames then run until one second after the click, where the
    // bar frame, inset and offset are recorded and false ends the run.
    const auto status =
        zvtest::showInWindowFrameByFrame(time.clock(), {}, [&](const host::PresentedFrame& f) {
            if (!tappedAt) {
                const auto& chat = s.textInputBtnView();
                const gfx::Rect r = chat->convertRectToView(chat->bounds(), nullptr);
                f.click(r.midX(), r.midY());
                tappedAt = f.time;
                return true;
            }
            // Past the bar's slide.
            if (f.time < *tappedAt + 1) return true;
            if (s.messageInputView()) bar = s.messageInputView()->frame();
            insetThen = s.tableView()->contentInset().bottom;
            offsetThen = s.tableView()->contentOffset();
            return false;
        });
    ASSERT_EQ(status, std::optional<int>(0));
    ASSERT_TRUE(s.messageInputView());
    EXPECT_FALSE(s.messageInputView()->isHidden());
    EXPECT_EQ(window_->firstResponder(), s.messageInputView()->textView());
    // The bar covers the capsule's full height and stays inside the view, while the list's inset
    // and offset are unchanged.
    EXPECT_LE(bar.minY(), capsule.minY());
    EXPECT_GE(bar.maxY(), capsule.maxY());
    EXPECT_LE(bar.maxY(), s.view()->bounds().height());
    EXPECT_DOUBLE_EQ(insetThen, inset);
    EXPECT_EQ(offsetThen, offset);
}

TEST_F(ZVConversationViewControllerTest, CellTapsReachOnlyTheTopScreen) {
    store(1);
    auto& s = open();
    // A story is not opened here.
    s.OnMessageOpenStory(1);
    ASSERT_TRUE(ui::testing::visibleAlert());
    EXPECT_EQ(ui::testing::visibleAlert()->message, "不支持的消息格式:Zor");
    window_->pressAlertButton(0);
    pump();
    // The avatar opens the user's home; the covered screen then answers nothing.
    s.OnMessageAvatarClick(kPeer);
    pump();
    // The stack is root, conversation, home, so three screens.
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->viewControllers().back());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->uid(), kPeer);
    // The covered screen ignores both taps: no push and no alert.
    s.OnMessageAvatarClick(kPeer);
    s.OnMessageOpenStory(1);
    pump();
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_FALSE(ui::testing::visibleAlert());
    // Popped but still held: nothing either.
    nav->popToRootViewController(false);
    pump();
    s.OnMessageAvatarClick(kPeer);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ZVConversationViewControllerTest, ARecordedClipGoesOutAsAVoiceMessage) {
    // A storage bucket on the fixture server, which counts uploaded objects.
    zvtest::StorageBucket videos(server, "oss-zorvel-video", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    serveRelation(true);
    store(1);
    auto& s = open();
    s.onClickVoiceInputView();
    pump();
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(window_->presentedViewController());
    ASSERT_TRUE(presented);
    auto recorder = std::dynamic_pointer_cast<ZVPublishAudioViewController>(
        presented->viewControllers().front());
    ASSERT_TRUE(recorder);
    // The recorder is presented inside a navigation controller, with the conversation screen as
    // its delegate.
    EXPECT_EQ(recorder->delegate().get(), static_cast<ZVPublishAudioDelegate*>(&s));

    const auto clip = (home.path() / "clip.m4a").string();
    std::ofstream(clip, std::ios::binary) << "m4a bytes";
    server.once("POST", "/message",
                zvtest::FixtureReply::json(
                    msgtest::okReply({{"msgId", "v-1"}, {"conversationId", kConversation}})));
    // A 3000 duration for the clip file written just above.
    s.onPublishAudio(*recorder, clip, 3000);
    ASSERT_TRUE(waitFor([&] { return !server.requests("/message").empty(); }));
    const auto form = server.requests("/message").at(0).form;
    // resourceType "2" marks the voice message, and one object is uploaded.
    EXPECT_EQ(form.at("resourceType"), "2");
    EXPECT_EQ(videos.objectCount(), 1u);
}

// The picture button's sheet: no camera here, so "拍照" explains; "相册" opens
// the system picker, whose picture goes through the sending screen and out
// as a picture message of this conversation.
TEST_F(ZVConversationViewControllerTest, APickedPictureGoesOutThroughTheSendingScreen) {
    zvtest::StorageBucket images(server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    serveRelation(true);
    store(1);
    auto& s = open();
    // Puts a 640×480 PNG in the picker's photo library for the album path.
    const auto library = ui::ImagePickerController::photoLibraryDirectory();
    std::filesystem::create_directories(library);
    ASSERT_TRUE(gfx::Image::withColor(gfx::Color::rgba(0.9, 0.5, 0.3), {640, 480})
                    ->writePng((library / "sunset.png").string()));

    struct Case {
        long button;
        const char* alert;
        bool picker;
    };
    // Button 0 has no camera here and explains with an alert; button 1 presents the picker. Either
    // choice hides the input bar and clears the typed draft.
    const Case cases[] = {{0, "应用需要访问您的相机。\n请启用相机-设置/隐私/相机", false},
                          {1, nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        s.onClickTextInputView();
        pump();
        window_->typeText("草稿");
        s.onClickPictureInputView();
        pump();
        auto sheet = window_->visibleAlert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title, "选择");
        EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"拍照", "相册", "取消"}));
        sheet->pressButton(c.button);
        pump(1);
        EXPECT_TRUE(s.messageInputView()->isHidden());
        EXPECT_TRUE(s.messageInputView()->textView()->text().empty());
        if (c.alert) {
            ASSERT_TRUE(window_->visibleAlert());
            EXPECT_EQ(window_->visibleAlert()->message, c.alert);
            window_->pressAlertButton(0);
            pump();
        }
        EXPECT_EQ(window_->presentedViewController() != nullptr, c.picker);
    }

    auto picker =
        std::dynamic_pointer_cast<ui::ImagePickerController>(window_->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerController::SourceType::PhotoLibrary);
    // Picking the image opens the sending screen, with the conversation as its delegate. A picture
    // can go out without text, and the sending screen holds the picked 640×480 image.
    picker->pick(gfx::Image::fromFile((library / "sunset.png").string()));
    pump(1);
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(window_->presentedViewController());
    ASSERT_TRUE(presented);
    auto sending = std::dynamic_pointer_cast<ZVPublishPictureViewController>(
        presented->viewControllers().front());
    ASSERT_TRUE(sending);
    EXPECT_EQ(sending->delegate().get(), static_cast<ZVPublishPictureViewControllerDelegate*>(&s));
    EXPECT_FALSE(sending->mustHasContent());
    EXPECT_EQ(sending->imagePicked()->size(), (gfx::Size{640, 480}));

    server.once("POST", "/message",
                zvtest::FixtureReply::json(
                    msgtest::okReply({{"msgId", "p-1"}, {"conversationId", kConversation}})));
    ASSERT_TRUE(window_->tap(sending->textViewDesc()));
    window_->typeText("晚霞");
    // The send button's title ends in two spaces, and tapText matches it with those spaces.
    ASSERT_TRUE(window_->tapText("发送  "));
    ASSERT_TRUE(waitFor([&] { return !server.requests("/message").empty(); }));
    const auto form = server.requests("/message").at(0).form;
    // resourceType "1" marks a picture, and the typed text goes as the content.
    EXPECT_EQ(form.at("resourceType"), "1");
    EXPECT_EQ(form.at("content"), "晚霞");
    EXPECT_EQ(form.count("ticketId"), 0u) << "a following peer costs no ticket";
    EXPECT_EQ(images.objectCount(), 1u);
    pump(1);
    EXPECT_FALSE(window_->presentedViewController()) << "the sending screen closed";
    const long last = rows() - 1;
    ASSERT_TRUE(lastMessage());
    // The new last row is a picture message drawn by the picture cell.
    EXPECT_EQ(lastMessage()->resourceType, ZVMessageResourcePicture);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVMessagePictureTableViewCell>(
        s.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(last, 0))));
}

// A picture the user sent opens view-only, a received one with comment and
// like; what the browser gives back goes out through the messaging core.
TEST_F(ZVConversationViewControllerTest, PictureTapsOpenTheBrowserWhichRepliesAndLikes) {
    store(1);
    auto& s = open();
    // The anchor's frame in window coordinates is where the browser's opening transition must
    // start.
    auto anchor = std::make_shared<ui::View>(gfx::Rect{20, 100, 80, 60});
    s.view()->addSubview(anchor);
    const auto thumb = gfx::Image::withColor(gfx::Color::rgba(0.3, 0.6, 0.9), {80, 60});

    auto mine =
        ZVNormalMessage::initWithContent("我的", "/tmp/mine.jpg", std::nullopt, std::nullopt);
    mine->isSendFromMe = true;
    auto chatPicture =
        ZVNormalMessage::initWithContent("你的", "/tmp/yours.jpg", std::nullopt, std::nullopt);
    chatPicture->conversationId = kConversation;
    chatPicture->senderUid = kPeer;
    chatPicture->token = "tok-1";
    chatPicture->isSendFromMe = false;
    auto eventPicture = ZVEventPictureMessage::initWithContent("活动", "/tmp/event.jpg");
    eventPicture->conversationId = kConversation;
    eventPicture->relatiedId = 55;
    eventPicture->isSendFromMe = false;

    struct Case {
        const char* name;
        std::shared_ptr<ZVMessage> message;
        std::optional<std::string> path;
        int type;  // 0: nothing opens
    };
    // A picture sent by the user opens as type 1. A received chat or event picture opens as type
    // 2. A missing or empty path opens nothing.
    const Case cases[] = {
        {"sent by me", mine, "https://image.zorvel.invalid/mine.jpg", 1},
        {"received chat", chatPicture, "https://image.zorvel.invalid/yours.jpg", 2},
        {"received event", eventPicture, "https://image.zorvel.invalid/event.jpg", 2},
        {"no path", chatPicture, std::nullopt, 0},
        {"empty path", chatPicture, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message's related id is passed as the event id, so the event picture's model carries
        // 55.
        s.OnMessageOpenPicture(c.message, c.path, thumb, anchor, c.message->relatiedId);
        pump();
        auto browser = std::dynamic_pointer_cast<ZVImageDetailViewController>(
            window_->presentedViewController());
        ASSERT_EQ(browser != nullptr, c.type != 0);
        if (!browser) continue;
        EXPECT_EQ(browser->imageDetailType(), c.type);
        EXPECT_EQ(browser->delegate().get(), static_cast<ZVMessageRespondDelegate*>(&s));
        auto model = browser->getImageModelForIndex(0);
        EXPECT_EQ(model->imageUrl(), c.path);
        EXPECT_EQ(model->content(), c.message->content);
        EXPECT_EQ(model->message(), c.message);
        EXPECT_EQ(model->eventId(), c.message->relatiedId);
        ASSERT_TRUE(s.imageTransition());
        EXPECT_EQ(browser->transitioningDelegate(), s.imageTransition());
        const auto start = s.imageTransition()->transitionStartImageView();
        EXPECT_EQ(start->frame(), anchor->convertRectToView(anchor->bounds(), nullptr));
        EXPECT_EQ(start->image(), thumb);

        if (c.message == chatPicture) {
            // A reply typed in the browser goes out as a /message with the picture's one-time
            // token.
            browser->delegate()->onViewRespondText("好看", c.message);
            ASSERT_TRUE(waitFor([&] { return !server.requests("/message").empty(); }));
            const auto form = server.requests("/message").at(0).form;
            EXPECT_EQ(form.at("content"), "好看");
            EXPECT_EQ(form.at("oneTimeToken"), "tok-1");
        }
        // Three likes on the event picture go out together when the browser closes, as one
        // /eventLike with count 3.
        if (c.message == eventPicture)
            for (int i = 0; i < 3; ++i) browser->likeAction(*anchor);
        browser->dismissViewController(false);
        pump();
        if (c.message == eventPicture) {
            ASSERT_TRUE(waitFor([&] { return !server.requests("/eventLike").empty(); }));
            const auto form = server.requests("/eventLike").at(0).form;
            EXPECT_EQ(form.at("eventId"), "55");
            EXPECT_EQ(form.at("count"), "3");
        }
    }
}

// A video event replayed from its row: the call screen's typed reply and its
// likes reach the server through the conversation screen.
TEST_F(ZVConversationViewControllerTest, AReplayedVideosReplyAndLikesReachTheServer) {
    store(1);
    auto& s = open();
    auto video = ZVEventVideoMessage::initWithResourcePath("/tmp/event.mp4", 2000, std::nullopt);
    video->conversationId = kConversation;
    video->senderUid = kPeer;
    video->senderNickname = "小林";
    video->relatiedId = 55;
    video->isSendFromMe = false;
    // A read video makes the call open on its end page.
    video->hasRead = true;  // replayed: the call opens on its end page
    std::vector<foundation::Notification> opened;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        "OpenCall", {}, [&](const foundation::Notification& n) { opened.push_back(n); });
    // OpenCall is posted before OnMessageOpenVideo returns, once, with isCallIn and needPreCall
    // both false.
    s.OnMessageOpenVideo(video);
    ASSERT_EQ(opened.size(), 1u);
    const auto& info = opened[0].userInfo;
    EXPECT_EQ(info.object<ZVMessage>("message"), video);
    EXPECT_FALSE(info.boolValue("isCallIn"));
    EXPECT_FALSE(info.boolValue("needPreCall"));
    // As the shell shows it.
    auto call = std::make_shared<ZVCallViewController>(
        video, false, info.object<ZVMessageRespondDelegate>("delegate"));
    nav->presentViewController(call, false);
    pump();
    ASSERT_EQ(call->callState(), ZVCallViewController::kCallStateEnded);

    ASSERT_TRUE(window_->tap(call->buttonReply()));
    ASSERT_TRUE(call->textInputView());
    ASSERT_TRUE(window_->typeText("好看"));
    call->textInputView()->finishAction();
    // The typed reply goes to /event/reply with event id 55.
    ASSERT_TRUE(waitFor([&] { return !server.requests("/event/reply").empty(); }));
    const auto reply = server.requests("/event/reply").at(0).form;
    EXPECT_EQ(reply.at("eventId"), "55");
    EXPECT_EQ(reply.at("content"), "好看");

    // Three likes, then close, send a single /eventLike with count 3.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(window_->tap(call->buttonLike()));
    ASSERT_TRUE(window_->tap(call->buttonClose()));
    pump(1);
    ASSERT_TRUE(waitFor([&] { return !server.requests("/eventLike").empty(); }));
    const auto likes = server.requests("/eventLike").at(0).form;
    EXPECT_EQ(likes.at("eventId"), "55");
    EXPECT_EQ(likes.at("count"), "3");
}

// Answering a reply record of a deleted event: the error toast at the top
// says so, and the record stays to be answered again.
TEST_F(ZVConversationViewControllerTest, AnsweringADeletedEventSaysSoAtTheTop) {
    serveRelation(true);
    store(2);
    auto& s = open();
    // With event id 31, the record is answered as an event reply (kTypeRespondEvent).
    auto record = insertReplyRecord(s, 31);
    TSMessage::reset();
    // Code -10000 is the reply for a deleted event.
    server.once("POST", "/event/reply",
                zvtest::FixtureReply::json(msgtest::errorReply(-10000, "deleted")));
    s.OnMessageRespond(record);
    pump();
    EXPECT_EQ(s.messageForType(), Screen::kTypeRespondEvent);
    window_->typeText("回答");
    window_->pressReturn();
    ASSERT_TRUE(waitFor([&] { return !server.requests("/event/reply").empty(); }));
    ASSERT_TRUE(waitFor([&] { return !s.isSystemMessageRespondLocked(record); }));
    window_->advance(0.05);
    auto toast = ui::Toast::currentToastView();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(ui::testing::findView(
        *toast, [](ui::View& v) { return v.accessibilityText() == "此消息已被删除，无法回复"; }));
    // Type 1, the error look: the warning sign.
    const auto warning = gfx::Image::named("account_tips_warning");
    EXPECT_TRUE(ui::testing::findView(*toast, [&](ui::View& v) {
        auto* image = dynamic_cast<ui::ImageView*>(&v);
        return image && image->image() == warning;
    }));
    // The error comes as a toast, not a banner. The record is still in the list, so it can be
    // answered again.
    EXPECT_TRUE(TSMessage::queuedMessages().empty());
    EXPECT_TRUE(std::any_of(s.messageArray().begin(), s.messageArray().end(), [](const auto& item) {
        return std::holds_alternative<Screen::RespondPtr>(item);
    }));
}

TEST_F(ZVConversationViewControllerTest, ScreenshotWithPictures) {
    zvtest::StorageBucket images(server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    // Any /img/ path returns a PNG: 300×400 when the path contains "sky", otherwise 400×260.
    server.handle("GET", "/img/", [](const zvtest::FixtureRequest& request) {
        // A tall evening sky for one, a wide green field for the other.
        const bool tall = request.path.find("sky") != std::string::npos;
        gfx::PixelBuffer pixels(tall ? 300 : 400, tall ? 400 : 260);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) {
                // t runs from 0 at the top row to just under 1 at the bottom. For the sky, the top
                // row is (250, 150, 90) and the bottom row nears (160, 110, 200).
                const double t = double(y) / pixels.height;
                const auto r = std::uint32_t(tall ? 250 - 90 * t : 90 + 40 * t);
                const auto g = std::uint32_t(tall ? 150 - 40 * t : 170 - 50 * t);
                const auto b = std::uint32_t(tall ? 90 + 110 * t : 80);
                // Each pixel is packed as fully opaque 0xAARRGGBB.
                pixels.pixels[std::size_t(y) * pixels.width + x] =
                    0xFF000000u | (r << 16) | (g << 8) | b;
            }
        auto png = gfx::Image::fromPixels(std::move(pixels))->pngData();
        return zvtest::FixtureReply::text(std::string(png->begin(), png->end()), "image/png");
    });
    serveRelation(true);
    const long long end = 10'000'000;
    json list = json::array();
    // A text two minutes before the end, then two pictures with empty content, one minute apart.
    auto text = chat("t1", kConversation, kPeer, end - 120'000);
    text["content"] = "看看今天傍晚的天";
    list.push_back(text);
    auto sky = chat("p1", kConversation, kPeer, end - 60'000);
    sky["content"] = "";
    sky["resourceType"] = 1;
    sky["resourceUrl"] = server.url("/img/sky.png");
    list.push_back(sky);
    auto field = chat("p2", kConversation, kPeer, end);
    field["content"] = "";
    field["resourceType"] = 1;
    field["resourceUrl"] = server.url("/img/field.png");
    list.push_back(field);
    deliver(list, [&] { return core().getConversationByConversationId(kConversation) != nullptr; });
    time.waitFor([] { return false; }, 0.3);
    auto& s = open();
    // One of our own, as the sending screen hands it over.
    const auto mine = (home.path() / "mine.png").string();
    ASSERT_TRUE(
        gfx::Image::withColor(gfx::Color::rgba(0.95, 0.75, 0.3), {320, 240})->writePng(mine));
    server.on("POST", "/message",
              zvtest::FixtureReply::json(
                  msgtest::okReply({{"msgId", "p-9"}, {"conversationId", kConversation}})));
    auto sending = std::make_shared<ZVPublishPictureViewController>();
    // The user's own 320×240 picture goes through the same delegate call the sending screen uses.
    s.onPublichPicture(*sending, mine, "", {320, 240});
    pump();
    ASSERT_TRUE(waitFor([&] { return !server.requests("/message").empty(); }));
    // One more second of real time lets the picture downloads land before the shot.
    time.waitFor([] { return false; }, 1.0);
    pump(1);
    const auto path = zvtest::screenshotPath(home.path() / "shots", "conversation_pictures.png");
    ASSERT_TRUE(ui::testing::screenshot(window_->window(), path.string())) << path;
}

TEST_F(ZVConversationViewControllerTest, Screenshot) {
    // Two tickets so the capsule can spread.
    serveTickets(json::array({ticket(1, 1000), ticket(2, 2000)}));
    store(6);
    auto& s = open();
    // Clearing the flag after opening lets the ticket tip show for this shot.
    ZVConfig::sharedConfig().setHasShowTicketTipForTextMessage(false);
    s.onClickTicketView();
    s.showViewTipGiudeForGetTicket();
    pump(1);
    auto shoot = [&](const std::string& name) {
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window_->window(), path.string())) << path;
    };
    shoot("conversation_capsule_tip.png");
    s.hideViewTipGiudeForGetTicket();
    // The second shot shows the input bar with typed text, after the tip is hidden.
    s.onClickTextInputView();
    pump();
    window_->typeText("今晚一起吃饭吗？");
    pump();
    shoot("conversation_input_bar.png");
}

}  // namespace
