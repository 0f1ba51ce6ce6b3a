// The messages screen, driven in a window with the messaging core signed in
// against the fixture server.
#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/screens/ZVConversationViewController.h"
#include "messaging/screens/ZVPublishDetailViewController.h"
#include "messaging/screens/ZVPublishedContainerEventListViewController.h"
#include "messaging/screens/ZVSystemNotifyViewController.h"
#include "people/NewGuideViewController.h"
#include "people/ZVContactSearchViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "settings/LoginViewController.h"
#include "settings/RegisterForUserInfoViewController.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/messaging/screens/ChatScreensTestSupport.h"
#include "ui/TSMessage.h"
#include "ui/TSMessageView.h"
#include "ui/ZVSuperscriptView.h"

namespace zv_chat_view_controller_test {

using chattest::ConversationPtr;
using chattest::EntryPtr;
using chattest::json;
using chattest::MessagePtr;
using Row = ZVChatContainerTableViewCell;
using StrangerRow = ZVChatStrangerTableViewCell;

// An AMR narrow-band file of one 12.2 kbit/s frame.
const std::string kAmr = "#!AMR\n" + std::string(1, '\x3C') + std::string(31, '\x11');

// Fixture for the messages screen. The members chat, nav and window come from the base chat-screen
// fixture, and each test starts with an emptied analytics log, so page counts such as
// Page_stranger are counted from zero.
class ZVChatViewControllerTest : public chattest::ChatScreensTest {
  protected:
    ZVChatViewControllerTest() { kits::Analytics::shared().reset(); }

    // Gives the navigation stack's top screen cast to T, or null when the top screen is of another
    // type, so EXPECT_TRUE(top<X>()) checks which screen a tap pushed.
    template <class T>
    std::shared_ptr<T> top() {
        return std::dynamic_pointer_cast<T>(nav->topViewController());
    }
    // Pops to the root without animation and runs the window until idle, so the next step meets a
    // settled stack with only the messages screen on it.
    void back() {
        nav->popToRootViewController(false);
        window->runUntilIdle();
    }
    // Selects the row in the table and also hands the same index path to the screen's own
    // selection handler, then advances the clock half a second so any push the tap starts has
    // finished before the test looks at the stack.
    void tapRow(ui::TableView& table, long row) {
        table.selectRowAtIndexPath(ui::IndexPath::forRow(row, 0), false,
                                   ui::TableViewScrollPosition::None);
        chat->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::forRow(row, 0));
        window->advance(0.5);
    }
    // Broadcasts a call-finish event to every ZVMessageManagerDelegate on the bus, the same path
    // the messaging core uses, so the screen reacts as it would to a real call ending.
    void finishCall(const MessagePtr& message) {
        zvbus::broadcast<ZVMessageManagerDelegate>(
            [&](ZVMessageManagerDelegate& o) { o.onMessageCallFinish(message); });
    }
    // Gives the first queued TSMessage view, or null when the queue is empty; tests call
    // TSMessage::reset first so that the front of the queue is the banner their own step caused.
    static std::shared_ptr<TSMessageView> banner() {
        const auto& q = TSMessage::queuedMessages();
        return q.empty() ? nullptr : q.front();
    }
};

