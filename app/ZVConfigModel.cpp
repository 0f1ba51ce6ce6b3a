/*
 * Converts the archived configuration record to and from a keyed archive object. encode writes
 * every field under its own key, leaving out text fields that hold nothing; decode checks the
 * class name first, then reads each key and falls back to a per-key default when a boolean or
 * integer key is absent.
 */
#include "app/ZVConfigModel.h"

namespace {

// An absent optional writes no key at all, so the stored record simply lacks that key.
void encodeText(foundation::ArchiveObject& o, const std::optional<std::string>& v,
                const char* key) {
    if (v) o.encodeString(*v, key);
}

bool boolOr(const foundation::ArchiveObject& o, const char* key, bool missing) {
    return o.containsValueForKey(key) ? o.decodeBoolForKey(key) : missing;
}

std::int64_t intOr(const foundation::ArchiveObject& o, const char* key, std::int64_t missing) {
    return o.containsValueForKey(key) ? o.decodeInt64ForKey(key) : missing;
}

}  // namespace

foundation::ArchiveObject ZVConfigModel::encode() const {
    foundation::ArchiveObject o(kClassName);
    o.encodeBool(isServerControlOpen, "isServerControlOpen");
    encodeText(o, lastShowedUpdateMessageVersion, "lastShowedUpdateMessageVersion");
    encodeText(o, lastRegisterDeviceToken, "lastRegisterDeviceToken");
    encodeText(o, deviceId, "deviceId");
    o.encodeBool(isOldPerson, "isOldPerson");
    o.encodeBool(hasShowTicketTipForTextMessage, "hasShowTicketTipForTextMessage");
    o.encodeInt64(noReadNotifyCount, "noReadNotifyCount");
    o.encodeInt64(recommendCallPeriod, "recommendCallPeriod");
    o.encodeBool(isEventEntrySetTop, "isEventEntrySetTop");
    o.encodeBool(isGroupBlessingOpen, "isGroupBlessingOpen");
    o.encodeBool(isBlessingOpen, "isBlessingOpen");
    return o;
}

std::optional<ZVConfigModel> ZVConfigModel::decode(const foundation::ArchiveObject& o) {
    // A record of another class is rejected whole rather than partly read.
    if (o.className() != kClassName) return std::nullopt;
    ZVConfigModel m;
    m.isServerControlOpen = boolOr(o, "isServerControlOpen", false);
    m.lastShowedUpdateMessageVersion = o.decodeStringForKey("lastShowedUpdateMessageVersion");
    m.lastRegisterDeviceToken = o.decodeStringForKey("lastRegisterDeviceToken");
    m.deviceId = o.decodeStringForKey("deviceId");
    m.isOldPerson = boolOr(o, "isOldPerson", false);
    m.hasShowTicketTipForTextMessage = boolOr(o, "hasShowTicketTipForTextMessage", false);
    m.noReadNotifyCount = intOr(o, "noReadNotifyCount", 0);
    // Missing keys take 60 here and true for the three switches below, not the zero and false that
    // a default-constructed model holds.
    m.recommendCallPeriod = intOr(o, "recommendCallPeriod", 60);
    m.isEventEntrySetTop = boolOr(o, "isEventEntrySetTop", true);
    m.isGroupBlessingOpen = boolOr(o, "isGroupBlessingOpen", true);
    m.isBlessingOpen = boolOr(o, "isBlessingOpen", true);
    return m;
}
