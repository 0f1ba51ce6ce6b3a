/*
 * Tests the conversation and event containers. New-count setters post one notice per real change
 * to the main queue. Clearing saves a row only when there was something to clear. Built from a
 * stored row, a container looks up its message in the database straight away. An unsent event's
 * message is shown as failed, and an event pages its replies newest first. Helpers write message
 * rows straight into the signed-in user's database and read the stored lists back, and settle()
 * delivers queued notices before logs are compared.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "account/UserInfo.h"
#include "account/ZVUserInfoManager.h"
#include "messaging/ZVMessageContainerModel.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/messaging/MessagingTestSupport.h"

namespace {

using msgtest::MessagingTest;

class ZVMessageContainerTest : public MessagingTest {
  protected:
    // The fixture's sign-in opened this database, so dereferencing it assumes the constructor
    // succeeded.
    ZVMessageDatabase& db() { return *ZVMessageManager::sharedInstance().database(); }

    std::shared_ptr<ZVMessage> store(const std::string& id, const std::string& localId,
                                     long long type, std::optional<long long> sendStatus,
                                     std::optional<long long> eventId = std::nullopt) {
        // The row is built from a dictionary. Type 1 gets subType 2 and every other type 0.
        auto m = ZVMessageForModel(*ZVMessageModel::initWithDictionary(
            {{"msgId", id}, {"msgType", type}, {"subType", type == 1 ? 2 : 0}}));
        // An empty id clears messageId, so the row can be found only by its local id.
        if (id.empty()) m->messageId.reset();
        m->localMessageId = localId;
        m->createTime = 1000;
        m->setSendStatus(sendStatus);
        db().addMessage(m->getModel(), eventId, std::nullopt);
        // The insert's own notices are delivered and then erased from the log, so checks see only
        // what the test itself causes.
        settle();
        recorder->log.clear();
        return m;
    }
    std::vector<ZVMessageDatabase::ConversationPtr> storedConversations() {
        std::vector<ZVMessageDatabase::ConversationPtr> list;
        // The list handed to the callback is returned as the stored list; the helper relies on it
        // being filled when the query call returns.
        db().queryConversationList([&](auto found) { list = std::move(found); });
        return list;
    }
    std::vector<ZVMessageDatabase::EventPtr> storedEvents() {
        std::vector<ZVMessageDatabase::EventPtr> list;
        db().queryEventList([&](auto found) { list = std::move(found); });
        return list;
    }
};

TEST_F(ZVMessageContainerTest, CountChangesAreToldOnce) {
    auto conversation = std::make_shared<ZVMessageContainerConversation>();
    conversation->setMessageCountNew(3);
    // Setting an unchanged count posts nothing, and a new event starts at 0, so only two of the
    // four calls notify.
    conversation->setMessageCountNew(3);  // unchanged: nobody
    auto event = std::make_shared<ZVMessageContainerEvent>();
    event->setMessageCountNew(0);  // unchanged
    event->setMessageCountNew(2);
    // Notices are queued, not sent inline, so nothing shows before settle().
    EXPECT_TRUE(recorder->log.empty());
    settle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"conversationCount", "eventCount"}));
}

TEST_F(ZVMessageContainerTest, ClearingAConversationStoresItOnlyWhenItHadUnread) {
    auto user = std::make_shared<UserInfo>();
    user->uid = 9;
    user->nickName = "九";
    auto conversation = ZVMessageContainerConversation::initWithUserInfo(user);
    conversation->conversationId = 7001;

    // With no unread messages, clearing neither notifies nor writes a row.
    conversation->clearMessageCountNew();  // already 0
    settle();
    EXPECT_TRUE(recorder->log.empty());
    EXPECT_TRUE(storedConversations().empty());

    conversation->setMessageCountNew(3);
    conversation->clearMessageCountNew();
    EXPECT_EQ(conversation->messageCountNew(), 0);
    settle();
    auto stored = storedConversations();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->conversationId, 7001);
    EXPECT_EQ(stored[0]->connectUserId, 9);
    // The row takes its conversation id and connected user id (9) from the container, and its
    // saved count is 0.
    EXPECT_EQ(stored[0]->messageCountNew, 0);
    // The count notices, then the save's and the clear's own notices.
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"conversationCount", "conversationCount",
                                        "updateConversation", "updateConversation"}));

    // Held now: the next clear updates the same row.
    conversation->setMessageCountNew(1);
    // The container is stored now, so this clear rewrites the existing row instead of adding a
    // second one.
    conversation->clearMessageCountNew();
    EXPECT_EQ(storedConversations().size(), 1u);
}

TEST_F(ZVMessageContainerTest, ClearingAnEventWithOnlyNewLikesStoresIt) {
    auto event = std::make_shared<ZVMessageContainerEvent>();
    event->eventId = 31;
    auto model = event->getModel();
    db().addEvent(model);
    // Only likeCountNew is set, yet clearing still counts as a change: it resets likes and saves
    // the event.
    event->likeCountNew = 2;

    event->clearMessageCountNew();
    EXPECT_EQ(event->messageCountNew(), 0);
    EXPECT_EQ(event->likeCountNew, 0);
    settle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"updateEvent"}));
    EXPECT_EQ(storedEvents().at(0)->likeCountNew, 0);

    recorder->log.clear();
    // With both counts at 0, a second clear posts nothing.
    event->clearMessageCountNew();  // nothing new any more
    settle();
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ZVMessageContainerTest, ANewConversationHasALocalIdAndNoMessages) {
    auto user = std::make_shared<UserInfo>();
    user->uid = 9;
    auto conversation = ZVMessageContainerConversation::initWithUserInfo(user);
    EXPECT_FALSE(conversation->conversationId);
    ASSERT_TRUE(conversation->localConversationId);
    // Without a server id the conversation gets a 36-character local id. Building it also puts the
    // user into the profile cache.
    EXPECT_EQ(conversation->localConversationId->size(), 36u);
    EXPECT_EQ(ZVUserInfoManager::sharedInstance().cachedUserInfo(9), user);

    bool called = false;
    // A conversation with no server id has nothing stored to page, and even after both queues are
    // drained the callback has not been called.
    conversation->getMessage(std::nullopt, 20, [&](auto, auto, auto) { called = true; });
    foundation::DispatchQueue::global().drain();
    settle();
    EXPECT_FALSE(called);
}

TEST_F(ZVMessageContainerTest, AStoredConversationFindsItsLastMessageAndUser) {
    store("srv-1", "L1", 5, 0);
    ZVMessageContainerConversationModel model;
    model.conversationId = 7001;
    model.connectUserId = 9;
    model.connectUserNickname = "九";
    model.connectUserAvatarUrl = "http://image.zorvel.invalid/9.jpg";
    model.messageCountNew = 4;
    model.lastMessageId = "srv-1";
    model.lastUpdateTime = 1000;

    auto conversation = ZVMessageContainerConversation::initWithModel(model);
    // The last message is read from the database during initWithModel, not later.
    ASSERT_TRUE(conversation->lastMessage);  // there when the container is returned
    EXPECT_EQ(conversation->lastMessage->messageId, "srv-1");
    EXPECT_EQ(conversation->messageCountNew(), 4);
    EXPECT_FALSE(conversation->localConversationId);
    // The connected user is built from the model's nickname and avatar fields and placed in the
    // profile cache.
    EXPECT_EQ(conversation->connectUserInfo->nickName, "九");
    EXPECT_EQ(ZVUserInfoManager::sharedInstance().cachedUserInfo(9), conversation->connectUserInfo);

    auto back = conversation->getModel();
    EXPECT_EQ(back->lastMessageId, "srv-1");
    EXPECT_EQ(back->connectUserAvatarUrl, "http://image.zorvel.invalid/9.jpg");
    EXPECT_EQ(back->messageCountNew, 4);

    model.lastMessageId = "missing";
    // An id with no matching row leaves lastMessage empty instead of failing.
    EXPECT_FALSE(ZVMessageContainerConversation::initWithModel(model)->lastMessage);
}

TEST_F(ZVMessageContainerTest, AnUnsentEventIsFoundByLocalIdAndShownAsFailed) {
    // The message is stored with send status 1 and no server id.
    auto sending = store("", "LM-1", 1, 1);
    ZVMessageContainerEventModel model;
    model.localId = "LE-1";
    model.localMessageId = "LM-1";
    model.lastUpdateTime = 1000;

    auto event = ZVMessageContainerEvent::initWithModel(model);
    EXPECT_EQ(event->eventId, 0);  // no event id in the row
    ASSERT_TRUE(event->eventMessage);
    EXPECT_EQ(event->eventMessage->localMessageId, "LM-1");
    // On load, an unsent event's message with status 1 is turned into status 2, which posts one
    // send-status notice.
    EXPECT_EQ(event->eventMessage->sendStatus(), 2);
    EXPECT_EQ(event->createTime, 1000);
    EXPECT_EQ(event->localEventId, "LE-1");
    settle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"sendStatus 2"}));

    auto back = event->getModel();
    EXPECT_EQ(back->localId, "LE-1");
    EXPECT_EQ(back->localMessageId, "LM-1");
    EXPECT_FALSE(back->eventMessageId);
}

TEST_F(ZVMessageContainerTest, APublishedEventIsFoundByServerId) {
    store("ev-31", "LM-2", 1, 1, 31);
    ZVMessageContainerEventModel model;
    model.eventId = 31;
    model.eventMessageId = "ev-31";
    model.replysCount = 6;
    auto event = ZVMessageContainerEvent::initWithModel(model);
    ASSERT_TRUE(event->eventMessage);
    // This message has a server id, so its stored status 1 is kept.
    EXPECT_EQ(event->eventMessage->sendStatus(), 1);  // only unsent events turn failed
    EXPECT_EQ(event->replysCount, 6);
    auto back = event->getModel();
    EXPECT_EQ(back->eventMessageId, "ev-31");
    // getModel takes localMessageId from the resolved message even though the model passed in did
    // not set it.
    EXPECT_EQ(back->localMessageId, "LM-2");

    model.eventMessageId = "gone";
    auto lost = ZVMessageContainerEvent::initWithModel(model);
    EXPECT_FALSE(lost->eventMessage);
    // When the message is not found, createTime stays unset as well.
    EXPECT_FALSE(lost->createTime);
}

TEST_F(ZVMessageContainerTest, ANewEventStartsFromItsMessage) {
    auto message = ZVEventPictureMessage::initWithContent("看", "/p.jpg");
    auto event = ZVMessageContainerEvent::initWithEventMessage(message, nullptr);
    EXPECT_EQ(event->eventId, 0);
    // The creation and last-update times both start at the message's creation time.
    EXPECT_EQ(event->createTime, message->createTime);
    EXPECT_EQ(event->lastUpdateTime, message->createTime);
    ASSERT_TRUE(event->localEventId);
    EXPECT_EQ(event->getModel()->localMessageId, message->localMessageId);
}

TEST_F(ZVMessageContainerTest, AnEventPagesItsRepliesNewestFirst) {
    for (int i = 1; i <= 3; ++i) {
        auto reply =
            ZVRespondEventMessage::initWithContent("r" + std::to_string(i), std::nullopt, 31);
        reply->messageId = "reply-" + std::to_string(i);
        // The replies have times 1001, 1002 and 1003, all stored under event 31.
        reply->createTime = 1000 + i;
        db().addMessage(reply->getModel(), 31, std::nullopt);
    }
    auto event = std::make_shared<ZVMessageContainerEvent>();
    event->eventId = 31;

    // The page arrives on another thread, so completion is signalled through an atomic.
    std::atomic<bool> done = false;
    ZVMessageDisplayList list;
    bool fewer = false;
    std::optional<long long> oldest;
    event->getMessage(std::nullopt, 2, [&](ZVMessageDisplayList l, bool f, auto o) {
        list = std::move(l);
        fewer = f;
        oldest = o;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::get<std::shared_ptr<ZVMessage>>(list[0])->messageId, "reply-3");
    EXPECT_FALSE(fewer);
    // A page size of 2 returns reply-3 and then reply-2. The flag is false because the page is
    // full. The oldest time on the page, 1002, is returned for the next request.
    EXPECT_EQ(oldest, 1002);
}

}  // namespace
