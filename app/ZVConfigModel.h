#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/KeyedArchive.h"

// The archived part of the client configuration (Config.data). A fresh
// installation starts from these zero values; reading an archive that lacks
// a key applies that key's own default instead (see decode).
struct ZVConfigModel {
    bool isServerControlOpen = false;
    std::optional<std::string> lastShowedUpdateMessageVersion;
    std::optional<std::string> lastRegisterDeviceToken;
    std::optional<std::string> deviceId;
    bool isOldPerson = false;
    bool hasShowTicketTipForTextMessage = false;
    std::int64_t noReadNotifyCount = 0;
    std::int64_t recommendCallPeriod = 0;
    bool isEventEntrySetTop = false;
    bool isGroupBlessingOpen = false;
    bool isBlessingOpen = false;

    static constexpr const char* kClassName = "ZVConfigModel";

    foundation::ArchiveObject encode() const;
    // None when the object is not a configuration record.
    static std::optional<ZVConfigModel> decode(const foundation::ArchiveObject& object);

    bool operator==(const ZVConfigModel&) const = default;
};
