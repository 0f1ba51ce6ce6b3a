#include "feed/ZVPostChannelManager.h"

ZVPostChannelManager& ZVPostChannelManager::sharedInstance() {
    static ZVPostChannelManager* instance = new ZVPostChannelManager();
    return *instance;
}

void ZVPostChannelManager::loginByMessageUserId(const std::optional<std::string>&) {
    std::lock_guard lock(mutex_);
    isLoginedForMsg_ = true;
}

void ZVPostChannelManager::logout() {
    std::lock_guard lock(mutex_);
    isLoginedForMsg_ = false;
}

bool ZVPostChannelManager::isLoginedForMsg() const {
    std::lock_guard lock(mutex_);
    return isLoginedForMsg_;
}