TEST_F(ZVChatViewControllerTest, TheListsFollowTheCoreAndTheBadgeCountsUnread) {
    showChat();
    // The title view holds the two-part title switch at a fixed size of 120 by 25.
    EXPECT_EQ(chat->navigationItem().titleView()->frame().size, (gfx::Size{120, 25}));

    // A chat message from the event stream arrives as a conversation row.
    deliver(json::array({msgtest::ManagerTest::chat("c1", 900, 9, 1'600'000'000'000)}),
            [&] { return chat->containerArray().size() == 1; });
    window->runUntilIdle();
    // One delivered chat gives one row, hides the empty background and shows an unread badge of
    // "1".
    EXPECT_EQ(chat->messageTableView()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(chat->emptyBackgroundImageView()->isHidden());
    EXPECT_EQ(chat->tabBarItem().badgeValue(), "1");

    // The screen listens to the core's own conversation object, so changing its unread count on
    // that object is enough to re-drive the badge.
    auto held = core().getConversationByConversationId(900);
    ASSERT_TRUE(held);
    struct Case {
        long long unread;
        std::optional<std::string> badge;
    };
    // Counts above 99 are capped at "99+", 99 is shown as it is, and zero or a negative count
    // clears the badge. The final count of 7 shows the badge again, so clearing it does not stick.
    for (const Case& c : {Case{100, "99+"}, Case{99, "99"}, Case{0, std::nullopt},
                          Case{-3, std::nullopt}, Case{7, "7"}}) {
        held->setMessageCountNew(c.unread);  // heard on the bus
        // settle lets the count change reach the screen before the badge is read.
        settle();
        EXPECT_EQ(chat->tabBarItem().badgeValue(), c.badge) << c.unread;
    }

    // The notify superscript is hidden only for a count of zero.
    for (const auto& [count, hidden] : {std::pair{5LL, false}, std::pair{0LL, true}}) {
        zvbus::broadcast<ZVMessageManagerDelegate>([&](auto& o) { o.onNotifyShowCount(count); });
        EXPECT_EQ(chat->notifySuperscriptView()->isHidden(), hidden) << count;
    }
    // The label still reads "0" after counts of 5 and then 0, so it takes the last count even
    // while the superscript is hidden.
    EXPECT_EQ(chat->notifySuperscriptView()->labelNumber()->text(), "0");
}

TEST_F(ZVChatViewControllerTest, AFinishedCallOffersTheGuideToWhoFollowsFewUntilSeen) {
    showChat();
    // An unknown follows count or a count of 1 brings the guide after a stranger call, and a count
    // of 2 does not. Once the seen flag is set, no guide shows whatever the count.
    struct Case {
        std::optional<long long> follows;
        bool seen, guide;
    } cases[] = {
        {std::nullopt, false, true}, {1, false, true}, {2, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.follows.value_or(-1));
        auto me = AccountManager::sharedAccountManager().myInfo();
        ASSERT_TRUE(me);
        // The case's follows count is written straight onto the signed-in user's info, which the
        // screen reads when the call finishes.
        me->followsCount = c.follows;
        ZVConfig::sharedConfig().setIsOldPerson(c.seen);
        finishCall(strangerCall("g"));
        window->advance(1);
        // The guide comes presented inside a base navigation controller, so the test checks the
        // top screen of what was presented.
        auto shown =
            std::dynamic_pointer_cast<ZVBaseNavigationController>(chat->presentedViewController());
        EXPECT_EQ(
            shown && std::dynamic_pointer_cast<NewGuideViewController>(shown->topViewController()),
            c.guide);
        // Dismisses the presented guide so the next case starts with nothing presented.
        if (shown) chat->dismissViewController(false);
        window->advance(1);
    }
    // Leaves the seen flag set, so later tests in the process meet no guide after a call.
    ZVConfig::sharedConfig().setIsOldPerson(true);
}

TEST_F(ZVChatViewControllerTest, TheSearchButtonOpensThePeopleSearch) {
    showChat();
    chat->searchPeopleAction();
    window->advance(0.5);
    EXPECT_TRUE(top<ZVContactSearchViewController>());
    back();
}

TEST_F(ZVChatViewControllerTest, TheStrangerDotAndTheTitleSwitch) {
    showChat();
    // Builds a stranger call whose id carries its status ("s4" for status 4), with the stranger
    // flag and call status the case asks for.
    auto call = [&](bool stranger, long long status) {
        auto m = strangerCall("s" + std::to_string(status));
        m->isStrangerMessage = stranger;
        m->setResourceCallStatus(status);
        return m;
    };
    struct Case {
        const char* name;
        bool stranger;
        long long status;
        bool dot;
    };
    // From a stranger, statuses 3 and 4 raise the dot and status 5 does not; a call that is not
    // from a stranger never raises it. clearStrangerNewFlag resets the dot between cases.
    for (const Case& c : {Case{"declined", true, 3, true}, Case{"missed", true, 4, true},
                          Case{"ended", true, 5, false}, Case{"not a stranger", false, 4, false}}) {
        finishCall(call(c.stranger, c.status));
        EXPECT_EQ(chat->strangerNewMessageView()->isHidden(), !c.dot) << c.name;
        chat->clearStrangerNewFlag();
    }

    // Either title half hides the dot.
    finishCall(call(true, 4));
    ASSERT_TRUE(window->tap(chat->titleButtonMessage()));
    EXPECT_TRUE(chat->strangerNewMessageView()->isHidden());
    finishCall(call(true, 3));
    ASSERT_TRUE(window->tap(chat->titleButtonStranger()));
    EXPECT_TRUE(chat->strangerNewMessageView()->isHidden());
    // Tab index 1 is the stranger list: the two tables swap visibility, the underlines swap, and
    // the stranger title turns white.
    EXPECT_EQ(chat->currentTabIndex(), 1);
    EXPECT_FALSE(chat->strangerTableView()->isHidden());
    EXPECT_TRUE(chat->messageTableView()->isHidden());
    EXPECT_FALSE(chat->titleStrangerLineView()->isHidden());
    EXPECT_TRUE(chat->titleMessageLineView()->isHidden());
    EXPECT_EQ(chat->titleLabelStranger()->textColor(), gfx::Color::whiteColor());

    // The second choice of the same list changes nothing; the dot stays off
    // while the stranger list shows.
    ASSERT_TRUE(window->tap(chat->titleButtonStranger()));
    EXPECT_EQ(chat->currentTabIndex(), 1);
    EXPECT_FALSE(chat->strangerTableView()->isHidden());
    // Both taps on the stranger title were counted, even though the second tap changed nothing on
    // screen.
    EXPECT_EQ(kits::Analytics::shared().count("Page_stranger"), 2u);
    // While the stranger list is showing, a new missed stranger call leaves the dot hidden.
    finishCall(call(true, 3));
    EXPECT_TRUE(chat->strangerNewMessageView()->isHidden());

    // Each list has its own empty background.
    EXPECT_FALSE(chat->emptyBackgroundImageView()->isHidden());
    announceStrangers({strangerCall("a")});
    EXPECT_TRUE(chat->emptyBackgroundImageView()->isHidden());
    ASSERT_TRUE(window->tap(chat->titleButtonMessage()));
    EXPECT_FALSE(chat->emptyBackgroundImageView()->isHidden());
    announce({eventEntry()});
    EXPECT_TRUE(chat->emptyBackgroundImageView()->isHidden());
}

TEST_F(ZVChatViewControllerTest, RowsOpenTheirScreensAndAnOpenRowOnlyCloses) {
    showChat();
    auto talk = conversation(900, 9, nullptr);
    announce({talk, eventEntry()});
    auto& table = *chat->messageTableView();

    // A left swipe opens the delete state. A tap on the row in that state only closes it, and
    // nothing is pushed, so the stack still holds one screen.
    auto row = cellAt<Row>(table, 0);
    ASSERT_TRUE(window->swipe(row, ui::SwipeGestureRecognizer::Left));
    window->advance(0.2);
    ASSERT_TRUE(row->isDeleting());
    tapRow(table, 0);
    EXPECT_FALSE(row->isDeleting());
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Only the second tap opens the conversation: it passes the same container the row showed and
    // hides the bottom bar.
    tapRow(table, 0);
    auto conversation = top<ZVConversationViewController>();
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->containerConversation(), talk);
    EXPECT_TRUE(conversation->hidesBottomBarWhenPushed());
    back();
    // Row 1 is the event entry announced second, and it opens the list of published events.
    tapRow(table, 1);
    ASSERT_TRUE(top<ZVPublishedContainerEventListViewController>());
    back();

    // An event's detail opens only with its id.
    auto event = ZVMessageContainerEvent::initWithEventMessage(
        std::make_shared<ZVEventPictureMessage>(), nullptr);
    // The event is built without an id, so nothing is pushed; once it is given id 31, the detail
    // screen opens.
    chat->openEventDetail(event);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    event->eventId = 31;
    chat->openEventDetail(event);
    EXPECT_TRUE(top<ZVPublishDetailViewController>());
}

