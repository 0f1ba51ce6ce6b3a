/*
 * Covers story delivery: StoryDeliveryProgress on its own, then StoryManager::delieverStory
 * against the fixture server, which answers both the storage buckets and the app server. A
 * delivery uploads each local file that a story's scenes reference as a PUT to the image or video
 * bucket, then creates the event with POST /event; a story that already has a server id and only
 * text goes out as PUT /story instead. Outcome catches the success or failure callback, waitFor
 * and settle let queued work run, and listener->log gives the order of notifications. Stalled
 * uploads let tests stop or sign out in the middle of a delivery.
 */
#include <gtest/gtest.h>

#include "media/ZorResourceManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/kits/storage/StorageService.h"
#include "story/StoryDeliveryProgress.h"
#include "story/StoryServerModel.h"
#include "tests/story/StoryManagerTestSupport.h"
#include "tests/support/StorageBucket.h"

namespace {

using storytest::json;
using storytest::Outcome;
using storytest::StoryManagerTest;
using Text = StoryManager::Text;

// record takes an item, its fraction and a time in milliseconds, and returns the mean over all
// items, or nullopt if no more than 10 passed since the last report. At 1000, a=0.5 and b=0 give
// 0.25; at 1010 the gap is exactly 10, so nothing is reported though b's 0.5 is kept; at 1011 the
// mean is 0.5. Once a finishes it counts as 1, so b at 0.5 reports 0.75.
TEST(StoryDeliveryProgressTest, ReportsTheMeanAtMostEveryTenMilliseconds) {
    StoryDeliveryProgress progress({"a", "b"});
    EXPECT_EQ(progress.record("a", 0.5f, 1000), 0.25f);
    EXPECT_EQ(progress.record("b", 0.5f, 1010), std::nullopt);  // recorded all the same
    EXPECT_EQ(progress.record("a", 0.5f, 1011), 0.5f);
    // finish returns false while any other item is still open.
    EXPECT_FALSE(progress.finish("a", std::nullopt));
    EXPECT_EQ(progress.record("b", 0.5f, 1030), 0.75f);

    // The first error to complete is the one reported.
    StoryDeliveryProgress failing({"x", "y", "z"});
    // finish answers true only for the last item, and firstError keeps the error that finished
    // first, z's code 2, not the first in the list.
    EXPECT_FALSE(failing.finish("z", foundation::Error("second in the list", 2)));
    EXPECT_FALSE(failing.finish("x", foundation::Error("first in the list", 1)));
    EXPECT_TRUE(failing.finish("y", std::nullopt));
    EXPECT_EQ(failing.firstError()->code, 2);
}

class StoryDeliveryTest : public StoryManagerTest {
  protected:
    // The resource registry is recovered before each test; storage callbacks still queued are
    // drained on teardown.
    StoryDeliveryTest() { registry().recovery(); }
    ~StoryDeliveryTest() override { kits::StorageService::callbackQueue().drain(); }

    ZorResourceManager& registry() { return ZorResourceManager::sharedInstance(); }
    // A local file registered under its upload URL.
    std::string registered(const std::string& bytes, int type, const std::string& extension) {
        // Writes the bytes to a fresh sandbox path for the type and returns the URL addResource
        // gives it, which is what a scene stores.
        const auto path = *registry().sanboxPath(type, false, extension);
        foundation::FileManager::writeAtomically(path, bytes);
        return *registry().addResource(path, type);
    }
    // A queued story with a picture, a video and a text scene.
    StoryManager::StoryPtr mixedStory() {
        // Scene types 1, 2 and 3 make picture, video and text scenes; the picture and thumbnail
        // are registered with type 1 and the video with type 3.
        auto story = manager().newStory();
        auto picture = std::dynamic_pointer_cast<ImageStoryScene>(story->newScene(1));
        picture->imageUrl = registered("picture", 1, "jpg");
        picture->caption = "图";
        auto clip = std::dynamic_pointer_cast<VideoStoryScene>(story->newScene(2));
        clip->videoUrl = registered("video", 3, "mp4");
        clip->videoThumbailImageUrl = registered("thumbnail", 1, "jpg");
        story->newScene(3)->content = "文字";
        // Cover and title are taken from the scenes, and the log is cleared after settling so a
        // test sees only delivery notifications.
        story->resetStoryCoverUrlAndTitle();
        settle();
        listener->log.clear();
        return story;
    }
    // A mixed story whose delivery is under way, its three uploads stalled at
    // the storage server until server.releaseStalled().
    StoryManager::StoryPtr startStalledDelivery(Outcome<Text>& outcome) {
        images.setStallUploads(true);
        videos.setStallUploads(true);
        serve("POST", "/event", {{"eventId", 1}});
        auto story = mixedStory();
        manager().delieverStory(story, outcome.ok(), outcome.fail());
        // Other traffic may reach the server first: a release before the last
        // upload has arrived would leave it stalled until it times out.
        waitFor([&] { return uploadsArrived() >= 3; });
        // Exactly three PUTs: the picture, the video and its thumbnail.
        EXPECT_EQ(uploadsArrived(), 3u);
        return story;
    }
    std::size_t uploadsArrived() const {
        std::size_t n = 0;
        // Counts PUTs among all requests the server saw, which here are the storage uploads.
        for (const auto& sent : server.requests())
            if (sent.method == "PUT") ++n;
        return n;
    }
    void finishUploads() {
        // Storage callbacks are drained first, then the global queue, then the fixture settles.
        kits::StorageService::callbackQueue().drain();
        foundation::DispatchQueue::global().drain();
        settle();
    }

