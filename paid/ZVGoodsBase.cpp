/*
 * Converts goods and their photos between server records and device objects, and edits the order
 * of a photo set. Records count positions from 1 and device objects from 0, so reading subtracts
 * one and writing adds one back. Each device object gets a fresh localId when it is constructed,
 * and no conversion touches it or the upload fields that exist only on the device. Every photo-set
 * edit ends by renumbering, so each photo's orderNum equals its place.
 */
#include "paid/ZVGoodsBase.h"

#include <algorithm>

#include "app/ZVUUID.h"
#include "paid/ZVGoodsModel.h"

ZVPhotoItem::ZVPhotoItem() : localId(ZVUUID::CreateUUID()) {}

std::shared_ptr<ZVPhotoItem> ZVPhotoItem::initWithModel(const ZVPhotoItemModel& model) {
    auto item = std::make_shared<ZVPhotoItem>();
    item->updateForModel(model);
    return item;
}

void ZVPhotoItem::updateForModel(const ZVPhotoItemModel& model) {
    photoItemId = model.photoItemId;
    goodsId = model.goodsId;
    sellerUid = model.sellerUid;
    resourceUrl = model.resourceUrl;
    resourceThumbUrl = model.resourceThumbUrl;
    // A missing orderNum reads as 0 and so becomes -1; a record's 1 becomes 0 here, and getModel
    // writes 0 back as 1.
    orderNum = model.orderNum.value_or(0) - 1;
    isPreview = model.isPreview;
    // A photo that is not a preview keeps whatever previewOrder it already held, which is 0 for a
    // new item.
    if (isPreview) previewOrder = model.previewOrder.value_or(0) - 1;
}

std::shared_ptr<ZVPhotoItemModel> ZVPhotoItem::getModel() const {
    auto model = std::make_shared<ZVPhotoItemModel>();
    model->photoItemId = photoItemId;
    model->goodsId = goodsId;
    model->sellerUid = sellerUid;
    model->resourceUrl = resourceUrl;
    model->resourceThumbUrl = resourceThumbUrl;
    model->orderNum = orderNum + 1;
    model->isPreview = isPreview;
    if (isPreview) model->previewOrder = previewOrder + 1;
    return model;
}

ZVGoodsBase::ZVGoodsBase() : localId(ZVUUID::CreateUUID()) {}

void ZVGoodsBase::updateWithModel(const ZVGoodsModel& model) {
    goodsId = model.goodsId;
    sellerUid = model.sellerUid;
    goodsTitle = model.goodsTitle;
    goodsDescription = model.goodsDescription;
    coverUrl = model.coverUrl;
    coverThumbUrl = model.coverThumbUrl;
    resourceUrl = model.resourceUrl;
    resourceThumbUrl = model.resourceThumbUrl;
    size = model.size;
    price = model.price;
    likedCount = model.likedCount;
    sales = model.sales;
    createTime = model.createTime;
    lastUpdateTime = model.lastUpdateTime;
    type = model.type.value_or(0);
    status = model.status.value_or(0);
    pageCount = model.pageCount.value_or(0);
    // The photo list is rebuilt from new items, so the local paths, images and upload state of
    // earlier photos are dropped; null entries in the record are skipped.
    photosArray.clear();
    if (model.photosArray)
        for (const auto& photo : *model.photosArray)
            if (photo) photosArray.push_back(ZVPhotoItem::initWithModel(*photo));
}

std::shared_ptr<ZVGoodsModel> ZVGoodsBase::getModel() const {
    auto model = std::make_shared<ZVGoodsModel>();
    model->goodsId = goodsId;
    model->sellerUid = sellerUid;
    model->goodsTitle = goodsTitle;
    model->goodsDescription = goodsDescription;
    model->coverUrl = coverUrl;
    model->coverThumbUrl = coverThumbUrl;
    model->resourceUrl = resourceUrl;
    model->resourceThumbUrl = resourceThumbUrl;
    model->size = size;
    model->price = price;
    model->likedCount = likedCount;
    model->sales = sales;
    model->createTime = createTime;
    model->lastUpdateTime = lastUpdateTime;
    model->type = type;
    model->status = status;
    model->pageCount = pageCount;
    // An empty list leaves the record's photosArray unset rather than setting an empty array.
    if (!photosArray.empty()) {
        std::vector<std::shared_ptr<ZVPhotoItemModel>> photos;
        for (const auto& photo : photosArray) photos.push_back(photo->getModel());
        model->photosArray = std::move(photos);
    }
    return model;
}

namespace {

// A type made from a model is the model's type, whatever the class.
template <class T>
std::shared_ptr<T> fromModel(const ZVGoodsModel& model) {
    auto goods = std::make_shared<T>();
    goods->updateWithModel(model);
    return goods;
}

}  // namespace

std::shared_ptr<ZVGoodsPhoto> ZVGoodsPhoto::initWithModel(const ZVGoodsModel& model) {
    return fromModel<ZVGoodsPhoto>(model);
}

std::shared_ptr<ZVGoodsPhotoAlbum> ZVGoodsPhotoAlbum::initWithModel(const ZVGoodsModel& model) {
    return fromModel<ZVGoodsPhotoAlbum>(model);
}

bool ZVGoodsPhotoAlbum::deletePhotoItemForIndex(std::size_t index) {
    if (index >= photosArray.size()) return false;
    // Erasing shifts later photos down by one, and renumber then restores the orders; deleting
    // index 1 of three photos leaves orders 0 and 1.
    photosArray.erase(photosArray.begin() + static_cast<std::ptrdiff_t>(index));
    renumber();
    return true;
}

void ZVGoodsPhotoAlbum::deletePhotoItem(const std::shared_ptr<ZVPhotoItem>& item) {
    // Removes every entry that points to this same object, comparing pointers, not contents; an
    // item not in the set changes nothing but still renumbers.
    std::erase(photosArray, item);
    renumber();
}

bool ZVGoodsPhotoAlbum::movePhotoIndex(std::size_t index, std::size_t destIndex) {
    if (index >= photosArray.size() || destIndex >= photosArray.size()) return false;
    // The pointer is copied before the erase so the photo stays alive. destIndex is a place in the
    // list after the removal, so moving 0 to 2 in [A,B,C] gives [B,C,A].
    auto photo = photosArray[index];
    photosArray.erase(photosArray.begin() + static_cast<std::ptrdiff_t>(index));
    photosArray.insert(photosArray.begin() + static_cast<std::ptrdiff_t>(destIndex),
                       std::move(photo));
    renumber();
    return true;
}

void ZVGoodsPhotoAlbum::renumber() {
    // Places are 0-based to match updateForModel, so getModel sends them back as 1 to n.
    for (std::size_t i = 0; i < photosArray.size(); ++i)
        photosArray[i]->orderNum = static_cast<long long>(i);
}
