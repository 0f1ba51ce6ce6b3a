/*
 * Converts message records between the server's JSON dictionary, a stored dictionary that also
 * carries device-only state, and a keyed archive. loadFromDict reads the known keys, and the
 * local-state keys only for stored input. It then fills in defaults and expands file paths to full
 * paths. getModelDictionary writes the record back with relative paths and always adds a msgExt
 * object. The archive form wraps that dictionary under "dict", converted recursively by toArchive
 * and fromArchive, and storedTextOfServerElement drops local-state keys from a server element
 * before its text is kept.
 */
#include "messaging/ZVMessageModel.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

#include "app/ZVDirectoryManager.h"
#include "messaging/ZVRecordMapping.h"
#include "platform/foundation/KeyedArchive.h"

using json = nlohmann::json;

namespace {

// Keys of state kept only on the device: loadFromDict reads them only for stored input, and
// storedTextOfServerElement removes them.
constexpr std::array<std::string_view, 10> kLocalStateKeys = {
    "isSendFromMe",           "hasRespond",         "resourcePath", "localMessageId", "sendStatus",
    "resourceDownloadStatus", "resourceCallStatus", "hasRead",      "canRepeatRead",  "coverPath"};

// An absent key leaves the field as it was, and null clears it. A boolean becomes a boolean flag
// and a number an integer flag, so putFlag writes back the same JSON kind. Any other value leaves
// the field unchanged.
void readFlag(const json& object, const char* key, ZVMessageModel::Flag& field) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_null())
        field.reset();
    else if (it->is_boolean())
        field = ZVMessageFlag::boolean(it->get<bool>());
    else if (auto n = zvrecord::numberOf(*it))
        field = ZVMessageFlag::integer(*n);
}

// An unset flag writes no key at all.
void putFlag(json& object, const char* key, const ZVMessageModel::Flag& field) {
    if (!field) return;
    if (field->isBoolean)
        object[key] = field->value();
    else
        object[key] = field->number;
}

template <class T>
void put(json& object, const char* key, const std::optional<T>& field) {
    if (field) object[key] = *field;
}

void defaultNumber(ZVMessageModel::Number& field) {
    if (!field) field = 0;
}

void defaultFlag(ZVMessageModel::Flag& field) {
    if (!field) field = ZVMessageFlag::boolean(false);
}

// fullPath turns a stored relative path into a full one; when it yields none, the path stays as
// read. storedPath does the reverse for writing.
void expandPath(ZVMessageModel::Text& path) {
    if (path) path = ZVDirectoryManager::fullPath(path).value_or(*path);
}

std::optional<std::string> storedPath(const ZVMessageModel::Text& path) {
    if (!path) return std::nullopt;
    return ZVDirectoryManager::relatedPath(path).value_or(*path);
}

// The archive holds the field dictionary as nested archive objects.
foundation::ArchiveValue toArchive(const json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) return value.get<double>();
    if (value.is_string()) return value.get<std::string>();
    if (value.is_array()) {
        std::vector<foundation::ArchiveValue> list;
        for (const json& element : value) list.push_back(toArchive(element));
        return list;
    }
    // Objects become "NSDictionary" archive objects with one entry per member name, so fromArchive
    // can rebuild them by key.
    if (value.is_object()) {
        foundation::ArchiveObject object("NSDictionary");
        for (const auto& [key, member] : value.items()) object.encodeValue(toArchive(member), key);
        return object;
    }
    return {};
}

