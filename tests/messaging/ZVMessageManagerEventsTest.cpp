/*
 * Tests publishing, retrying and deleting events through the message manager. Files upload into
 * two storage buckets on the fixture server, and the event itself is posted to /event. A new event
 * is listed at once with event id 0 and send status 1. The server's reply refiles it under the
 * returned id with status 0, while a refusal leaves it listed with status 2 for retrySendEvent.
 * publish() runs one send, waits for its outcome and drains queued work, so the checks that follow
 * see the final state. Analytics counters are reset for each test, so every count asserted comes
 * from that test alone.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "story/Story.h"
#include "story/StoryManager.h"
#include "story/StoryScene.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"
#include "tests/support/StorageBucket.h"

namespace {

using msgtest::json;
using msgtest::ManagerTest;
using msgtest::Outcome;

class ZVMessageManagerEventsTest : public ManagerTest {
  protected:
    ZVMessageManagerEventsTest() { kits::Analytics::shared().reset(); }

    // Writes the given bytes to a file under the test's home directory and returns its path. The
    // bytes are not valid media; the manager only has to find and upload the file.
    std::string file(const std::string& name, const std::string& bytes) {
        const auto path = (home.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Queues one reply to the next POST to /event, carrying the event id and message id the server
    // assigns.
    void replyToEvent(long long eventId, const std::string& msgId) {
        server.once(
            "POST", "/event",
            zvtest::FixtureReply::json(msgtest::okReply({{"eventId", eventId}, {"msgId", msgId}})));
    }
    // Queues one refusal with code -7 for the next /event post.
    void refuseEvent() {
        server.once("POST", "/event", zvtest::FixtureReply::json(msgtest::errorReply(-7, "不行")));
    }
    template <class Send>
    Outcome<> publish(Send send) {
        Outcome<> outcome;
        send(outcome.ok(), outcome.fail());
        EXPECT_TRUE(waitFor([&] { return outcome.done; }));
        foundation::DispatchQueue::global().drain();
        settle();
        return outcome;
    }
    // Parses the eventJson form field of the last /event request.
    json eventJson() { return json::parse(server.requests("/event").back().form.at("eventJson")); }
    // Returns null unless the list exists and holds exactly one event.
    std::shared_ptr<ZVMessageContainerEvent> onlyEvent() {
        auto events = core().queryContainerEventList();
        return events && events->size() == 1 ? events->front() : nullptr;
    }

    // Both buckets use the same test key pair. Stalling uploads lets a test catch an event partway
    // through publishing.
    zvtest::StorageBucket images{server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret};
    zvtest::StorageBucket videos{server, "oss-zorvel-video", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret};
};

TEST_F(ZVMessageManagerEventsTest, APictureEventIsListedAtOnceAndRefiledUnderItsServerId) {
    // Stalled uploads hold the publish after the event is listed, so the local state can be
    // checked before any server reply.
    images.setStallUploads(true);
    auto message = ZVEventPictureMessage::initWithContent("看", file("p.jpg", "jpeg"));
    Outcome<> outcome;
    core().sendEventPicture(message, outcome.ok(), outcome.fail());
    // The create counter is bumped when sendEventPicture is called, before anything is uploaded.
    EXPECT_EQ(kits::Analytics::shared().count("Pic_create_all"), 1u);
    ASSERT_TRUE(heard("eventList 1"));
    auto event = onlyEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventId, 0);
    EXPECT_EQ(message->sendStatus(), 1);
    EXPECT_EQ(message->senderUid, msgtest::kMyUid);

    // The reply is queued before the upload is released, so the /event post that follows receives
    // id 55.
    replyToEvent(55, "e-1");
    // Released once the upload waits at the server.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& r : server.requests())
            if (r.method == "PUT" && r.path.rfind("/oss-zorvel-story/", 0) == 0) return true;
        return false;
    }));
    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_TRUE(heard("eventUpload 1"));
    EXPECT_FALSE(outcome.error);
    // Success sets status 0 and relatiedId 55, and the same container object is now found under
    // 55.
    EXPECT_EQ(message->sendStatus(), 0);
    EXPECT_EQ(message->relatiedId, 55);
    EXPECT_EQ(core().getEventByEventId(55), event);
    EXPECT_EQ(core().queryContainerEventList()->size(), 1u);  // the local key is gone
    const auto sent = eventJson();
    // The posted JSON has type 2 and carries the picture's text as its description.
    EXPECT_EQ(sent.at("type"), 2);
    EXPECT_EQ(sent.at("description"), "看");
    // The next sign-in finds it by its server id.
    signInAgain();
    ASSERT_TRUE(core().getEventByEventId(55));
    EXPECT_EQ(core().getEventByEventId(55)->eventMessage->messageId, "e-1");
}

TEST_F(ZVMessageManagerEventsTest, AVideoEventSendsItsCoverFirstAndARetrySendsOnlyTheVideo) {
    auto message =
        ZVEventVideoMessage::initWithResourcePath(file("v.mp4", "mp4"), 4000, file("t.jpg", "jpg"));
    // The first send is refused only after both uploads: the cover into the image bucket and the
    // video into the video bucket. The posted JSON holds type 4 and the uploaded cover url.
    refuseEvent();
    auto failed = publish([&](auto ok, auto fail) { core().sendEventVideo(message, ok, fail); });
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code, -7);
    EXPECT_EQ(message->sendStatus(), 2);
    EXPECT_TRUE(heard("eventUpload 0"));
    EXPECT_EQ(kits::Analytics::shared().count("err_upload"), 1u);
    EXPECT_EQ(images.objectCount(), 1u);
    EXPECT_EQ(videos.objectCount(), 1u);
    auto sent = eventJson();
    EXPECT_EQ(sent.at("type"), 4);
    EXPECT_EQ(sent.at("coverUrl"), *message->coverUrl);
    auto event = onlyEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventId, 0);

    // The failed event stays, under its local id, after a restart too.
    signInAgain();
    event = onlyEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventMessage->sendStatus(), 2);

    replyToEvent(56, "e-2");
    // Requests made before the retry are skipped, so only the retry's PUTs are counted; none go to
    // the image bucket, because the cover from the first try is kept.
    const auto uploadsBefore = server.requests().size();
    auto retried = publish([&](auto ok, auto fail) { core().retrySendEvent(event, ok, fail); });
    EXPECT_FALSE(retried.error);
    EXPECT_EQ(core().getEventByEventId(56), event);
    std::size_t coverUploads = 0;
    auto requests = server.requests();
    for (std::size_t i = uploadsBefore; i < requests.size(); ++i)
        if (requests[i].method == "PUT" && requests[i].path.rfind("/oss-zorvel-story", 0) == 0)
            ++coverUploads;
    EXPECT_EQ(coverUploads, 0u);
}

TEST_F(ZVMessageManagerEventsTest, OnlyVideoEventsAndRetriesReportUploadErrors) {
    auto voice = ZVEventVoiceMessage::initWithResourcePath(file("v.mp3", "mp3"), 3000);
    refuseEvent();
    // A refused voice event bumps Call_create_all but not err_upload; retrying the same event does
    // bump err_upload.
    auto failed = publish([&](auto ok, auto fail) { core().sendEventVoice(voice, ok, fail); });
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(kits::Analytics::shared().count("err_upload"), 0u);
    EXPECT_EQ(kits::Analytics::shared().count("Call_create_all"), 1u);
    refuseEvent();
    auto retried =
        publish([&](auto ok, auto fail) { core().retrySendEvent(onlyEvent(), ok, fail); });
    ASSERT_TRUE(retried.error);
    EXPECT_EQ(kits::Analytics::shared().count("err_upload"), 1u);

    // A container without its message, or of another kind.
    std::optional<foundation::Error> error;
    // A container without an event message fails synchronously with code -2.
    core().retrySendEvent(std::make_shared<ZVMessageContainerEvent>(), nullptr,
                          [&](const foundation::Error& e) { error = e; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "消息不存在");
    EXPECT_EQ(error->code, -2);
    // For a container whose message is a normal chat message, neither callback runs, even after
    // queued work is drained.
    auto other = ZVMessageContainerEvent::initWithEventMessage(
        ZVNormalMessage::initWithContent("x", std::nullopt, std::nullopt, std::nullopt), nullptr);
    bool called = false;
    core().retrySendEvent(
        other, [&] { called = true; }, [&](auto&) { called = true; });
    foundation::DispatchQueue::global().drain();
    settle();
    EXPECT_FALSE(called);
}

TEST_F(ZVMessageManagerEventsTest, AStoryEventTakesTheStorysServerIdAndFailsWhenRefused) {
    // The shared story manager is reset before and after the test, so stories made here do not
    // reach other tests.
    StoryManager::resetSharedStoryManagerForTesting();
    auto story = StoryManager::sharedStoryManager().newStory();
    story->newScene(3)->content = "文字";
    story->resetStoryCoverUrlAndTitle();
    // The event takes the server's id 77 and message id s-1, and pageCount 1 matches the single
    // scene.
    replyToEvent(77, "s-1");
    auto sent = publish([&](auto ok, auto fail) { core().sendEventStory(story, ok, fail); });
    ASSERT_FALSE(sent.error) << sent.error->text;
    auto event = core().getEventByEventId(77);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventMessage->messageId, "s-1");
    EXPECT_EQ(event->eventMessage->sendStatus(), 0);
    EXPECT_EQ(event->eventMessage->pageCount, 1);
    EXPECT_TRUE(heard("eventUpload 1"));

    // A story still on its way is refused: this event ends failed.
    auto busy = StoryManager::sharedStoryManager().newStory();
    busy->newScene(3)->content = "又一个";
    busy->isUploading = true;
    manager->log.clear();
    auto refused = publish([&](auto ok, auto fail) { core().sendEventStory(busy, ok, fail); });
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(heard("eventUpload 0"));
    StoryManager::resetSharedStoryManagerForTesting();
}

TEST_F(ZVMessageManagerEventsTest, DeletingEvents) {
    // Never published: no request, gone under its local id.
    auto voice = ZVEventVoiceMessage::initWithResourcePath(file("v.mp3", "mp3"), 3000);
    // A refused voice event has no server id, so deleting it succeeds locally and never calls
    // /event/delete.
    refuseEvent();
    publish([&](auto ok, auto fail) { core().sendEventVoice(voice, ok, fail); });
    auto failed = onlyEvent();
    ASSERT_TRUE(failed);
    auto gone = publish([&](auto ok, auto fail) { core().deleteEvent(failed, ok, fail); });
    EXPECT_FALSE(gone.error);
    EXPECT_TRUE(core().queryContainerEventList()->empty());
    EXPECT_TRUE(server.requests("/event/delete").empty());

    // Published: the server's refusal keeps it; its consent removes it.
    auto picture = ZVEventPictureMessage::initWithContent("看", file("p.jpg", "jpeg"));
    // Event 57 is published; a refused delete (-3) keeps it, and an accepted one removes it and
    // sends eventId 57.
    replyToEvent(57, "e-3");
    publish([&](auto ok, auto fail) { core().sendEventPicture(picture, ok, fail); });
    auto published = core().getEventByEventId(57);
    ASSERT_TRUE(published);
    server.once("POST", "/event/delete", zvtest::FixtureReply::json(msgtest::errorReply(-3, "否")));
    auto refused = publish([&](auto ok, auto fail) { core().deleteEvent(published, ok, fail); });
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(core().getEventByEventId(57));
    server.once("POST", "/event/delete", zvtest::FixtureReply::json(msgtest::okReply({})));
    auto deleted = publish([&](auto ok, auto fail) { core().deleteEvent(published, ok, fail); });
    EXPECT_FALSE(deleted.error);
    EXPECT_FALSE(core().getEventByEventId(57));
    EXPECT_EQ(server.requests("/event/delete").back().form.at("eventId"), "57");
    signInAgain();
    EXPECT_TRUE(core().queryContainerEventList()->empty() || !core().getEventByEventId(57));
}

TEST_F(ZVMessageManagerEventsTest, AnEventDeletedWhilePublishedStaysDeleted) {
    struct Case {
        const char* name;
        bool requestSent;  // deleted once its request is out, or during its upload
    };
    // The first case stalls the image upload, so the delete lands before /event is posted. The
    // second lets the upload through and stalls the /event reply instead.
    for (const Case& c : {Case{"during the upload", false}, Case{"after the request", true}}) {
        SCOPED_TRACE(c.name);
        // Recorded requests are cleared so each case waits on and checks only its own traffic.
        server.clearRequests();
        images.setStallUploads(!c.requestSent);
        auto reply =
            zvtest::FixtureReply::json(msgtest::okReply({{"eventId", 66}, {"msgId", "e"}}));
        reply.stall = c.requestSent;
        server.on("POST", "/event", reply);
        server.on("POST", "/event/delete", zvtest::FixtureReply::json(msgtest::okReply({})));
        auto picture = ZVEventPictureMessage::initWithContent("删", file("d.jpg", "jpeg"));
        Outcome<> sent;
        core().sendEventPicture(picture, sent.ok(), sent.fail());
        ASSERT_TRUE(waitFor([&] {
            // The wait ends once the publish reaches its stall point: any request in the upload
            // case, or the /event post in the other.
            return c.requestSent ? !server.requests("/event").empty() : !server.requests().empty();
        }));
        auto event = onlyEvent();
        ASSERT_TRUE(event);
        auto gone = publish([&](auto ok, auto fail) { core().deleteEvent(event, ok, fail); });
        EXPECT_FALSE(gone.error);

        server.releaseStalled();
        // When id 66 comes back after the local delete, the manager deletes the event on the
        // server as well.
        if (c.requestSent) {
            // Its id came back: the server deletes it too.
            ASSERT_TRUE(waitFor([&] { return !server.requests("/event/delete").empty(); }));
            EXPECT_EQ(server.requests("/event/delete").back().form.at("eventId"), "66");
        } else {
            // After the release, draining plus 0.3 s of waiting shows that /event is never posted
            // for an event already deleted.
            foundation::DispatchQueue::global().drain();
            time.waitFor([] { return false; }, 0.3);
            EXPECT_TRUE(server.requests("/event").empty());
        }
        settle();
        // In both cases neither send callback runs, and nothing stays listed, either locally or
        // under 66.
        EXPECT_FALSE(sent.done);
        EXPECT_TRUE(core().queryContainerEventList()->empty());
        EXPECT_FALSE(core().getEventByEventId(66));
    }
    images.setStallUploads(false);
}

TEST_F(ZVMessageManagerEventsTest, RepliesToEventsAreToldToObservers) {
    auto reply = ZVRespondEventMessage::initWithContent("赞", std::nullopt, 31);
    // The conversation for the reply is saved under 700 before sending.
    auto conversation = core().getConversationByMessage(reply);
    conversation->conversationId = 700;
    core().saveContainerConversation(conversation);
    server.once("POST", "/event/reply",
                zvtest::FixtureReply::json(msgtest::okReply({{"eventId", 31}, {"msgId", "r-1"}})));
    Outcome<> ok;
    // On success the reply takes r-1 as its messageId, observers hear "respondEvent 1", and event
    // id 31 goes in the form.
    core().sendMessage(reply, conversation, nullptr, ok.ok(), ok.fail());
    ASSERT_TRUE(waitFor([&] { return ok.done; }));
    EXPECT_FALSE(ok.error);
    EXPECT_EQ(reply->messageId, "r-1");
    EXPECT_TRUE(heard("respondEvent 1"));
    EXPECT_EQ(server.requests("/event/reply").at(0).form.at("eventId"), "31");

    auto second = ZVRespondEventMessage::initWithContent("再赞", std::nullopt, 31);
    // A refusal sets send status 2, and observers get "respondEvent 0" with the server's text.
    server.once("POST", "/event/reply",
                zvtest::FixtureReply::json(msgtest::errorReply(-4, "删了")));
    Outcome<> failed;
    core().sendMessage(second, conversation, nullptr, failed.ok(), failed.fail());
    ASSERT_TRUE(waitFor([&] { return failed.done; }));
    EXPECT_EQ(second->sendStatus(), 2);
    EXPECT_TRUE(heard("respondEvent 0 删了"));
}

TEST_F(ZVMessageManagerEventsTest, BlessingsChooseTheirTypeAndShareLink) {
    struct Case {
        bool group;
        long long resourceType;
        long long type;
    };
    // Single blessings of resource type 3 and 2 post event types 7 and 6; a group blessing of type
    // 3 posts type 5.
    for (const Case& c : {Case{false, 3, 7}, Case{false, 2, 6}, Case{true, 3, 5}}) {
        server.once("POST", "/event/publishEvent4Blessing",
                    zvtest::FixtureReply::json(msgtest::okReply({{"eventId", 90}})));
        Outcome<std::string, std::optional<long long>> outcome;
        const auto path = file("g", "greeting");
        if (c.group)
            core().collectBlessForResource(path, c.resourceType, 5000, "新年", std::nullopt,
                                           std::nullopt, outcome.ok(), outcome.fail());
        else
            core().blessingForResource(path, c.resourceType, 5000, "新年", std::nullopt,
                                       std::nullopt, outcome.ok(), outcome.fail());
        ASSERT_TRUE(waitFor([&] { return outcome.done; })) << c.type;
        ASSERT_TRUE(outcome.values) << c.type;
        // The share link is built from the returned id and the posted type; for example, type 7
        // gives "eventId=90&eventType=7".
        EXPECT_EQ(outcome.value<0>(),
                  "http://static.zorvel.com/eventshare/index.html?eventId=90"
                  "&eventType=" +
                      std::to_string(c.type));
        EXPECT_EQ(outcome.value<1>(), 90);
        auto sent = json::parse(
            server.requests("/event/publishEvent4Blessing").back().form.at("eventJson"));
        EXPECT_EQ(sent.at("type"), c.type);
        // No cover path is given, so coverUrl is sent as an empty string.
        EXPECT_EQ(sent.at("coverUrl"), "");
    }
    // A reply without an event id fails rather than sharing "eventId=0".
    server.once("POST", "/event/publishEvent4Blessing",
                zvtest::FixtureReply::json(msgtest::okReply(json::object())));
    Outcome<std::string, std::optional<long long>> noId;
    core().blessingForResource(file("g", "greeting"), 2, 5000, "新年", std::nullopt, std::nullopt,
                               noId.ok(), noId.fail());
    ASSERT_TRUE(waitFor([&] { return noId.done; }));
    ASSERT_TRUE(noId.error);
    // The missing id fails with code -1.
    EXPECT_EQ(noId.error->code, -1);
    // A cover that is not there fails before the greeting is uploaded.
    const auto before = videos.objectCount();
    Outcome<std::string, std::optional<long long>> missing;
    core().blessingForResource(file("g", "greeting"), 2, 5000, "新年", std::nullopt,
                               (home.path() / "none.jpg").string(), missing.ok(), missing.fail());
    ASSERT_TRUE(waitFor([&] { return missing.done; }));
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->text, "文件不存在");
    EXPECT_EQ(videos.objectCount(), before);
}

}  // namespace
