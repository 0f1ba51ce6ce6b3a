/*
 * Tests the shared goods manager. It covers creating goods by type for the signed-in seller and
 * publishing single photos and photo sets. Local files are uploaded to a test storage bucket
 * first, and then the goods JSON is posted to /goods. Further tests cover publish failures and
 * early exits, the summary and per-user list requests, the in-memory cache and the per-user
 * database. The fixture registers a progress recorder on the observer bus for its lifetime and
 * answers /goods with goodsId 501. publish() waits for either callback, and publishedJson() parses
 * the goodsJson form field of the single /goods request.
 */
#include "paid/ZVGoodsManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "account/UserInfo.h"
#include "app/ZVExtensionCenter.h"
#include "paid/ZVGoodsBase.h"
#include "paid/ZVGoodsDatabase.h"
#include "paid/ZVGoodsModel.h"
#include "paid/ZVGoodsRequestOperator.h"
#include "platform/foundation/FileManager.h"
#include "tests/paid/PaidTestSupport.h"
#include "tests/support/StorageBucket.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;
namespace fs = std::filesystem;

// Records every progress value broadcast to ZVGoodsManagerDelegate observers, in order. The tests
// only check bounds and counts on these values.
class ProgressRecorder : public ZVGoodsManagerDelegate {
  public:
    void onProgress(float progress, const std::shared_ptr<ZVGoodsBase>&) override {
        values.push_back(progress);
    }
    std::vector<float> values;
};

class ZVGoodsManagerTest : public PaidTest {
  protected:
    ZVGoodsManagerTest() {
        // Registered here and unregistered in the destructor, so the bus holds this recorder only
        // while the test runs.
        zvbus::registerObserver<ZVGoodsManagerDelegate>(recorder);
        server.on("POST", "/goods", FixtureReply::json(okReply({{"goodsId", 501}})));
    }
    ~ZVGoodsManagerTest() override {
        zvbus::unregisterObserver<ZVGoodsManagerDelegate>(recorder.get());
    }

    ZVGoodsManager& manager() { return ZVGoodsManager::sharedInstance(); }

    // A failed write is recorded as a test failure, but the path is still returned so the test can
    // go on.
    std::string writePhoto(const std::string& name, const std::string& bytes) {
        const auto path = home.path() / name;
        EXPECT_TRUE(foundation::FileManager::writeAtomically(path, bytes));
        return path.string();
    }
    // Passing a url marks the photo as already uploaded (resourceStatus 1). Without one, the photo
    // still has to be uploaded from its path.
    std::shared_ptr<ZVPhotoItem> photo(std::optional<std::string> path,
                                       std::optional<std::string> url = std::nullopt) {
        auto p = std::make_shared<ZVPhotoItem>();
        p->resourcePath = std::move(path);
        if (url) p->resourceUrl = url, p->resourceStatus = 1;
        return p;
    }
    // Publishes and waits for the answer.
    Outcome publish(const ZVGoodsManager::GoodsPtr& goods) {
        Outcome out;
        manager().publishGoods(
            goods, [&](auto) { out.done = true; }, out.fail());
        EXPECT_TRUE(waitFor([&] { return out.done; }));
        time.runUntilIdle();
        return out;
    }
    json publishedJson() {
        auto sent = server.requests("/goods");
        EXPECT_EQ(sent.size(), 1u);
        // Returns a null json when nothing was sent, so the caller's lookups fail as assertions
        // instead of calling back() on an empty list.
        return sent.empty() ? json() : json::parse(sent.back().form.at("goodsJson"));
    }

    // A bucket served by the fixture server with the test key pair. objectCount() counts the
    // objects stored in it.
    zvtest::StorageBucket images{server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret};
    std::shared_ptr<ProgressRecorder> recorder = std::make_shared<ProgressRecorder>();
};

