#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kits {

// Notification types, as the platform's mask.
enum PushNotificationType : unsigned {
    PushBadge = 1,
    PushSound = 2,
    PushAlert = 4,
};

struct PushNotificationAction {
    std::string identifier;
    std::string title;
    bool foreground = false;
    bool authenticationRequired = false;
    bool destructive = false;
};

struct PushNotificationCategory {
    std::string identifier;
    std::vector<PushNotificationAction> actions;
};

// The push-notification client: registration for notifications, the device
// token, and the notifications handed back to it.
class PushClient {
  public:
    using TokenHandler = std::function<void(const std::vector<std::uint8_t>& token)>;
    using FailureHandler = std::function<void(const foundation::Error& error)>;

    virtual ~PushClient() = default;

    // The process-wide client; tests may install a scripted one.
    static PushClient& shared();
    static void setShared(std::shared_ptr<PushClient> client);

    virtual void start(const std::string& appKey) = 0;
    // Asks for the given types with the given categories (none on old
    // systems). The token, or the failure, arrives later on the main queue
    // through the handlers.
    virtual void registerForRemoteNotifications(unsigned types,
                                                std::vector<PushNotificationCategory> categories,
                                                TokenHandler onToken, FailureHandler onFailure) = 0;
    // The app hands the delivered token back to the client.
    virtual void registerDeviceToken(const std::vector<std::uint8_t>& token) = 0;
    virtual void handleRemoteNotification(const std::map<std::string, std::string>& userInfo) = 0;
    virtual void setLogEnabled(bool enabled) = 0;
    virtual void setAutoAlert(bool enabled) = 0;

    // The types the user allows (the alert type decides whether alerts show).
    virtual unsigned enabledTypes() const = 0;
};

// The local client. No push service is reachable from this machine, so a
// registration records the types and categories asked for and then fails
// with "not available" (kNotAvailable) on the main queue: no token is ever
// handed out, and no notification arrives by itself.
class LocalPushClient : public PushClient {
  public:
    static constexpr long kNotAvailable = 3010;

    void start(const std::string& appKey) override;
    void registerForRemoteNotifications(unsigned types,
                                        std::vector<PushNotificationCategory> categories,
                                        TokenHandler onToken, FailureHandler onFailure) override;
    void registerDeviceToken(const std::vector<std::uint8_t>& token) override;
    void handleRemoteNotification(const std::map<std::string, std::string>& userInfo) override;
    void setLogEnabled(bool enabled) override;
    void setAutoAlert(bool enabled) override;
    unsigned enabledTypes() const override;

    // What the app told the client.
    std::string appKey() const;
    std::vector<PushNotificationCategory> registeredCategories() const;
    std::vector<std::uint8_t> registeredToken() const;
    std::vector<std::map<std::string, std::string>> receivedNotifications() const;
    bool logEnabled() const;
    bool autoAlert() const;

  private:
    mutable std::mutex mutex_;
    std::string appKey_;
    unsigned types_ = 0;
    std::vector<PushNotificationCategory> categories_;
    std::vector<std::uint8_t> registeredToken_;
    std::vector<std::map<std::string, std::string>> notifications_;
    bool logEnabled_ = true;
    bool autoAlert_ = true;
};

}  // namespace kits
