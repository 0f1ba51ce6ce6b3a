/*
 * Checks the records beneath a story. These are reading and writing condition texts, each scene
 * kind's mapping to its server record and JSON, the files a scene uploads or keeps, and scene
 * copies and equality. They also include the server model's reply and archive mapping, list pages
 * with their number limits, and the background music list. Each test builds its input in place and
 * needs no server; the ones that archive or write files run under a temporary home.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>

#include "story/MusicManager.h"
#include "story/StoryCoverInfoServerModle.h"
#include "story/StoryListServerModle.h"
#include "story/StoryScene.h"
#include "story/StoryServerModel.h"
#include "tests/support/TestEnvironment.h"

namespace {

using json = nlohmann::json;
using Conditions = StoryScene::Conditions;

TEST(StorySceneTest, TransitionTextsReadAsConditionMaps) {
    struct Case {
        const char* text;
        std::optional<Conditions> map;
    };
    // Entries are serial&key&target joined by |. A text with no usable entry reads as nullopt, and
    // a bad entry beside a good one is dropped. An empty target reads as 0, and a repeated key
    // keeps the later target.
    const Case cases[] = {
        {"1&red&3|2&blue&4", Conditions{{"red", 3}, {"blue", 4}}},
        {"x&y", std::nullopt},
        {"1&a&b&c", std::nullopt},
        {"1&red&", Conditions{{"red", 0}}},
        {"1&red& 7x|2&red&5", Conditions{{"red", 5}}},
        {"", std::nullopt},
        {"1&a&2|junk", Conditions{{"a", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StoryScene::parseTransitionDesc(std::string(c.text)), c.map);
    }
    EXPECT_EQ(StoryScene::parseTransitionDesc(std::nullopt), std::nullopt);

    // Written texts read back; a key with a separator does not survive.
    EXPECT_EQ(StoryScene::transitionText(Conditions{{"left", 2}, {"right", 3}}),
              "1&left&2|2&right&3");
    EXPECT_EQ(StoryScene::transitionText(std::nullopt), "");
    EXPECT_EQ(StoryScene::transitionText(Conditions{}), "");
    // The key a&b writes an entry of four fields, which the reader rejects.
    EXPECT_EQ(StoryScene::parseTransitionDesc(StoryScene::transitionText(Conditions{{"a&b", 2}})),
              std::nullopt);
}

TEST(StorySceneTest, ScenesOfEveryKindGoToTheirRecordAndBack) {
    struct Case {
        long long type;
        std::shared_ptr<StoryScene> scene;
        json sent;  // the kind's own members of the scene JSON
    };
    auto record = std::make_shared<StorySceneServerModle>();
    record->caption = "标题";
    record->content = "内容";
    record->backgroundAudioUrl = "http://audio.test/bgm.mp3";
    record->recordingUrl = "http://audio.test/voice.m4a";
    record->resourceUrl = "http://image.zorvel.invalid/r";
    record->originalResourceUrl = "http://image.zorvel.invalid/o";
    record->videoThumbnailImgUrl = "http://image.zorvel.invalid/t";
    record->resourcePlayTime = 12;
    record->isEnd = 1;
    record->sceneId = 9;
    // One record with every field set goes into each kind. The image keeps only the resource URL,
    // the video also keeps its thumbnail and play time, and the plain text keeps none of the
    // three.
    const Case cases[] = {
        {1,
         std::make_shared<ImageStoryScene>(),
         {{"resourceUrl", "http://image.zorvel.invalid/r"},
          {"videoThumbnailImgUrl", ""},
          {"resourcePlayTime", 0}}},
        {2,
         std::make_shared<VideoStoryScene>(),
         {{"resourceUrl", "http://image.zorvel.invalid/r"},
          {"videoThumbnailImgUrl", "http://image.zorvel.invalid/t"},
          {"resourcePlayTime", 12}}},
        {3,
         std::make_shared<PlainTextStoryScene>(),
         {{"resourceUrl", ""}, {"videoThumbnailImgUrl", ""}, {"resourcePlayTime", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        record->sceneType = c.type;
        c.scene->updateUseServerSceneModel(*record);
        EXPECT_EQ(c.scene->storySceneType(), c.type);
        // isEnd comes from the record, and with no transitionDesc the scene is no condition.
        EXPECT_TRUE(c.scene->isEnd);
        EXPECT_FALSE(c.scene->isCondition);

        auto written = c.scene->getSceneModel(2);
        // The written scene id is the argument, not the 9 the record carried.
        EXPECT_EQ(written->sceneId, 2);
        json object = json::parse(written->description());
        EXPECT_EQ(object["type"], c.type);
        EXPECT_EQ(object["caption"], "标题");
        EXPECT_EQ(object["content"], "内容");
        EXPECT_EQ(object["isEnd"], 1);
        EXPECT_EQ(object["backgroundAudioUrl"], "http://audio.test/bgm.mp3");
        EXPECT_EQ(object["recordingUrl"], "http://audio.test/voice.m4a");
        EXPECT_EQ(object["transitionDesc"], "");
        // The original resource URL is read in but never written out.
        EXPECT_FALSE(object.contains("originalResourceUrl"));
        for (const auto& [key, value] : c.sent.items()) EXPECT_EQ(object[key], value) << key;
    }
}

TEST(StorySceneTest, FilesToUploadAndToKeep) {
    ImageStoryScene image;
    image.imageUrl = "/d/i.jpg";
    image.originalImageUrl = "/d/o.jpg";
    image.recordingUrl = "/d/v.m4a";
    image.backgroundAudioUrl = "/d/bgm.mp3";
    VideoStoryScene video;
    video.videoUrl = "/d/v.mp4";
    video.videoThumbailImageUrl = "";
    PlainTextStoryScene text;
    text.recordingUrl = "/d/t.m4a";

    std::vector<std::string> up, kept;
    // Uploads list the image and recording but not the original image, which only the kept list
    // adds. Background audio is in neither, and an empty video thumbnail is left out.
    image.resources(up);
    image.localResources(kept);
    EXPECT_EQ(up, (std::vector<std::string>{"/d/i.jpg", "/d/v.m4a"}));
    EXPECT_EQ(kept, (std::vector<std::string>{"/d/i.jpg", "/d/o.jpg", "/d/v.m4a"}));
    up.clear();
    video.resources(up);
    text.resources(up);
    EXPECT_EQ(up, (std::vector<std::string>{"/d/v.mp4", "/d/t.m4a"}));
}

TEST(StorySceneTest, CopiesKeepContentUnderANewIdentity) {
    PlainTextStoryScene text;
    text.content = "正文";
    text.addCondition("a", 2);
    text.bubbingVolume = 5;
    // The copy keeps content, conditions, volume and kind but gets a new uuid, so it is not equal
    // to its source.
    auto copy = text.copy();
    EXPECT_EQ(copy->content, "正文");
    EXPECT_EQ(copy->conditions, text.conditions);
    EXPECT_EQ(copy->bubbingVolume, 5);
    EXPECT_NE(copy->uuid, text.uuid);
    EXPECT_FALSE(copy->isEqual(text));
    EXPECT_NE(dynamic_cast<PlainTextStoryScene*>(copy.get()), nullptr);

    // Equality needs the receiver's kind as well as the uuid.
    ImageStoryScene image;
    StoryScene bare;
    bare.uuid = image.uuid;
    EXPECT_TRUE(bare.isEqual(image));
    EXPECT_FALSE(image.isEqual(bare));
}

TEST(StoryServerModelTest, ReplyMapping) {
    json reply = {{"status", 0},
                  {"message", "ok"},
                  {"data",
                   {{"id", 7},
                    {"description", "D"},
                    {"extra", true},
                    {"scenes", json::array({{{"type", 1}, {"sceneId", 1}},
                                            {{"type", 3}, {"transitionDesc", "1&a&2"}}})}}}};
    // The model reads the story from the reply's data object and skips keys it does not know, such
    // as extra.
    auto m = StoryServerModel::initWithDictionary(reply);
    EXPECT_EQ(m->sid, 7);
    EXPECT_EQ(m->storyDescription, "D");
    ASSERT_EQ(m->storySceneServerModels.size(), 2u);
    EXPECT_EQ(m->storySceneServerModels[0]->sceneType, 1);
    EXPECT_EQ(m->storySceneServerModels[1]->transitionDesc, "1&a&2");

    // Input that is not an object yields an empty model rather than failing.
    auto empty = StoryServerModel::initWithDictionary(json::array());
    EXPECT_FALSE(empty->sid);
    EXPECT_TRUE(empty->storySceneServerModels.empty());
}

TEST(StoryServerModelTest, ArchiveRoundTripKeepsEveryField) {
    zvtest::TempHome home;
    auto scene = StorySceneServerModle::initWithSceneId(1, 2, "c", "t", "b", "r", "v", 30, "u",
                                                        true, "1&x&1", "o");
    auto m =
        StoryServerModel::initWithStoryId(5, 4, 3, 42, "a", "n", "T", "D", "C", 11, 10, {scene});
    // status and messageId are not archived: both are set before encoding and both come back
    // empty.
    m->status = 0;
    m->messageId = "m";
    foundation::ArchiveObject entry("Story");
    m->encodeWithCoder(entry);
    auto back = StoryServerModel::initWithCoder(*foundation::KeyedUnarchiver::unarchiveObject(
        foundation::KeyedArchiver::archivedData(entry)));
    // Matching descriptions cover the story fields; the scene fields are checked one by one below.
    EXPECT_EQ(back->description(), m->description());
    EXPECT_FALSE(back->status);
    EXPECT_FALSE(back->messageId);
    ASSERT_EQ(back->storySceneServerModels.size(), 1u);
    const auto& s = *back->storySceneServerModels[0];
    EXPECT_EQ(s.originalResourceUrl, "o");
    EXPECT_EQ(s.resourcePlayTime, 30);
    EXPECT_EQ(s.isEnd, 1);
    EXPECT_EQ(s.transitionDesc, "1&x&1");
}

TEST(StoryListServerModleTest, PagesAndCoverEntries) {
    // Without events, context or hasMore, the page is empty and hasMore reads false.
    auto page = StoryListServerModle::initWithDictionary(json::object());
    EXPECT_TRUE(page->storyCoverInfoServerModles.empty());
    EXPECT_FALSE(page->context);
    EXPECT_FALSE(page->hasMore);

    // An entry that is no object still becomes an empty cover entry. A string id is not read as a
    // number, and a null hasMore reads false.
    page = StoryListServerModle::initWithDictionary(
        {{"events", json::array({{{"id", "7"}, {"title", "t"}, {"other", 1}}, 5})},
         {"hasMore", nullptr}});
    ASSERT_EQ(page->storyCoverInfoServerModles.size(), 2u);
    EXPECT_FALSE(page->storyCoverInfoServerModles[0]->sid);
    EXPECT_EQ(page->storyCoverInfoServerModles[0]->title, "t");
    EXPECT_FALSE(page->storyCoverInfoServerModles[1]->title);
    EXPECT_FALSE(page->hasMore);
    EXPECT_TRUE(StoryListServerModle::initWithDictionary({{"hasMore", 1}})->hasMore);
}

// Numbers the integer cannot hold leave the field empty instead of wrapping
// into another id; numbers it can hold are kept, fractions cut off.
TEST(StoryListServerModleTest, NumbersBeyondTheIntegerAreAbsent) {
    struct Case {
        json id;
        std::optional<long long> sid;
    } cases[] = {
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {9223372036854775808.0, std::nullopt},
        {json(18446744073709551615ULL), std::nullopt},
        {json(9223372036854775807LL), 9223372036854775807LL},
        {-9.2233720368547758e18, std::numeric_limits<long long>::min()},
        {42.9, 42},
    };
    // 9223372036854775808.0 is one past the largest long long, and the unsigned maximum is far
    // beyond it, so both stay empty. -9.2233720368547758e18 is exactly the smallest long long and
    // is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.dump());
        auto cover = StoryCoverInfoServerModle::initWithDictionary(
            {{"id", c.id}, {"createTime", c.id}, {"title", "t"}});
        EXPECT_EQ(cover->sid, c.sid);
        EXPECT_EQ(cover->createTime, c.sid);
        EXPECT_EQ(cover->title, "t");
    }
}

TEST(MusicManagerTest, FixedChoicesThenTheMusicFiles) {
    zvtest::TempHome home;
    MusicManager none(home.path());
    // With no music files the list holds just the two fixed choices, and the named fixed one sits
    // at index 1.
    EXPECT_EQ(none.getBuildinMusicBGM().size(), 2u);
    EXPECT_EQ(none.getBuildinMusicBGMIndexByName("无配乐"), 1);
    EXPECT_EQ(none.getBuildinMusicBGMIndexByName("没有"), -1);
    EXPECT_FALSE(none.getBuildinMusicBGMByName(std::nullopt));

    for (const char* name : {"b.mp3", "无配乐.mp3", "a.mp3", "c.wav"})
        std::ofstream(home.path() / name) << "x";
    MusicManager music(home.path());
    const auto& list = music.getBuildinMusicBGM();
    // The list has five entries. a.mp3, though written after b.mp3, is the first entry after the
    // two fixed choices, named without its extension and carrying its full path.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[2]->musicName, "a");
    EXPECT_EQ(list[2]->musicPath, (home.path() / "a.mp3").string());
    EXPECT_EQ(music.getBuildinMusicBGMIndexByName("无配乐"), 1);
    // Lookup by the fixed name finds the fixed entry, which has no path.
    EXPECT_FALSE(music.getBuildinMusicBGMByName("无配乐")->musicPath);
    std::ofstream(home.path() / "later.mp3") << "x";
    // The list is built once per manager: a file added later does not appear, and the same vector
    // comes back.
    EXPECT_EQ(&music.getBuildinMusicBGM(), &list);
    EXPECT_EQ(list.size(), 5u);
}

}  // namespace