// Types 0 and 3 yield no goods. Type 1 is a photo album and type 2 a single photo, and both get
// the signed-in uid as seller.
TEST_F(ZVGoodsManagerTest, NewGoodsBelongToTheSignedInSeller) {
    EXPECT_FALSE(manager().newGoodsWithType(0));
    EXPECT_FALSE(manager().newGoodsWithType(3));
    auto album = std::dynamic_pointer_cast<ZVGoodsPhotoAlbum>(manager().newGoodsWithType(1));
    ASSERT_TRUE(album);
    EXPECT_EQ(album->type, 1);
    EXPECT_EQ(album->sellerUid, kMyUid);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVGoodsPhoto>(manager().newGoodsWithType(2)));
}

// Resources that already have URLs skip the bucket entirely: nothing is stored and no progress is
// broadcast. The album's cover is the photo at coverIndex 1, so the second URL.
TEST_F(ZVGoodsManagerTest, WhatIsUploadedAlreadyIsPublishedAtOnce) {
    auto single = std::make_shared<ZVGoodsPhoto>();
    single->resourceUrl = "http://image.zorvel.invalid/a.jpg";
    single->resourceStatus = 1;
    auto out = publish(single);
    ASSERT_FALSE(out.error) << out.error->text;
    EXPECT_EQ(single->goodsId, 501);
    EXPECT_EQ(single->coverUrl, "http://image.zorvel.invalid/a.jpg");
    EXPECT_EQ(publishedJson()["coverUrl"], "http://image.zorvel.invalid/a.jpg");
    auto form = server.requests("/goods").back().form;
    // The publish form also carries the signed-in uid and token next to goodsJson.
    EXPECT_EQ(form.at("uid"), std::to_string(kMyUid));
    EXPECT_EQ(form.at("token"), kMyToken);

    server.clearRequests();
    auto album = std::make_shared<ZVGoodsPhotoAlbum>();
    album->photosArray = {photo(std::nullopt, "http://image.zorvel.invalid/1.jpg"),
                          photo(std::nullopt, "http://image.zorvel.invalid/2.jpg")};
    album->coverIndex = 1;
    out = publish(album);
    ASSERT_FALSE(out.error) << out.error->text;
    EXPECT_EQ(publishedJson()["coverUrl"], "http://image.zorvel.invalid/2.jpg");
    EXPECT_EQ(images.objectCount(), 0u);
    EXPECT_TRUE(recorder->values.empty());
}

// Three photos but two files: the shared path is uploaded once, and both photos that use it get
// the same URL. The published JSON still lists all three photos.
TEST_F(ZVGoodsManagerTest, PhotosSharingAFileAllTakeItsUrl) {
    const auto shared = writePhoto("shared.jpg", std::string(2000, 's'));
    const auto own = writePhoto("own.jpg", std::string(3000, 'o'));
    auto album = std::make_shared<ZVGoodsPhotoAlbum>();
    album->photosArray = {photo(shared), photo(own), photo(shared)};
    auto out = publish(album);
    ASSERT_FALSE(out.error) << out.error->text;
    EXPECT_EQ(images.objectCount(), 2u);
    for (const auto& p : album->photosArray) {
        EXPECT_EQ(p->resourceStatus, 1);
        EXPECT_TRUE(p->resourceUrl);
    }
    EXPECT_EQ(album->photosArray[0]->resourceUrl, album->photosArray[2]->resourceUrl);
    EXPECT_EQ(album->goodsId, 501);
    EXPECT_EQ(publishedJson()["photos"].size(), 3u);
    // Progress never goes above 1, even though one upload feeds two photos.
    for (float v : recorder->values) EXPECT_LE(v, 1.0f);
}

// The middle file does not exist. The other two still finish uploading and are marked 1, but the
// failure is reported with "文件不存在" and /goods is never posted.
TEST_F(ZVGoodsManagerTest, OneFailedUploadStopsThePublishAfterTheOthersEnd) {
    auto album = std::make_shared<ZVGoodsPhotoAlbum>();
    album->photosArray = {photo(writePhoto("1.jpg", "one")),
                          photo((home.path() / "gone.jpg").string()),
                          photo(writePhoto("3.jpg", "three"))};
    auto out = publish(album);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->text, "文件不存在");
    EXPECT_TRUE(server.requests("/goods").empty());
    EXPECT_EQ(album->photosArray[0]->resourceStatus, 1);
    EXPECT_EQ(album->photosArray[1]->resourceStatus, 0);
    EXPECT_EQ(album->photosArray[2]->resourceStatus, 1);

    // A second publish uploads only the one that failed.
    writePhoto("gone.jpg", "two");
    // Only the missing photo is uploaded again, so the bucket goes from two objects to three.
    out = publish(album);
    ASSERT_FALSE(out.error) << out.error->text;
    EXPECT_EQ(images.objectCount(), 3u);
}

