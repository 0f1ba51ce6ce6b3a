#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountModel.h"

// Goods types.
inline constexpr long long kZVGoodsTypePhotoAlbum = 1;
inline constexpr long long kZVGoodsTypePhoto = 2;

// The server record of one photo of a photo set. Positions on the wire are
// 1-based.
class ZVPhotoItemModel {
  public:
    ZVNumberField photoItemId;  // "id"
    ZVNumberField goodsId;
    ZVNumberField sellerUid;  // "uid"
    ZVNumberField orderNum;
    ZVTextField resourceUrl;
    ZVNumberField previewOrder;    // 0 or none: no preview photo
    ZVTextField resourceThumbUrl;  // never from JSON
    bool isPreview = false;        // previewOrder is 1 or more

    static std::shared_ptr<ZVPhotoItemModel> initWithDictionary(const nlohmann::json& dictionary);
    // The photo's entry of the publish JSON; absent values are left out.
    nlohmann::ordered_json getModelDictionary() const;
};

// The server record of a goods.
class ZVGoodsModel {
  public:
    ZVNumberField goodsId;
    ZVNumberField sellerUid;       // "uid"
    ZVTextField goodsTitle;        // "title"
    ZVTextField goodsDescription;  // "description"
    ZVTextField coverUrl;
    ZVTextField coverThumbUrl;
    ZVTextField resourceUrl;
    ZVTextField resourceThumbUrl;
    ZVNumberField type;
    ZVNumberField status;
    ZVNumberField size;
    ZVNumberField price;
    ZVNumberField pageCount;
    ZVNumberField isBuyed;
    ZVNumberField likedCount;
    ZVNumberField sales;
    ZVNumberField createTime;
    ZVNumberField lastUpdateTime;
    // Absent unless "photos" gave at least one photo.
    std::optional<std::vector<std::shared_ptr<ZVPhotoItemModel>>> photosArray;

    static std::shared_ptr<ZVGoodsModel> initWithDictionary(const nlohmann::json& dictionary);
    // The "goodsJson" text of a publish: pretty-printed, "photos" always a list.
    std::string getPublishJson() const;
};
