/*
 * Tests the feed manager's publish pipeline against a fixture server, an image bucket and a video
 * bucket. Each publish kind is expected to add a local row and a publishing entry, upload any
 * files while reporting progress, then post a form to /post; on success the row and the entry are
 * dropped. The checks read the recorder's event log, the progress figures, the posted form fields
 * and the current user's database, and they cover retries, deletion, refused requests and batched
 * likes. PostLateResultTest switches the signed-in user while a reply or an upload is stalled. It
 * checks that late results and gathered likes stay with the user who started them.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include "account/AccountManager.h"
#include "app/ZVDirectoryManager.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixDatabase.h"
#include "camera/ZVRemixManager.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVPostModel.h"
#include "net/ZVRequestExecutor.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/feed/FeedTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

using namespace feedtest;
using zvtest::FixtureReply;

// Base fixture for the publish tests; its helpers read results only through the recorder, the
// fixture server and the manager's database.
class PublishPipelineTest : public FeedTest {
  protected:
    // acceptPosts() runs in the constructor, so it is in effect before any test body publishes; a
    // test that wants a refusal queues a one-off /post reply with server.once.
    PublishPipelineTest() { acceptPosts(); }

    // Waits for the post's outcome notice.
    bool finished() {
        // Returns true on either outcome, success or failure, so an ASSERT on it only proves that
        // a notice arrived; the test must then check the log or the errors to see which one it
        // was.
        return waitFor([&] { return recorder->has("finish 0") || recorder->has("error 1"); });
    }
    // Channel 11 is the channel every publish in this file targets. The list is read right after
    // loadPostForChannel returns, so this relies on the callback having already run; with no
    // database the result is an empty list.
    ZVPostChannelDatabase::PostList localRows(long long channelId = 11) {
        ZVPostChannelDatabase::PostList list;
        if (auto db = manager().database())
            db->loadPostForChannel(channelId, [&](auto found) { list = std::move(found); });
        return list;
    }
    // Records a failure when nothing was posted and then returns an empty map, so a following
    // .at() throws and the test stops there instead of reading garbage.
    std::map<std::string, std::string> lastPublished() {
        auto sent = server.requests("/post");
        EXPECT_FALSE(sent.empty());
        return sent.empty() ? std::map<std::string, std::string>{} : sent.back().form;
    }
    // Keeps the figures in arrival order. Filtering by description tells apart figures from
    // different uploads of one post, such as a cover and a video.
    std::vector<float> values(const std::string& description) {
        std::vector<float> out;
        for (const auto& p : recorder->progress)
            if (p.description == description) out.push_back(p.value);
        return out;
    }
    // Non-decreasing, not strictly rising, so a figure repeated at the end, such as two 1.0
    // values, still passes.
    static bool rising(const std::vector<float>& list) {
        return std::is_sorted(list.begin(), list.end());
    }
    static std::string url(const char* host, const std::string& bytes, const char* extension) {
        return std::string("http://") + host + "/" + crypto::md5Hex(bytes) + extension;
    }
};

TEST_F(PublishPipelineTest, TextPostGoesStraightToTheServer) {
    // Following channel 11 first lets the test check the channel summary afterwards; the follow
    // and the later summary update account for the two "channels 1" entries in the expected log.
    manager().followChannel([] {
        auto c = std::make_shared<ZVChannelModel>();
        c->channelId = 11;
        return c;
    }());
    manager().publishText(std::string("第一条"), 11);
    // Checked right after the call with no waiting, so both the publishing entry and the local row
    // must exist before publishText returns.
    ASSERT_EQ(manager().publishingPostList().size(), 1u);
    EXPECT_EQ(localRows().size(), 1u);
    ASSERT_TRUE(finished());

    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"channels 1", "added", "finish 0", "channels 1"}));
    // A text post has no file, so there is no upload and no progress figure at all.
    EXPECT_TRUE(recorder->progress.empty());
    const auto form = lastPublished();
    EXPECT_EQ(form.at("type"), "5");
    EXPECT_EQ(form.at("resourceType"), "0");
    EXPECT_EQ(form.at("content"), "第一条");
    // The id 9001 comes from the fixture's /post reply and is copied into the recorded post.
    EXPECT_EQ(recorder->lastPost->postId, 9001);
    EXPECT_TRUE(manager().publishingPostList().empty());
    EXPECT_TRUE(localRows().empty());
    // The followed channel now shows it as its newest post.
    auto followed = manager().getChannelModelById(11);
    // The summary is built from the published post together with the signed-in user's nickname.
    ASSERT_TRUE(followed->postSummaryModel);
    EXPECT_EQ(followed->postSummaryModel->postId, 9001);
    EXPECT_EQ(followed->postSummaryModel->nickName, "我");
}

TEST_F(PublishPipelineTest, ArgumentChecksDoNothing) {
    // Each call below lacks one required argument: empty text, no channel, an empty voice path, no
    // picture path, an empty video path, or a null comment to reply to.
    manager().publishText(std::string(), 11);
    manager().publishText(std::string("x"), std::nullopt);
    manager().publishVoice(std::string(), 1000, 11);
    manager().publishPicture(std::nullopt, std::nullopt, 11, 1, 1, false);
    manager().publishVideoPost(std::string(), 1, 11, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, false, std::nullopt);
    manager().publishRespondComment(nullptr, 11, std::string("x"), std::nullopt, 0, 0);
    // settle() gives any queued work time to run, so the empty log proves that none of these calls
    // emitted a notice later on.
    settle();
    EXPECT_TRUE(recorder->log.empty());
    EXPECT_TRUE(localRows().empty());
}

// Voice, picture and voice reply: one upload, its progress, then the request.
TEST_F(PublishPipelineTest, SingleUploadKinds) {
    // One row per kind: the file to write, the host its upload URL uses, the publish call, the
    // expected type and resourceType form values, and the progress description its figures carry.
    struct Case {
        const char* name;
        const char* file;
        const char* host;
        std::function<void(const std::string& path)> publish;
        const char* type;
        const char* resourceType;
        const char* description;
    };
    const Case cases[] = {
        {"voice", "v.m4a", "video.zorvel.invalid",
         [this](const std::string& p) { manager().publishVoice(p, 3200, 11); }, "3", "2",
         "语音进度"},
        {"picture", "p.jpg", "image.zorvel.invalid",
         [this](const std::string& p) {
             manager().publishPicture(p, std::string("图"), 11, 640, 480, true);
         },
         "2", "1", "进度"},
        {"voice reply", "r.m4a", "video.zorvel.invalid",
         [this](const std::string& p) {
             auto comment = ZVChannelCommentModel::init();
             comment->commentId = 77;
             // A voice reply passes no text and a voice path, so it takes the upload path, unlike
             // the text reply tested below.
             manager().publishRespondComment(comment, 11, std::nullopt, p, 2, 1500);
         },
         "4", "2", "进度"},
    };
    for (const auto& c : cases) {
        // The log and the progress are cleared for each case, but the server's request record is
        // not. lastPublished() is therefore always the current case's post, and the second /post
        // request is the picture case's.
        recorder->log.clear();
        recorder->progress.clear();
        // Prefixing the case name makes each file's bytes, and so its hash and URL, differ from
        // the other cases.
        const std::string bytes = std::string(c.name) + std::string(200000, 'x');
        c.publish(writeFile(c.file, bytes));
        ASSERT_TRUE(finished()) << c.name;
        EXPECT_EQ(recorder->log, (std::vector<std::string>{"added", "progress", "finish 0"}))
            << c.name;
        const auto reported = values(c.description);
        ASSERT_FALSE(reported.empty()) << c.name;
        EXPECT_TRUE(rising(reported)) << c.name;
        EXPECT_FLOAT_EQ(reported.back(), 1.0f) << c.name;
        // statusThen is 2 for every figure, the same publishing status that the retry test reads
        // as localStatus, so progress is only reported while the post is still publishing.
        for (const auto& p : recorder->progress) EXPECT_EQ(p.statusThen, 2) << c.name;
        const auto form = lastPublished();
        EXPECT_EQ(form.at("type"), c.type) << c.name;
        EXPECT_EQ(form.at("resourceType"), c.resourceType) << c.name;
        // The extension is the text from the last dot on, e.g. ".m4a", and it is appended to the
        // expected URL after the hash.
        const char* extension = std::strrchr(c.file, '.');
        EXPECT_EQ(form.at("resourceUrl"), url(c.host, bytes, extension)) << c.name;
        EXPECT_TRUE(localRows().empty()) << c.name;
    }
    // The reply's upload reaches 1.0, then it reports 1.0 once more itself.
    const auto reply = values("进度");
    // Only the voice reply case's figures are left at this point, because progress is cleared at
    // the start of each case; so both 1.0 values belong to that reply.
    EXPECT_EQ(std::count(reply.begin(), reply.end(), 1.0f), 2);
    EXPECT_EQ(lastPublished().at("referenceCmtId"), "77");
    // The picture case's request is second because the voice case posted first; its size goes out
    // as JSON numbers with a decimal part, height 480 and width 640.
    EXPECT_EQ(server.requests("/post")[1].form.at("resourceInfo"),
              R"({"resourceHeight":480.0,"resourceWidth":640.0})");
}

TEST_F(PublishPipelineTest, TextReplyIsSentAtOnce) {
    // A reply with text and no voice path goes straight to /post with no upload step.
    auto comment = ZVChannelCommentModel::init();
    comment->commentId = 5;
    manager().publishRespondComment(comment, 11, std::string("好的"), std::nullopt, 0, 0);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(recorder->progress.empty());
    EXPECT_EQ(lastPublished().at("referenceCmtId"), "5");
    EXPECT_EQ(lastPublished().at("content"), "好的");
}

// The video path uploads two files into one figure. The cover's "图片进度" figures stay at or below
// 0.1, and the video's "视频进度" figures start at 0.1 or above and end at 1.0, so the cover accounts
// for the first tenth.
TEST_F(PublishPipelineTest, VideoUploadsItsCoverThenTheVideo) {
    const auto video =
        zvtest::makeVideo(home.path() / "clip.mp4", {.width = 160, .height = 120, .seconds = 0.5});
    const auto cover = writeFile("cover.jpg", "cover bytes");
    manager().publishVideoPost(video.string(), 500, 11, cover, std::string("视频"), 3,
                               std::string("http://link.test"), std::string("链接"), 12, true, 0);
    ASSERT_TRUE(finished());
    const auto coverValues = values("图片进度");
    const auto videoValues = values("视频进度");
    ASSERT_FALSE(coverValues.empty());
    ASSERT_FALSE(videoValues.empty());
    EXPECT_LE(coverValues.back(), 0.1f + 1e-6f);
    EXPECT_GE(videoValues.front(), 0.1f);
    EXPECT_FLOAT_EQ(videoValues.back(), 1.0f);
    const auto form = lastPublished();
    EXPECT_EQ(form.at("coverUrl"), url("image.zorvel.invalid", "cover bytes", ".jpg"));
    EXPECT_EQ(form.at("type"), "1");
    EXPECT_EQ(form.at("resourceType"), "3");
    EXPECT_EQ(form.at("rewardId"), "12");
    EXPECT_EQ(form.at("outsideLink"), "http://link.test");
    EXPECT_EQ(form.at("resourceInfo"), R"({"resourceHeight":120.0,"resourceWidth":160.0})");
    // The last argument, the price, is 0 here, which gives choice 1; the tests that pass -1 expect
    // choice 0.
    EXPECT_EQ(recorder->lastPost->choice, 1);  // priced at 0: featured
}

TEST_F(PublishPipelineTest, PublishedVideoDeletesItsDraft) {
    // A fresh shared remix manager means the drafts below are the only ones in its store; it is
    // reset again at the end so later tests start clean.
    ZVRemixManager::resetSharedInstanceForTesting();
    auto draft = std::make_shared<ZVRemix>();
    draft->setTitle("草稿");
    draft->updateRemixDraft();
    ASSERT_TRUE(draft->draftId());
    auto other = std::make_shared<ZVRemix>();
    // A second draft checks that only the draft whose id was passed to the publish is removed.
    other->updateRemixDraft();
    auto stored = [](long long id) {
        std::shared_ptr<ZVRemix> found;
        ZVRemixManager::sharedInstance().queryRemixDraftById(id, [&](auto r) { found = r; });
        return found;
    };
    ASSERT_TRUE(stored(*draft->draftId()));

    manager().publishVideoPost(writeFile("d.mp4", "draft video"), 500, 11, std::nullopt,
                               std::nullopt, draft->draftId(), std::nullopt, std::nullopt,
                               std::nullopt, false, -1);
    ASSERT_TRUE(finished());
    // The draft check follows a drain of the global queue, so the removal may still be pending
    // there when the finish notice arrives.
    foundation::DispatchQueue::global().drain();
    EXPECT_FALSE(stored(*draft->draftId()));
    EXPECT_TRUE(stored(*other->draftId()));
    ZVRemixManager::resetSharedInstanceForTesting();
}

TEST_F(PublishPipelineTest, VideoWithoutCoverFileAndWithoutPrice) {
    // The content is not a real video; this test only looks at the cover handling and the price.
    const auto video = writeFile("clip.mp4", "not really a video");
    manager().publishVideoPost(video, 500, 11, std::string("/missing/cover.jpg"), std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, -1);
    ASSERT_TRUE(finished());
    // The cover path names no file, so no cover upload runs and coverUrl is posted as an empty
    // string. The video figures still start at 0.1 or above, which means the cover's tenth is
    // counted as done.
    EXPECT_TRUE(values("图片进度").empty());
    EXPECT_GE(values("视频进度").front(), 0.1f);
    EXPECT_EQ(lastPublished().at("coverUrl"), "");
    EXPECT_EQ(recorder->lastPost->choice, 0);
}

TEST_F(PublishPipelineTest, FailedUploadKeepsTheRowAndRetryUploadsWhatIsMissing) {
    const auto path = writeFile("later.m4a", "voice");
    // The file is removed before publishing, so the upload fails at once with "文件不存在" and code -2;
    // no request is sent and the row stays behind for a retry.
    std::filesystem::remove(path);
    manager().publishVoice(path, 1000, 11);
    ASSERT_TRUE(finished());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"added", "error 1"}));
    EXPECT_EQ(recorder->errors.back().text, "文件不存在");
    EXPECT_EQ(recorder->errors.back().code, -2);
    EXPECT_TRUE(server.requests("/post").empty());
    auto rows = localRows();
    ASSERT_EQ(rows.size(), 1u);

    // After a restart the row comes back; retrying it uploads as audio.
    writeFile("later.m4a", "voice");
    auto post = rows[0];
    recorder->log.clear();
    // The retry sets localStatus to 2 before returning, which makes the second call, made while
    // the first is still in progress, a no-op; exactly one /post request follows.
    manager().retryPublishPost(post);
    manager().retryPublishPost(post);  // already publishing: ignored
    EXPECT_EQ(post->localStatus, 2);
    ASSERT_TRUE(finished());
    // No "added" notice is expected here, because the post was already in the lists when it was
    // retried.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"progress", "finish 0"}));
    EXPECT_EQ(server.requests("/post").size(), 1u);
    // On retry the voice upload reports under "音频进度", not the "语音进度" a first publish uses, and its
    // first figure is already 0.1 or above.
    const auto reported = values("音频进度");
    ASSERT_FALSE(reported.empty());
    EXPECT_GE(reported.front(), 0.1f);
    EXPECT_FLOAT_EQ(reported.back(), 1.0f);
    EXPECT_TRUE(localRows().empty());
}

TEST_F(PublishPipelineTest, RefusedRequestFailsAndRetrySendsAgain) {
    // Only the first /post gets the refusal; the retry further down reaches the default reply and
    // succeeds.
    server.once("POST", "/post", FixtureReply::json(errorReply(-2001, "内容不合规")));
    manager().publishText(std::string("文字"), 11);
    ASSERT_TRUE(finished());
    ASSERT_EQ(recorder->errors.size(), 1u);
    EXPECT_EQ(recorder->errors[0].text, "内容不合规");
    EXPECT_EQ(recorder->errors[0].code, -2001);
    auto post = recorder->lastPost;
    // A refused request leaves the post in status 1 and keeps its row, and the server's message
    // and code are passed through unchanged as the error.
    EXPECT_EQ(post->localStatus, 1);
    EXPECT_EQ(localRows().size(), 1u);

    recorder->log.clear();
    manager().retryPublishPost(post);
    ASSERT_TRUE(finished());
    // A text retry has no upload, so the only notice is the finish.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"finish 0"}));
    EXPECT_EQ(server.requests("/post").size(), 2u);
}

TEST_F(PublishPipelineTest, DeletingAnUnsentPostStopsItsPipeline) {
    // Uploads to the video bucket are held, so the post is still mid-upload when it is deleted.
    videoBucket.setStallUploads(true);
    manager().publishVoice(writeFile("gone.m4a", "voice to delete"), 1000, 11);
    ASSERT_TRUE(
        waitFor([&] { return videoBucket.objectCount() > 0 || !server.requests().empty(); }));
    auto post = manager().publishingPostList().at(0);

    bool deleted = false;
    // The success callback is checked right after deletePost returns, so it must be called
    // synchronously, together with removing the row and the publishing entry.
    manager().deletePost(
        post, [&] { deleted = true; }, nullptr);
    EXPECT_TRUE(deleted);  // before returning
    EXPECT_TRUE(localRows().empty());
    EXPECT_TRUE(manager().publishingPostList().empty());

    server.releaseStalled();
    foundation::DispatchQueue::global().drain();
    // After the release the held upload still completes and reports progress, but no /post
    // follows, because the deleted post's pipeline ends there.
    ASSERT_TRUE(waitFor([&] { return !values("语音进度").empty(); }));
    // Lets 0.3 of the test clock pass, giving a stray /post request time to appear.
    time.waitFor([] { return false; }, 0.3);
    EXPECT_TRUE(server.requests("/post").empty());

    Outcome<> refused;
    // A post built from an empty object has no id, so deletePost fails with "参数不正确" instead of
    // doing anything.
    manager().deletePost(ZVPostModel::initWithDictionary(json::object()), refused.ok(),
                         refused.fail());
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->text, "参数不正确");
}

TEST_F(PublishPipelineTest, PhotoSetUploadsCoverThenPhotosWithOneRisingFigure) {
    std::vector<std::shared_ptr<ZVPostPhotoModel>> photos;
    // Ten photos and one cover give the eleven objects counted at the end; each photo's bytes
    // differ, so each one gets its own URL.
    for (int i = 0; i < 10; ++i) {
        auto photo = std::make_shared<ZVPostPhotoModel>();
        photo->photoPath = writeFile("p" + std::to_string(i) + ".jpg",
                                     "photo " + std::to_string(i) + std::string(50000, 'p'));
        photos.push_back(photo);
    }
    manager().publishAlbum(photos, std::string("套图"), 600, writeFile("c.jpg", "album cover"), 11);
    ASSERT_TRUE(finished());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"added", "progress", "finish 0"}));
    // All eleven uploads report through the single "套图进度" figure, which rises, never goes above
    // 1.0, and ends at exactly 1.0.
    const auto figures = values("套图进度");
    ASSERT_GE(figures.size(), 2u);
    EXPECT_TRUE(rising(figures));
    for (float f : figures) EXPECT_LE(f, 1.0f);
    EXPECT_FLOAT_EQ(figures.back(), 1.0f);

    const auto form = lastPublished();
    EXPECT_EQ(form.at("type"), "6");
    EXPECT_EQ(form.at("resourceType"), "4");
    EXPECT_EQ(form.at("price"), "600");
    EXPECT_EQ(form.at("coverUrl"), url("image.zorvel.invalid", "album cover", ".jpg"));
    // The photos field is a JSON array in the order given, so entry 3 carries the URL of photo 3's
    // bytes.
    const auto sentPhotos = json::parse(form.at("photos"));
    ASSERT_EQ(sentPhotos.size(), 10u);
    EXPECT_EQ(sentPhotos[3]["resourceUrl"],
              url("image.zorvel.invalid", "photo 3" + std::string(50000, 'p'), ".jpg"));
    EXPECT_EQ(imageBucket.objectCount(), 11u);
}

TEST_F(PublishPipelineTest, PhotoSetFailuresAndEmptySets) {
    // An empty photo list fails at once, with no "added" notice and no row written.
    manager().publishAlbum({}, std::string("空"), 0, writeFile("c.jpg", "cover"), 11);
    ASSERT_TRUE(finished());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"error 1"}));
    EXPECT_TRUE(localRows().empty());

    // Two missing photos: two errors for the one post, and no request.
    recorder->log.clear();
    std::vector<std::shared_ptr<ZVPostPhotoModel>> photos;
    for (const char* name : {"a.jpg", "missing1.jpg", "missing2.jpg"}) {
        auto photo = std::make_shared<ZVPostPhotoModel>();
        photo->photoPath = writeFile(name, name);
        photos.push_back(photo);
    }
    // Two of the three photo files are removed after being written, so only "a.jpg" can upload;
    // each missing photo raises its own error for the one post.
    std::filesystem::remove(*photos[1]->photoPath);
    std::filesystem::remove(*photos[2]->photoPath);
    manager().publishAlbum(photos, std::string("三张"), 0, writeFile("c.jpg", "cover"), 11);
    ASSERT_TRUE(waitFor([&] { return recorder->count("error 1") == 2; }));
    EXPECT_TRUE(server.requests("/post").empty());
    ZVPostChannelDatabase::PostList rows;
    // The wait runs until the row also holds the first photo's URL, which is written only after
    // that photo's upload has finished.
    ASSERT_TRUE(waitFor([&] {
        rows = localRows();
        return rows.size() == 1 && (*rows[0]->photosArray)[0]->photoUrl;
    }));
    // The photo that made it keeps its URL in the row; a retry uploads the rest.
    ASSERT_EQ(rows[0]->photosArray->size(), 3u);
    EXPECT_TRUE((*rows[0]->photosArray)[0]->photoUrl);
    EXPECT_TRUE(rows[0]->coverUrl);
    writeFile("missing1.jpg", "m1");
    writeFile("missing2.jpg", "m2");
    // Only the two photos without a URL are uploaded again: the bucket grows by exactly 2, and the
    // cover and the first photo are reused.
    const auto before = imageBucket.objectCount();
    recorder->log.clear();
    recorder->progress.clear();
    manager().retryPublishPost(rows[0]);
    ASSERT_TRUE(finished());
    EXPECT_EQ(imageBucket.objectCount(), before + 2);
    EXPECT_EQ(json::parse(lastPublished().at("photos")).size(), 3u);
    for (float f : values("套图进度")) EXPECT_LT(f, 1.0f);  // no final 1.0 on retry
}

TEST_F(PublishPipelineTest, SignedOutPublishStillSendsAndReports) {
    // With no signed-in user the publish still goes out; the log starts with the empty channel
    // list that the sign-out produced.
    manager().logout();
    manager().publishText(std::string("离线"), 11);
    ASSERT_TRUE(finished());
    // The sign-out's emptied channel list comes first.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"channels 0", "added", "finish 0"}));
    EXPECT_EQ(lastPublished().at("content"), "离线");
}

TEST_F(PublishPipelineTest, LikesAreSentInOneRequestPerTenSeconds) {
    // The first like batch gets one refusal; every later batch gets an OK reply.
    server.once("POST", "/post/5/like", FixtureReply::json(errorReply(-1, "忙")));
    server.on("POST", "/post/5/like", FixtureReply::json(okReply(nullptr)));
    auto post = ZVPostModel::initWithDictionary({{"postId", 5}, {"likedCount", 10}});
    // likedCount rises with each like before anything is sent: 10 plus 3 gives 13.
    for (int i = 0; i < 3; ++i) post->addLike(1);
    EXPECT_EQ(post->likedCount, 13);
    // Likes are batched for ten seconds: nothing is sent at 9.9 s, and the batch goes out once the
    // clock passes 10 s.
    time.advance(9.9);
    EXPECT_TRUE(server.requests("/post/5/like").empty());
    time.advance(0.2);
    // Waits for one request more than the channel-list requests seen so far, i.e. for the like
    // batch itself.
    ASSERT_TRUE(server.waitForRequests(1 + server.requests("/channel/list").size()));
    ASSERT_TRUE(waitFor([&] { return post->likeToCommit == 3; }));  // given back on failure
    EXPECT_EQ(server.requests("/post/5/like").at(0).form.at("count"), "3");
    // After the refusal the three likes are put back to commit, and the committing flag is cleared
    // so a later batch can go out.
    EXPECT_FALSE(post->isCommiting);

    // The next batch carries the returned 3 plus this 1, so count is "4". likedCount is 14,
    // because the refusal did not undo the shown count.
    post->addLike(1);
    time.advance(10.1);
    ASSERT_TRUE(waitFor([&] { return server.requests("/post/5/like").size() == 2; }));
    EXPECT_EQ(server.requests("/post/5/like").at(1).form.at("count"), "4");
    EXPECT_EQ(post->likedCount, 14);
}

}  // namespace

namespace {

using namespace feedtest;
using zvtest::FixtureReply;

// User 42 starts something, signs out, a user signs in (43, or 42 again),
// then 42's stalled reply arrives.
class PostLateResultTest : public PublishPipelineTest {
  protected:
    // Signs out through the account manager first, so any sign-out work for the former user, such
    // as sending its gathered likes, runs before the new sign-in.
    void signInAs(long long uid, const std::string& messageUserId) {
        AccountManager::sharedAccountManager().logout(nullptr, nullptr);
        signInOver(uid, messageUserId);
    }
    // A sign-in as the login screen makes it, without a sign-out first.
    void signInOver(long long uid, const std::string& messageUserId) {
        // The token is "tok-" followed by the uid, the value the like tests expect in the next
        // user's requests, e.g. "tok-43".
        auto me = std::make_shared<UserInfo>();
        me->uid = uid;
        me->token = "tok-" + std::to_string(uid);
        me->leancloudClientId = messageUserId;
        const auto before = recorder->channelLists.size();
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
        // A new channel-list notice marks the sign-in as done; settle() then lets the work that
        // follows it finish.
        waitFor([&] { return recorder->channelLists.size() > before; });
        settle();
    }
    // User 42 signed in (again), with a clean log and request record.
    void startAsTheFirstUser() {
        // Signs in again only when another user is current, so a case can begin right after one
        // that ended as user 42.
        if (AccountManager::sharedAccountManager().currentUserid() != kMyUid)
            signInAs(kMyUid, kMessageUserId);
        recorder->log.clear();
        server.clearRequests();
    }
    // A draft in the signed-in user's store; ids start at 1 for every user.
    static std::shared_ptr<ZVRemix> newDraft(const std::string& title) {
        auto draft = std::make_shared<ZVRemix>();
        draft->setTitle(title);
        draft->updateRemixDraft();
        return draft;
    }
    // Opens a draft store by its path, independent of who is signed in, so a former user's store
    // can still be read after a switch.
    static std::shared_ptr<ZVRemix> draftIn(const std::string& store, long long id) {
        std::shared_ptr<ZVRemix> found;
        ZVRemixDatabase(store).queryRemixById(id, [&](auto r) { found = r; });
        return found;
    }
    // The sign-out requests of the user that reached the server.
    std::vector<zvtest::FixtureRequest> signOutsOf(const std::string& uid) const {
        std::vector<zvtest::FixtureRequest> found;
        for (auto& request : server.requests("/logout"))
            if (request.form.count("uid") && request.form.at("uid") == uid)
                found.push_back(std::move(request));
        return found;
    }
    // The OK reply is held back until server.releaseStalled(), so the test can switch users while
    // the request is still open.
    static FixtureReply stalled(const json& data) {
        auto reply = FixtureReply::json(okReply(data));
        reply.stall = true;
        return reply;
    }
};

TEST_F(PostLateResultTest, AResultLandsInTheStoreOfTheUserWhoStartedIt) {
    ZVRemixManager::resetSharedInstanceForTesting();
    // The first user's draft store path is captured now, before any switch changes what the
    // directory manager returns.
    const std::string firstDrafts = ZVDirectoryManager::sharedDirectoryManager().getRemixDatabase();
    const auto firstDraft = newDraft("甲的草稿");
    ASSERT_EQ(firstDraft->draftId(), 1);
    // Opens user 42's post store by its message user id, the way the store is keyed.
    auto firstStore = [] { return std::make_shared<ZVPostChannelDatabase>(kMessageUserId); };

    struct Case {
        const char* name;
        long long nextUid;
        const char* nextMessageUserId;
        std::function<void()> start;
        std::function<void()> check;  // after the reply
    };
    const Case cases[] = {
        {"a video's draft goes from its publisher's store", 43, "feeduser43",
         [&] {
             // The /post reply is held, so the draft removal and the row cleanup run only after
             // user 43 has signed in.
             server.once("POST", "/post", stalled({{"postId", 9001}, {"indexId", 17}}));
             manager().publishVideoPost(writeFile("d.mp4", "draft video"), 500, 11, std::nullopt,
                                        std::nullopt, firstDraft->draftId(), std::nullopt,
                                        std::nullopt, std::nullopt, false, -1);
         },
         [&] {
             ASSERT_TRUE(finished());
             foundation::DispatchQueue::global().drain();
             // Draft 1 is gone from user 42's store, while user 43's own draft 1, created in the
             // loop below, keeps its title.
             EXPECT_FALSE(draftIn(firstDrafts, 1));
             // The next user's draft with the same id is untouched.
             std::shared_ptr<ZVRemix> theirs;
             ZVRemixManager::sharedInstance().queryRemixDraftById(1, [&](auto r) { theirs = r; });
             ASSERT_TRUE(theirs);
             EXPECT_EQ(theirs->title(), "乙的草稿");
             ZVPostChannelDatabase::PostList rows;
             firstStore()->loadPostForChannel(11, [&](auto found) { rows = std::move(found); });
             EXPECT_TRUE(rows.empty());
         }},
        {"a post published as the same user signs in again leaves no row", kMyUid, kMessageUserId,
         [&] {
             // This time the same user signs in again; once the held reply lands, no row is left
             // in that user's store.
             server.once("POST", "/post", stalled({{"postId", 9002}, {"indexId", 18}}));
             manager().publishText(std::string("又一条"), 11);
         },
         [&] {
             ASSERT_TRUE(finished());
             EXPECT_TRUE(localRows().empty());
         }},
        {"a follow goes to the follower's store", 43, "feeduser43",
         [&] {
             // The follow reply carries a default channel, 31, which belongs in the follower's
             // store and not in the current user's list or store.
             server.once("POST", "/user/follow",
                         stalled({{"defaultChannel", {{"id", 31}, {"title", "三十一"}}}}));
             manager().followUser(8, nullptr, nullptr);
         },
         [&] {
             ASSERT_TRUE(waitFor([&] {
                 ZVPostChannelDatabase::ChannelList list;
                 firstStore()->queryChannelList([&](auto found) { list = std::move(found); });
                 return list.size() == 1 && list[0]->channelId == 31;
             }));
             EXPECT_FALSE(manager().isChannelExist(31));
             ZVPostChannelDatabase::ChannelList mine;
             manager().database()->queryChannelList([&](auto found) { mine = found; });
             EXPECT_TRUE(mine.empty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAsTheFirstUser();
        c.start();
        // Waits until the held request has reached the server, so the switch below happens while
        // it is still open.
        ASSERT_TRUE(waitFor([&] {
            return !server.requests("/post").empty() || !server.requests("/user/follow").empty();
        }));
        signInAs(c.nextUid, c.nextMessageUserId);
        // For a different user, draft id 1 must exist in their store, so the draft cases can show
        // that an id shared across users is not confused; it is created only if missing.
        if (c.nextUid != kMyUid &&
            !draftIn(ZVDirectoryManager::sharedDirectoryManager().getRemixDatabase(), 1)) {
            ASSERT_EQ(newDraft("乙的草稿")->draftId(), 1);
        }
        server.releaseStalled();
        c.check();
        EXPECT_EQ(AccountManager::sharedAccountManager().currentUserid(), c.nextUid);
    }
    ZVRemixManager::resetSharedInstanceForTesting();
}

// A post's upload outlasts its publisher's sign-in and another user signs in:
// the post never goes out as the next user. It stays the publisher's failed
// post, in their store for a retry, and the next user's lists and store hold
// none of it.
TEST_F(PostLateResultTest, AnUploadThatOutlastsItsPublishersSignInNeverGoesOutAsTheNext) {
    // Reads user 42's channel-11 posts straight from that user's store, whoever is signed in.
    auto firstRows = [] {
        ZVPostChannelDatabase::PostList rows;
        ZVPostChannelDatabase(kMessageUserId).loadPostForChannel(11, [&](auto found) {
            rows = std::move(found);
        });
        return rows;
    };
    auto photo = std::make_shared<ZVPostPhotoModel>();
    photo->photoPath = writeFile("set.jpg", "set photo");
    struct Case {
        const char* name;
        zvtest::StorageBucket& bucket;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"picture", imageBucket,
         [&] {
             manager().publishPicture(writeFile("p.jpg", "picture"), std::string("图"), 11, 300,
                                      200, false);
         }},
        {"voice", videoBucket,
         [&] { manager().publishVoice(writeFile("v.mp3", "voice"), 3000, 11); }},
        {"video", videoBucket,
         [&] {
             manager().publishVideoPost(writeFile("v.mp4", "video"), 5000, 11, std::nullopt,
                                        std::string("视频"), std::nullopt, std::nullopt,
                                        std::nullopt, std::nullopt, false, -1);
         }},
        {"photo set", imageBucket,
         [&] {
             manager().publishAlbum({photo}, std::string("套图"), 0, writeFile("c.jpg", "cover"),
                                    11);
         }},
    };
    // Each case leaves one more failed post in user 42's store, so after the n-th case the store
    // must hold n rows, the newest one being user 42's.
    std::size_t kept = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAsTheFirstUser();
        c.bucket.setStallUploads(true);
        c.start();
        // A PUT request means an upload has started and is now held by the bucket.
        ASSERT_TRUE(waitFor([&] {
            for (const auto& r : server.requests())
                if (r.method == "PUT") return true;
            return false;
        }));
        signInAs(43, "feeduser43");
        // Uploads are released only after user 43 has signed in, so the upload completes under the
        // new user. The post must still fail rather than go to /post, and it must leave nothing in
        // user 43's lists or store.
        c.bucket.setStallUploads(false);
        server.releaseStalled();
        ASSERT_TRUE(finished());
        settle();
        EXPECT_TRUE(server.requests("/post").empty());
        EXPECT_TRUE(recorder->has("error 1"));
        EXPECT_TRUE(manager().publishingPostList().empty());
        EXPECT_TRUE(localRows().empty());
        ++kept;
        const auto rows = firstRows();
        ASSERT_EQ(rows.size(), kept);
        EXPECT_EQ(rows.back()->userInfoSimple->uid, kMyUid);
    }
}

// Likes gathered in the ten seconds before a switch are the former user's:
// they go out as that user at its sign-out, while the next user's own likes,
// given in that window or later, go out as that user. The next user's batches
// are the requests waited for: a former batch sent by mistake goes out within
// the same clock moves.
TEST_F(PostLateResultTest, LikesGatheredBeforeASwitchNeverGoOutAsTheNextUser) {
    server.on("POST", "/post/5/like", FixtureReply::json(okReply(nullptr)));
    struct Case {
        const char* name;
        // The trace for 1: two likes at 0 s, the switch at 4 s, user 43's 1 like at 4 s is sent by
        // 10.1 s, then 2 more are sent after another 10.1 s, giving counts "1" and "2".
        long long inWindow;  // the next user's likes within the first user's ten seconds
        std::vector<std::string> counts;
    };
    const Case cases[] = {
        {"the next user likes later only", 0, {"2"}},
        {"the next user likes within the window too", 1, {"1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAsTheFirstUser();
        auto post = ZVPostModel::initWithDictionary({{"postId", 5}, {"likedCount", 10}});
        post->addLike(1);
        post->addLike(1);
        time.advance(4);
        signInAs(43, "feeduser43");
        // The first user's likes were answered before its sign-out request.
        ASSERT_TRUE(waitFor([&] { return !signOutsOf("42").empty(); }));
        // The request record is cleared after user 42's sign-out, so every like request that
        // remains must carry user 43's uid and token.
        server.clearRequests();
        if (c.inWindow) post->addLike(c.inWindow);
        time.advance(6.1);
        post->addLike(2);
        time.advance(10.1);
        // Batches sent within one advance of the clock travel side by side,
        // so they may reach the server in either order.
        const auto sentCounts = [&] {
            std::vector<std::string> counts;
            for (const auto& like : server.requests("/post/5/like"))
                counts.push_back(like.form.at("count"));
            std::sort(counts.begin(), counts.end());
            return counts;
        };
        auto expected = c.counts;
        std::sort(expected.begin(), expected.end());
        ASSERT_TRUE(waitFor([&] {
            const auto counts = sentCounts();
            // Waits until every expected count has been seen. settle() and the exact comparison
            // below then catch an extra batch, such as the former user's likes being sent a second
            // time.
            return std::includes(counts.begin(), counts.end(), expected.begin(), expected.end());
        }));
        settle();
        for (const auto& like : server.requests("/post/5/like")) {
            EXPECT_EQ(like.form.at("uid"), "43");
            EXPECT_EQ(like.form.at("token"), "tok-43");
        }
        EXPECT_EQ(sentCounts(), expected);
        // The shown count includes every like: 10, plus 2 from user 42, plus inWindow, plus 2,
        // e.g. 15 when inWindow is 1.
        EXPECT_EQ(post->likedCount, 14 + c.inWindow);
    }
}

// Three likes, then at 3 s the sign-in they were given in meets its end or a
// refresh. They go out once, as their user with the token it has then (at a
// sign-out before its sign-out request, which waits for their answer), or,
// after the server refused the token, not at all; never as the next user.
TEST_F(PostLateResultTest, GatheredLikesGoOutAsTheirUserAtItsSignOutAndAtQuit) {
    const char* const kRefresh = "/account/getUserInfoByToken";
    auto& account = AccountManager::sharedAccountManager();
    server.on("POST", "/post/5/like", FixtureReply::json(okReply(nullptr)));
    server.on("POST", "/logout", FixtureReply::json(okReply(nullptr)));
    server.on("POST", "/marker", FixtureReply::json(okReply(nullptr)));
    // Once this is answered, a request queued before it has had its chance.
    const auto sendMarker = [&] {
        bool done = false;
        ZVRequestExecutor::send(
            ZVRequestDescription(ZVHttpMethod::POST, "/marker"), [&] { done = true; }, nullptr);
        ASSERT_TRUE(waitFor([&] { return done; }));
    };
    struct Case {
        const char* name;
        std::function<void()> atThreeSeconds;
        const char* token;  // the likes' token; none: dropped
    };
    const Case cases[] = {
        {"the user signs out",
         [&] {
             // The likes' reply is held so the test can show that user 42's /logout waits for it:
             // no sign-out appears after the marker, and one appears once the reply is released.
             server.once("POST", "/post/5/like", stalled(nullptr));
             account.logout(nullptr, nullptr);
             EXPECT_FALSE(account.isLogined());  // on the device at once
             ASSERT_TRUE(waitFor([&] { return !server.requests("/post/5/like").empty(); }));
             sendMarker();
             EXPECT_TRUE(signOutsOf("42").empty());
             server.releaseStalled();
             ASSERT_TRUE(waitFor([&] { return !signOutsOf("42").empty(); }));
             // The sign-out carries the same token the likes were sent with.
             EXPECT_EQ(signOutsOf("42")[0].form.at("token"), kMyToken);
             signInAs(43, "feeduser43");
         },
         kMyToken},
        {"the app quits",
         [&] {
             // Sends the gathered batch right away, without waiting for the ten seconds to pass.
             ZVPostModel::commitGatheredLikesAtQuit();
             // Sent before the quit is over, without a turn of the clock.
             EXPECT_EQ(server.requests("/post/5/like").size(), 1u);
         },
         kMyToken},
        {"the server refuses the token",
         [&] {
             server.once("POST", kRefresh, FixtureReply::json(errorReply(-1004, "登录失效")));
             // The refresh is refused, which signs the user out on the device. The likes have no
             // valid token left and are dropped, even after user 43 signs in over that state.
             account.getUserInfoByToken(nullptr, nullptr);
             ASSERT_TRUE(waitFor([&] { return !account.isLogined(); }));
             // The next user's quit and the batch's own commit at 10 s find
             // them; neither sends them as that user.
             signInOver(43, "feeduser43");
             ZVPostModel::commitGatheredLikesAtQuit();
         },
         nullptr},
        {"a refresh renews the token",
         [&] {
             server.once("POST", kRefresh,
                         FixtureReply::json(okReply(
                             {{"accountInfo", {{"uid", kMyUid}, {"nickName", "我"}}},
                              {"tokenInfo", {{"token", "tok-42b"}, {"tokenExpireTime", 86400}}},
                              {"leancloudClientId", kMessageUserId}})));
             account.getUserInfoByToken(nullptr, nullptr);
             // The renewed token, "tok-42b", is the one the batch must carry when it goes out at
             // 10 s.
             ASSERT_TRUE(waitFor([&] { return account.credentials().token == "tok-42b"; }));
         },
         "tok-42b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAsTheFirstUser();
        auto post = ZVPostModel::initWithDictionary({{"postId", 5}, {"likedCount", 10}});
        for (int i = 0; i < 3; ++i) post->addLike(1);
        // 3 s plus 7.1 s passes the ten-second batch point, so any likes still gathered are due by
        // the end of the case.
        time.advance(3);
        c.atThreeSeconds();
        time.advance(7.1);
        if (c.token) {
            ASSERT_TRUE(waitFor([&] { return !server.requests("/post/5/like").empty(); }));
        }
        // Once the marker is answered, a late like request would already be recorded, so an empty
        // list proves nothing was sent.
        sendMarker();
        const auto likes = server.requests("/post/5/like");
        if (c.token) {
            ASSERT_EQ(likes.size(), 1u);
            EXPECT_EQ(likes[0].form.at("uid"), "42");
            EXPECT_EQ(likes[0].form.at("token"), c.token);
            EXPECT_EQ(likes[0].form.at("count"), "3");
        } else {
            EXPECT_TRUE(likes.empty());
        }
        // The shown count stays at 13 in every case, whether the likes were sent or dropped.
        EXPECT_EQ(post->likedCount, 13);
    }
}

}  // namespace
