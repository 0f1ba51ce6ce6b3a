#include <gtest/gtest.h>

#include <fstream>

#include "account/AccountManager.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "messaging/ZVTicketManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"
#include "tests/support/StorageBucket.h"

namespace {

using msgtest::json;
using msgtest::ManagerTest;
using msgtest::Outcome;

constexpr const char* kOtherMessageUserId = "6a1b2c3d4e5f60718293a4b5";

// User 42 starts something, signs out, user 43 signs in, then 42's stalled
// reply or upload finishes.
class ZVMessageManagerLateResultTest : public ManagerTest {
  protected:
    std::string file(const std::string& name, const std::string& bytes) {
        const auto path = (home.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void switchUser() {
        AccountManager::sharedAccountManager().logout(nullptr, nullptr);
        auto other = std::make_shared<UserInfo>();
        other->uid = 43;
        other->token = "tok-43";
        other->leancloudClientId = kOtherMessageUserId;
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(other);
        waitReady();
    }
    static zvtest::FixtureReply stalled(const json& data) {
        auto reply = zvtest::FixtureReply::json(msgtest::okReply(data));
        reply.stall = true;
        return reply;
    }
    // The first user's store, opened beside whatever is signed in.
    static std::shared_ptr<ZVMessageDatabase> firstUsersStore() {
        return std::make_shared<ZVMessageDatabase>(std::string(msgtest::kMessageUserId));
    }
    // A conversation with user 9 that the signed-in user holds.
    std::shared_ptr<ZVMessageContainerConversation> heldConversation() {
        if (auto held = core().getConversationByConversationId(700)) return held;
        deliver(json::array({chat("m700", 700, 9, 1000)}),
                [] { return core().getConversationByConversationId(700) != nullptr; });
        return core().getConversationByConversationId(700);
    }
    // A send whose upload outlived its sender's sign-in: nothing went out,
    // the message is its sender's failed one, and the next user holds
    // nothing of it.
    void expectKeptAsFirstUsersFailure(const Outcome<>& outcome,
                                       const std::shared_ptr<ZVMessage>& message,
                                       const char* path) {
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->text, "未登录");
        EXPECT_TRUE(server.requests(path).empty());
        EXPECT_EQ(message->sendStatus(), 2);
        EXPECT_FALSE(core().getConversationByConversationId(700));
        std::shared_ptr<ZVMessageModel> row;
        db().getMessageByLocalId(message->localMessageId, [&](auto m) { row = m; });
        EXPECT_FALSE(row);
        firstUsersStore()->getMessageByLocalId(message->localMessageId, [&](auto m) { row = m; });
        ASSERT_TRUE(row);
        EXPECT_EQ(row->sendStatus, 2);
    }
    bool uploadArrived() const {
        for (const auto& r : server.requests())
            if (r.method == "PUT") return true;
        return false;
    }

    zvtest::StorageBucket images{server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret};
    zvtest::StorageBucket videos{server, "oss-zorvel-video", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret};
};

TEST_F(ZVMessageManagerLateResultTest, AResultReachesOnlyTheUserWhoStartedIt) {
    json event = element("h", 1, 1);
    event["relatiedId"] = 41;
    json call = chat("s1", 0, 77, static_cast<long long>(time.now() * 1000));
    call.erase("conversationId");
    call["resourceType"] = 3;
    call["resourceUrl"] = "http://video.zorvel.invalid/s1.mp4";
    call["isStranger"] = 1;

    struct Case {
        const char* name;
        // Scripts the stalled reply (or stalls the upload) and starts the
        // operation; answers whether its caller has heard.
        std::function<std::function<bool()>()> start;
        // Once released: what user 42's store and user 43's state show.
        std::function<void()> check;
    };
    std::shared_ptr<ZVEventPictureMessage> picture;
    Outcome<std::vector<std::shared_ptr<ZVMessageContainerEvent>>, bool> history;
    Outcome<ZVTicketManager::TicketList> tickets;
    Outcome<std::vector<std::shared_ptr<ZVSystemNotifyModel>>> notices;
    Outcome<> sent;
    Outcome<std::string, std::optional<long long>> blessed;
    const std::shared_ptr<ZVMessage> chatPicture = ZVNormalMessage::initWithContent(
        std::nullopt, file("c.jpg", "jpeg"), std::nullopt, std::nullopt);
    const std::shared_ptr<ZVMessage> chatVoice =
        ZVNormalMessage::initWithVoicePath(file("c.mp3", "mp3"), std::nullopt, std::nullopt, 3000);
    const std::shared_ptr<ZVMessage> answer =
        ZVRespondEventMessage::initWithVoicePath(file("a.mp3", "mp3"), 41, 2000);
    Outcome<> pictureSent, voiceSent, answerSent;
    // A chat message or an event answer, its upload held by the bucket.
    auto sendHeld = [&](zvtest::StorageBucket& bucket, const std::shared_ptr<ZVMessage>& message,
                        Outcome<>& outcome) {
        auto conversation = heldConversation();
        bucket.setStallUploads(true);
        core().sendMessage(message, conversation, nullptr, outcome.ok(), outcome.fail());
        // The send has begun, as its sender, once its upload is under way.
        EXPECT_TRUE(waitFor([&] { return uploadArrived(); }));
        return std::function<bool()>([&outcome] { return outcome.done; });
    };
    const Case cases[] = {
        {"chat picture", [&] { return sendHeld(images, chatPicture, pictureSent); },
         [&] { expectKeptAsFirstUsersFailure(pictureSent, chatPicture, "/message"); }},
        {"chat voice", [&] { return sendHeld(videos, chatVoice, voiceSent); },
         [&] { expectKeptAsFirstUsersFailure(voiceSent, chatVoice, "/message"); }},
        {"voice answer to an event", [&] { return sendHeld(videos, answer, answerSent); },
         [&] { expectKeptAsFirstUsersFailure(answerSent, answer, "/event/reply"); }},
        {"event history",
         [&] {
             server.once("POST", "/event/listByPage4Client",
                         stalled({{"messages", json::array({event})}, {"hasMore", false}}));
             core().queryHistoryEvent(std::nullopt, history.ok());
             return std::function<bool()>([&] { return history.done; });
         },
         [&] {
             EXPECT_FALSE(core().getEventByEventId(41));
             EXPECT_TRUE(history.value<0>().empty());
             std::size_t events = 0;
             firstUsersStore()->queryConversationAndEventList(
                 [&](auto, auto rows) { events = rows.size(); });
             EXPECT_EQ(events, 1u);
         }},
        {"stranger call",
         [&] {
             server.once("POST", "/recommendCall/list", stalled(json::array({call})));
             core().queryNewStrangerMessage();
             return std::function<bool()>([] {
                 std::size_t stored = 0;
                 firstUsersStore()->queryAllStrangerMessage([&](auto r) { stored = r.size(); });
                 return stored == 1;
             });
         },
         [&] {
             EXPECT_TRUE(core().strangerMessageList()->empty());
             EXPECT_FALSE(manager->has("callShow s1 in pre"));
             std::size_t stored = 0;
             db().queryAllStrangerMessage([&](auto rows) { stored = rows.size(); });
             EXPECT_EQ(stored, 0u);
             firstUsersStore()->queryAllStrangerMessage([&](auto rows) { stored = rows.size(); });
             EXPECT_EQ(stored, 1u);
         }},
        {"tickets",
         [&] {
             server.once("POST", "/helloTicket/unusedTickets",
                         stalled(json::array({{{"ticketId", 1}}})));
             ZVTicketManager::sharedInstance().queryTicketsForUid(9, tickets.ok(), tickets.fail());
             return std::function<bool()>([&] { return tickets.done; });
         },
         [&] {
             ASSERT_TRUE(tickets.error);
             EXPECT_EQ(tickets.error->text, "未登录");
             ASSERT_TRUE(ZVTicketManager::sharedInstance().ticketsForUid());
             EXPECT_TRUE(ZVTicketManager::sharedInstance().ticketsForUid()->empty());
         }},
        {"system notices",
         [&] {
             server.once("POST", "/notify/list",
                         stalled({{"notifys", {{{"content", "甲的通知"}, {"timestamp", 5}}}}}));
             core().queryNewNotify(notices.ok(), notices.fail());
             return std::function<bool()>([&] { return notices.done; });
         },
         [&] {
             std::size_t mine = 9, first = 0;
             db().loadNotifyFromTimestamp(std::nullopt, 10, [&](auto l) { mine = l.size(); });
             firstUsersStore()->loadNotifyFromTimestamp(std::nullopt, 10,
                                                        [&](auto l) { first = l.size(); });
             EXPECT_EQ(mine, 0u);
             EXPECT_EQ(first, 1u);
         }},
        {"picture event",
         [&] {
             images.setStallUploads(true);
             picture = ZVEventPictureMessage::initWithContent("甲", file("p.jpg", "jpeg"));
             core().sendEventPicture(picture, sent.ok(), sent.fail());
             return std::function<bool()>([&] { return sent.done; });
         },
         [&] {
             ASSERT_TRUE(sent.error);
             EXPECT_EQ(sent.error->text, "未登录");
             EXPECT_TRUE(server.requests("/event").empty());
             EXPECT_TRUE(core().queryContainerEventList()->empty());
             std::shared_ptr<ZVMessageModel> row;
             firstUsersStore()->getMessageByLocalId(picture->localMessageId,
                                                    [&](auto m) { row = m; });
             ASSERT_TRUE(row);
             EXPECT_EQ(row->sendStatus, 2);
         }},
        {"blessing",
         [&] {
             videos.setStallUploads(true);
             core().blessingForResource(file("g", "greeting"), 2, 5000, "新年", std::nullopt,
                                        std::nullopt, blessed.ok(), blessed.fail());
             return std::function<bool()>([&] { return blessed.done; });
         },
         [&] {
             ASSERT_TRUE(blessed.error);
             EXPECT_EQ(blessed.error->text, "未登录");
             EXPECT_TRUE(server.requests("/event/publishEvent4Blessing").empty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (AccountManager::sharedAccountManager().currentUserid() != msgtest::kMyUid) {
            AccountManager::sharedAccountManager().logout(nullptr, nullptr);
            auto me = std::make_shared<UserInfo>();
            me->uid = msgtest::kMyUid;
            me->token = msgtest::kMyToken;
            me->leancloudClientId = msgtest::kMessageUserId;
            AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
            waitReady();
        }
        server.clearRequests();
        const std::size_t before = server.requests().size();
        auto heard = c.start();
        ASSERT_TRUE(waitFor([&] { return server.requests().size() > before; }));
        foundation::DispatchQueue::global().drain();
        switchUser();
        server.releaseStalled();
        ASSERT_TRUE(waitFor(heard));
        foundation::DispatchQueue::global().drain();
        time.advance(1);
        settle();
        EXPECT_EQ(AccountManager::sharedAccountManager().currentUserid(), 43);
        EXPECT_EQ(core().currentMessageUserId(), kOtherMessageUserId);
        c.check();
        images.setStallUploads(false);
        videos.setStallUploads(false);
    }
}

}  // namespace