// An empty album fails at once with "相册列表为空". A photo with neither path nor URL fails without any
// post. A bare ZVGoodsBase calls neither callback.
TEST_F(ZVGoodsManagerTest, PhotoSetsThatCannotBePublishedAnswerAtOnce) {
    auto empty = std::make_shared<ZVGoodsPhotoAlbum>();
    Outcome out;
    manager().publishGoods(empty, nullptr, out.fail());
    // done is already true here, before any time is advanced.
    ASSERT_TRUE(out.done);  // on the caller's thread
    EXPECT_EQ(out.error->text, "相册列表为空");

    auto pathless = std::make_shared<ZVGoodsPhotoAlbum>();
    pathless->photosArray = {photo(std::nullopt)};
    out = publish(pathless);
    ASSERT_TRUE(out.error);
    EXPECT_TRUE(server.requests("/goods").empty());

    bool called = false;
    manager().publishGoods(
        std::make_shared<ZVGoodsBase>(), [&](auto) { called = true; },
        [&](const foundation::Error&) { called = true; });
    time.runUntilIdle();
    EXPECT_FALSE(called);
}

// The summary request puts the token in the path's query string. The list request keeps only the
// known goods types.
TEST_F(ZVGoodsManagerTest, SummaryListAndTheTokenInThePath) {
    server.handle("GET", "/goods/", [](const zvtest::FixtureRequest& r) {
        // Only the target with the token's '/' and '+' percent-encoded gets an answer. Any other
        // target gets a 404, so the success below shows the encoding.
        if (r.target != "/goods/8?token=tok%2Fen%2B1") return FixtureReply::json("{}", 404);
        return FixtureReply::json(json{{"status", 0},
                                       {"goods", {{"goodsId", 8}, {"type", 2}}},
                                       {"publisher", {{"uid", 5}, {"nickName", "阿杰"}}}}
                                      .dump());
    });
    ZVGoodsManager::GoodsPtr goods;
    std::shared_ptr<UserInfo> publisher;
    Outcome out;
    manager().getGoodsInfoSummary(
        8, [&](auto g, auto p) { goods = g, publisher = p, out.done = true; }, out.fail());
    ASSERT_TRUE(waitFor([&] { return out.done; }));
    ASSERT_TRUE(goods) << (out.error ? out.error->text : "");
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVGoodsPhoto>(goods));
    EXPECT_EQ(publisher->nickName, "阿杰");

    Outcome noId;
    manager().getGoodsInfoSummary(
        ZVParamValue(), [](auto, auto) {}, noId.fail());
    ASSERT_TRUE(waitFor([&] { return noId.done; }));
    EXPECT_EQ(noId.error->text, "参数错误");

    server.on(
        "POST", "/user/5/goodsList",
        FixtureReply::json(okReply(
            {{"goodsList", {{{"type", 1}}, {{"type", 3}}, {{"type", 2}}}}, {"content", "p2"}})));
    std::vector<ZVGoodsManager::GoodsPtr> list;
    std::optional<std::string> next;
    bool more = false;
    Outcome listed;
    manager().getGoodsListForUser(
        5, 1, 20, ZVParamValue(),
        [&](auto l, auto n, bool m) { list = l, next = n, more = m, listed.done = true; },
        listed.fail());
    ASSERT_TRUE(waitFor([&] { return listed.done; }));
    // Three entries come back but type 3 is dropped, which leaves two. The content field becomes
    // the next cursor.
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(next, "p2");
    EXPECT_TRUE(more);
    // The form holds exactly token, type and size. The empty last argument adds no field.
    EXPECT_EQ(
        formOf("/user/5/goodsList"),
        (std::map<std::string, std::string>{{"token", kMyToken}, {"type", "1"}, {"size", "20"}}));
}

