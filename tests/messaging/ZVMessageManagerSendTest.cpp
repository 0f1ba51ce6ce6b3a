/*
 * Tests the messaging core's send path against the fixture HTTP server and its storage buckets.
 * The fixture builds a conversation from a bare uid and queues one canned /message reply. Its send
 * helper calls sendMessage, waits for either callback, then drains the global dispatch queue and
 * settles, so each test reads stored rows, the listener log and the sent form straight after. The
 * cases cover a first message that adopts the server's conversation id, a refused first message,
 * and a message in a conversation that already has an id. They also cover media uploaded before
 * the form, kinds that fail before any request, answering with text, and handing out tickets.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "account/UserInfo.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"
#include "tests/support/StorageBucket.h"

namespace {

using msgtest::json;
using msgtest::ManagerTest;
using msgtest::Outcome;

// Extends ManagerTest, whose constructor has already waited for the containers and the real-time
// client, with helpers that build, send and look up messages.
class ZVMessageManagerSendTest : public ManagerTest {
  protected:
    // The UserInfo carries only a uid, so the conversation returned has no conversationId yet; the
    // first test shows the send reply filling it in.
    std::shared_ptr<ZVMessageContainerConversation> newConversation(long long uid) {
        auto user = std::make_shared<UserInfo>();
        user->uid = uid;
        return core().getConversationByUserInfo(user);
    }
    // server.once answers only the next POST /message, so every send needs its own call, as the
    // media test does once per case.
    void replyToSend(const std::string& msgId, long long conversationId) {
        server.once("POST", "/message",
                    zvtest::FixtureReply::json(
                        msgtest::okReply({{"msgId", msgId}, {"conversationId", conversationId}})));
    }
    // Sends and waits for the outcome.
    Outcome<> send(const std::shared_ptr<ZVMessage>& message,
                   const std::shared_ptr<ZVMessageContainerConversation>& conversation,
                   const std::shared_ptr<ZVMessage>& answered = nullptr) {
        // outcome.ok() and outcome.fail() are handed to the core as its callbacks; waitFor polls
        // until one of them has set done.
        Outcome<> outcome;
        core().sendMessage(message, conversation, answered, outcome.ok(), outcome.fail());
        EXPECT_TRUE(waitFor([&] { return outcome.done; }));
        // After the callback, work the send put on the global dispatch queue may still be pending.
        // Draining it and calling settle() lets callers check rows and logs at once.
        foundation::DispatchQueue::global().drain();
        settle();
        return outcome;
    }
    // Looks up by local id, which the message has before the server gives it a messageId. The
    // result is read right after the call, so it is null unless the callback ran inside
    // getMessageByLocalId and found a row.
    std::shared_ptr<ZVMessage> storedByLocalId(const std::shared_ptr<ZVMessage>& message) {
        std::shared_ptr<ZVMessage> stored;
        core().getMessageByLocalId(message->localMessageId, [&](auto m) { stored = m; });
        return stored;
    }
    // Writes the given bytes to a file under the test's home and returns the path, for picture,
    // voice and video messages.
    std::string file(const std::string& name, const std::string& bytes) {
        const auto path = (home.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(ZVMessageManagerSendTest, TheFirstMessageToSomeoneGivesTheirConversationItsId) {
    auto conversation = newConversation(9);
    auto message =
        ZVNormalMessage::initWithContent("你好", std::nullopt, std::nullopt, std::nullopt);
    // The reply names message srv-1 and conversation 900, an id the conversation from
    // newConversation did not have before.
    replyToSend("srv-1", 900);
    auto outcome = send(message, conversation);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(message->sendStatus(), 0);
    EXPECT_EQ(message->messageId, "srv-1");
    EXPECT_EQ(conversation->conversationId, 900);
    // The same conversation object is now found under 900, not a second one.
    EXPECT_EQ(core().getConversationByConversationId(900), conversation);
    EXPECT_EQ(conversation->lastMessage, message);
    EXPECT_EQ(conversation->messageCountNew(), 0);  // one's own message is not unread
    EXPECT_EQ(storedCount("srv-1"), 1u);
    ASSERT_TRUE(storedByLocalId(message));
    EXPECT_EQ(storedByLocalId(message)->conversationId, 900);
    // The listener log holds the entry for conversation 900 exactly once.
    EXPECT_EQ(std::count(manager->log.begin(), manager->log.end(), "receiveForConversation 900 1"),
              1);
    // The form carries toUid from the uid passed to newConversation and the content exactly as
    // given.
    const auto form = server.requests("/message").at(0).form;
    EXPECT_EQ(form.at("toUid"), "9");
    EXPECT_EQ(form.at("content"), "你好");
    // rfind(prefix, 0) returns 0 only for entries that begin with sendStatus, and 0 converts to
    // false, so erase_if keeps just those entries.
    std::erase_if(recorder->log, [](const std::string& e) { return e.rfind("sendStatus", 0); });
    // Status 1 is recorded before 0, and no other status is recorded.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"sendStatus 1", "sendStatus 0"}));
}

TEST_F(ZVMessageManagerSendTest, AFailedFirstMessageStaysFailedInMemoryOnly) {
    auto conversation = newConversation(9);
    auto message =
        ZVNormalMessage::initWithContent("你好", std::nullopt, std::nullopt, std::nullopt);
    // The server refuses with status -10000, and the failure callback receives that code
    // unchanged.
    server.once("POST", "/message",
                zvtest::FixtureReply::json(msgtest::errorReply(-10000, "没了")));
    auto outcome = send(message, conversation);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, -10000);
    EXPECT_EQ(message->sendStatus(), 2);
    // Nothing is stored until the server accepts it: a row without a
    // conversation id would be out of reach of every query and delete.
    EXPECT_FALSE(storedByLocalId(message));
    // With the send refused, no reply supplied an id, so no conversation 900 is known either.
    EXPECT_FALSE(core().isConversationExist(900));
}

TEST_F(ZVMessageManagerSendTest, AMessageInAHeldConversationIsStoredFirstAndUpdatedInPlace) {
    // Delivering chat m1 over the event stream creates conversation 700 with its id and waits
    // until the listener logs a conversation list.
    deliver(json::array({chat("m1", 700, 9, 1000)}), [&] { return heard("conversationList 1"); });
    auto conversation = core().getConversationByConversationId(700);
    // The delivered chat counts as unread. Clearing it makes the later check show that one's own
    // message adds nothing.
    conversation->clearMessageCountNew();
    auto message =
        ZVNormalMessage::initWithContent("在吗", std::nullopt, std::nullopt, std::nullopt);
    server.once("POST", "/message",
                zvtest::FixtureReply::json(
                    msgtest::okReply({{"msgId", "srv-2"}, {"conversationId", 700}}), 200));
    // Cleared here so the count of conversation entries below covers only this send.
    manager->log.clear();
    auto outcome = send(message, conversation);
    ASSERT_FALSE(outcome.error);
    // One row under srv-2: the row stored at send time was updated with the server id rather than
    // joined by a second one.
    EXPECT_EQ(storedCount("srv-2"), 1u);
    EXPECT_EQ(storedByLocalId(message)->messageId, "srv-2");
    EXPECT_EQ(conversation->lastMessage, message);
    EXPECT_EQ(conversation->messageCountNew(), 0);
    // Told once when stored; the reply does not tell it again.
    EXPECT_EQ(std::count(manager->log.begin(), manager->log.end(), "receiveForConversation 700 1"),
              1);
}

TEST_F(ZVMessageManagerSendTest, PicturesAndVoicesAreUploadedFirst) {
    // Two bucket fakes on the fixture server, one per upload host; the counts at the end show
    // which of them received each file.
    zvtest::StorageBucket images(server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    zvtest::StorageBucket videos(server, "oss-zorvel-video", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    struct Case {
        std::shared_ptr<ZVMessage> message;
        const char* host;
        const char* type;
    };
    // Each case pairs a message with the host its uploaded URL must contain and the resourceType
    // the form must carry.
    const Case cases[] = {
        {ZVNormalMessage::initWithContent(std::nullopt, file("p.jpg", "jpeg bytes"), std::nullopt,
                                          std::nullopt),
         "image.zorvel.invalid", "1"},
        {ZVNormalMessage::initWithVoicePath(file("v.mp3", "mp3 bytes"), std::nullopt, std::nullopt,
                                            3000),
         "video.zorvel.invalid", "2"},
    };
    auto conversation = newConversation(9);
    for (const auto& c : cases) {
        // One queued reply per send, and the requests are cleared, so at(0) below is this case's
        // form and not the one before it.
        replyToSend("srv", 900);
        server.clearRequests();
        ASSERT_FALSE(send(c.message, conversation).error) << c.type;
        // The upload set resourceUrl on the message before the form was built, and the form
        // carries that same URL.
        ASSERT_TRUE(c.message->resourceUrl) << c.type;
        EXPECT_NE(c.message->resourceUrl->find(c.host), std::string::npos) << c.type;
        const auto form = server.requests("/message").at(0).form;
        EXPECT_EQ(form.at("resourceUrl"), *c.message->resourceUrl);
        EXPECT_EQ(form.at("resourceType"), c.type);
    }
    // One object per bucket: the picture went only to the image bucket and the voice only to the
    // video bucket.
    EXPECT_EQ(images.objectCount(), 1u);
    EXPECT_EQ(videos.objectCount(), 1u);
}

TEST_F(ZVMessageManagerSendTest, WhatCannotGoOutEndsFailed) {
    auto videoWithoutText =
        ZVNormalMessage::initWithVideoPath(file("v.mp4", "mp4"), std::nullopt, std::nullopt, 1);
    struct Case {
        std::shared_ptr<ZVMessage> message;
        const char* text;
        long code;
    };
    // Three messages fail before any request: an event-picture message passed to sendMessage and a
    // video without text, both code -1, and a picture whose file is absent, code -2.
    const Case cases[] = {
        {ZVEventPictureMessage::initWithContent("图", std::nullopt), "发送消息类型与调用方法不匹配",
         -1},
        {videoWithoutText, "不支持此消息", -1},
        {ZVNormalMessage::initWithContent(std::nullopt, (home.path() / "none.jpg").string(),
                                          std::nullopt, std::nullopt),
         "文件不存在", -2},
    };
    auto conversation = newConversation(9);
    for (const auto& c : cases) {
        auto outcome = send(c.message, conversation);
        ASSERT_TRUE(outcome.error) << c.text;
        EXPECT_EQ(outcome.error->text, c.text);
        EXPECT_EQ(outcome.error->code, c.code);
        // Each failure also sets status 2 on the message object itself.
        EXPECT_EQ(c.message->sendStatus(), 2) << c.text;
    }
    // No case reached /message: every one was refused before any form was sent.
    EXPECT_TRUE(server.requests("/message").empty());
}

TEST_F(ZVMessageManagerSendTest, AnsweringWithTextCarriesTheTokenAndMarksTheMessage) {
    json received = chat("m1", 700, 9, 1000);
    // The answered message's relatiedId later becomes the form's ticketId, and its msgExt token
    // becomes oneTimeToken.
    received["relatiedId"] = 55;
    received["msgExt"] = {{"token", "tk"}};
    deliver(json::array({received}), [&] { return heard("conversationList 1"); });
    std::shared_ptr<ZVMessage> message;
    core().getMessageById("m1", [&](auto m) { message = m; });
    ASSERT_TRUE(message);

    // Nothing for no text, no message or a kind that is not answered.
    bool called = false;
    auto mark = [&] { called = true; };
    // Empty text, a null message and a ticket message each return without calling mark. Any call
    // would leave called true for the check below.
    core().respondText("", message, mark, nullptr);
    core().respondText("好", nullptr, mark, nullptr);
    core().respondText("好", ZVTicketMessage::initWithForSendTicket(), mark, nullptr);

    // Conversation 700 is the one the received chat created.
    replyToSend("srv-3", 700);
    Outcome<> outcome;
    core().respondText("好的", message, outcome.ok(), outcome.fail());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(called);
    const auto form = server.requests("/message").at(0).form;
    EXPECT_EQ(form.at("oneTimeToken"), "tk");
    EXPECT_EQ(form.at("ticketId"), "55");
    // hasRespond is set on the message in memory and written to storage, as the fresh lookup by id
    // shows.
    EXPECT_TRUE(message->hasRespond);
    std::shared_ptr<ZVMessage> stored;
    core().getMessageById("m1", [&](auto m) { stored = m; });
    EXPECT_TRUE(stored->hasRespond);
}

TEST_F(ZVMessageManagerSendTest, HandingOutTicketsSendsTheirKindAndCount) {
    server.on("POST", "/helloTicketActivity", zvtest::FixtureReply::json(msgtest::okReply({})));
    Outcome<> outcome;
    // The message built for handing out tickets goes out as type 0, and the count 3 goes out as
    // given.
    core().sendTicket(ZVTicketMessage::initWithForSendTicket(), 3, outcome.ok(), outcome.fail());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.error);
    const auto form = server.requests("/helloTicketActivity").at(0).form;
    EXPECT_EQ(form.at("type"), "0");
    EXPECT_EQ(form.at("count"), "3");
}

}  // namespace
