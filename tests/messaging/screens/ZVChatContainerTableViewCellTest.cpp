// The two rows of the messages screen: conversation-list rows and stranger rows.
#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "account/ZVUserInfoManager.h"
#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/screens/ZVChatContainerTableViewCell.h"
#include "messaging/screens/ZVChatStrangerTableViewCell.h"
#include "platform/foundation/Date.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/messaging/screens/ChatScreensTestSupport.h"
#include "ui/MHPrettyDate.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVSuperscriptView.h"

namespace {

using chattest::ConversationPtr;
using chattest::EntryPtr;
using chattest::json;
using chattest::MessagePtr;
using Row = ZVChatContainerTableViewCell;
using StrangerRow = ZVChatStrangerTableViewCell;

// Turns a hex colour string into a colour at full opacity, so each expected colour can be written
// as text and compared with a label's textColor.
gfx::Color hex(const char* text) {
    return colorWithHexColorString(text, 1);
}

// Default-constructs a message of the concrete kind M and holds it through the base type. The
// optional fill then works on the base reference, so a case's lambda sets only fields that
// ZVMessage itself has, such as content, title, hasRead or isSendFromMe.
template <class M>
MessagePtr make(std::function<void(ZVMessage&)> fill = {}) {
    std::shared_ptr<ZVMessage> m = std::make_shared<M>();
    if (fill) fill(*m);
    return m;
}

// Builds M from a ZVMessageModel with only msgType set. This is for the kinds that are made from a
// model with a type, such as the card, gift and like messages in the preview table.
template <class M>
MessagePtr fromModel(long long type, std::function<void(ZVMessage&)> fill = {}) {
    ZVMessageModel model;
    model.msgType = type;
    std::shared_ptr<ZVMessage> m = std::make_shared<M>(model);
    if (fill) fill(*m);
    return m;
}

// Returns a fill that only sets the read flag. isSendFromMe is left at its default, so the message
// counts as received, as the "voice read" and "voice unread" cases expect.
auto received(bool read) {
    return [read](ZVMessage& m) { m.hasRead = read; };
}

// Returns a fill that sets the resource type and the read flag. read defaults to false, so
// resource(3) gives an unread message with resource type 3, which the table expects to preview as
// a missed video call.
auto resource(long long type, bool read = false) {
    return [type, read](ZVMessage& m) {
        m.resourceType = type;
        m.hasRead = read;
    };
}

// Fixture for the row tests. It builds a standalone conversation-list row, with no table, from the
// shared chat-screen fixture.
class ChatRowsTest : public chattest::ChatScreensTest {
  protected:
    // Binds the item to a fresh row and calls settle() before returning. Work the row starts when
    // it is bound has then finished before any assertion reads its labels.
    std::shared_ptr<Row> rowFor(const ZVConversationListItem& item) {
        auto row = Row::create();
        row->setContainer(item);
        settle();
        return row;
    }
};

// Each case binds a conversation whose last message is the case's message. It then checks the
// preview text and its colour. Every conversation row, whatever its last message, must show "删除"
// on its swipe button.
TEST_F(ChatRowsTest, PreviewAndColourFollowTheLastMessage) {
    struct Case {
        const char* name;
        MessagePtr last;
        const char* text;
        const char* colour;
    };
    // Colour rule from the cases: received calls and resource types 2 and 3 that are unread use
    // e75d59, a gift uses ff8c47 and the rest stay 7e7e7e. A calls preview depends on isSendFromMe
    // first and then on hasRead. No last message gives "[出错]". Resource type 0 with no content,
    // and a like, give an empty preview.
    const std::vector<Case> cases = {
        {"none", nullptr, "[出错]", "7e7e7e"},
        {"story", make<ZVEventStoryMessage>([](auto& m) { m.title = "春天"; }), "[Zor]春天",
         "7e7e7e"},
        {"picture event", make<ZVEventPictureMessage>([](auto& m) { m.content = "花"; }),
         "[照片]花", "7e7e7e"},
        {"voice sent", make<ZVEventVoiceMessage>([](auto& m) { m.isSendFromMe = true; }), "[电话]",
         "7e7e7e"},
        {"voice read", make<ZVEventVoiceMessage>(received(true)), "[已接来电]", "7e7e7e"},
        {"voice unread", make<ZVEventVoiceMessage>(received(false)), "[未接来电]", "e75d59"},
        {"video sent", make<ZVEventVideoMessage>([](auto& m) { m.isSendFromMe = true; }), "[视频]",
         "7e7e7e"},
        {"video read", make<ZVEventVideoMessage>(received(true)), "[已接视频来电]", "7e7e7e"},
        {"video unread", make<ZVEventVideoMessage>(received(false)), "[未接视频来电]", "e75d59"},
        {"ticket", make<ZVTicketMessage>(), "正在发聊天券", "7e7e7e"},
        {"chat video", make<ZVNormalMessage>(resource(3)), "[未接视频来电]", "e75d59"},
        {"chat voice", make<ZVNormalMessage>(resource(2, true)), "[已接来电]", "7e7e7e"},
        {"reply voice", make<ZVRespondEventMessage>(resource(2)), "[未接来电]", "e75d59"},
        {"chat picture", make<ZVNormalMessage>(resource(1)), "[照片]", "7e7e7e"},
        {"chat text", make<ZVNormalMessage>([](auto& m) { m.content = "晚上好"; }), "晚上好",
         "7e7e7e"},
        {"chat without content", make<ZVNormalMessage>(resource(0)), "", "7e7e7e"},
        {"ticket used", make<ZVUseTicketMessage>(), "[聊天券]", "7e7e7e"},
        {"ticket used with text", make<ZVUseTicketMessage>([](auto& m) { m.content = "嗨"; }),
         "[聊天券]嗨", "7e7e7e"},
        {"card", fromModel<ZVPersonalCardMessage>(ZVMessageTypePersonalCard), "[推荐]", "7e7e7e"},
        {"gift", fromModel<ZVReceiveGiftMessage>(ZVMessageTypeReceiveGift), "[礼物]", "ff8c47"},
        {"like", fromModel<ZVStatusMessageLike>(ZVMessageTypeStatusLike), "", "7e7e7e"},
    };
    // Each case is streamed into the failure message by name, so a failure in this shared loop
    // says which message kind broke.
    for (const auto& c : cases) {
        // Each case binds a new row, so nothing from the previous case's message can carry over
        // into the labels checked here.
        auto row = rowFor(conversation(1, 9, c.last));
        EXPECT_EQ(row->messageText()->text(), c.text) << c.name;
        EXPECT_EQ(row->messageText()->textColor(), hex(c.colour)) << c.name;
        // The swipe button's title comes from the container kind, not from the message, so it must
        // be "删除" for every case in the table.
        EXPECT_EQ(row->btnDelete()->currentTitle(), "删除") << c.name;
    }
}

// Checks the title text and colour, the unread badge and the time label against a conversation's
// peer uid, unread count and timestamp.
TEST_F(ChatRowsTest, TitleBadgeAndTime) {
    struct Case {
        long long uid;
        long long countNew;
        const char* titleColour;
        std::optional<std::string> badge;  // none: hidden
    };
    // uid 10000 is the only uid given the E75D59 title colour. Count 150 shows "99", so the badge
    // is capped at 99. Count 0 hides the badge, and count 3 shows "3".
    for (const Case& c : {Case{10000, 150, "E75D59", "99"}, Case{9, 0, "4D4D4E", std::nullopt},
                          Case{9, 3, "4D4D4E", "3"}}) {
        // The timestamp is 1999 ms. The row drops the milliseconds and shows 1 s, which is why the
        // expected label below is built from Date(1).
        auto row = rowFor(conversation(1, c.uid, nullptr, c.countNew, 1999));
        EXPECT_EQ(row->title()->text(), "用户" + std::to_string(c.uid));
        EXPECT_EQ(row->title()->textColor(), hex(c.titleColour)) << c.uid;
        // The badge is hidden exactly when the case expects no text, so a zero count must hide it
        // rather than show "0".
        EXPECT_EQ(row->superscriptView()->isHidden(), !c.badge) << c.countNew;
        if (c.badge) {
            EXPECT_EQ(row->superscriptView()->labelNumber()->text(), *c.badge);
        }
        // The label must match prettyDateFromDate with style 2 on the truncated seconds, not on
        // the raw millisecond value.
        EXPECT_EQ(row->labelTime()->text(),
                  MHPrettyDate::prettyDateFromDate(foundation::Date(1), 2));
    }
    // Whole seconds: the last millisecond of a minute still shows that minute.
    const double minute = std::floor(foundation::Date::now().timeIntervalSince1970() / 60) * 60;
    // One millisecond before the minute boundary. If minute is 120 s, this is 119999 ms, which
    // truncates to 119 s and so stays in the minute before.
    const long long lastOfMinute = static_cast<long long>(minute) * 1000 - 1;
    auto row = rowFor(conversation(1, 9, nullptr, 0, lastOfMinute));
    EXPECT_EQ(row->labelTime()->text(),
              MHPrettyDate::prettyDateFromDate(foundation::Date(minute - 1), 2));
    // If the row rounded instead of truncating, 119.999 s would become 120 s and the label would
    // show the next minute. This check rules that out.
    EXPECT_NE(row->labelTime()->text(),
              MHPrettyDate::prettyDateFromDate(foundation::Date(minute), 2));
    // The time label is right-aligned, with its right edge 10 points in from the content view's
    // right edge.
    EXPECT_EQ(row->labelTime()->frame().maxX(), row->cellContentView()->bounds().width() - 10);
}

// Binds the event entry, whose new-like flag is set. The entry has its own title, a preview of its
// latest event, no unread badge and the like icon. Its swipe button is "置顶" and 55 points wide.
TEST_F(ChatRowsTest, TheEventsEntryShowsItsLatestEventAndNoBadge) {
    auto entry = eventEntry(true);
    auto row = rowFor(entry);
    EXPECT_EQ(row->title()->text(), "群发消息");
    EXPECT_EQ(row->messageText()->text(), "[图片]今天的晚霞");
    EXPECT_TRUE(row->superscriptView()->isHidden());
    EXPECT_FALSE(row->iconLikeNewView()->isHidden());
    EXPECT_EQ(row->btnDelete()->currentTitle(), "置顶");
    EXPECT_EQ(row->btnDelete()->frame().width(), 55);

    // The core's entry broadcasts reach the entry row only.
    auto other = rowFor(conversation(2, 9, nullptr, 4));
    // Clearing the flag and then broadcasting onUpdateEventEntry must redraw the entry row, which
    // hides the like icon.
    entry->hasNewLike = false;
    zvbus::broadcast<ZVMessageManagerDelegate>([&](auto& o) { o.onUpdateEventEntry(entry); });
    EXPECT_TRUE(row->iconLikeNewView()->isHidden());
    // An event notice must leave the conversation row alone. That row was bound with 4 unread, so
    // its badge must still show afterwards.
    zvbus::broadcast<ZVMessageManagerDelegate>([&](auto& o) { o.onUpdateEvent(nullptr); });
    EXPECT_FALSE(other->superscriptView()->isHidden());

    // Checks the static preview builder directly. A story is "[Zor]" plus its title, a voice event
    // is "[电话]", a video event is "[视频]", and no message or a plain chat message gives an empty
    // string.
    struct Preview {
        MessagePtr message;
        const char* text;
    };
    for (const Preview& p :
         {Preview{make<ZVEventStoryMessage>([](auto& m) { m.title = "旅行"; }), "[Zor]旅行"},
          Preview{make<ZVEventVoiceMessage>(), "[电话]"},
          Preview{make<ZVEventVideoMessage>(), "[视频]"}, Preview{nullptr, ""},
          Preview{make<ZVNormalMessage>(), ""}}) {
        // With no message, a default-constructed event is built instead, so the builder must
        // handle an event that carries nothing.
        auto event = p.message ? ZVMessageContainerEvent::initWithEventMessage(p.message, nullptr)
                               : std::make_shared<ZVMessageContainerEvent>();
        EXPECT_EQ(Row::updateContentByContainerEvent(event), p.text);
    }
}

// Binding a null conversation and then a null entry must be ignored. The row keeps the
// conversation it already shows and that conversation's preview.
TEST_F(ChatRowsTest, AnEmptyEntryKeepsTheRowAndUpdatesFilterByTheShownEntry) {
    auto shown = conversation(5, 9, make<ZVNormalMessage>([](auto& m) { m.content = "一"; }));
    auto row = rowFor(shown);
    row->setContainer(ConversationPtr{});
    row->setContainer(EntryPtr{});
    // The shown conversation is compared as a list item variant, which is the type container()
    // returns.
    EXPECT_EQ(row->container(), ZVConversationListItem{shown});
    EXPECT_EQ(row->messageText()->text(), "一");

    // Another conversation's update does not redraw this row; its own does.
    auto other = conversation(6, 10, make<ZVNormalMessage>([](auto& m) { m.content = "二"; }));
    auto same = conversation(5, 9, make<ZVNormalMessage>([](auto& m) { m.content = "三"; }));
    // The row ignores this update, so its preview must still be "一".
    zvbus::broadcast<ZVMessageManagerDelegate>([&](auto& o) { o.onUpdateConversation(other); });
    EXPECT_EQ(row->messageText()->text(), "一");
    // The shown conversation's own update does redraw the row, which now shows "三".
    zvbus::broadcast<ZVMessageManagerDelegate>([&](auto& o) { o.onUpdateConversation(same); });
    EXPECT_EQ(row->messageText()->text(), "三");

    // A fresh user record: only its non-empty values are copied into the peer.
    const auto peer = shown->connectUserInfo;
    // The record for peer 9 has an empty nickname and a new avatar URL. The empty nickname must
    // not replace the existing "用户9", while the avatar must be replaced.
    auto fresh = std::make_shared<UserInfo>();
    fresh->uid = 9;
    fresh->nickName = "";
    fresh->avatarUrl = server.url("/avatar/new.png");
    auto stranger = std::make_shared<UserInfo>();
    stranger->uid = 11;
    stranger->nickName = "别人";
    // Both records come in one broadcast, with uid 11 first. The row must filter by uid, so the
    // stranger's nickname "别人" never lands on peer 9.
    zvbus::broadcast<ZVUserInfoManagerDelegate>([&](auto& o) {
        o.onUserInfoUpdate(stranger);
        o.onUserInfoUpdate(fresh);
    });
    // The peer object shown by the row is changed in place, so the check reads the pointer taken
    // before the broadcast.
    EXPECT_EQ(peer->nickName, "用户9");
    EXPECT_EQ(peer->avatarUrl, server.url("/avatar/new.png"));
}

TEST_F(ChatRowsTest, ALateRecordOfTheReusedRowsPreviousPeerIsDropped) {
    // Peer 21's record comes only when released; peer 9's is cached.
    auto slowReply = zvtest::FixtureReply::json(msgtest::okReply(
        {{"user",
          {{"uid", 21}, {"nickName", "慢"}, {"avatarUrl", server.url("/avatar/21.png")}}}}));
    // A stalled reply is held until releaseStalled(), so peer 21's lookup is still in flight when
    // the row is reused.
    slowReply.stall = true;
    server.on("GET", "/user/21", slowReply);
    // The peer record has only its uid, so binding it makes the row ask the server for /user/21.
    auto slowPeer = std::make_shared<UserInfo>();
    slowPeer->uid = 21;
    auto slow = std::make_shared<ZVMessageContainerConversation>();
    slow->conversationId = 1;
    slow->connectUserInfo = slowPeer;
    auto row = Row::create();
    row->setContainer(slow);
    // Waits until the request has gone out, so the reply truly arrives after the row has been
    // rebound.
    ASSERT_TRUE(waitFor([&] { return !server.requests("/user/21").empty(); }));

    // The row is reused for conversation 2 with peer 9, whose record is already cached, so its
    // title shows after one settle.
    row->prepareForReuse();
    row->setContainer(conversation(2, 9, nullptr));
    settle();
    EXPECT_EQ(row->title()->text(), "用户9");
    // Once released, the manager caches uid 21. The row, now bound to peer 9, must not take that
    // record's title.
    server.releaseStalled();
    ASSERT_TRUE(
        waitFor([] { return ZVUserInfoManager::sharedInstance().cachedUserInfo(21) != nullptr; }));
    settle();
    EXPECT_EQ(row->title()->text(), "用户9");
    // Peer 9's avatar request, with the "@!80-80" suffix, has gone out. The check below then shows
    // that peer 21's avatar was never asked for.
    ASSERT_TRUE(waitFor([&] { return !server.requests("/avatar/9.png@!80-80").empty(); }));
    settle();
    EXPECT_TRUE(server.requests("/avatar/21.png@!80-80").empty());
}

// Lists a conversation and the event entry. A left swipe opens a row by its button width, and a
// second left swipe must not open it further. The entry's button pins and unpins it.
TEST_F(ChatRowsTest, ASwipeOpensOnceByTheButtonsWidthAndTheEntryPinsItself) {
    showChat();
    auto entry = eventEntry();
    auto talk = conversation(1, 9, nullptr, 0, 1'600'000'000'000);
    announce({talk, entry});
    auto& table = *chat->messageTableView();

    struct Case {
        const char* name;
        bool pinned;
        long row;
        double shift;
    };
    for (const Case& c : {Case{"conversation", false, 0, 50}, Case{"entry", false, 1, 50},
                          Case{"pinned entry", true, 1, 95}}) {
        // The pin setting is changed before announcing, so the rebuilt list and its rows are laid
        // out with it.
        ZVConfig::sharedConfig().setIsEventEntrySetTop(c.pinned);
        announce({talk, entry});
        // talk was announced first, so it is row 0 and the entry is row 1.
        auto row = cellAt<Row>(table, c.row);
        ASSERT_TRUE(row) << c.name;
        const double x = row->cellContentView()->frame().x();
        // Two left swipes in a row. The expected shift is a single width, 50 or 95 when pinned,
        // not twice that.
        ASSERT_TRUE(window->swipe(row, ui::SwipeGestureRecognizer::Left)) << c.name;
        ASSERT_TRUE(window->swipe(row, ui::SwipeGestureRecognizer::Left)) << c.name;
        // Lets the open animation finish before the frame is read.
        window->advance(0.2);
        EXPECT_TRUE(row->isDeleting()) << c.name;
        EXPECT_EQ(row->cellContentView()->frame().x(), x - c.shift) << c.name;
        // A right swipe closes the row, which puts the content view back at its starting x.
        ASSERT_TRUE(window->swipe(row, ui::SwipeGestureRecognizer::Right)) << c.name;
        window->advance(0.2);
        EXPECT_EQ(row->cellContentView()->frame().x(), x) << c.name;
    }

    // "置顶" pins the entry, relabels the button and the core re-sorts it first.
    ZVConfig::sharedConfig().setIsEventEntrySetTop(false);
    // The event is at 1.5e12 ms and the chat at 1.6e12 ms. With pinning off, the sort puts the
    // older entry after conversation 900.
    fileHistory(json::array({event(31, ZVEventSubTypePicture, 1'500'000'000'000)}));
    deliver(json::array({msgtest::ManagerTest::chat("c1", 900, 9, 1'600'000'000'000)}),
            [] { return core().isConversationExist(900); });
    core().sortMessageContainerList();
    window->runUntilIdle();
    const auto& list = chat->containerArray();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<EntryPtr>(list.back()));
    // Finds the entry's index in the list, so the row is taken from where the entry really sits.
    auto at = std::find_if(list.begin(), list.end(),
                           [](const auto& item) { return std::holds_alternative<EntryPtr>(item); });
    ASSERT_NE(at, list.end());
    auto row = cellAt<Row>(table, at - list.begin());
    ASSERT_TRUE(row);
    ASSERT_TRUE(window->swipe(row, ui::SwipeGestureRecognizer::Left));
    window->advance(0.2);
    // Tapping "置顶" turns the shared pin setting on and closes the row.
    ASSERT_TRUE(window->tap(row->btnDelete()));
    EXPECT_TRUE(ZVConfig::sharedConfig().isEventEntrySetTop());
    EXPECT_FALSE(row->isDeleting());
    // The closed row's content is inset 9 on each side: 375 − 18 = 357 wide and 67 high.
    EXPECT_EQ(row->cellContentView()->frame(), (gfx::Rect{9, 9, 375 - 18, 67}));
    EXPECT_EQ(row->btnDelete()->currentTitle(), "取消置顶");
    // The button becomes 100 wide, and its right edge sits 9 in from 375, so it starts at x = 266.
    EXPECT_EQ(row->btnDelete()->frame(), (gfx::Rect{375 - 100 - 9, 9, 100, 67}));
    // After the run loop goes idle, the re-sort has put the pinned entry at the front of the list.
    window->runUntilIdle();
    ASSERT_FALSE(chat->containerArray().empty());
    EXPECT_TRUE(std::holds_alternative<EntryPtr>(chat->containerArray().front()));
}

