/*
 * Checks Story as a record on its own: adding, moving and numbering scenes, binding a condition
 * root to its end scenes and how that reorders the list, deriving cover and title, mapping to the
 * server model and back, archiving, deriving child stories and copies, and fetching the full
 * record. The builders at the top make scenes with only the tested fields set. order turns the
 * scene list into names the test chose, so the condition tests can trace the list after every bind
 * or unbind, since binding moves scenes.
 */
#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "story/Story.h"
#include "story/StoryCoverInfoServerModle.h"
#include "story/StoryServerModel.h"
#include "tests/story/StoryTestSupport.h"

namespace {

using ScenePtr = Story::ScenePtr;

std::shared_ptr<PlainTextStoryScene> text(std::optional<std::string> caption = std::nullopt) {
    auto scene = std::make_shared<PlainTextStoryScene>();
    scene->caption = std::move(caption);
    return scene;
}

std::shared_ptr<ImageStoryScene> image(std::optional<std::string> url,
                                       std::optional<std::string> caption = std::nullopt) {
    auto scene = std::make_shared<ImageStoryScene>();
    scene->imageUrl = std::move(url);
    scene->caption = std::move(caption);
    return scene;
}

std::shared_ptr<VideoStoryScene> video(std::optional<std::string> thumbnail,
                                       std::optional<std::string> caption = std::nullopt) {
    auto scene = std::make_shared<VideoStoryScene>();
    scene->videoThumbailImageUrl = std::move(thumbnail);
    scene->caption = std::move(caption);
    return scene;
}

// The scene list as names given by the test.
std::vector<std::string> order(const Story& story,
                               const std::map<StoryScene*, std::string>& names) {
    std::vector<std::string> out;
    // names.at throws for a scene the test did not name, so a stray scene in the list fails the
    // test instead of slipping past.
    for (const auto& s : story.scenes) out.push_back(names.at(s.get()));
    return out;
}

TEST(StoryRecordTest, AddingAndMovingScenes) {
    Story story;
    auto a = text(), b = text(), c = text();
    EXPECT_EQ(story.addScene(a), 0);
    EXPECT_EQ(story.addScene(b), 1);
    // The same scene added twice is refused with -1, so the count stays at two.
    EXPECT_EQ(story.addScene(a), -1);
    // newScene(4) builds and adds nothing, while newScene(2) below appends a video scene, giving
    // [a, b, v].
    EXPECT_EQ(story.newScene(4), nullptr);
    EXPECT_EQ(story.storySceneCount(), 2u);
    auto made = story.newScene(2);
    ASSERT_TRUE(std::dynamic_pointer_cast<VideoStoryScene>(made));
    std::map<StoryScene*, std::string> names = {
        {a.get(), "a"}, {b.get(), "b"}, {c.get(), "c"}, {made.get(), "v"}};

    // A null target moves the scene to the end: [a, b, v] becomes [b, v, a].
    EXPECT_TRUE(story.moveScene(a, nullptr));
    EXPECT_EQ(order(story, names), (std::vector<std::string>{"b", "v", "a"}));
    // Index 2 to 0 lifts a to the front: [b, v, a] becomes [a, b, v]. Index 3 is past the last of
    // three scenes and is refused.
    EXPECT_TRUE(story.moveIndex(2, 0));
    EXPECT_EQ(order(story, names), (std::vector<std::string>{"a", "b", "v"}));
    EXPECT_FALSE(story.moveIndex(3, 0));
    EXPECT_TRUE(story.moveIndex(0, 99));  // past the end: to the end
    EXPECT_EQ(order(story, names), (std::vector<std::string>{"b", "v", "a"}));
    EXPECT_EQ(story.indexOfScene(c), Story::kNotFound);
    EXPECT_EQ(story.getSceneAtIndex(7), nullptr);

    // Binding makes b the root; new scenes go before it, end scenes stay put.
    story.bindCondition("k", b, a);
    // Binding b as root with a as its end gives [v, b, a]: the plain scene v first, then the root,
    // then its end.
    EXPECT_EQ(order(story, names), (std::vector<std::string>{"v", "b", "a"}));
    // All three moves touching the bound pair are refused: the end a, the root b, and v with a as
    // its target.
    EXPECT_FALSE(story.moveScene(a, nullptr));
    EXPECT_FALSE(story.moveScene(b, made));
    EXPECT_FALSE(story.moveScene(made, a));
    EXPECT_EQ(story.addScene(c), 0);
    // c goes in just before the root, not after the end scene a.
    EXPECT_EQ(order(story, names), (std::vector<std::string>{"v", "c", "b", "a"}));
}

TEST(StoryRecordTest, BindingAndUnbindingConditions) {
    Story story;
    auto s1 = text(), r = text(), e1 = text(), s2 = text(), e2 = text();
    for (const auto& s : {s1, r, e1, s2, e2}) story.addScene(s);
    std::map<StoryScene*, std::string> names = {
        {s1.get(), "S1"}, {r.get(), "R"}, {e1.get(), "E1"}, {s2.get(), "S2"}, {e2.get(), "E2"}};

    // Both binds leave the plain scenes first, then the root, then its ends: [S1, R, E1, S2, E2]
    // ends up as [S1, S2, R, E1, E2].
    story.bindCondition("一", r, e1);
    story.bindCondition("二", r, e2);
    EXPECT_EQ(order(story, names), (std::vector<std::string>{"S1", "S2", "R", "E1", "E2"}));
    EXPECT_TRUE(r->isCondition);
    EXPECT_TRUE(e1->isEnd && e2->isEnd);
    EXPECT_EQ(story.getConditionRootScene(), r);

    // S1 is no end target, so nothing changes and false comes back.
    EXPECT_FALSE(story.unBindConditionTarget(s1));
    EXPECT_TRUE(story.unBindConditionTarget(e1));
    // The released E1 moves in front of the root, after the plain scenes; R stays a condition
    // while E2 is still bound.
    EXPECT_EQ(order(story, names), (std::vector<std::string>{"S1", "S2", "E1", "R", "E2"}));
    EXPECT_FALSE(e1->isEnd);
    EXPECT_TRUE(story.hasConditionScene());

    EXPECT_TRUE(story.unBindConditionTarget(e2));
    // With its last end gone, R is no longer a condition and the list becomes [S1, S2, E1, E2, R].
    EXPECT_EQ(order(story, names), (std::vector<std::string>{"S1", "S2", "E1", "E2", "R"}));
    EXPECT_FALSE(story.hasConditionScene());
    EXPECT_FALSE(r->isCondition);

    // A new root first releases the old one's end scenes where they are.
    story.bindCondition("一", r, e1);
    // Before this bind the list is [S1, S2, E2, R, E1] with R bound to E1. After R and E1 are
    // released, the new root S1 goes after the plain scenes and its end S2 after it, giving [E2,
    // R, E1, S1, S2].
    story.bindCondition("三", s1, s2);
    EXPECT_FALSE(r->isCondition);
    EXPECT_FALSE(e1->isEnd);
    EXPECT_EQ(story.getConditionRootScene(), s1);
    EXPECT_EQ(order(story, names), (std::vector<std::string>{"E2", "R", "E1", "S1", "S2"}));

    // By uuid, only when both scenes are there.
    story.bindCondition("四", s1->uuid, "missing");
    // An unknown end uuid binds nothing, so only the one condition from S1 to S2 remains.
    EXPECT_EQ(story.conditions.size(), 1u);
    story.bindToSceneId(s1->uuid, {{"四", e2->uuid}});
    // The uuid map form binds the new key from S1 to E2 once both uuids are found.
    EXPECT_EQ(story.conditions.at("四"), e2);
}

TEST(StoryRecordTest, CoverAndTitleComeFromTheScenes) {
    struct Case {
        const char* name;
        std::vector<ScenePtr> scenes;
        std::optional<std::string> cover;
        std::optional<std::string> title;
    };
    // The cover is the first usable image URL or video thumbnail, and an empty image URL is passed
    // over for a later thumbnail. A captioned cover scene also gives the title. With no such
    // value, the field is cleared rather than left as before.
    const Case cases[] = {
        {"image, then captions",
         {image("http://i/1"), video("http://t/2", "B"), text("C")},
         "http://i/1",
         "B"},
        {"captioned image",
         {image("http://i/1", "A"), video("http://t/2", "B"), text("C")},
         "http://i/1",
         "A"},
        {"captions before the cover",
         {text(), text("B"), text("C"), image("http://i/1")},
         "http://i/1",
         "C"},
        {"video thumbnail", {image(""), video("http://t/2")}, "http://t/2", std::nullopt},
        {"text only", {text("T"), text("U")}, std::nullopt, "T"},
        {"nothing", {text()}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Story story;
        // Starting from "old" makes the nullopt cases prove that reset clears both fields.
        story.coverUrl = "old";
        story.title = "old";
        for (const auto& s : c.scenes) story.addScene(s);
        story.resetStoryCoverUrlAndTitle();
        EXPECT_EQ(story.coverUrl, c.cover);
        EXPECT_EQ(story.title, c.title);
    }
}

TEST(StoryRecordTest, ServerRecordCarriesTheConditionsAndComesBack) {
    Story story;
    story.userId = 42;
    story.title = "故事";
    ScenePtr a = image("http://i/a", "A"), root = text("问"), yes = text("是"),
             no = video("http://t/n");
    for (const auto& s : {a, root, yes, no}) story.addScene(s);
    // After both binds the list is [a, root, yes, no], so yes is scene 3 and no is scene 4 when
    // counted from 1.
    story.bindCondition("左", root, yes);
    story.bindCondition("右", root, no);

    auto model = story.getStoryModel();
    ASSERT_EQ(model->storySceneServerModels.size(), 4u);
    // Each entry reads serial&key&scene number: the key bound to no points at 4 and the one bound
    // to yes at 3.
    EXPECT_EQ(model->storySceneServerModels[1]->transitionDesc, "1&右&4|2&左&3");
    EXPECT_EQ(model->storySceneServerModels[2]->isEnd, 1);
    EXPECT_EQ(model->uid, 42);
    EXPECT_EQ(model->sid, 0);

    model->sid = 77;
    model->storySceneServerModels.push_back(std::make_shared<StorySceneServerModle>());
    // A scene of a type the reader does not build is dropped on the way back, so four scenes
    // remain.
    model->storySceneServerModels.back()->sceneType = 9;  // skipped
    Story back;
    back.updateUseServerModel(model);
    EXPECT_EQ(back.storyServerId, 77);
    EXPECT_TRUE(back.isServerStory());
    ASSERT_EQ(back.storySceneCount(), 4u);
    EXPECT_TRUE(back.getSceneAtIndex(1)->isCondition);
    EXPECT_EQ(back.getConditionRootScene(), back.getSceneAtIndex(1));
    // Rebinding moves each end scene to the end, in the map's order.
    EXPECT_EQ(back.conditions.at("右"), back.getSceneAtIndex(2));
    EXPECT_EQ(back.conditions.at("左"), back.getSceneAtIndex(3));
    // The swap shows in the kinds too: the video scene now sits at 2 and the captioned text at 3.
    EXPECT_TRUE(std::dynamic_pointer_cast<VideoStoryScene>(back.getSceneAtIndex(2)));
    EXPECT_EQ(back.getSceneAtIndex(3)->caption, "是");
}

TEST(StoryRecordTest, ArchivedStoryComesBackWithNewIdentities) {
    zvtest::TempHome home;
    auto story = std::make_shared<Story>();
    story->storyServerId = 9;
    story->rootStoryId = 3;
    story->parentStoryId = 4;
    story->userId = 42;
    story->status = 1;
    story->title = "T";
    story->createTime = 100;
    auto root = text("Q"), end = text("A");
    story->addScene(root);
    story->addScene(end);
    story->bindCondition("k", root, end);

    // The archive round trip keeps the server id, user, title and creation time. It drops the root
    // and parent story ids and the status, and gives the story and its scenes new uuids while
    // keeping the root-to-end binding.
    auto back = Story::initWithCoder(story->encodeWithCoder());
    EXPECT_EQ(back->storyServerId, 9);
    EXPECT_EQ(back->userId, 42);
    EXPECT_EQ(back->title, "T");
    EXPECT_EQ(back->createTime, 100);
    EXPECT_EQ(back->rootStoryId, 0);
    EXPECT_EQ(back->parentStoryId, 0);
    EXPECT_FALSE(back->status);
    EXPECT_NE(back->uuid, story->uuid);
    ASSERT_EQ(back->storySceneCount(), 2u);
    EXPECT_NE(back->getSceneAtIndex(0)->uuid, root->uuid);
    EXPECT_EQ(back->getConditionRootScene(), back->getSceneAtIndex(0));
    EXPECT_TRUE(back->getSceneAtIndex(1)->isEnd);
}

TEST(StoryRecordTest, DerivedStoriesAndCopiesDoNotChangeTheirSource) {
    Story parent;
    parent.storyServerId = 42;
    parent.title = "P";
    auto root = text("Q"), end = text("A");
    parent.addScene(root);
    parent.addScene(end);
    parent.bindCondition("k", root, end);

    // Deriving from a parent with no root id takes the parent's server id as both root and parent
    // id. The child gets no server id of its own and is marked dirty.
    auto child = Story::initWithParentStory(parent);
    EXPECT_EQ(child->rootStoryId, 42);
    EXPECT_EQ(child->parentStoryId, 42);
    EXPECT_EQ(child->storyServerId, 0);
    EXPECT_TRUE(child->dirty);
    EXPECT_EQ(child->title, "P");
    EXPECT_FALSE(child->isEqual(parent));
    ASSERT_EQ(child->storySceneCount(), 2u);
    EXPECT_EQ(child->getConditionRootScene(), child->getSceneAtIndex(0));

    // The child owns copies of the scenes: adding, unbinding and recaptioning them leaves the
    // parent's scenes, flags and condition untouched.
    child->addScene(text("new"));
    child->unBindAllConditionTarget();
    child->getSceneAtIndex(1)->caption = "changed";
    EXPECT_EQ(parent.storySceneCount(), 2u);
    EXPECT_TRUE(root->isCondition);
    EXPECT_TRUE(end->isEnd);
    EXPECT_EQ(end->caption, "A");
    EXPECT_EQ(parent.conditions.size(), 1u);

    parent.storyServerId = 43;
    auto grandchild = Story::initWithParentStory(*child);
    // A parent without a root id gives its own server id as root. A child that carries root id 42
    // passes that on, while its own server id becomes the parent id.
    EXPECT_EQ(Story::initWithParentStory(parent)->rootStoryId, 43);
    child->storyServerId = 50;
    EXPECT_EQ(Story::initWithParentStory(*child)->rootStoryId, 42);
    EXPECT_EQ(Story::initWithParentStory(*child)->parentStoryId, 50);

    auto copy = parent.copy();
    // A copy counts as equal to its source, yet removing a scene from it still leaves the source
    // with two.
    EXPECT_TRUE(copy->isEqual(parent));
    copy->removeScene(end);
    EXPECT_EQ(parent.storySceneCount(), 2u);
    // With its end scene gone, a condition points nowhere: it is left out
    // of the record rather than numbered from a missing index.
    copy->getStoryModel();
    const auto copyRoot = copy->getConditionRootScene();
    ASSERT_TRUE(copyRoot);
    EXPECT_EQ(StoryScene::transitionText(copyRoot->conditions), "");
}

class StoryDetailTest : public storytest::StoryTest {};

TEST_F(StoryDetailTest, FetchesTheFullRecordOnceAndAppliesIt) {
    Story local;
    std::optional<foundation::Error> error;
    // A plain local story refuses to fetch: it returns false and has already reported code -1 when
    // it returns.
    EXPECT_FALSE(
        local.updateStoryWhenSuccss(nullptr, [&](const foundation::Error& e) { error = e; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "local story canot update");
    EXPECT_EQ(error->code, -1);

    storytest::json data = {{"id", 7}, {"title", "全"}, {"scenes", {{{"type", 3}}}}};
    // The stubbed detail has one scene of type 3 and a new title, which replace what the cover
    // entry gave.
    server.on("GET", "/story/7", zvtest::FixtureReply::json(storytest::okReply(data)));
    auto cover = std::make_shared<StoryCoverInfoServerModle>();
    cover->sid = 7;
    cover->title = "封面";
    auto story = Story::initWithCoverinfoServerModel(cover);
    EXPECT_EQ(story->title, "封面");
    bool done = false;
    // The fetch runs in the background, so the test waits for the callback before checking the
    // applied record.
    EXPECT_TRUE(story->updateStoryWhenSuccss([&] { done = true; }, nullptr));
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(story->isUpdated);
    EXPECT_EQ(story->title, "全");
    EXPECT_EQ(story->storySceneCount(), 1u);

    bool again = false;
    // Once updated, a second call reports success at once and sends no second request.
    EXPECT_TRUE(story->updateStoryWhenSuccss([&] { again = true; }, nullptr));
    EXPECT_TRUE(again);
    EXPECT_EQ(server.requests("/story/7").size(), 1u);

    // A stopped fetch neither applies nor reports its outcome.
    auto other = Story::initWithStoryId(7);
    bool heard = false;
    other->updateStoryWhenSuccss([&] { heard = true; }, nullptr);
    // Stopping right after starting still lets the request go out. Waiting for it, draining the
    // global queue and settling give any late reply the chance to run before the checks.
    other->stopUpdate();
    ASSERT_TRUE(server.waitForRequests(2));
    foundation::DispatchQueue::global().drain();
    settle();
    EXPECT_FALSE(heard);
    EXPECT_FALSE(other->isUpdated);
}

}  // namespace
