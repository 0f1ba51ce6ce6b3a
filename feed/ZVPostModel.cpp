/*
 * Maps posts and their photos between server or stored JSON and the models. A post is read key by
 * key from one object: its photos first, its author from that same top-level object, and a quoted
 * comment and a forwarded post from nested objects. resourceInfo and photos each keep a text and a
 * parsed container. Setting the text refills the container, and getting it serialises the
 * container.
 */
#include "feed/ZVPostModel.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVDirectoryManager.h"
#include "app/ZVHelp.h"
#include "app/ZVUUID.h"
#include "feed/ZVChannelCommentModel.h"
#include "messaging/ZVRecordMapping.h"
#include "platform/foundation/Value.h"

using json = nlohmann::json;

// ---- ZVPostPhotoModel

std::shared_ptr<ZVPostPhotoModel> ZVPostPhotoModel::initWithDictionary(const json& dictionary) {
    auto photo = std::make_shared<ZVPostPhotoModel>();
    zvrecord::readText(dictionary, "resourceUrl", photo->photoUrl);
    std::optional<std::string> stored;
    zvrecord::readText(dictionary, "resourcePath", stored);
    // The stored path goes through fullPath whether or not the dictionary held one.
    photo->photoPath = ZVDirectoryManager::fullPath(stored);
    return photo;
}

json ZVPostPhotoModel::toDictionary() const {
    json dictionary = json::object();
    // A missing or empty URL writes no key, so an empty photo gives an empty object.
    if (!foundation::isNullOrEmpty(photoUrl)) dictionary["resourceUrl"] = *photoUrl;
    if (auto stored = ZVDirectoryManager::relatedPath(photoPath))
        dictionary["resourcePath"] = *stored;
    return dictionary;
}

std::string ZVPostPhotoModel::postPhotoListToJson(
    const std::vector<std::shared_ptr<ZVPostPhotoModel>>& photos) {
    json list = json::array();
    // Null entries are skipped rather than written as JSON null.
    for (const auto& photo : photos)
        if (photo) list.push_back(photo->toDictionary());
    return ZVHelp::ArrayToJson(list);
}

// ---- ZVPostModel

std::shared_ptr<ZVPostModel> ZVPostModel::init() {
    auto post = std::make_shared<ZVPostModel>();
    post->localId = ZVUUID::CreateUUID();
    post->resourceInfoDict = json::object();
    post->userInfoSimple = std::make_shared<ZVUserInfoSimpleModel>();
    // An engaged but empty photo list, unlike a server post, which gets one only when its JSON has
    // photos.
    post->photosArray.emplace();
    return post;
}

std::shared_ptr<ZVPostModel> ZVPostModel::initWithDictionary(const json& dictionary) {
    auto post = std::make_shared<ZVPostModel>();
    post->loadFromDict(dictionary);
    return post;
}

void ZVPostModel::loadFromDict(const json& d) {
    if (d.is_object()) {
        auto photos = d.find("photos");
        // Only a non-empty array replaces the photos; an absent, empty or non-array value leaves
        // photosArray as it was.
        if (photos != d.end() && photos->is_array() && !photos->empty()) setPhotoForArray(*photos);
    }

    using zvrecord::readNumber;
    using zvrecord::readText;
    readNumber(d, "postId", postId);
    readNumber(d, "indexId", indexIdInChannel);
    readNumber(d, "channelId", channelId);
    readNumber(d, "type", type);
    readText(d, "resourceUrl", resourceUrl);
    readNumber(d, "resourceDuration", resourceDuration);
    readNumber(d, "resourceType", resourceType);
    if (d.is_object()) {
        // Through the setter, as the mapper does: text or null only.
        auto info = d.find("resourceInfo");
        if (info != d.end() && info->is_string())
            setResourceInfo(info->get<std::string>());
        else if (info != d.end() && info->is_null())
            setResourceInfo(std::nullopt);
    }
    readText(d, "coverUrl", coverUrl);
    readText(d, "content", content);
    readNumber(d, "likedCount", likedCount);
    readNumber(d, "playedCount", playedCount);
    readNumber(d, "createTime", createTime);
    readNumber(d, "status", status);
    readText(d, "outsideLink", outsideLink);
    readText(d, "outsideLinkDesc", outsideLinkDesc);
    readNumber(d, "rewardId", rewardId);
    readNumber(d, "voted", isVoted);
    readNumber(d, "rewardMoney", rewardMoney);
    readNumber(d, "votedCount", votedCount);
    readText(d, "rewardTitle", rewardTitle);
    readNumber(d, "unlocked", unlocked);
    readNumber(d, "albumPhotosCount", albumPhotosCount);
    readNumber(d, "price", price);
    readNumber(d, "choice", choice);

    // The author is read from the post's own top-level object and always replaces userInfoSimple.
    userInfoSimple = ZVUserInfoSimpleModel::initWithDictionary(d);

    // The nested bodies are read only from an object; a forwarded body goes through
    // initWithDictionary, so a forward of a forward nests in turn.
    if (!d.is_object()) return;
    if (auto it = d.find("referenceCmtBody"); it != d.end() && it->is_object())
        respondCommentModel = ZVChannelCommentModel::initWithDictionary(*it);
    if (auto it = d.find("forwardSourceBody"); it != d.end() && it->is_object())
        forwardSourceModel = initWithDictionary(*it);
}

void ZVPostModel::setResourceInfo(const Text& text) {
    resourceInfo_ = text;
    // A null text keeps the entries. A text that is not a JSON object, such as "[1]", is still
    // stored, while resourceInfoDict keeps its entries, or becomes an empty object if it had none.
    if (!text) return;
    if (!resourceInfoDict) resourceInfoDict = json::object();
    auto parsed = ZVHelp::jsonStringToObj(text);
    if (parsed && parsed->is_object()) resourceInfoDict = std::move(*parsed);
}

std::string ZVPostModel::getResourceInfo() {
    // The text is rebuilt from the entries on every call, so afterwards resourceInfo() returns
    // this serialised form, not the last text set.
    resourceInfo_ = ZVHelp::objToJsonString(resourceInfoDict);
    return *resourceInfo_;
}

void ZVPostModel::setPhotoForArray(const json& list) {
    if (!photosArray) photosArray.emplace();
    // Cleared before the type check, so a list that is not an array leaves an empty photo list.
    photosArray->clear();
    if (!list.is_array()) return;
    // Elements that are not objects carry no photo and are skipped.
    for (const json& element : list)
        if (element.is_object())
            photosArray->push_back(ZVPostPhotoModel::initWithDictionary(element));
}

void ZVPostModel::setPhotos(const Text& text) {
    if (foundation::isNullOrEmpty(text)) return;
    if (!photosArray) photosArray.emplace();
    // Cleared before parsing, so a non-empty text that does not parse as an array leaves no
    // photos.
    photosArray->clear();
    auto parsed = ZVHelp::jsonStringToObj(text);
    if (parsed && parsed->is_array()) setPhotoForArray(*parsed);
}

std::string ZVPostModel::getPhotos() const {
    return ZVPostPhotoModel::postPhotoListToJson(photosArray ? *photosArray : PhotoList{});
}
