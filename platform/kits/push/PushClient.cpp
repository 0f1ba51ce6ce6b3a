/*
 * Keeps the process-wide PushClient behind a global mutex and implements LocalPushClient, which
 * records what the app passes in and answers registration with a kNotAvailable failure. Each
 * LocalPushClient setter and getter takes mutex_, and the getters return copies, so a reader gets
 * a snapshot rather than a view of the members.
 */
#include "platform/kits/push/PushClient.h"

#include "platform/foundation/DispatchQueue.h"

namespace kits {

namespace {

std::mutex gSharedMutex;
std::shared_ptr<PushClient> gShared;

}  // namespace

PushClient& PushClient::shared() {
    std::lock_guard guard(gSharedMutex);
    // Created on first use; after setShared(nullptr), the next call makes a fresh LocalPushClient.
    if (!gShared) gShared = std::make_shared<LocalPushClient>();
    return *gShared;
}

void PushClient::setShared(std::shared_ptr<PushClient> client) {
    std::lock_guard guard(gSharedMutex);
    gShared = std::move(client);
}

void LocalPushClient::start(const std::string& appKey) {
    std::lock_guard guard(mutex_);
    appKey_ = appKey;
}

void LocalPushClient::registerForRemoteNotifications(
    unsigned types, std::vector<PushNotificationCategory> categories, TokenHandler,
    FailureHandler onFailure) {
    {
        std::lock_guard guard(mutex_);
        types_ = types;
        categories_ = std::move(categories);
    }
    // Without a failure handler the request is only recorded and nothing is reported.
    if (!onFailure) return;
    // Posted to the main queue, so the failure never arrives inside this call.
    foundation::DispatchQueue::main().async([onFailure = std::move(onFailure)] {
        onFailure(foundation::Error("push notifications are not available on this machine",
                                    kNotAvailable));
    });
}

void LocalPushClient::registerDeviceToken(const std::vector<std::uint8_t>& token) {
    std::lock_guard guard(mutex_);
    registeredToken_ = token;
}

void LocalPushClient::handleRemoteNotification(const std::map<std::string, std::string>& userInfo) {
    std::lock_guard guard(mutex_);
    // Notifications are appended in arrival order and nothing here removes them.
    notifications_.push_back(userInfo);
}

void LocalPushClient::setLogEnabled(bool enabled) {
    std::lock_guard guard(mutex_);
    logEnabled_ = enabled;
}

void LocalPushClient::setAutoAlert(bool enabled) {
    std::lock_guard guard(mutex_);
    autoAlert_ = enabled;
}

unsigned LocalPushClient::enabledTypes() const {
    std::lock_guard guard(mutex_);
    return types_;
}

std::string LocalPushClient::appKey() const {
    std::lock_guard guard(mutex_);
    return appKey_;
}

std::vector<PushNotificationCategory> LocalPushClient::registeredCategories() const {
    std::lock_guard guard(mutex_);
    return categories_;
}

std::vector<std::uint8_t> LocalPushClient::registeredToken() const {
    std::lock_guard guard(mutex_);
    return registeredToken_;
}

std::vector<std::map<std::string, std::string>> LocalPushClient::receivedNotifications() const {
    std::lock_guard guard(mutex_);
    return notifications_;
}

bool LocalPushClient::logEnabled() const {
    std::lock_guard guard(mutex_);
    return logEnabled_;
}

bool LocalPushClient::autoAlert() const {
    std::lock_guard guard(mutex_);
    return autoAlert_;
}

}  // namespace kits
