#include "messaging/ZVMessageManager.h"

ZVMessageManager& ZVMessageManager::sharedInstance() {
    static ZVMessageManager* instance = new ZVMessageManager();
    return *instance;
}

void ZVMessageManager::loginByMessageUserId(const std::optional<std::string>& messageUserId) {
    if (!messageUserId || messageUserId->empty()) return;
    if (isLoginedForMsg()) logout(false);
    std::lock_guard lock(mutex_);
    currentMessageUserId_ = messageUserId;
    isLoginedForMsg_ = true;
}

void ZVMessageManager::logout() {
    logout(false);
}

void ZVMessageManager::logout(bool) {
    std::lock_guard lock(mutex_);
    isLoginedForMsg_ = false;
    currentMessageUserId_.reset();
}

void ZVMessageManager::close() {
    if (isLoginedForMsg()) logout(true);
}

bool ZVMessageManager::isLoginedForMsg() const {
    std::lock_guard lock(mutex_);
    return isLoginedForMsg_;
}

std::optional<std::string> ZVMessageManager::currentMessageUserId() const {
    std::lock_guard lock(mutex_);
    return currentMessageUserId_;
}
