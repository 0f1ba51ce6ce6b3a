#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "account/AccountModel.h"

namespace gfx {
class Image;
}
class ZVGoodsModel;
class ZVPhotoItemModel;

// One photo of a photo set, on the device. Positions are 0-based here.
class ZVPhotoItem {
  public:
    ZVPhotoItem();  // a new localId
    static std::shared_ptr<ZVPhotoItem> initWithModel(const ZVPhotoItemModel& model);

    std::string localId;
    ZVNumberField photoItemId;
    ZVNumberField goodsId;
    ZVNumberField sellerUid;
    long long orderNum = 0;
    ZVTextField resourceUrl;
    ZVTextField resourceThumbUrl;
    bool isPreview = false;
    long long previewOrder = 0;    // meaningful only while isPreview
    ZVTextField resourcePath;      // local file to upload
    long long resourceStatus = 0;  // 0 not uploaded, 1 uploaded
    std::shared_ptr<const gfx::Image> resourceImage;

    void updateForModel(const ZVPhotoItemModel& model);
    std::shared_ptr<ZVPhotoItemModel> getModel() const;
};

// A goods on the device: a single photo (type 2) or a photo set (type 1).
class ZVGoodsBase {
  public:
    ZVGoodsBase();  // a new localId
    virtual ~ZVGoodsBase() = default;

    std::string localId;
    ZVNumberField goodsId;
    ZVNumberField sellerUid;
    ZVTextField goodsTitle;
    ZVTextField goodsDescription;
    ZVTextField coverUrl;
    ZVTextField coverThumbUrl;
    ZVTextField resourceUrl;
    ZVTextField resourceThumbUrl;
    long long type = 0;
    long long status = 0;
    ZVNumberField size;
    ZVNumberField price;
    long long pageCount = 0;
    ZVNumberField likedCount;
    ZVNumberField sales;
    ZVNumberField createTime;
    ZVNumberField lastUpdateTime;
    std::vector<std::shared_ptr<ZVPhotoItem>> photosArray;
    ZVTextField resourcePath;
    long long resourceStatus = 0;
    std::shared_ptr<const gfx::Image> resourceImage;
    std::size_t coverIndex = 0;
    bool isCompleteInfo = false;

    // Everything the server record holds, photos renumbered to 0-based;
    // the device's own fields stay.
    void updateWithModel(const ZVGoodsModel& model);
    std::shared_ptr<ZVGoodsModel> getModel() const;
};

class ZVGoodsPhoto : public ZVGoodsBase {
  public:
    ZVGoodsPhoto() { type = 2; }
    static std::shared_ptr<ZVGoodsPhoto> initWithModel(const ZVGoodsModel& model);
};

// A photo set. Editing keeps every photo's orderNum equal to its place.
class ZVGoodsPhotoAlbum : public ZVGoodsBase {
  public:
    ZVGoodsPhotoAlbum() { type = 1; }
    static std::shared_ptr<ZVGoodsPhotoAlbum> initWithModel(const ZVGoodsModel& model);

    // False, changing nothing, for an index past the end.
    bool deletePhotoItemForIndex(std::size_t index);
    void deletePhotoItem(const std::shared_ptr<ZVPhotoItem>& item);
    // False, changing nothing, when either index is past the end.
    bool movePhotoIndex(std::size_t index, std::size_t destIndex);

  private:
    void renumber();
};
