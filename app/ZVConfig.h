#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/ZVConfigModel.h"

// The process-wide client configuration: the device id made at the first
// start, persisted switches and counters (Config.data, written again after
// every change of a persisted field), the server's settings, the test
// environment switch and the build's distribution flag. Readable from any
// thread (the request pattern reads the device id and the debug switch on
// its background queue).
class ZVConfig : public std::enable_shared_from_this<ZVConfig> {
  public:
    // Made on the first call, by the creation steps of create().
    static ZVConfig& sharedConfig();
    // A configuration made by the creation steps: load the archive, make and
    // save a device id when there is none, start the server queries, read the
    // debug switch and the "enterprise" bundle property. The app uses
    // sharedConfig; tests make their own.
    static std::shared_ptr<ZVConfig> create();

    std::string deviceId() const;

    bool isServerControlOpen() const;
    void setIsServerControlOpen(bool open);
    std::int64_t recommendCallPeriod() const;
    void setRecommendCallPeriod(std::int64_t seconds);
    bool isGroupBlessingOpen() const;
    void setIsGroupBlessingOpen(bool open);
    bool isBlessingOpen() const;
    void setIsBlessingOpen(bool open);

    // These setters save the archive.
    std::optional<std::string> lastShowedUpdateMessageVersion() const;
    void setLastShowedUpdateMessageVersion(const std::optional<std::string>& version);
    std::optional<std::string> lastRegisterDeviceToken() const;
    void setLastRegisterDeviceToken(const std::optional<std::string>& token);
    bool isOldPerson() const;
    void setIsOldPerson(bool old);
    bool hasShowTicketTipForTextMessage() const;
    void setHasShowTicketTipForTextMessage(bool shown);
    std::int64_t noReadNotifyCount() const;
    void setNoReadNotifyCount(std::int64_t count);
    bool isEventEntrySetTop() const;
    void setIsEventEntrySetTop(bool top);

    // Not persisted.
    bool isWWANMsgShowed() const;
    void setIsWWANMsgShowed(bool shown);
    bool isEnterprise() const;
    void setIsEnterprise(bool enterprise);
    // Kept in the user defaults, not in the archive.
    bool isDebug() const;
    void setIsDebug(bool debug);

    void load();
    void save() const;
    void updateFromModel(const ZVConfigModel& model);
    ZVConfigModel getConfigModel() const;
    // Start the server queries; their replies update and save the fields
    // (failures change nothing and are not retried).
    void getServerConfig();
    void getServerControlOpenConfig();

    ZVConfig() = default;
    ZVConfig(const ZVConfig&) = delete;
    ZVConfig& operator=(const ZVConfig&) = delete;

  private:
    template <class T>
    void store(T ZVConfigModel::*field, const T& value);
    template <class T>
    void setAndSave(T ZVConfigModel::*field, const T& value);
    template <class T>
    T get(T ZVConfigModel::*field) const;

    mutable std::mutex mutex_;
    ZVConfigModel fields_;
    bool isWWANMsgShowed_ = false;
    bool isEnterprise_ = false;
    bool isDebug_ = false;
};
