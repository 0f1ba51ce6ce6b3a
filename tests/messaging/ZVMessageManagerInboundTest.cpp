#include <gtest/gtest.h>

#include <atomic>

#include "account/UserInfo.h"
#include "app/ZVConfig.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "platform/crypto/Base64.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"

namespace {

using msgtest::json;
using msgtest::ManagerTest;

class ZVMessageManagerInboundTest : public ManagerTest {
  protected:
    // An event of the user's own, held and stored.
    std::shared_ptr<ZVMessageContainerEvent> ownEvent(long long eventId, long long likeCount = 0) {
        auto message = ZVEventPictureMessage::initWithContent("我的图", std::nullopt);
        message->messageId = "ev-" + std::to_string(eventId);
        message->relatiedId = eventId;
        db().addMessage(message->getModel(), eventId, std::nullopt);
        auto event = ZVMessageContainerEvent::initWithEventMessage(message, nullptr);
        event->eventId = eventId;
        event->likeCount = likeCount;
        db().addEvent(event->getModel());
        signInAgain();
        return core().getEventByEventId(eventId);
    }
};

TEST_F(ZVMessageManagerInboundTest, AChatMessageMakesItsConversationAndCountsAsUnread) {
    deliver(json::array({chat("m1", 700, 9, 5000), chat("m2", 700, 9, 6000)}),
            [&] { return heard("conversationList 1"); });
    auto conversation = core().getConversationByConversationId(700);
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->messageCountNew(), 2);
    EXPECT_EQ(conversation->lastMessage->messageId, "m2");
    EXPECT_EQ(conversation->lastUpdateTime, 6000);
    EXPECT_EQ(conversation->connectUserInfo->nickName, "用户9");
    EXPECT_EQ(core().getMessageContainerTotalNewCount(), 2);
    EXPECT_EQ(storedCount("m1"), 1u);
    // Stored and announced first, one list update after the whole delivery.
    std::vector<std::string> expected = {"receiveForConversation 700 1",
                                         "receiveForConversation 700 1", "conversationList 1",
                                         "eventList 0"};
    std::erase_if(manager->log, [](const std::string& e) { return e == "updateConversation"; });
    EXPECT_EQ(manager->log, expected);
    // Signed in afresh, the conversation comes back from the database.
    signInAgain();
    auto reloaded = core().getConversationByConversationId(700);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->messageCountNew(), 2);
    ASSERT_TRUE(reloaded->lastMessage);
    EXPECT_EQ(reloaded->lastMessage->messageId, "m2");
}

TEST_F(ZVMessageManagerInboundTest, EveryKindIsStoredAndFiledIntoItsConversation) {
    struct Kind {
        const char* id;
        long long type, subType;
    };
    const Kind kinds[] = {{"story", 1, 1}, {"picture", 1, 2}, {"voice", 1, 3},
                          {"video", 1, 4}, {"ticket", 2, 0},  {"use", 4, 0},
                          {"card", 7, 0},  {"gift", 8, 0},    {"call", 5, 0}};
    json elements = json::array();
    long long t = 1000;
    for (const auto& k : kinds) {
        json e = chat(k.id, 700, 9, ++t);
        e["msgType"] = k.type;
        if (k.subType) e["subType"] = k.subType;
        elements.push_back(e);
    }
    // The last one is a video chat message: it also rings as a call.
    elements.back()["resourceType"] = 3;
    elements.back()["resourceUrl"] = "http://video.zorvel.invalid/call.mp4";
    elements.back()["createTime"] = static_cast<long long>(time.now() * 1000);
    deliver(elements, [&] { return heard("conversationList 1"); });
    for (const auto& k : kinds) EXPECT_EQ(storedCount(k.id), 1u) << k.id;
    auto conversation = core().getConversationByConversationId(700);
    EXPECT_EQ(conversation->messageCountNew(), 9);
    EXPECT_EQ(conversation->lastMessage->messageId, "call");
    EXPECT_TRUE(heard("callShow call in pre"));
    EXPECT_EQ(std::count(manager->log.begin(), manager->log.end(), "receiveForConversation 700 1"),
              9);
}

TEST_F(ZVMessageManagerInboundTest, ADeliveryResentByTheServerIsStoredOnce) {
    deliver(json::array({chat("m1", 700, 9, 5000)}), [&] { return heard("conversationList 1"); });
    manager->log.clear();
    // One already stored, one new twice in the same delivery, one new.
    deliver(json::array({chat("m1", 700, 9, 5000), chat("m3", 700, 9, 7000),
                         chat("m3", 700, 9, 7000), chat("m4", 700, 9, 8000)}),
            [&] { return heard("conversationList 1"); });
    EXPECT_EQ(storedCount("m1"), 1u);
    EXPECT_EQ(storedCount("m3"), 1u);
    EXPECT_EQ(storedCount("m4"), 1u);
    EXPECT_EQ(core().getConversationByConversationId(700)->messageCountNew(), 3);
}

TEST_F(ZVMessageManagerInboundTest, ReadsOnlyTheBase64BeforeTheFirstLineFeed) {
    deliver(
        json::array({chat("m1", 700, 9, 5000)}), [&] { return heard("conversationList 1"); },
        "not base64 at all");
    EXPECT_EQ(storedCount("m1"), 1u);
}