TEST_F(ZVChatViewControllerTest, AStrangerRowOpensTheCallerOrReplaysTheCall) {
    showChat();
    // Records every OpenCall notification posted while the test runs.
    zvtest::NotificationLog calls("OpenCall");
    // The first row is a read call and opens its caller's home, with uid 77 expected. The second
    // row is still preparing and does nothing. The last two rows need their voice files: the
    // fixture server serves one as AMR and answers the other with 404.
    auto read = strangerCall("read", true);
    auto waiting = preparingCall("waiting");
    auto missing = strangerCall("missing");
    auto fetched = strangerCall("fetched");
    server.on("GET", "/voice/fetched.amr", zvtest::FixtureReply::text(kAmr, "audio/amr"));
    server.on("GET", "/voice/missing.amr", zvtest::FixtureReply::text("", "text/plain", 404));
    announceStrangers({read, waiting, missing, fetched});
    ASSERT_TRUE(window->tap(chat->titleButtonStranger()));
    auto& table = *chat->strangerTableView();

    tapRow(table, 0);
    auto home = top<ZVUserHomeViewController>();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->uid(), 77);
    back();

    tapRow(table, 1);  // still preparing: nothing
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(chat->view()));

    // The overlay stays while the voice file downloads and goes however it ends.
    for (const auto& [message, shown] : {std::pair{missing, false}, std::pair{fetched, true}}) {
        // Rows follow the announce order, so the missing file is row 2 and the fetched file is row
        // 3.
        const long row = message == missing ? 2 : 3;
        chat->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::forRow(row, 0));
        auto hud = ui::ProgressHUD::HUDForView(chat->view());
        ASSERT_TRUE(hud) << *message->messageId;
        // Pumps at most 40 times 0.25 s, ten seconds in all, for the progress overlay to leave.
        for (int i = 0; i < 40 && hud->superview(); ++i) pump(0.25);
        EXPECT_FALSE(hud->superview()) << *message->messageId;
        // Only the downloaded voice posts OpenCall; the 404 removes the overlay and posts nothing.
        EXPECT_EQ(calls.received.size(), shown ? 1u : 0u) << *message->messageId;
    }
    ASSERT_EQ(calls.received.size(), 1u);
    // The single notification carries the fetched message, with isCallIn and needPreCall both
    // false.
    const auto& info = calls.received[0].userInfo;
    EXPECT_EQ(info.object<ZVMessage>("message"), fetched);
    EXPECT_FALSE(info.boolValue("isCallIn"));
    EXPECT_FALSE(info.boolValue("needPreCall"));
}

