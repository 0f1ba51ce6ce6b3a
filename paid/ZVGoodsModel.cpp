/*
 * Converts goods and photo records between server JSON and model objects, and builds the JSON text
 * sent when publishing a goods. ZVGoodsModel::initWithDictionary reads each field through the JSON
 * mapper and builds one ZVPhotoItemModel per element of "photos". getPublishJson goes the other
 * way: it asks each photo for its entry through getModelDictionary and writes only the fields that
 * hold a value. The publish text carries fewer keys than are read, leaving out ids, status, counts
 * and times.
 */
#include "paid/ZVGoodsModel.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"
#include "platform/foundation/Value.h"

using ZVJsonMapper::number;
using ZVJsonMapper::text;

namespace {

// Absent values are left out of the publish JSON.
template <class T>
void put(nlohmann::ordered_json& object, const char* key, const std::optional<T>& value) {
    // An empty optional leaves no key at all, not a JSON null.
    if (value) object[key] = *value;
}

}  // namespace

std::shared_ptr<ZVPhotoItemModel> ZVPhotoItemModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto p = std::make_shared<ZVPhotoItemModel>();
    foundation::Value source(dictionary);
    p->photoItemId = number(source["id"]);
    p->goodsId = number(source["goodsId"]);
    p->sellerUid = number(source["uid"]);
    p->orderNum = number(source["orderNum"]);
    p->resourceUrl = text(source["resourceUrl"]);
    p->previewOrder = number(source["previewOrder"]);
    // Derived, not read: a missing previewOrder counts as 0, so previewOrder 2 gives true while
    // none or 0 gives false.
    p->isPreview = p->previewOrder.value_or(0) >= 1;
    return p;
}

nlohmann::ordered_json ZVPhotoItemModel::getModelDictionary() const {
    // Only the seller uid, position, URL and preview order go out; the item id, goods id and
    // thumbnail URL are never written.
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    put(entry, "uid", sellerUid);
    put(entry, "orderNum", orderNum);
    put(entry, "resourceUrl", resourceUrl);
    put(entry, "previewOrder", previewOrder);
    return entry;
}

std::shared_ptr<ZVGoodsModel> ZVGoodsModel::initWithDictionary(const nlohmann::json& dictionary) {
    auto g = std::make_shared<ZVGoodsModel>();
    foundation::Value source(dictionary);
    g->goodsId = number(source["goodsId"]);
    g->sellerUid = number(source["uid"]);
    g->goodsTitle = text(source["title"]);
    g->goodsDescription = text(source["description"]);
    g->coverUrl = text(source["coverUrl"]);
    g->coverThumbUrl = text(source["coverThumbUrl"]);
    g->resourceUrl = text(source["resourceUrl"]);
    g->resourceThumbUrl = text(source["resourceThumbUrl"]);
    g->type = number(source["type"]);
    g->status = number(source["status"]);
    g->size = number(source["size"]);
    g->price = number(source["price"]);
    g->pageCount = number(source["pageCount"]);
    g->isBuyed = number(source["isBuyed"]);
    g->likedCount = number(source["likedCount"]);
    g->sales = number(source["sales"]);
    g->createTime = number(source["createTime"]);
    g->lastUpdateTime = number(source["lastUpdateTime"]);
    std::vector<std::shared_ptr<ZVPhotoItemModel>> photos;
    // A missing or non-array "photos" yields no photos; elements are not checked for being objects
    // here before parsing.
    const auto list = source["photos"];
    if (list.isArray())
        for (const auto& element : *list.json())
            photos.push_back(ZVPhotoItemModel::initWithDictionary(element));
    // An empty array and a missing key both leave photosArray unset, never set to an empty vector.
    if (!photos.empty()) g->photosArray = std::move(photos);
    return g;
}

std::string ZVGoodsModel::getPublishJson() const {
    auto photos = nlohmann::ordered_json::array();
    // Null photo pointers are skipped, so "photos" may hold fewer entries than photosArray.
    if (photosArray)
        for (const auto& photo : *photosArray)
            if (photo) photos.push_back(photo->getModelDictionary());
    // ordered_json keeps insertion order, so the text lists keys in the order of the put calls
    // below.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    put(object, "uid", sellerUid);
    put(object, "title", goodsTitle);
    put(object, "description", goodsDescription);
    put(object, "coverUrl", coverUrl);
    put(object, "resourceUrl", resourceUrl);
    put(object, "type", type);
    put(object, "size", size);
    put(object, "price", price);
    // Written last and unconditionally, as [] when there are no photos.
    object["photos"] = std::move(photos);
    // A title cut by bytes is still sent, with its broken end replaced.
    return object.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