    // Buckets on the test server that check the test key; an upload signed with another secret is
    // refused.
    zvtest::StorageBucket images{server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret};
    zvtest::StorageBucket videos{server, "oss-zorvel-video", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret};
};

TEST_F(StoryDeliveryTest, UploadsEveryFileThenCreatesTheEvent) {
    serve("POST", "/event", {{"eventId", 501}, {"msgId", "msg-501"}});
    auto story = mixedStory();
    Outcome<Text> outcome;
    // A second delivery of the same story is refused while isUploading is set.
    EXPECT_TRUE(manager().delieverStory(story, outcome.ok(), outcome.fail()));
    EXPECT_TRUE(story->isUploading);
    EXPECT_FALSE(manager().delieverStory(story));
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    settle();

    ASSERT_TRUE(outcome.values) << outcome.error->text;
    EXPECT_EQ(outcome.value(), "msg-501");
    EXPECT_EQ(story->storyServerId, 501);
    EXPECT_FALSE(story->isUploading);
    EXPECT_TRUE(manager().unDeliveredStorys().empty());
    EXPECT_TRUE(manager().uploadingStoryList().empty());
    // Two objects in the image bucket, the picture and thumbnail, and one in the video bucket.
    EXPECT_EQ(images.objectCount(), 2u);
    EXPECT_EQ(videos.objectCount(), 1u);

    auto r = sent("/event");
    EXPECT_TRUE(signedRight(r));
    json event = json::parse(r.form["eventJson"]);
    ASSERT_EQ(event["scenes"].size(), 3u);
    const auto picture = std::dynamic_pointer_cast<ImageStoryScene>(story->getSceneAtIndex(0));
    // The event carries the URL the registry gave the picture; the cover and title come from the
    // first image scene and its caption.
    EXPECT_EQ(event["scenes"][0]["resourceUrl"], *picture->imageUrl);
    EXPECT_EQ(event["coverUrl"], *picture->imageUrl);
    EXPECT_EQ(event["title"], "图");
    EXPECT_EQ(event["scenes"][2]["content"], "文字");

    ASSERT_FALSE(listener->log.empty());
    // The first notification is a progress of 0.
    EXPECT_EQ(listener->log.front(), "progress");
    EXPECT_EQ(listener->progresses.front(), 0.0f);
    for (float p : listener->progresses) EXPECT_TRUE(p >= 0 && p <= 1) << p;
    // The manual clock stood still: after the first 0, one report at most.
    EXPECT_LE(listener->progresses.size(), 2u);
    // The last three entries fix the order at the end: the local copy is deleted, the result
    // reported, then the server addition announced.
    const std::vector<std::string> tail(listener->log.end() - 3, listener->log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"delete", "result ok", "serverAdd"}));
}

TEST_F(StoryDeliveryTest, AStoryWithNothingToUploadIsPublishedAtOnce) {
    // The reply is delayed 0.2 so the request is still unanswered while the test tries again;
    // okReply(123) sets lastUpdateTime.
    auto reply = zvtest::FixtureReply::json(storytest::okReply(123));
    reply.delay = 0.2;
    server.on("PUT", "/story", reply);
    auto story = manager().newStory();
    story->newScene(3)->content = "只有字";
    story->storyServerId = 88;  // already published: modified
    Outcome<Text> outcome;
    EXPECT_TRUE(manager().delieverStory(story, outcome.ok(), outcome.fail()));
    ASSERT_TRUE(server.waitForRequests(1));
    // Still unanswered: a second delivery would send the change again.
    EXPECT_TRUE(story->isUploading);
    EXPECT_FALSE(manager().delieverStory(story));
    // Nor does a stop let it be sent again: the request is out already.
    manager().stopDelieverStory(story);
    EXPECT_TRUE(story->isUploading);
    EXPECT_FALSE(manager().delieverStory(story));
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.values);
    // Exactly one PUT /story reached the server.
    EXPECT_EQ(server.requests("/story").size(), 1u);
    EXPECT_EQ(story->lastUpdateTime, 123);
    EXPECT_FALSE(story->isUploading);
}

