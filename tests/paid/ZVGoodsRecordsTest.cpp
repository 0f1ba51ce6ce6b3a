/*
 * Tests the goods record types without any network. Photo models and items convert between the
 * server's one-based order fields and local zero-based ones. Goods models parse photo lists and
 * build the publish JSON. Photo-set edits keep orderNum equal to the array index. The two progress
 * trackers throttle reports by time.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "paid/ZVGoodsBase.h"
#include "paid/ZVGoodsModel.h"
#include "paid/ZVGoodsPublishProgress.h"
#include "tests/support/TestEnvironment.h"

namespace {

using json = nlohmann::json;

class ZVGoodsRecordsTest : public zvtest::PlatformTest {};

// A previewOrder that is missing, 0 or negative means no preview. A positive number, or a numeric
// string, means a preview, stored locally as value - 1: 4 becomes 3, and "2" becomes 1. orderNum 1
// becomes local 0 and goes back to 1 in getModel().
TEST_F(ZVGoodsRecordsTest, PreviewPhotosAndOneBasedPositions) {
    struct Case {
        json previewOrder;
        bool isPreview;
        long long localPreviewOrder;
    };
    const Case cases[] = {{nullptr, false, 0}, {0, false, 0}, {-2, false, 0},
                          {1, true, 0},        {4, true, 3},  {"2", true, 1}};
    for (const auto& c : cases) {
        json photo = {{"id", 9}, {"orderNum", 1}, {"resourceUrl", "http://p/9.jpg"}};
        if (!c.previewOrder.is_null()) photo["previewOrder"] = c.previewOrder;
        auto model = ZVPhotoItemModel::initWithDictionary(photo);
        EXPECT_EQ(model->isPreview, c.isPreview) << c.previewOrder;
        auto item = ZVPhotoItem::initWithModel(*model);
        EXPECT_EQ(item->orderNum, 0);
        EXPECT_EQ(item->previewOrder, c.localPreviewOrder);
        EXPECT_FALSE(item->localId.empty());
        auto back = item->getModel();
        EXPECT_EQ(back->orderNum, 1);
        EXPECT_EQ(back->previewOrder.has_value(), c.isPreview);
        if (c.isPreview) {
            EXPECT_EQ(back->previewOrder, c.localPreviewOrder + 1);
        }
    }
}

TEST_F(ZVGoodsRecordsTest, PhotoListsAndThePublishJson) {
    // A photos value that is null, empty or not an array gives no photosArray and an empty album.
    // The type is still copied.
    for (const char* photos : {R"(null)", R"([])", R"("x")"}) {
        auto model = ZVGoodsModel::initWithDictionary(
            json{{"goodsId", 3}, {"type", 1}, {"photos", json::parse(photos)}});
        EXPECT_FALSE(model->photosArray) << photos;
        ZVGoodsPhotoAlbum album;
        album.updateWithModel(*model);
        EXPECT_TRUE(album.photosArray.empty());
        EXPECT_EQ(album.type, 1);
    }

    ZVGoodsPhoto single;
    single.sellerUid = 5;
    single.goodsTitle = "晚霞";
    single.price = 300;
    // A new single photo publishes an empty photos array and leaves out goodsId and status.
    auto published = json::parse(single.getModel()->getPublishJson());
    EXPECT_EQ(published["photos"], json::array());
    EXPECT_EQ(published["uid"], 5);
    EXPECT_EQ(published["type"], 2);
    EXPECT_EQ(published["price"], 300);
    EXPECT_FALSE(published.contains("goodsId") || published.contains("status"));

    auto record = ZVGoodsModel::initWithDictionary(
        json{{"goodsId", 8},
             {"type", 1},
             {"isBuyed", 1},
             {"photos",
              {{{"orderNum", 2}, {"uid", 5}, {"resourceUrl", "b"}},
               {{"orderNum", 1}, {"uid", 5}, {"resourceUrl", "a"}, {"previewOrder", 1}}}}});
    auto album = ZVGoodsPhotoAlbum::initWithModel(*record);
    ASSERT_EQ(album->photosArray.size(), 2u);
    auto again = json::parse(album->getModel()->getPublishJson());
    ASSERT_EQ(again["photos"].size(), 2u);
    // Photos keep the order they were received in (orderNum 2 first), not sorted. A photo without
    // previewOrder has no such key.
    EXPECT_EQ(again["photos"][0], (json{{"uid", 5}, {"orderNum", 2}, {"resourceUrl", "b"}}));
    EXPECT_EQ(again["photos"][1]["previewOrder"], 1);
}

// Moves and deletes renumber orderNum to match each photo's index. Out-of-range indices return
// false and change nothing. Moving 0 to 3 turns "0123" into "1230".
TEST_F(ZVGoodsRecordsTest, EditingAPhotoSetKeepsOrderInStep) {
    ZVGoodsPhotoAlbum album;
    for (int i = 0; i < 4; ++i) {
        auto photo = std::make_shared<ZVPhotoItem>();
        photo->resourceUrl = std::to_string(i);
        photo->orderNum = i;
        album.photosArray.push_back(photo);
    }
    auto order = [&] {
        std::string urls;
        for (std::size_t i = 0; i < album.photosArray.size(); ++i) {
            urls += *album.photosArray[i]->resourceUrl;
            EXPECT_EQ(album.photosArray[i]->orderNum, static_cast<long long>(i));
        }
        return urls;
    };
    EXPECT_FALSE(album.movePhotoIndex(4, 0));
    EXPECT_FALSE(album.movePhotoIndex(0, 4));
    EXPECT_EQ(order(), "0123");
    EXPECT_TRUE(album.movePhotoIndex(0, 3));
    EXPECT_EQ(order(), "1230");
    EXPECT_FALSE(album.deletePhotoItemForIndex(4));
    EXPECT_TRUE(album.deletePhotoItemForIndex(1));
    EXPECT_EQ(order(), "130");
    album.deletePhotoItem(album.photosArray[0]);
    EXPECT_EQ(order(), "30");
}

// A report is accepted only if at least 101 ms have passed since the last accepted one: 1200 -
// 1000 passes and 1301 - 1200 passes. highest() keeps the maximum accepted value, so 0.2 leaves it
// at 0.3. The album value is the mean over its paths: a = 0.5 and b = 0 give 0.25. b = 1.0 is
// stored even when throttled, so a = 0.5 later gives (0.5 + 1.0) / 2 = 0.75.
TEST_F(ZVGoodsRecordsTest, ProgressIsThrottledToOneReportIn101Milliseconds) {
    ZVPhotoPublishProgress photo;
    EXPECT_TRUE(photo.report(0.3f, 1000));
    EXPECT_FALSE(photo.report(0.9f, 1050));  // dropped, and not kept
    EXPECT_TRUE(photo.report(0.2f, 1200));
    EXPECT_FLOAT_EQ(photo.highest(), 0.3f);
    EXPECT_TRUE(photo.report(0.5f, 1301));
    EXPECT_FLOAT_EQ(photo.highest(), 0.5f);

    ZVAlbumPublishProgress album;
    album.addPath("a");
    album.addPath("b");
    EXPECT_FLOAT_EQ(album.report("a", 0.5f, 1000).value(), 0.25f);
    EXPECT_FALSE(album.report("b", 1.0f, 1050));  // kept, though not broadcast
    EXPECT_FLOAT_EQ(album.report("a", 0.5f, 1200).value(), 0.75f);
}

}  // namespace