// For the same goodsId, a complete object replaces an incomplete one, but a later incomplete
// object does not replace a complete one.
TEST_F(ZVGoodsManagerTest, MemoryCacheKeepsCompleteObjects) {
    auto stored = std::make_shared<ZVGoodsPhoto>();
    stored->goodsId = 4;
    manager().addGoodsObjectToMemory(stored);
    auto fuller = std::make_shared<ZVGoodsPhoto>();
    fuller->goodsId = 4;
    fuller->isCompleteInfo = true;
    manager().addGoodsObjectToMemory(fuller);
    auto later = std::make_shared<ZVGoodsPhoto>();
    later->goodsId = 4;
    manager().addGoodsObjectToMemory(later);
    EXPECT_EQ(manager().dictGoodsInfo().at(4), fuller);
}

// Each login opens Goods/goods_<uid>.data and creates the file. A second login switches files, and
// logout leaves no database.
TEST_F(ZVGoodsManagerTest, EachUserHasTheirOwnGoodsDatabase) {
    manager().initForLogin(11);
    const auto first = manager().database()->databasePath();
    EXPECT_TRUE(first.ends_with("Goods/goods_11.data")) << first;
    EXPECT_TRUE(fs::exists(first));
    manager().initForLogin(12);
    EXPECT_TRUE(manager().database()->databasePath().ends_with("goods_12.data"));
    manager().uninitForLogout();
    EXPECT_FALSE(manager().database());
}

}  // namespace

namespace {

// One local file is uploaded once and its URL is used for both resourceUrl and coverUrl in the
// published JSON.
TEST_F(ZVGoodsManagerTest, ASinglePhotoIsUploadedThenPublishedUnderItsUrl) {
    auto single = std::make_shared<ZVGoodsPhoto>();
    single->resourcePath = writePhoto("single.jpg", std::string(4000, 'p'));
    // A title cut inside a character is sent with the broken end replaced.
    single->goodsTitle = std::string("照片\xE7\x89");
    auto out = publish(single);
    ASSERT_FALSE(out.error) << out.error->text;
    EXPECT_EQ(images.objectCount(), 1u);
    EXPECT_EQ(single->resourceStatus, 1);
    ASSERT_TRUE(single->resourceUrl);
    EXPECT_EQ(single->resourceUrl->rfind("http://image.zorvel.invalid/", 0), 0u);
    const auto sent = publishedJson();
    EXPECT_EQ(sent["resourceUrl"], *single->resourceUrl);
    EXPECT_EQ(sent["coverUrl"], *single->resourceUrl);
    EXPECT_EQ(sent["title"], "照片\xEF\xBF\xBD");
    // The clock stands still during the upload: one broadcast at most, of
    // the highest value so far.
    EXPECT_LE(recorder->values.size(), 1u);
    for (float v : recorder->values) EXPECT_LE(v, 1.0f);
}

// The upload is stalled while the seller signs out and uid 43 signs in. When the upload is
// released, the publish fails with "未登录", nothing is posted, and the new user stays signed in.
TEST_F(ZVGoodsManagerTest, GoodsOfASellerWhoSignedOutAreNotPublishedForTheNextUser) {
    images.setStallUploads(true);
    auto single = std::make_shared<ZVGoodsPhoto>();
    single->resourcePath = writePhoto("mine.jpg", "my photo");
    Outcome out;
    manager().publishGoods(
        single, [&](auto) { out.done = true; }, out.fail());
    ASSERT_TRUE(images.waitForUploads(1));
    AccountManager::sharedAccountManager().setLogoutStatus(true);
    auto next = std::make_shared<UserInfo>();
    next->uid = 43;
    next->token = "tok-43";
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(next);
    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return out.done; }));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->text, "未登录");
    EXPECT_TRUE(server.requests("/goods").empty());
    EXPECT_EQ(AccountManager::sharedAccountManager().currentUserid(), 43);
}

}  // namespace