TEST_F(ZVMessageManagerInboundTest, DropsWhatItCannotReadAndKeepsTheRest) {
    json elements = json::array({
        42,                                         // not an object
        element("a", 1, 5),                         // no such event kind
        {{"msgType", 5}, {"conversationId", 700}},  // no message id
        {{"baseType", 3}, {"msgId", "b"}, {"msgType", 5}},
        {{"baseType", 1}, {"msg", {{"total", 3}}}},  // system element without sub-type
        chat("c", 700, 9, 5000),
    });
    deliver(elements, [&] { return heard("conversationList 1"); });
    EXPECT_EQ(storedCount("a") + storedCount("b"), 0u);
    EXPECT_EQ(storedCount("c"), 1u);
    EXPECT_EQ(ZVConfig::sharedConfig().noReadNotifyCount(), 0);
    // Text that is not Base64 of a JSON array changes nothing.
    manager->log.clear();
    stream.send(msgtest::kMessageUserId, "@@@");
    stream.send(msgtest::kMessageUserId, "eyJhIjoxfQ==");  // {"a":1}
    // Nor does an array nested too deep to copy without overflowing the stack.
    stream.send(msgtest::kMessageUserId,
                crypto::base64Encode(std::string(60000, '[') + std::string(60000, ']')));
    deliver(json::array({chat("d", 700, 9, 6000)}), [&] { return heard("conversationList 1"); });
    EXPECT_EQ(manager->log.front(), "receiveForConversation 700 1");
}

TEST_F(ZVMessageManagerInboundTest, TheUnreadNotificationTotalIsKeptAndTold) {
    auto system = [](json total) {
        return json{{"baseType", 1}, {"subType", 1}, {"msg", {{"total", total}}}};
    };
    deliver(json::array({system(4)}), [&] { return heard("notifyCount 4"); });
    EXPECT_EQ(ZVConfig::sharedConfig().noReadNotifyCount(), 4);
    EXPECT_EQ(core().getNotifyShowCount(), 4);
    // A total of 0 or less, or a missing one, changes nothing; system
    // elements alone do not re-sort.
    manager->log.clear();
    deliver(json::array({system(0), system(-2), system(nullptr), system(7)}),
            [&] { return heard("notifyCount 7"); });
    EXPECT_EQ(manager->log, (std::vector<std::string>{"notifyCount 7"}));
    core().clearNotifyShowCount();
    core().clearNotifyShowCount();
    settle();
    EXPECT_EQ(ZVConfig::sharedConfig().noReadNotifyCount(), 0);
    EXPECT_EQ(std::count(manager->log.begin(), manager->log.end(), "notifyCount 0"), 2);
}

TEST_F(ZVMessageManagerInboundTest, AReplyToAnEventCountsOnItsContainerAndIsToldTwice) {
    auto event = ownEvent(31);
    ASSERT_TRUE(event);
    manager->log.clear();
    json reply = element("r1", 3);
    reply["relatiedId"] = 31;
    reply["conversationId"] = 800;
    reply["senderUid"] = 9;
    reply["createTime"] = 9000;
    reply["extEventReplysCount"] = 5;
    deliver(json::array({reply}), [&] { return heard("eventList 1"); });
    EXPECT_EQ(event->messageCountNew(), 1);
    EXPECT_EQ(event->replysCount, 5);
    EXPECT_EQ(event->lastUpdateTime, 9000);
    EXPECT_EQ(core().getContainerEventTotalNewCount(), 1);
    EXPECT_TRUE(manager->has("receiveForEvent 31 1"));
    EXPECT_TRUE(manager->has("receiveForConversation 800 1"));
    // The reply is among the event's replies.
    std::vector<ZVMessageDisplayItem> replies;
    std::atomic<bool> done{false};  // the page comes on a background queue
    event->getMessage(std::nullopt, 10, [&](ZVMessageDisplayList list, bool, auto) {
        replies = std::move(list);
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    ASSERT_EQ(replies.size(), 1u);
}

TEST_F(ZVMessageManagerInboundTest, LikeNoticesMarkTheEventsRowWithoutBeingStored) {
    auto event = ownEvent(31, 5);
    manager->log.clear();
    json like = element("l1", 6);
    like["relatiedId"] = 31;
    like["extEventLikedCount"] = 7;
    deliver(json::array({like}), [&] { return heard("eventList 1"); });
    EXPECT_EQ(event->likeCountNew, 2);
    EXPECT_EQ(event->likeCount, 7);
    EXPECT_TRUE(core().containerEventEntry()->hasNewLike);
    EXPECT_EQ(storedCount("l1"), 0u);
    EXPECT_TRUE(manager->has("updateEventEntry"));
    // Stored too: the next sign-in has the new counts.
    signInAgain();
    EXPECT_EQ(core().getEventByEventId(31)->likeCount, 7);
    core().clearContainerEventEntryNewLike();
    EXPECT_FALSE(core().containerEventEntry()->hasNewLike);
}

TEST_F(ZVMessageManagerInboundTest, ChannelUpdatesGoOnToThePostChannelManager) {
    int badges = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        "ShowChannelBadge", {}, [&](const foundation::Notification&) { ++badges; });
    json update = {{"baseType", 1}, {"subType", 2}, {"msg", {{"channelId", 5}}}};
    deliver(json::array({update}), [&] { return badges == 1; });
    EXPECT_TRUE(manager->log.empty());  // system elements alone do not re-sort
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ZVMessageManagerInboundTest, NothingIsDeliveredAfterSignOut) {
    manager->log.clear();
    core().logout();
    EXPECT_TRUE(stream.waitForNoneOpen());
    EXPECT_EQ(stream.sendPayload(msgtest::kMessageUserId, json::array({chat("m1", 700, 9, 1)})),
              0u);
    // Even a delivery already on its way is dropped.
    core().receiveMessage(payload(json::array({chat("m2", 700, 9, 1)})));
    settle();
    EXPECT_FALSE(core().isLoginedForMsg());
    // The sign-out's own news only: the unread number is the next user's to fill.
    EXPECT_EQ(manager->log, std::vector<std::string>{"notifyCount 0"});
}

}  // namespace