TEST_F(StoryDeliveryTest, AFailedUploadSendsNothingAndTheStoryStaysQueued) {
    // A bucket under the video name that checks a different secret, so the video upload is refused
    // with 403.
    zvtest::StorageBucket refusing(server, "oss-zorvel-video", zvtest::kTestStorageKeyId,
                                   "AnotherSecretThanTheSettings00");
    serve("POST", "/event", {{"eventId", 1}});
    auto story = mixedStory();
    Outcome<Text> outcome;
    manager().delieverStory(story, outcome.ok(), outcome.fail());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    finishUploads();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, 403);
    // No create is sent once an upload fails; the story stays in the undelivered queue and the
    // failure is logged.
    EXPECT_TRUE(server.requests("/event").empty());
    EXPECT_FALSE(story->isUploading);
    EXPECT_EQ(manager().unDeliveredStorys().size(), 1u);
    EXPECT_EQ(listener->log.back(), "result failed 403");
}

TEST_F(StoryDeliveryTest, ARefusedCreateCanBeDeliveredAgain) {
    // The create answers error 7 with "发布失败", after the uploads have gone through.
    serveError("POST", "/event", 7, "发布失败");
    auto story = mixedStory();
    Outcome<Text> first;
    manager().delieverStory(story, first.ok(), first.fail());
    ASSERT_TRUE(waitFor([&] { return first.done; }));
    finishUploads();
    ASSERT_TRUE(first.error);
    EXPECT_EQ(first.error->text, "发布失败");
    EXPECT_EQ(listener->log.back(), "result failed 7");
    EXPECT_EQ(manager().unDeliveredStorys().size(), 1u);
    // Only the story's own traffic: uploads to the storage and the create.
    auto storyRequests = [&] {
        std::size_t n = 0;
        for (const auto& sent : server.requests())
            if (sent.method == "PUT" || sent.path == "/event") ++n;
        return n;
    };
    // Subtracting the one failed create leaves the uploads: with three uploads, 4 requests before
    // the retry and 5 after it, because the retry sends only the create.
    const std::size_t uploads = storyRequests() - 1;

    serve("POST", "/event", {{"eventId", 9}, {"msgId", "m9"}});
    Outcome<Text> retry;
    EXPECT_TRUE(manager().delieverStory(story, retry.ok(), retry.fail()));
    ASSERT_TRUE(waitFor([&] { return retry.done; }));
    EXPECT_EQ(retry.value(), "m9");
    // The files already on the storage are not sent again.
    EXPECT_EQ(storyRequests(), uploads + 2);
    EXPECT_TRUE(manager().unDeliveredStorys().empty());
}

TEST_F(StoryDeliveryTest, AStopCancelsAtOnceAndNothingIsPublished) {
    Outcome<Text> outcome;
    auto story = startStalledDelivery(outcome);
    ASSERT_FALSE(HasFailure());
    settle();
    listener->log.clear();
    // The stop acts synchronously: one "cancel" entry, the flags flipped and the story off the
    // uploading list before any stalled upload returns.
    manager().stopDelieverAllStory();
    EXPECT_EQ(listener->log, (std::vector<std::string>{"cancel"}));  // synchronous
    EXPECT_FALSE(story->isUploading);
    EXPECT_TRUE(story->isCancelUploading);
    EXPECT_TRUE(manager().uploadingStoryList().empty());

    // Releasing the uploads afterwards does not revive the delivery: neither callback fires, no
    // create is sent, the story stays queued, and any later log entry is only a cancel.
    server.releaseStalled();
    finishUploads();
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(server.requests("/event").empty());
    EXPECT_EQ(manager().unDeliveredStorys().size(), 1u);
    for (const auto& entry : listener->log) EXPECT_EQ(entry, "cancel");
}

TEST_F(StoryDeliveryTest, AStoryWhoseOwnerSignedOutIsNotSentUnderTheNextUser) {
    Outcome<Text> outcome;
    auto story = startStalledDelivery(outcome);
    ASSERT_FALSE(HasFailure());
    // The owner changes while the uploads are still stalled.
    signOut();
    signIn(43, "tok-43");

    server.releaseStalled();
    // Three uploads finish first: allow for a loaded machine.
    ASSERT_TRUE(time.waitFor(
        [&] {
            finishUploads();
            return outcome.done;
        },
        60));
    // The delivery ends with "未登录" and no request ever reaches /event.
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->text, "未登录");
    EXPECT_TRUE(server.requests("/event").empty());
    EXPECT_FALSE(story->isUploading);
    // Still queued for its owner.
    const auto queued = manager().getAllLocalUndelieveredStoryList(false);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->userId, storytest::kMyUid);
}

}  // namespace