TEST_F(ZVChatViewControllerTest, DeletingRowsGoesThroughTheCore) {
    showChat();
    deliver(json::array({msgtest::ManagerTest::chat("c1", 900, 9, 1'600'000'000'000)}),
            [&] { return chat->containerArray().size() == 1; });
    window->runUntilIdle();
    EXPECT_EQ(chat->tabBarItem().badgeValue(), "1");
    auto row = cellAt<Row>(*chat->messageTableView(), 0);
    ASSERT_TRUE(row);
    ASSERT_TRUE(window->swipe(row, ui::SwipeGestureRecognizer::Left));
    window->advance(0.2);
    // Deleting through the row's button removes the row and the conversation from the core, clears
    // the badge and shows the empty background.
    ASSERT_TRUE(window->tap(row->btnDelete()));
    window->advance(0.5);
    EXPECT_TRUE(chat->containerArray().empty());
    EXPECT_EQ(chat->messageTableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(core().isConversationExist(900));
    EXPECT_EQ(chat->tabBarItem().badgeValue(), std::nullopt);
    EXPECT_FALSE(chat->emptyBackgroundImageView()->isHidden());

    auto stranger = strangerCall("s1", true);
    // The stranger call is also stored in the database, so deleting it must remove the stored
    // record too.
    db().addStrangerMessage(stranger->getModel());
    announceStrangers({stranger});
    ASSERT_TRUE(window->tap(chat->titleButtonStranger()));
    auto strangerRow = cellAt<StrangerRow>(*chat->strangerTableView(), 0);
    ASSERT_TRUE(window->swipe(strangerRow, ui::SwipeGestureRecognizer::Left));
    window->advance(0.2);
    ASSERT_TRUE(window->tap(strangerRow->btnDelete()));
    EXPECT_TRUE(chat->strangerArray().empty());
    // Starts at 1 so that a query whose callback never runs fails the check below.
    std::size_t stored = 1;
    db().queryAllStrangerMessage([&](auto found) { stored = found.size(); });
    EXPECT_EQ(stored, 0u);

    // A row whose cell has left the table deletes nothing; the background is
    // checked all the same.
    ASSERT_TRUE(window->tap(chat->titleButtonMessage()));
    announce({conversation(901, 9, nullptr)});
    // The background is forced visible first. A fresh cell that belongs to no table deletes
    // nothing, but the background check still runs and hides it again, because the list has a row.
    chat->emptyBackgroundImageView()->setHidden(false);
    auto gone = Row::create();
    chat->onDeleteContainerCell(*gone, chat->containerArray().front());
    EXPECT_EQ(chat->containerArray().size(), 1u);
    EXPECT_TRUE(chat->emptyBackgroundImageView()->isHidden());
}

TEST_F(ZVChatViewControllerTest, SignOutAndTheProfileStepWhileShown) {
    showChat();
    // A request to add user info pushes the profile step; signing out then pushes the login screen
    // with the bottom bar hidden.
    zvbus::broadcast<AccountManagerDelegate>([](auto& o) { o.needAddUserInfo(); });
    window->advance(0.5);
    EXPECT_TRUE(top<RegisterForUserInfoViewController>());
    back();

    AccountManager::sharedAccountManager().logout(nullptr, nullptr);
    window->advance(0.5);
    auto login = top<LoginViewController>();
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->hidesBottomBarWhenPushed());
}