// Inverse of toArchive: integers stay integers and doubles stay doubles, so a value of 3 comes
// back as 3, not 3.0. Kinds not listed come back as null.
json fromArchive(const foundation::ArchiveValue& value) {
    using Kind = foundation::ArchiveValue::Kind;
    switch (value.kind()) {
        case Kind::Boolean:
            return value.boolValue();
        case Kind::Integer:
            return value.int64Value();
        case Kind::Double:
            return value.doubleValue();
        case Kind::Text:
            return *value.text();
        case Kind::List: {
            json list = json::array();
            const auto elements = value.list();
            for (const auto& element : *elements) list.push_back(fromArchive(element));
            return list;
        }
        case Kind::Object: {
            json object = json::object();
            auto archived = *value.object();
            for (const auto& key : archived.allKeys())
                object[key] = fromArchive(archived.decodeValueForKey(key));
            return object;
        }
        default:
            return nullptr;
    }
}

}  // namespace

std::string ZVPrettyJson(const json& value) {
    // Two-space indent, non-ASCII left as is, and invalid UTF-8 replaced instead of throwing
    // during dump.
    return value.dump(2, ' ', false, json::error_handler_t::replace);
}

// Linear scan over the ten local-state keys.
bool ZVMessageModel::isLocalStateKey(const std::string& key) {
    for (auto local : kLocalStateKeys)
        if (key == local) return true;
    return false;
}

// Server input: any local-state keys in the dictionary are ignored.
std::shared_ptr<ZVMessageModel> ZVMessageModel::initWithDictionary(const json& dictionary) {
    auto model = std::make_shared<ZVMessageModel>();
    model->loadFromDict(dictionary, false);
    return model;
}

// Stored input: local-state keys are read too.
std::shared_ptr<ZVMessageModel> ZVMessageModel::initWithStoredDictionary(const json& dictionary) {
    auto model = std::make_shared<ZVMessageModel>();
    model->loadFromDict(dictionary, true);
    return model;
}

// Runs on a fresh model, so fields missing from d stay unset until the defaults below. A
// non-object d gives a model of defaults only.
void ZVMessageModel::loadFromDict(const json& d, bool includeLocalState) {
    using zvrecord::readNumber;
    using zvrecord::readText;
    if (d.is_object()) {
        readText(d, "msgId", messageId);
        readNumber(d, "conversationId", conversationId);
        readNumber(d, "senderUid", senderUid);
        readText(d, "senderAvatarUrl", senderAvatarUrl);
        readText(d, "senderNickname", senderNickname);
        readNumber(d, "msgType", msgType);
        readNumber(d, "subType", subType);
        readText(d, "title", title);
        readText(d, "content", content);
        readNumber(d, "relatiedId", relatiedId);
        readText(d, "resourceUrl", resourceUrl);
        readNumber(d, "resourceType", resourceType);
        readNumber(d, "resourceDuration", resourceDuration);
        // An object msgExt supplies token, sendTypeLimit and expireTime, and a null one clears all
        // three. Any other kind leaves them untouched.
        if (auto ext = d.find("msgExt"); ext != d.end()) {
            if (ext->is_object()) {
                readText(*ext, "token", token);
                readNumber(*ext, "sendTypeLimit", sendTypeLimit);
                readNumber(*ext, "expireTime", expireTime);
            } else if (ext->is_null()) {
                token.reset();
                sendTypeLimit.reset();
                expireTime.reset();
            }
        }
        readNumber(d, "createTime", createTime);
        readNumber(d, "extEventReplysCount", replysCount);
        readNumber(d, "extEventLikedCount", likedCount);
        readNumber(d, "extEventPageCount", pageCount);
        readFlag(d, "isStranger", isStrangerMessage);
        readNumber(d, "toUid", toUid);
        readText(d, "coverUrl", coverUrl);
        if (includeLocalState) {
            readFlag(d, "isSendFromMe", isSendFromMe);
            readFlag(d, "hasRespond", hasRespond);
            readText(d, "resourcePath", resourcePath);
            readText(d, "localMessageId", localMessageId);
            readNumber(d, "sendStatus", sendStatus);
            readNumber(d, "resourceDownloadStatus", resourceDownloadStatus);
            readNumber(d, "resourceCallStatus", resourceCallStatus);
            readFlag(d, "hasRead", hasRead);
            readFlag(d, "canRepeatRead", canRepeatRead);
            readText(d, "coverPath", coverPath);
        }
    }

    // Every listed number ends up 0 when absent; for example, a server dictionary without
    // "sendStatus" gives sendStatus 0.
    for (Number* field :
         {&msgType, &subType, &resourceType, &resourceDuration, &replysCount, &likedCount,
          &pageCount, &sendStatus, &resourceDownloadStatus, &resourceCallStatus})
        defaultNumber(*field);
    // isStranger defaults to the integer 0, while the four flags below default to boolean false. A
    // written dictionary therefore shows "isStranger": 0 but "hasRead": false.
    if (!isStrangerMessage) isStrangerMessage = ZVMessageFlag::integer(0);
    for (Flag* field : {&isSendFromMe, &hasRespond, &hasRead, &canRepeatRead}) defaultFlag(*field);

    // For server input these paths are never read, so they stay unset and nothing is expanded.
    expandPath(resourcePath);
    expandPath(coverPath);
}

