/*
 * Tests how the message manager builds its conversation list, pages one conversation's messages,
 * decides which received messages await a reply, and handles a conversation with a user that has
 * no id yet. The store helpers write fixtures straight to the database, and signInAgain reloads
 * the manager from them, so the rows seen come from storage. rows() and page() flatten the list
 * and a page into strings, so a whole order can be compared in one assertion. The pinned-events
 * setting lives in shared config, so the destructor turns it off again for the tests that follow.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "account/UserInfo.h"
#include "app/ZVConfig.h"
#include "messaging/ZVMessageContainerModel.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"

namespace {

using msgtest::json;
using msgtest::ManagerTest;

class ZVMessageManagerContainersTest : public ManagerTest {
  protected:
    ~ZVMessageManagerContainersTest() override {
        ZVConfig::sharedConfig().setIsEventEntrySetTop(false);
    }
    void storeConversation(long long id, long long time) {
        auto m = std::make_shared<ZVMessageContainerConversationModel>();
        m->conversationId = id;
        // Each stored conversation gets its own partner, id + 1000; conversation 1 gets user 1001.
        m->connectUserId = id + 1000;
        m->lastUpdateTime = time;
        db().addConversation(m);
    }
    void storeEvent(long long id, long long time) {
        auto m = std::make_shared<ZVMessageContainerEventModel>();
        m->eventId = id;
        m->lastUpdateTime = time;
        // The local key follows the id, so event 31 gets "local-31".
        m->localId = "local-" + std::to_string(id);
        db().addEvent(m);
    }
    void storeMessage(const json& element, std::optional<long long> eventId = std::nullopt) {
        db().addMessage(ZVMessageModel::initWithDictionary(element), eventId, std::nullopt);
    }
    // The list's rows as "c<id>" and "events".
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        // Each list item is a variant holding either a conversation or the single events entry.
        // Anything that is not a conversation is written as "events", and a conversation without
        // an id as "c0".
        for (const auto& item : manager->conversationList) {
            if (auto c = std::get_if<std::shared_ptr<ZVMessageContainerConversation>>(&item))
                out.push_back("c" + std::to_string((*c)->conversationId.value_or(0)));
            else
                out.push_back("events");
        }
        return out;
    }
    // One page of a conversation, as "t" for separators and message ids.
    std::vector<std::string> page(long long conversationId, bool* fewer = nullptr,
                                  std::optional<long long>* oldest = nullptr) {
        std::vector<std::string> out;
        std::atomic<bool> done{false};  // the page comes on a background queue
        // Asks for the first page with a limit of 10.
        core().getMessageByConversationId(
            conversationId, std::nullopt, 10, [&](ZVMessageDisplayList list, bool f, auto o) {
                for (const auto& item : list) {
                    if (auto m = std::get_if<std::shared_ptr<ZVMessage>>(&item))
                        out.push_back((*m)->messageId.value_or("?"));
                    else
                        out.push_back("t");
                }
                if (fewer) *fewer = f;
                if (oldest) *oldest = o;
                done = true;
            });
        // done is atomic because the callback sets it on another thread while waitFor polls.
        // Draining and settling afterwards let any list updates the page started finish before the
        // test reads state.
        EXPECT_TRUE(waitFor([&] { return done.load(); }));
        foundation::DispatchQueue::global().drain();
        settle();
        return out;
    }
};

TEST_F(ZVMessageManagerContainersTest, TheEventsRowSortsByItsTimeOrLeadsWhenPinned) {
    storeConversation(1, 5000);
    storeConversation(2, 3000);
    storeEvent(31, 4000);
    signInAgain();
    // Rows sort newest first by last update time: 5000, then the events row at 4000, then 3000.
    EXPECT_EQ(rows(), (std::vector<std::string>{"c1", "events", "c2"}));
    ZVConfig::sharedConfig().setIsEventEntrySetTop(true);
    // Pinning takes effect only when the list is sorted again, and that sort logs the three-row
    // list.
    core().sortMessageContainerList();
    ASSERT_TRUE(heard("conversationList 3"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"events", "c1", "c2"}));
    EXPECT_FALSE(manager->has("eventList 1"));  // the list without events

    // Without events there is no row; the next event makes a new one.
    core().deleteLocalEvent();
    EXPECT_FALSE(core().containerEventEntry());
    EXPECT_TRUE(core().queryContainerEventList()->empty());
    signInAgain();
    EXPECT_FALSE(core().containerEventEntry());
}

TEST_F(ZVMessageManagerContainersTest, PagesSeparateByTenMinutesAndShowRepliedEvents) {
    auto msg = [](const std::string& id, long long time) {
        json e = chat(id, 700, 9, time);
        return e;
    };
    storeMessage(msg("m1", 1000));
    storeMessage(msg("m2", 601001));   // 600001 later: a separator
    storeMessage(msg("m3", 1201001));  // 600000 later: none
    // ev is an event message filed under event 31. r replies to it in conversation 700 at 1201002,
    // one millisecond after m3.
    json event = element("ev", 1, 2);
    event["relatiedId"] = 31;
    event["content"] = "图";
    storeMessage(event, 31);
    json reply = element("r", 3);
    reply["relatiedId"] = 31;
    reply["conversationId"] = 700;
    reply["senderUid"] = 9;
    reply["createTime"] = 1201002;
    storeMessage(reply, 31);
    bool fewer = false;
    std::optional<long long> oldest;
    // A separator leads the page and precedes any message more than 600000 ms after the one before
    // it. With five messages against a limit of 10, fewer is true, and oldest is m1's time, 1000.
    EXPECT_EQ(page(700, &fewer, &oldest),
              (std::vector<std::string>{"t", "m1", "t", "m2", "m3", "ev", "r"}));
    EXPECT_TRUE(fewer);
    EXPECT_EQ(oldest, 1000);
    // The first page brings the conversation row up to its newest message.
    auto conversation = core().getConversationByConversationId(700);
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->lastMessage->messageId, "r");
    EXPECT_EQ(conversation->messageCountNew(), 1);

    // An empty first page refreshes nothing.
    EXPECT_TRUE(page(701, &fewer, &oldest).empty());
    EXPECT_TRUE(fewer);
    EXPECT_FALSE(oldest);
    EXPECT_FALSE(core().getConversationByConversationId(701));
}

TEST_F(ZVMessageManagerContainersTest, WaitingAnswersNeedATokenTimeInTheFuture) {
    const long long now = static_cast<long long>(time.now() * 1000);
    struct Case {
        const char* name;
        long long type, subType;
        std::optional<long long> expireTime;
        bool answered;
        bool needs;
        bool hasEventId;
    };
    // Only an unanswered message whose expireTime is later than now needs a reply. The story
    // event's reply carries an event id; the chat's does not.
    const Case cases[] = {
        {"story event", 1, 1, now + 1000, false, true, true},
        {"chat", 5, 0, now + 1000, false, true, false},
        {"expired", 1, 2, now - 1, false, false, false},
        {"answered", 1, 2, now + 1000, true, false, false},
        {"no expiry", 5, 0, std::nullopt, false, false, false},
    };
    for (const auto& c : cases) {
        json e = element("x", c.type, c.subType);
        e["relatiedId"] = 31;
        // Every case carries token "tk" and sendTypeLimit 2, and the reply repeats them as token
        // and respondType.
        e["msgExt"] = {{"token", "tk"}, {"sendTypeLimit", 2}};
        // now - 1 is one millisecond past, so that case needs no reply; a missing expireTime needs
        // none either.
        if (c.expireTime) e["msgExt"]["expireTime"] = *c.expireTime;
        auto message = core().messageModelToObject(*ZVMessageModel::initWithDictionary(e));
        message->hasRespond = c.answered;
        EXPECT_EQ(core().messageNeedRespond(message), c.needs) << c.name;
        auto respond = core().getSystemRespondMessageForMessage(message);
        ASSERT_EQ(respond != nullptr, c.needs) << c.name;
        if (!respond) continue;
        EXPECT_EQ(respond->eventId().has_value(), c.hasEventId) << c.name;
        EXPECT_EQ(respond->token(), "tk");
        EXPECT_EQ(respond->respondType(), 2);
    }
}

TEST_F(ZVMessageManagerContainersTest, AConversationWithSomeoneNewIsNotHeldUntilSaved) {
    auto user = std::make_shared<UserInfo>();
    user->uid = 9;
    // A user without a stored conversation gets a new one with no id, which adds nothing to the
    // total new count; a null user gets none.
    auto fresh = core().getConversationByUserInfo(user);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->conversationId);
    EXPECT_EQ(core().getMessageContainerTotalNewCount(), 0);
    EXPECT_FALSE(core().getConversationByUserInfo(nullptr));
    fresh->conversationId = 700;
    core().saveContainerConversation(fresh);
    // Once saved under 700, the same object comes back for that user.
    EXPECT_EQ(core().getConversationByUserInfo(user), fresh);
    core().deleteConversation(700);
    EXPECT_FALSE(core().isConversationExist(700));
    // Deletion reaches storage too, so conversation 700 does not return after the reload.
    signInAgain();
    EXPECT_FALSE(core().isConversationExist(700));
}

}  // namespace
