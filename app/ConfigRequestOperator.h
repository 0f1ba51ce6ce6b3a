#pragma once

#include <cstdint>
#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"

// The client-configuration reply's "data", mapped by property name.
struct ZVConfigServerModel {
    std::int64_t recommendCallPeriod = 60;
    bool isGroupBlessingOpen = true;
    bool isBlessingOpen = true;

    // Absent and null values keep the defaults; other keys are ignored.
    static ZVConfigServerModel initWithDictionary(const nlohmann::json& data);
};

// The two queries that feed the configuration. Both GET with an empty
// parameter dictionary, a 10-second timeout and no "deviceId" header; the
// callbacks run on the main queue.
class ConfigRequestOperator {
  public:
    using Failure = std::function<void(const foundation::Error&)>;

    // The reply's "data" when present and not null; nothing at all otherwise.
    static void getServerControlOpenConfig(std::function<void(const nlohmann::json& value)> success,
                                           Failure failure);
    // "data is nil" (code -1) when the reply carries no "data".
    static void getServerConfig(std::function<void(const ZVConfigServerModel& model)> success,
                                Failure failure);
};
