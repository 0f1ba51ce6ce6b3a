/*
 * Checks how the feed record types read server JSON: posts, channels, comment and reply pages, and
 * square pages. The tests pin which keys each record reads and that number fields take only
 * numeric JSON values. They also show that nested bodies must be objects and that device-only
 * fields are never filled from the server. Other checks cover how photo paths and resource info
 * convert between JSON text and in-memory containers. Records are built through
 * initWithDictionary, init or loadFromDict, and their public fields are inspected.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVDirectoryManager.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostModel.h"
#include "feed/ZVReplyModel.h"
#include "feed/ZVSquareModel.h"
#include "tests/support/TestEnvironment.h"

using json = nlohmann::json;

namespace {

class FeedRecordsTest : public zvtest::PlatformTest {
  protected:
    // The current home's documents directory, against which stored photo paths expand.
    std::string documents() const {
        return ZVDirectoryManager::sharedDirectoryManager().getAppDocumentDirectory();
    }
};

// Number fields of a post: what a present, null and wrong-kind value leave.
struct NumberCase {
    const char* name;
    json value;
    // The price after loading, starting from 5; nullopt means the value cleared it.
    std::optional<long long> expected;
};

TEST_F(FeedRecordsTest, PostNumberFieldsTakeNumbersOnly) {
    // Numbers are truncated, so 12.9 gives 12, and true reads as 1. Null clears the field, while
    // numeric text and an object leave the earlier 5 in place.
    const NumberCase cases[] = {
        {"number", 12, 12},        {"float", 12.9, 12},
        {"boolean", true, 1},      {"null", nullptr, std::nullopt},
        {"numeric text", "12", 5}, {"object", json::object(), 5},
    };
    for (const auto& c : cases) {
        // Starting from price 5 shows whether loadFromDict overwrote, cleared or kept the field.
        auto post = ZVPostModel::initWithDictionary({{"price", 5}});
        post->loadFromDict({{"price", c.value}});
        EXPECT_EQ(post->price, c.expected) << c.name;
    }
}

TEST_F(FeedRecordsTest, PostMapsRenamedKeysAndIgnoresLocalState) {
    // Both spellings are given so the test shows which is read: indexId, not indexIdInChannel, and
    // voted, not isVoted. uid and nickName go into the nested userInfoSimple.
    auto post = ZVPostModel::initWithDictionary({{"postId", 7},
                                                 {"indexId", 3},
                                                 {"indexIdInChannel", 99},
                                                 {"voted", 1},
                                                 {"isVoted", 0},
                                                 {"content", "你好"},
                                                 {"uid", 8},
                                                 {"nickName", "作者"},
                                                 {"localId", "FROM-SERVER"},
                                                 {"localResourcePath", "/etc/passwd"},
                                                 {"localCoverPath", "/etc/hosts"},
                                                 {"localStatus", 2},
                                                 {"localDraftId", 4}});
    EXPECT_EQ(post->postId, 7);
    EXPECT_EQ(post->indexIdInChannel, 3);
    EXPECT_EQ(post->isVoted, 1);
    EXPECT_EQ(post->content, "你好");
    ASSERT_TRUE(post->userInfoSimple);
    EXPECT_EQ(post->userInfoSimple->uid, 8);
    EXPECT_EQ(post->userInfoSimple->nickName, "作者");
    // The device's own state never comes from the server.
    EXPECT_FALSE(post->localId);
    EXPECT_FALSE(post->localResourcePath);
    EXPECT_FALSE(post->localCoverPath);
    // localStatus keeps its zero start even though the JSON says 2.
    EXPECT_EQ(post->localStatus, 0);
    EXPECT_FALSE(post->localDraftId);
    // Containers stay absent until the JSON fills them.
    EXPECT_FALSE(post->photosArray);
    EXPECT_FALSE(post->resourceInfoDict);
    // Absent containers still serialise: photos as "[]", and resource info as an empty string from
    // both getters.
    EXPECT_EQ(post->getPhotos(), "[]");
    EXPECT_EQ(post->getResourceInfo(), "");
    EXPECT_EQ(post->resourceInfo(), "");
}

TEST_F(FeedRecordsTest, PostNestedBodiesMustBeObjects) {
    // A number, a string or an array in place of an object leaves both nested models unset.
    for (const json& body : {json(3), json("text"), json::array({1})}) {
        auto post = ZVPostModel::initWithDictionary(
            {{"referenceCmtBody", body}, {"forwardSourceBody", body}});
        EXPECT_FALSE(post->respondCommentModel) << body.dump();
        EXPECT_FALSE(post->forwardSourceModel) << body.dump();
    }
    // forwardSourceBody nests: the forwarded post's own forwardSourceBody gives a second level. In
    // the comment body, id becomes commentId and nickName goes into the comment's userInfoSimple.
    auto post = ZVPostModel::initWithDictionary(
        {{"referenceCmtBody", {{"id", 5}, {"content", "评论"}, {"nickName", "甲"}}},
         {"forwardSourceBody", {{"postId", 6}, {"forwardSourceBody", {{"postId", 7}}}}}});
    ASSERT_TRUE(post->respondCommentModel);
    EXPECT_EQ(post->respondCommentModel->commentId, 5);
    EXPECT_EQ(post->respondCommentModel->userInfoSimple->nickName, "甲");
    ASSERT_TRUE(post->forwardSourceModel);
    EXPECT_EQ(post->forwardSourceModel->postId, 6);
    ASSERT_TRUE(post->forwardSourceModel->forwardSourceModel);
    EXPECT_EQ(post->forwardSourceModel->forwardSourceModel->postId, 7);
}

TEST_F(FeedRecordsTest, ResourceInfoKeepsEntriesWhenTextIsNotAnObject) {
    // resourceInfo arrives as JSON text and is parsed into resourceInfoDict with its two entries.
    auto post = ZVPostModel::initWithDictionary(
        {{"resourceInfo", R"({"resourceWidth":640.0,"resourceHeight":480.0})"}});
    ASSERT_TRUE(post->resourceInfoDict);
    EXPECT_DOUBLE_EQ((*post->resourceInfoDict)["resourceWidth"].get<double>(), 640.0);
    // Text that is not a JSON object leaves the two parsed entries untouched, yet resourceInfo()
    // returns that text as given.
    for (const char* text : {"not json", "", "[1,2]"}) {
        post->setResourceInfo(std::string(text));
        EXPECT_EQ(post->resourceInfoDict->size(), 2u) << text;
        EXPECT_EQ(post->resourceInfo(), text);
    }
    // A valid object replaces the entries, so the size drops from 2 to 1, and getResourceInfo
    // serialises the new dict.
    post->setResourceInfo(std::string(R"({"resourceWidth":1})"));
    EXPECT_EQ(post->resourceInfoDict->size(), 1u);
    EXPECT_EQ(post->getResourceInfo(), R"({"resourceWidth":1})");
}

TEST_F(FeedRecordsTest, PhotoPathsAreStoredRelocatable) {
    // The null entry is skipped, so three JSON entries give two photos. The %@document path
    // expands to documents() + "/Temp/a.jpg", while the absolute path outside it stays as it is.
    auto post =
        ZVPostModel::initWithDictionary({{"photos",
                                          {{{"resourceUrl", "http://image.zorvel.invalid/a.jpg"},
                                            {"resourcePath", "%@document//Temp/a.jpg"}},
                                           nullptr,
                                           {{"resourcePath", "/outside/b.jpg"}}}}});
    ASSERT_TRUE(post->photosArray);
    ASSERT_EQ(post->photosArray->size(), 2u);
    EXPECT_EQ((*post->photosArray)[0]->photoPath, documents() + "/Temp/a.jpg");
    EXPECT_EQ((*post->photosArray)[1]->photoPath, "/outside/b.jpg");
    EXPECT_FALSE((*post->photosArray)[1]->photoUrl);

    // getPhotos writes the marker form back, so the stored JSON equals the input minus the null
    // entry.
    const json stored = json::parse(post->getPhotos());
    EXPECT_EQ(
        stored,
        json::parse(
            R"([{"resourceUrl":"http://image.zorvel.invalid/a.jpg","resourcePath":"%@document//Temp/a.jpg"},)"
            R"({"resourcePath":"/outside/b.jpg"}])"));

    auto copy = ZVPostModel::init();
    copy->setPhotos(post->getPhotos());
    EXPECT_EQ(copy->getPhotos(), post->getPhotos());
    copy->setPhotos(std::string());  // empty: unchanged
    EXPECT_EQ(copy->photosArray->size(), 2u);
    // Text that does not parse empties the list instead of keeping the old photos.
    copy->setPhotos(std::string("garbage"));
    EXPECT_TRUE(copy->photosArray->empty());
}

TEST_F(FeedRecordsTest, NewLocalPostHasItsOwnIdAndEmptyContainers) {
    // Each init draws a fresh localId and allocates empty containers. That is why getResourceInfo
    // gives "{}" here but an empty string for a dictionary-built post with no resource info.
    auto a = ZVPostModel::init();
    auto b = ZVPostModel::init();
    ASSERT_TRUE(a->localId && b->localId);
    EXPECT_NE(*a->localId, *b->localId);
    EXPECT_TRUE(a->photosArray && a->photosArray->empty());
    EXPECT_TRUE(a->resourceInfoDict && a->resourceInfoDict->empty());
    EXPECT_TRUE(a->userInfoSimple);
    EXPECT_EQ(a->getResourceInfo(), "{}");
}

TEST_F(FeedRecordsTest, ChannelReadsItsOwnKeys) {
    // id and owner are read, not channelId and channelOwnerId. hasNew reads 0 although the JSON
    // gives 1, and a non-object lastPost is ignored.
    auto channel = ZVChannelModel::initWithDictionary({{"id", 3},
                                                       {"channelId", 99},
                                                       {"owner", 4},
                                                       {"channelOwnerId", 98},
                                                       {"title", "频道"},
                                                       {"hasNew", 1},
                                                       {"lastPost", "not an object"}});
    EXPECT_EQ(channel->channelId, 3);
    EXPECT_EQ(channel->channelOwnerId, 4);
    EXPECT_EQ(channel->channelTitle, "频道");
    EXPECT_EQ(channel->hasNew, 0);
    EXPECT_FALSE(channel->postSummaryModel);

    // An object lastPost fills the summary, and its indexId lands in postIndexIdInChannel.
    channel->loadFromDict(
        {{"lastPost", {{"channelId", 3}, {"postId", 5}, {"indexId", 2}, {"createTime", 1000}}}});
    ASSERT_TRUE(channel->postSummaryModel);
    EXPECT_EQ(channel->postSummaryModel->postIndexIdInChannel, 2);
    // updateByPostSummary copies the summary's createTime, 1000, into channelLastUpdateTime; an
    // empty summary then clears it.
    channel->updateByPostSummary(channel->postSummaryModel);
    EXPECT_EQ(channel->channelLastUpdateTime, 1000);
    channel->updateByPostSummary(std::make_shared<ZVChannelPostSummaryModel>());
    EXPECT_FALSE(channel->channelLastUpdateTime);
}

TEST_F(FeedRecordsTest, CommentAndReplyPages) {
    // A comment gets a userInfoSimple even with no user keys, and its membershipStatus is 2.
    auto comment = ZVChannelCommentModel::initWithDictionary({{"id", 1}});
    ASSERT_TRUE(comment->userInfoSimple);
    EXPECT_EQ(comment->userInfoSimple->membershipStatus, 2);

    // Replies are read from "replys"; a "replies" key is ignored, leaving an empty list and
    // hasMore false.
    auto page =
        ZVReplyListModel::initWithDictionary({{"replies", {{{"id", 1}}}}, {"context", "c2"}});
    EXPECT_TRUE(page->replyList.empty());
    EXPECT_FALSE(page->hasMore);
    EXPECT_EQ(page->context, "c2");

    page = ZVReplyListModel::initWithDictionary(
        {{"replys", {{{"id", 1}, {"content", "好"}}, nullptr, {{"id", 2}}}}, {"hasMore", true}});
    ASSERT_EQ(page->replyList.size(), 2u);
    EXPECT_EQ(page->replyList[0]->content, "好");
    EXPECT_EQ(page->replyList[1]->id, 2);
    EXPECT_TRUE(page->hasMore);
}

TEST_F(FeedRecordsTest, SquarePageSkipsNullPosts) {
    // The null entry is skipped, so the second post read is the one with postId 2. hasMore is
    // false when the key is absent.
    auto page = ZVSquareModel::initWithDictionary(
        {{"list", {{{"postId", 1}}, nullptr, {{"postId", 2}}}}, {"context", "next"}});
    ASSERT_EQ(page->posts.size(), 2u);
    EXPECT_EQ(page->posts[1]->postId, 2);
    EXPECT_EQ(page->context, "next");
    EXPECT_FALSE(page->hasMore);
}

}  // namespace
