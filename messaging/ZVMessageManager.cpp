#include "messaging/ZVMessageManager.h"

#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVTicketManager.h"

ZVMessageManager& ZVMessageManager::sharedInstance() {
    static ZVMessageManager* instance = new ZVMessageManager();
    return *instance;
}

void ZVMessageManager::loginByMessageUserId(const std::optional<std::string>& messageUserId) {
    if (!messageUserId || messageUserId->empty()) return;
    if (isLoginedForMsg()) logout(false);
    ZVTicketManager::sharedInstance().loginForTicket();
    auto database = std::make_shared<ZVMessageDatabase>(messageUserId);
    std::lock_guard lock(mutex_);
    currentMessageUserId_ = messageUserId;
    database_ = std::move(database);
    conversationDic_.emplace();
    isLoginedForMsg_ = true;
}

void ZVMessageManager::logout() {
    logout(false);
}

void ZVMessageManager::logout(bool) {
    std::shared_ptr<ZVMessageDatabase> database;
    {
        std::lock_guard lock(mutex_);
        isLoginedForMsg_ = false;
        database = database_;
    }
    if (database) database->closeDatabase();
    ZVTicketManager::sharedInstance().logoutForTicket();
    std::lock_guard lock(mutex_);
    currentMessageUserId_.reset();
    conversationDic_.reset();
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

std::shared_ptr<ZVMessageDatabase> ZVMessageManager::database() const {
    std::lock_guard lock(mutex_);
    return database_;
}
