/*
 * Checks StoryManager's local queue of undelivered stories and its calls for published stories,
 * using the StoryManagerTest fixture's fake server, sign-in helpers and restart(), which rebuilds
 * the manager from its draft archive. Stories belong to the signed-in user, with 0 when nobody is
 * signed in; the queue lists the newest first, is written to the archive, and is read back on
 * restart. Server calls report through Outcome, and listener->log records notifications in the
 * order they arrive after settle().
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ZVDirectoryManager.h"
#include "media/ZorResourceManager.h"
#include "platform/foundation/FileManager.h"
#include "story/StoryServerModel.h"
#include "tests/story/StoryManagerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using storytest::json;
using storytest::Outcome;
using storytest::StoryManagerTest;
using StoryList = StoryManager::StoryList;

TEST_F(StoryManagerTest, TheQueueBelongsToItsUsersAcrossSignInAndSignOut) {
    // New stories take the signed-in user's id, 42 in the fixture.
    auto mine = manager().newStory();
    EXPECT_EQ(mine->userId, 42);
    // Archived at once: a restart right after adding keeps the story.
    restart();
    ASSERT_EQ(manager().unDeliveredStorys().size(), 1u);
    EXPECT_EQ(manager().unDeliveredStorys()[0]->userId, 42);

    // Signed out, a new story gets owner 0; the count and the true form of the list cover only the
    // current owner's stories, while false lists all of them.
    signOut();
    auto anonymous = manager().newStory();
    EXPECT_EQ(anonymous->userId, 0);
    EXPECT_EQ(manager().getLocalUndelieveredStoryCount(), 1u);
    EXPECT_EQ(manager().getAllLocalUndelieveredStoryList(true), StoryList{anonymous});
    EXPECT_EQ(manager().getAllLocalUndelieveredStoryList(false).size(), 2u);

    // Signing in adopts owner-0 stories: the anonymous story becomes 43's while 42's stays as it
    // was, and the adoption survives a restart.
    signIn(43, "tok-43");
    EXPECT_EQ(anonymous->userId, 43);
    EXPECT_EQ(manager().unDeliveredStorys()[1]->userId, 42);
    EXPECT_EQ(manager().getLocalUndelieveredStoryCount(), 1u);
    restart();
    EXPECT_EQ(manager().unDeliveredStorys()[0]->userId, 43);

    // A sign-in that changes no owner writes nothing.
    fs::remove(ZVDirectoryManager::sharedDirectoryManager().getDraftArchivePath());
    signIn(42, storytest::kMyToken);
    EXPECT_FALSE(draftArchiveExists());
    settle();
    // Only the two newStory additions were notified.
    EXPECT_EQ(listener->log, (std::vector<std::string>{"add", "add"}));
}

TEST_F(StoryManagerTest, ArchivedPathsFollowTheDocumentsDirectory) {
    const std::string documents =
        ZVDirectoryManager::sharedDirectoryManager().getAppDocumentDirectory();
    auto story = manager().newStory();
    auto scene = std::dynamic_pointer_cast<ImageStoryScene>(story->newScene(1));
    // A local path under documents and a remote URL; only the first is rewritten.
    scene->imageUrl = documents + "/ZorCache/image/localRes/a.jpg";
    scene->recordingUrl = "http://audio.test/voice.m4a";
    story->coverUrl = scene->imageUrl;
    manager().cacheAllUndelieveredStory();
    const std::string text = draftArchive();
    // The archive replaces the documents directory with the "%@document/" marker, so no absolute
    // path is stored.
    EXPECT_EQ(text.find(documents), std::string::npos);
    EXPECT_NE(text.find("%@document/"), std::string::npos);

    // The same archive in another home points into that home.
    zvtest::TempHome moved;
    const std::string newDocuments =
        ZVDirectoryManager::sharedDirectoryManager().getAppDocumentDirectory();
    ASSERT_NE(newDocuments, documents);
    foundation::FileManager::writeAtomically(
        ZVDirectoryManager::sharedDirectoryManager().getDraftArchivePath(), text);
    restart();
    ASSERT_EQ(manager().unDeliveredStorys().size(), 1u);
    auto back = manager().unDeliveredStorys()[0];
    auto image = std::dynamic_pointer_cast<ImageStoryScene>(back->getSceneAtIndex(0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageUrl, newDocuments + "/ZorCache/image/localRes/a.jpg");
    EXPECT_EQ(back->coverUrl, image->imageUrl);
    // The remote URL comes back as it was.
    EXPECT_EQ(image->recordingUrl, "http://audio.test/voice.m4a");
}

TEST_F(StoryManagerTest, UnreadableArchiveIsSetAsideNotOverwritten) {
    const std::string path = ZVDirectoryManager::sharedDirectoryManager().getDraftArchivePath();
    // An archive that cannot be parsed is renamed with ".unreadable", its bytes kept, and the
    // manager starts with an empty queue.
    foundation::FileManager::writeAtomically(path, "not an archive");
    restart();
    EXPECT_TRUE(manager().unDeliveredStorys().empty());
    EXPECT_EQ(foundation::FileManager::readFile(path + ".unreadable"), "not an archive");
}

TEST_F(StoryManagerTest, PagesOfTheQueueAfterAStory) {
    // Made in the order c, b, a, so the newest-first queue reads a, b, c; user 43's story is added
    // between sign-ins.
    auto c = manager().newStory(), b = manager().newStory(), a = manager().newStory();
    signIn(43, "tok-43");
    auto others = manager().newStory();
    signIn(42, storytest::kMyToken);
    // The list continues after the anchor story: none gives the first two, a gives b and c. A
    // count of 0, a copy of a as anchor, the last story c, or another user's story each give
    // nothing.
    EXPECT_EQ(manager().getLocalUndelieveredStoryListWithCount(2, nullptr), (StoryList{a, b}));
    EXPECT_EQ(manager().getLocalUndelieveredStoryListWithCount(5, a), (StoryList{b, c}));
    EXPECT_TRUE(manager().getLocalUndelieveredStoryListWithCount(0, nullptr).empty());
    EXPECT_TRUE(manager().getLocalUndelieveredStoryListWithCount(5, a->copy()).empty());
    EXPECT_TRUE(manager().getLocalUndelieveredStoryListWithCount(5, c).empty());
    EXPECT_TRUE(manager().getLocalUndelieveredStoryListWithCount(5, others).empty());
}

TEST_F(StoryManagerTest, DroppingAndChangingLocalStories) {
    auto kept = manager().newStory();
    auto dropped = manager().newStory();
    settle();
    listener->log.clear();
    // finishStoryChange notifies at once, before any settle.
    manager().finishStoryChange(kept);
    EXPECT_EQ(listener->log, (std::vector<std::string>{"changed"}));  // at once
    // Deleting by a copy still removes dropped, as the restart below shows; three deletions, of
    // the copy, an unqueued story and null, bring two delete notifications.
    manager().deleteStoryFromUndelieveredCache(dropped->copy());
    manager().deleteStoryFromUndelieveredCache(std::make_shared<Story>());
    manager().deleteStoryFromUndelieveredCache(nullptr);
    settle();
    EXPECT_EQ(listener->log, (std::vector<std::string>{"changed", "delete", "delete"}));
    restart();
    ASSERT_EQ(manager().unDeliveredStorys().size(), 1u);
    // Only kept comes back from the archive, with its scenes.
    EXPECT_EQ(manager().unDeliveredStorys()[0]->storySceneCount(), kept->storySceneCount());
}

TEST_F(StoryManagerTest, ResourcePathsOfEveryUsersStories) {
    auto& registry = ZorResourceManager::sharedInstance();
    registry.recovery();
    // Each call writes a distinct image file to a fresh sandbox path and returns that path.
    auto file = [&](const std::string& name) {
        const auto path = *registry.sanboxPath(1, false, "jpg");
        foundation::FileManager::writeAtomically(path, name);
        return path;
    };
    const std::string minePath = file("mine"), otherPath = file("other");
    const auto mineUrl = registry.addResource(minePath, 1);
    const auto otherUrl = registry.addResource(otherPath, 1);
    auto mine = manager().newStory();
    std::dynamic_pointer_cast<ImageStoryScene>(mine->newScene(1))->imageUrl = mineUrl;
    mine->coverUrl = mineUrl;
    // other belongs to owner 0, so the result has to span every user's stories.
    signOut();
    auto other = manager().newStory();
    std::dynamic_pointer_cast<ImageStoryScene>(other->newScene(1))->imageUrl = otherUrl;
    // A scene pointing at an unregistered remote URL adds no path, and mine's cover repeats its
    // scene URL yet minePath appears once.
    std::dynamic_pointer_cast<ImageStoryScene>(other->newScene(1))->imageUrl =
        "http://image.zorvel.invalid/unregistered.jpg";
    auto paths = manager().getLocalUndelieveredStoryResourcesPath();
    // The order of the paths is not fixed, so both sides are sorted.
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> expected = {minePath, otherPath};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected);
}

TEST_F(StoryManagerTest, RecommendedFirstPageIsCachedAndArchived) {
    // The first page comes back with its context "c1" and hasMore, and becomes the cached
    // recommended list.
    serve("POST", "/story/recommendStoriesV2",
          {{"events", json::array({{{"id", 1}, {"title", "一"}}, {{"id", 2}}})},
           {"context", "c1"},
           {"hasMore", true}});
    Outcome<StoryList, StoryManager::Text, bool> first;
    manager().getRecommendStoryListStart(2, first.ok(), first.fail());
    ASSERT_TRUE(waitFor([&] { return first.done; }));
    ASSERT_TRUE(first.values);
    EXPECT_EQ(first.value<0>().size(), 2u);
    EXPECT_EQ(first.value<0>()[0]->title, "一");
    EXPECT_EQ(first.value<1>(), "c1");
    EXPECT_TRUE(first.value<2>());
    EXPECT_EQ(manager().getCachedRecommendStoryList(), first.value<0>());

    serve("POST", "/story/recommendStoriesV2", {{"events", json::array({{{"id", 3}}})}});
    Outcome<StoryList, StoryManager::Text, bool> next;
    // A continuation page does not replace the cache, which still holds the first page's two
    // stories.
    manager().getRecommendStoryListContinue(2, "c1", next.ok(), next.fail());
    ASSERT_TRUE(waitFor([&] { return next.done; }));
    EXPECT_EQ(manager().getCachedRecommendStoryList().size(), 2u);

    serveError("POST", "/story/recommendStoriesV2", 5, "忙");
    Outcome<StoryList, StoryManager::Text, bool> failed;
    // A failed first page reports the server's text and keeps the cache as it was.
    manager().getRecommendStoryListStart(2, failed.ok(), failed.fail());
    ASSERT_TRUE(waitFor([&] { return failed.done; }));
    EXPECT_EQ(failed.error->text, "忙");
    EXPECT_EQ(manager().getCachedRecommendStoryList().size(), 2u);

    // The cache is archived and survives a restart with the server ids it was given.
    restart();
    ASSERT_EQ(manager().getCachedRecommendStoryList().size(), 2u);
    EXPECT_EQ(manager().getCachedRecommendStoryList()[1]->storyServerId, 2);

    serve("POST", "/story/publishedStoriesV2", {{"events", json::array({{{"id", 8}}})}});
    Outcome<StoryList, StoryManager::Text, bool> published;
    // A user's published list sends uid 9 and leaves the recommended cache alone.
    manager().getServerStoryListByUidStart(9, 10, published.ok(), published.fail());
    ASSERT_TRUE(waitFor([&] { return published.done; }));
    EXPECT_EQ(published.value<0>()[0]->storyServerId, 8);
    EXPECT_EQ(sent("/story/publishedStoriesV2").form["uid"], "9");
    EXPECT_EQ(manager().getCachedRecommendStoryList().size(), 2u);
}

TEST_F(StoryManagerTest, PublishedStoriesAreDeletedReportedAndContinued) {
    // getStoryForStoryId gives a story with server id 70, which delete and report send as eventId.
    auto published = manager().getStoryForStoryId(70);
    serve("POST", "/event/delete", nullptr);
    serve("POST", "/story/report", nullptr);
    server.on("GET", "/story/70",
              zvtest::FixtureReply::json(storytest::okReply(
                  {{"id", 70}, {"rootId", 0}, {"title", "原"}, {"scenes", {{{"type", 3}}}}})));

    Outcome<> removal, report;
    manager().deleteDelieveredStory(
        published, [&] { removal.ok()(); }, removal.fail());
    manager().reportStory(
        published, [&] { report.ok()(); }, report.fail());
    ASSERT_TRUE(waitFor([&] { return removal.done && report.done; }));
    EXPECT_EQ(sent("/event/delete").form["eventId"], "70");
    EXPECT_EQ(sent("/story/report").form["eventId"], "70");

    Outcome<StoryManager::StoryPtr> derived;
    // performWithStory fetches /story/70 and queues a new local story derived from it: parent 70,
    // root 70 because the reply's rootId is 0, owned by the current user, title copied.
    manager().performWithStory(published, derived.ok(), derived.fail());
    ASSERT_TRUE(waitFor([&] { return derived.done; }));
    ASSERT_TRUE(derived.values);
    auto story = derived.value();
    EXPECT_EQ(story->parentStoryId, 70);
    EXPECT_EQ(story->rootStoryId, 70);
    EXPECT_EQ(story->userId, 42);
    EXPECT_EQ(story->title, "原");
    EXPECT_EQ(manager().unDeliveredStorys(), StoryList{story});
    settle();
    // serverDelete from the delete comes before add from the derived story.
    EXPECT_EQ(listener->log, (std::vector<std::string>{"serverDelete", "add"}));

    Outcome<StoryManager::StoryPtr> local;
    // A story with no server id fails at once without waiting.
    manager().performWithStory(std::make_shared<Story>(), local.ok(), local.fail());
    ASSERT_TRUE(local.error);
    EXPECT_EQ(local.error->text, "local story canot update");

    signOut();
    Outcome<> signedOut;
    manager().deleteDelieveredStory(
        published, [&] { signedOut.ok()(); }, signedOut.fail());
    // Signed out, the delete fails at once with code -1, with no wait needed.
    ASSERT_TRUE(signedOut.error);
    EXPECT_EQ(signedOut.error->text, "登录之后才能删除");
    EXPECT_EQ(signedOut.error->code, -1);
}

}  // namespace