TEST_F(ZVChatViewControllerTest, AnswersAndPublishResultsShowAsBanners) {
    showChat();
    struct Case {
        bool success;
        std::optional<foundation::Error> error;
        const char* text;
    };
    // A success queues the banner "评论成功". A failure shows text in the window instead: the error's
    // message follows a colon when it has one, and plain "评论失败" is shown for an empty message or
    // no error at all.
    for (const Case& c : {Case{true, std::nullopt, "评论成功"},
                          Case{false, foundation::Error("内容违规", -5), "评论失败:内容违规"},
                          Case{false, foundation::Error("", -5), "评论失败"},
                          Case{false, std::nullopt, "评论失败"}}) {
        // Empties the banner queue so that banner() reads this case's banner only.
        TSMessage::reset();
        zvbus::broadcast<ZVMessageManagerDelegate>(
            [&](auto& o) { o.onRespondEventMessageFinish(nullptr, c.success, c.error); });
        window->runUntilIdle();
        if (c.success) {
            ASSERT_TRUE(banner()) << c.text;
            EXPECT_EQ(banner()->title(), c.text);
        } else {
            EXPECT_TRUE(window->viewWithText(c.text)) << c.text;
        }
        // Lets two seconds pass so the message shown for one case has run its time before the next
        // case.
        window->advance(2);
    }
    TSMessage::reset();
    // A failed picture-event upload queues the "发送失败" banner.
    zvbus::broadcast<ZVMessageManagerDelegate>([](auto& o) {
        o.onEventMessageUploadFinish(std::make_shared<ZVEventPictureMessage>(), false);
    });
    ASSERT_TRUE(banner());
    EXPECT_EQ(banner()->title(), "发送失败");
}

TEST_F(ZVChatViewControllerTest, APictureEventReachesTheServerAndItsFailureIsShown) {
    showChat();
    // The server refuses the next /event once with code -7.
    server.once("POST", "/event", zvtest::FixtureReply::json(msgtest::errorReply(-7, "不行")));
    ZVPublishPictureViewController sender;
    chat->onPublichPicture(sender, file("pick.png"), "看海", {40, 40});
    ASSERT_TRUE(waitForRequest("/event"));
    // The form's eventJson field carries type 2, and the failure text shows the server's code in
    // brackets.
    EXPECT_EQ(json::parse(server.requests("/event").back().form.at("eventJson")).at("type"), 2);
    ASSERT_TRUE(waitFor([&] { return window->viewWithText("图片发送失败(-7)") != nullptr; }));
}

}  // namespace zv_chat_view_controller_test