// A stranger row shows the call state text and colour, the right icon, the call length as mm:ss
// and their layout. A null message is drawn as a missed call.
TEST_F(ChatRowsTest, StrangerRowsShowTheCallStateAndLength) {
    auto preparing = preparingCall("p1");
    ASSERT_TRUE(core().isCallMessagePreparingToCall(preparing));

    struct Case {
        const char* name;
        MessagePtr message;
        const char* text;
        const char* colour;
        const char* icon;
        const char* length;
    };
    // 65000 ms shows as "01:05" (65 s). 999 ms is under a second and shows "00:00". Only a read
    // call gets grey text and the profile icon. Missed calls and a null message use fff000 and the
    // recall icon.
    const std::vector<Case> cases = {
        {"read", strangerCall("r1", true, 65000), "已接来电", "7e7e7e", "list_stranger_profile",
         "01:05"},
        {"preparing", preparing, "准备来电", "7e7e7e", "list_stranger_recall", "00:12"},
        {"missed", strangerCall("m1", false, 999), "未接来电", "fff000", "list_stranger_recall",
         "00:00"},
        {"none", nullptr, "未接来电", "fff000", "list_stranger_recall", "00:00"},
    };
    for (const auto& c : cases) {
        auto row = StrangerRow::create();
        row->setMessage(c.message);
        EXPECT_EQ(row->callText()->text(), c.text) << c.name;
        EXPECT_EQ(row->callText()->textColor(), hex(c.colour)) << c.name;
        EXPECT_EQ(row->rightIconName(), c.icon) << c.name;
        EXPECT_EQ(row->timeText()->text(), c.length) << c.name;
        // The length label starts 10 points after the call text's right edge, so it moves with the
        // width of the text.
        EXPECT_EQ(row->timeText()->frame().x(), row->callText()->frame().maxX() + 10) << c.name;
        // The icon's right edge is 12 in from 375 − 18, which is 345.
        EXPECT_EQ(row->imageRightIcon()->frame().maxX(), 375 - 18 - 12) << c.name;
    }

    // A call-state notice redraws only the row of that message.
    auto row = StrangerRow::create();
    // The shown message is marked read only after it has been drawn. The row must not pick up that
    // change until it gets a notice for this same message.
    auto shown = strangerCall("x1");
    row->setMessage(shown);
    auto other = strangerCall("x2");
    other->hasRead = true;
    shown->hasRead = true;  // changed meanwhile; drawn on its own notice
    // A notice for another message must leave this row's text as "未接来电".
    zvbus::broadcast<ZVMessageDelegate>(
        [&](ZVMessageDelegate& o) { o.onMessageResourceCallStatus(other, 2); });
    EXPECT_EQ(row->callText()->text(), "未接来电");
    zvbus::broadcast<ZVMessageDelegate>(
        [&](ZVMessageDelegate& o) { o.onMessageResourceCallStatus(shown, 2); });
    EXPECT_EQ(row->callText()->text(), "已接来电");
}

}  // namespace