json ZVMessageModel::getModelDictionary() const {
    json d = json::object();
    put(d, "msgId", messageId);
    put(d, "conversationId", conversationId);
    put(d, "senderUid", senderUid);
    put(d, "senderAvatarUrl", senderAvatarUrl);
    put(d, "senderNickname", senderNickname);
    put(d, "msgType", msgType);
    put(d, "subType", subType);
    put(d, "title", title);
    put(d, "content", content);
    put(d, "relatiedId", relatiedId);
    put(d, "resourceUrl", resourceUrl);
    put(d, "resourceType", resourceType);
    put(d, "resourceDuration", resourceDuration);
    put(d, "createTime", createTime);
    put(d, "extEventPageCount", pageCount);
    putFlag(d, "isStranger", isStrangerMessage);
    putFlag(d, "isSendFromMe", isSendFromMe);
    putFlag(d, "hasRespond", hasRespond);
    put(d, "toUid", toUid);
    put(d, "localMessageId", localMessageId);
    put(d, "sendStatus", sendStatus);
    put(d, "resourceDownloadStatus", resourceDownloadStatus);
    put(d, "resourceCallStatus", resourceCallStatus);
    putFlag(d, "hasRead", hasRead);
    putFlag(d, "canRepeatRead", canRepeatRead);
    put(d, "coverUrl", coverUrl);
    // Paths are written in their relative form so loadFromDict can expand them again.
    put(d, "resourcePath", storedPath(resourcePath));
    put(d, "coverPath", storedPath(coverPath));

    // msgExt is always written, as {} when all three fields are unset, and reading an empty object
    // leaves them unset.
    json ext = json::object();
    put(ext, "token", token);
    put(ext, "sendTypeLimit", sendTypeLimit);
    put(ext, "expireTime", expireTime);
    d["msgExt"] = std::move(ext);
    return d;
}

std::string ZVMessageModel::toJson() const {
    return ZVPrettyJson(getModelDictionary());
}

// The whole record is archived under the single key "dict".
void ZVMessageModel::encodeWithCoder(foundation::ArchiveObject& coder) const {
    coder.encodeValue(toArchive(getModelDictionary()), "dict");
}

// Read as a stored dictionary, so the local state survives an archive round trip.
std::shared_ptr<ZVMessageModel> ZVMessageModel::initWithCoder(
    const foundation::ArchiveObject& coder) {
    return initWithStoredDictionary(fromArchive(coder.decodeValueForKey("dict")));
}

// A non-object element is kept as printed. An object loses only its local-state keys, so
// {"msgId":"a","hasRead":true} is stored as {"msgId":"a"}.
std::string ZVMessageModel::storedTextOfServerElement(const json& element) {
    if (!element.is_object()) return ZVPrettyJson(element);
    json kept = json::object();
    for (const auto& [key, value] : element.items())
        if (!isLocalStateKey(key)) kept[key] = value;
    return ZVPrettyJson(kept);
}
