#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

namespace foundation {
class ArchiveObject;
}

// A flag of the serialised form. Flags come as numbers or as booleans and are
// written back in the form they are held in: 0/1 stays a number, true/false
// stays a boolean.
struct ZVMessageFlag {
    long long number = 0;
    bool isBoolean = true;

    static ZVMessageFlag boolean(bool value) { return {value ? 1 : 0, true}; }
    static ZVMessageFlag integer(long long value) { return {value, false}; }
    bool value() const { return number != 0; }
    bool operator==(const ZVMessageFlag&) const = default;
};

// The serialised message: the JSON object the server sends for a message and
// the text the message database keeps. A flat bag of optional values.
//
// Some keys hold state that only this device knows: whether the user sent
// the message, answered it, heard or may replay it, where its media lie on
// disk, its local id and its send, download and call states. They are read
// from the device's own stored text (initWithStoredDictionary) and never from
// the server (initWithDictionary), so a delivery cannot pose as sent by the
// user or point the media at a file of its choosing.
class ZVMessageModel {
  public:
    using Text = std::optional<std::string>;
    using Number = std::optional<long long>;
    using Flag = std::optional<ZVMessageFlag>;

    Text messageId;  // "msgId"
    Number conversationId;
    Number senderUid;
    Text senderAvatarUrl;
    Text senderNickname;
    Number msgType;
    Number subType;
    Text title;
    Text content;
    Number relatiedId;
    Text resourceUrl;
    Number resourceType;
    Number resourceDuration;  // ms
    Text token;               // "msgExt"."token"
    Number sendTypeLimit;     // "msgExt"."sendTypeLimit"
    Number expireTime;        // "msgExt"."expireTime", ms since 1970
    Number createTime;        // ms since 1970
    Flag isStrangerMessage;   // "isStranger"
    Number replysCount;       // "extEventReplysCount", read only
    Number likedCount;        // "extEventLikedCount", read only
    Number pageCount;         // "extEventPageCount"
    Flag isSendFromMe;
    Flag hasRespond;
    Number toUid;
    Text resourcePath;  // absolute; stored relative to the documents directory
    Text localMessageId;
    Number sendStatus;
    Number resourceDownloadStatus;
    Number resourceCallStatus;
    Flag hasRead;
    Flag canRepeatRead;
    Text coverUrl;
    Text coverPath;  // absolute; stored relative to the documents directory

    // A JSON object from the server (a delivery element, a reply): the
    // local-state keys are not read and take their defaults.
    static std::shared_ptr<ZVMessageModel> initWithDictionary(const nlohmann::json& dictionary);
    // A JSON object this device wrote (a stored row, an archive): every key.
    static std::shared_ptr<ZVMessageModel> initWithStoredDictionary(
        const nlohmann::json& dictionary);

    // Reads the keys present into the fields (wrong kinds are ignored, null
    // empties a field), fills the defaults and expands the stored paths.
    void loadFromDict(const nlohmann::json& dictionary, bool includeLocalState);
    // The present fields under their keys; "msgExt" always; the reply and
    // like totals never.
    nlohmann::json getModelDictionary() const;
    // getModelDictionary as pretty-printed JSON text.
    std::string toJson() const;

    void encodeWithCoder(foundation::ArchiveObject& coder) const;  // under "dict"
    static std::shared_ptr<ZVMessageModel> initWithCoder(const foundation::ArchiveObject& coder);

    // The keys of a server object that hold device state.
    static bool isLocalStateKey(const std::string& key);
    // A server element as the device may keep it: the element without its
    // local-state keys, pretty-printed. The message database stores this
    // text for a received message.
    static std::string storedTextOfServerElement(const nlohmann::json& element);
};

// Pretty-printed JSON text; never throws (broken UTF-8 is replaced).
std::string ZVPrettyJson(const nlohmann::json& value);
