/*
 * Tests the message classes: JSON serialisation and reloading, keyed archiving, loading from a
 * stored model, status notices, the outgoing constructors and their media fields, validity rules,
 * ticket obtaining and personal-card parsing. The MessagingTest fixture supplies recorder,
 * settle() and time. Notices queued by the setters appear in recorder only after settle(), so
 * tests check the log both before and after that call. Tests that touch storage go through the
 * shared manager's database and read rows back with storedModel.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/KeyedArchive.h"
#include "tests/messaging/MessagingTestSupport.h"

namespace {

using json = nlohmann::json;
using msgtest::MessagingTest;

class ZVMessageTest : public MessagingTest {
  protected:
    // The callback captures found by reference, so the result depends on getMessageById running
    // the callback before it returns. If the callback never runs, an empty pointer comes back,
    // which callers guard with ASSERT_TRUE.
    std::shared_ptr<ZVMessageModel> storedModel(const std::string& messageId) {
        std::shared_ptr<ZVMessageModel> found;
        ZVMessageManager::sharedInstance().database()->getMessageById(
            messageId, [&](std::shared_ptr<ZVMessageModel> m) { found = m; });
        return found;
    }
};

// A record with every field set, as a device row would hold it.
std::shared_ptr<ZVMessage> fullRecord() {
    // A reply-event record is used so that reloading must rebuild the subclass, not a plain
    // ZVMessage. Both times are in milliseconds, so expireTime falls 600000 ms, ten minutes, after
    // createTime.
    auto m = std::make_shared<ZVRespondEventMessage>();
    m->messageId = "srv-1";
    m->conversationId = 7001;
    m->senderUid = 9;
    m->senderAvatarUrl = "http://image.zorvel.invalid/a.jpg";
    m->senderNickname = "阿九";
    m->title = "标题";
    m->content = "回复";
    m->relatiedId = 555;
    m->resourceUrl = "http://video.zorvel.invalid/v.mp4";
    m->resourceType = 3;
    m->resourceDuration = 12000;
    m->createTime = 1800000000000LL;
    m->token = "one-time";
    m->sendTypeLimit = 2;
    m->expireTime = 1800000600000LL;
    m->pageCount = 4;
    m->isStrangerMessage = true;
    m->isSendFromMe = true;
    m->hasRespond = true;
    m->hasRead = true;
    m->toUid = 10;
    m->resourcePath = "/tmp/v.mp4";
    m->localMessageId = "LOCAL-1";
    m->coverUrl = "http://image.zorvel.invalid/c.jpg";
    m->coverPath = "/tmp/c.jpg";
    m->resourceDownloadStatus = 2;
    return m;
}

TEST_F(ZVMessageTest, RoundTripsThroughItsSerialisedForm) {
    auto record = fullRecord();
    record->setSendStatus(2);
    // Send status is set before serialising so that the compared model dictionaries include it.
    const std::string text = record->getModel()->toJson();
    const json written = json::parse(text);
    // isSendFromMe is the number 1; the other flags are booleans.
    EXPECT_TRUE(written["isSendFromMe"].is_number_integer());
    EXPECT_EQ(written["isSendFromMe"], 1);
    for (const char* key : {"isStranger", "hasRespond", "hasRead", "canRepeatRead"})
        EXPECT_TRUE(written[key].is_boolean()) << key;

    // ZVMessageForModel picks the class from the reloaded model, so a record written as a reply
    // event comes back as ZVRespondEventMessage with message type 3.
    auto back = ZVMessageForModel(*ZVMessageModel::initWithStoredDictionary(written));
    ASSERT_TRUE(std::dynamic_pointer_cast<ZVRespondEventMessage>(back));
    EXPECT_EQ(back->getModel()->getModelDictionary(), record->getModel()->getModelDictionary());
    EXPECT_EQ(back->messageType(), 3);
    EXPECT_EQ(back->senderNickname, "阿九");
    EXPECT_EQ(back->expireTime, 1800000600000LL);
    EXPECT_TRUE(back->isSendFromMe);
    EXPECT_EQ(back->replysCount, 0);  // totals are not written
}

TEST_F(ZVMessageTest, ArchivesAsItsKind) {
    auto record = fullRecord();
    // The coder carries the class name, and initWithCoder uses it to rebuild the same subclass.
    // The local-only fields checked below, the local id and resource path, must survive this path.
    foundation::ArchiveObject coder("ZVRespondEventMessage");
    record->encodeWithCoder(coder);
    auto back = ZVMessage::initWithCoder(coder);
    ASSERT_TRUE(std::dynamic_pointer_cast<ZVRespondEventMessage>(back));
    EXPECT_EQ(back->localMessageId, "LOCAL-1");
    EXPECT_EQ(back->resourcePath, "/tmp/v.mp4");
}

// A message built from a model takes the model's type and sub type 0. One constructed with sub
// type 3 keeps that value through loadFromModel, because the model carries no sub type to
// overwrite it.
TEST_F(ZVMessageTest, LoadingKeepsTheSubTypeWhenTheModelHasNone) {
    ZVMessageModel model;
    model.msgType = 1;
    ZVMessage fresh(model);
    EXPECT_EQ(fresh.messageType(), 1);
    EXPECT_EQ(fresh.messageSubType(), 0);

    ZVMessage voiceEvent(1, 3);
    voiceEvent.loadFromModel(model);
    EXPECT_EQ(voiceEvent.messageSubType(), 3);
}

// Notices are queued, not sent inside the setter. A repeated value is still told twice, value 3 is
// stored but told to nobody, and clearing the status is told as 0. This gives the log 1, 1, 0
// after settle().
TEST_F(ZVMessageTest, SendStatusTellsObserversOnALaterTurn) {
    auto m = std::make_shared<ZVNormalMessage>();
    m->setSendStatus(1);
    m->setSendStatus(1);
    EXPECT_TRUE(recorder->log.empty());  // never during the setter
    m->setSendStatus(3);                 // stored, told to nobody
    EXPECT_EQ(m->sendStatus(), 3);
    m->setSendStatus(std::nullopt);  // told as 0
    settle();
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"sendStatus 1", "sendStatus 1", "sendStatus 0"}));
    // The notice carries the same shared pointer that was set, not a copy.
    EXPECT_EQ(recorder->messages.front(), m);
}

// Unlike send status, call status tells every value, including repeats and 4.
TEST_F(ZVMessageTest, CallStatusTellsEveryValue) {
    auto m = std::make_shared<ZVEventVoiceMessage>();
    m->setResourceCallStatus(1);
    m->setResourceCallStatus(1);
    m->setResourceCallStatus(4);
    settle();
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"callStatus 1", "callStatus 1", "callStatus 4"}));
}

// Building a message from a model sets send status, call status and the replay flag without
// queuing any notice, even after settle().
TEST_F(ZVMessageTest, LoadingTellsNobody) {
    ZVMessageModel model;
    model.msgType = 5;
    model.sendStatus = 2;
    model.resourceCallStatus = 3;
    model.canRepeatRead = ZVMessageFlag::boolean(true);
    auto m = ZVMessageForModel(model);
    settle();
    EXPECT_EQ(m->sendStatus(), 2);
    EXPECT_EQ(m->resourceCallStatus(), 3);
    EXPECT_TRUE(m->canRepeatRead());
    EXPECT_TRUE(recorder->log.empty());
}

// setCanRepeatRead writes to the stored row before returning, which is why storedModel sees true
// at once while the log is still empty.
TEST_F(ZVMessageTest, ReplayPermissionIsStoredAtOnceAndToldLater) {
    auto m = std::make_shared<ZVNormalMessage>();
    m->messageId = "srv-7";
    m->content = "hi";
    ZVMessageManager::sharedInstance().database()->addMessage(m->getModel(), std::nullopt,
                                                              std::nullopt);
    m->setCanRepeatRead(true);
    auto stored = storedModel("srv-7");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->canRepeatRead->value());
    EXPECT_TRUE(recorder->log.empty());

    // Both queued notices read the current flag when they run, so after this call both report 0,
    // even though the first was queued while the flag was true.
    m->setCanRepeatRead(false);  // the notice reads the flag as it is when it runs
    settle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"canRepeatRead 0", "canRepeatRead 0"}));
}

TEST_F(ZVMessageTest, OutgoingMessagesAreMineStampedAndNamed) {
    // Outgoing messages are marked as sent from me and carry a 36-character local id, but no
    // server id and no send status. createTime is the fixture clock in seconds times 1000,
    // truncated; for example, 12.3456 s gives 12345.
    auto m = ZVNormalMessage::initWithContent("hi", std::nullopt, "tok", 3);
    EXPECT_TRUE(m->isSendFromMe);
    EXPECT_EQ(m->createTime, static_cast<long long>(time.now() * 1000));
    ASSERT_TRUE(m->localMessageId);
    EXPECT_EQ(m->localMessageId->size(), 36u);
    EXPECT_FALSE(m->messageId);
    EXPECT_FALSE(m->sendStatus());
    // A second message built with the same arguments gets a different local id.
    EXPECT_NE(ZVNormalMessage::initWithContent("hi", std::nullopt, "tok", 3)->localMessageId,
              m->localMessageId);
}

// One expected outcome per constructor; nullopt means the field must stay unset.
struct MediaCase {
    const char* name;
    std::function<std::shared_ptr<ZVMessage>()> make;
    std::optional<long long> resourceType;
    std::optional<std::string> resourcePath;
    std::optional<long long> resourceDuration;
    std::optional<long long> relatiedId;
};

// Across these cases, pictures get resource type 1, voice 2 and video 3, except the video event,
// which gets 2. An empty or absent path leaves type, path and duration all unset. relatiedId comes
// from the constructor's id argument for chat (1), reply (8) and ticket (6) messages, and stays
// unset for the event kinds.
TEST_F(ZVMessageTest, OutgoingMediaComesOnlyFromAPathThatIsNotEmpty) {
    const std::vector<MediaCase> cases = {
        {"chat text", [] { return ZVNormalMessage::initWithContent("t", "", "k", 1); },
         std::nullopt, std::nullopt, std::nullopt, 1},
        {"chat picture", [] { return ZVNormalMessage::initWithContent("t", "/p.jpg", "k", 1); }, 1,
         "/p.jpg", std::nullopt, 1},
        {"chat voice", [] { return ZVNormalMessage::initWithVoicePath("/v.wav", "k", 1, 3000); }, 2,
         "/v.wav", 3000, 1},
        {"chat voice, empty path",
         [] { return ZVNormalMessage::initWithVoicePath("", "k", 1, 3000); }, std::nullopt,
         std::nullopt, std::nullopt, 1},
        {"chat video", [] { return ZVNormalMessage::initWithVideoPath("/v.mp4", "k", 1, 9000); }, 3,
         "/v.mp4", 9000, 1},
        {"reply text", [] { return ZVRespondEventMessage::initWithContent("t", std::nullopt, 8); },
         std::nullopt, std::nullopt, std::nullopt, 8},
        {"reply voice", [] { return ZVRespondEventMessage::initWithVoicePath("/v", 8, 10); }, 2,
         "/v", 10, 8},
        {"reply video, no path",
         [] { return ZVRespondEventMessage::initWithVideoPath(std::nullopt, 8, 10); }, std::nullopt,
         std::nullopt, std::nullopt, 8},
        {"ticket picture", [] { return ZVUseTicketMessage::initWithTicket(6, "t", "/p"); }, 1, "/p",
         std::nullopt, 6},
        {"ticket video", [] { return ZVUseTicketMessage::initWithTicketVideoPath(6, "/v", 5); }, 3,
         "/v", 5, 6},
        {"picture event", [] { return ZVEventPictureMessage::initWithContent("t", "/p"); }, 1, "/p",
         std::nullopt, std::nullopt},
        {"voice event", [] { return ZVEventVoiceMessage::initWithResourcePath("/v", 4000); }, 2,
         "/v", 4000, std::nullopt},
        // A video event goes out with resource type 2.
        {"video event",
         [] { return ZVEventVideoMessage::initWithResourcePath("/v.mp4", 4000, "/thumb.jpg"); }, 2,
         "/v.mp4", 4000, std::nullopt},
    };
    // The case name is streamed into each expectation so that a failure identifies its row.
    for (const auto& c : cases) {
        auto m = c.make();
        EXPECT_EQ(m->resourceType, c.resourceType) << c.name;
        EXPECT_EQ(m->resourcePath, c.resourcePath) << c.name;
        EXPECT_EQ(m->resourceDuration, c.resourceDuration) << c.name;
        EXPECT_EQ(m->relatiedId, c.relatiedId) << c.name;
    }
    // The video event keeps its thumbnail path as coverPath.
    EXPECT_EQ(ZVEventVideoMessage::initWithResourcePath("/v", 1, "/thumb.jpg")->coverPath,
              "/thumb.jpg");
    // A story gets resource type 1, the given page count and sub type 1, even though it has no
    // local path.
    auto story =
        ZVEventStoryMessage::initWithTitle("春天", "http://image.zorvel.invalid/cover.jpg", 5);
    EXPECT_EQ(story->resourceType, 1);
    EXPECT_EQ(story->pageCount, 5);
    EXPECT_EQ(story->messageSubType(), 1);
}

// A picture event needs a resource URL, a related id and non-empty content. Clearing the content
// alone makes it invalid again.
TEST_F(ZVMessageTest, ValidityOfTheKindsThatHaveIt) {
    auto picture = ZVEventPictureMessage::initWithContent("看", "/p.jpg");
    EXPECT_FALSE(picture->isValid());  // no resource URL, no related id yet
    picture->resourceUrl = "http://image.zorvel.invalid/p.jpg";
    picture->relatiedId = 4;
    EXPECT_TRUE(picture->isValid());
    picture->content = "";
    EXPECT_FALSE(picture->isValid());

    // A chat message is valid with a resource URL and type but no related id. Dropping the
    // resource type makes it invalid.
    auto chat = ZVNormalMessage::initWithContent("hi", "/p.jpg", std::nullopt, std::nullopt);
    chat->resourceUrl = "http://image.zorvel.invalid/p.jpg";
    EXPECT_TRUE(chat->isValid());  // chat messages need no related id
    chat->resourceType.reset();
    EXPECT_FALSE(chat->isValid());

    // A story with a related id still needs content. A ticket built for sending is valid straight
    // from its constructor.
    auto story = ZVEventStoryMessage::initWithTitle("t", "http://image.zorvel.invalid/c.jpg", 2);
    story->relatiedId = 1;
    EXPECT_FALSE(story->isValid());  // no content
    story->content = "c";
    EXPECT_TRUE(story->isValid());
    EXPECT_TRUE(ZVTicketMessage::initWithForSendTicket()->isValid());
}

// Records, in order, each ticket message the delegate is told about.
class TicketListener : public ZVTicketMessageDelegate {
  public:
    void onTicketMessageObtained(const std::shared_ptr<ZVTicketMessage>& m) override {
        heard.push_back(m);
    }
    std::vector<std::shared_ptr<ZVTicketMessage>> heard;
};

TEST_F(ZVMessageTest, ObtainingATicketIsRecordedOnce) {
    // A stored model of type 2 is turned into a ticket message.
    auto model = ZVMessageModel::initWithDictionary({{"msgId", "hand-out"}, {"msgType", 2}});
    ZVMessageManager::sharedInstance().database()->addMessage(model, std::nullopt, std::nullopt);
    auto ticket = std::dynamic_pointer_cast<ZVTicketMessage>(ZVMessageForModel(*model));
    ASSERT_TRUE(ticket);
    auto listener = std::make_shared<TicketListener>();
    ticket->delegate = listener;

    // The first call writes hasRespond true to the stored row and tells the delegate once,
    // synchronously, with the same pointer.
    ticket->setHasObtained();
    EXPECT_TRUE(ticket->getHasObtained());
    EXPECT_TRUE(storedModel("hand-out")->hasRespond->value());
    ASSERT_EQ(listener->heard.size(), 1u);  // on this thread, at once
    EXPECT_EQ(listener->heard[0], ticket);

    // Already obtained: neither the database nor the listener hears again.
    ZVMessageManager::sharedInstance().database()->updateMessageForRespond("hand-out", false);
    // The row was reset to false directly, so it staying false shows this second call writes
    // nothing. The listener count staying at one shows nobody is told.
    ticket->setHasObtained();
    EXPECT_FALSE(storedModel("hand-out")->hasRespond->value());
    EXPECT_EQ(listener->heard.size(), 1u);
}

// A type-7 model's content is parsed as a JSON object into the card fields, and the unknown
// "extra" key is ignored.
TEST_F(ZVMessageTest, PersonalCardReadsItsContent) {
    ZVMessageModel model;
    model.msgType = 7;
    model.content =
        R"({"uid": 31, "nickName": "小红", "avatarUrl": "http://image.zorvel.invalid/r.jpg",
                        "dNo": 100031, "recommendReason": "同城", "extra": 1})";
    auto card = std::dynamic_pointer_cast<ZVPersonalCardMessage>(ZVMessageForModel(model));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cardUid, 31);
    EXPECT_EQ(card->cardNickName, "小红");
    EXPECT_EQ(card->cardAvatarUrl, "http://image.zorvel.invalid/r.jpg");
    EXPECT_EQ(card->cardDNo, 100031);
    EXPECT_EQ(card->cardRecommendReason, "同城");

    // Unparsable text, a JSON array and an empty string each still produce a card, with uid and
    // nickname left unset instead of failing.
    for (const char* content : {"not json", "[1, 2]", ""}) {
        model.content = content;
        auto broken = std::dynamic_pointer_cast<ZVPersonalCardMessage>(ZVMessageForModel(model));
        ASSERT_TRUE(broken);
        EXPECT_FALSE(broken->cardUid) << content;
        EXPECT_FALSE(broken->cardNickName) << content;
    }
}

}  // namespace
