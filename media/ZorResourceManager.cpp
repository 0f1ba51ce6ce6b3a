#include "media/ZorResourceManager.h"

ZorResourceManager& ZorResourceManager::sharedInstance() {
    static ZorResourceManager* instance = new ZorResourceManager();
    return *instance;
}

std::shared_ptr<ZorResouceOperateCanceler> ZorResourceManager::uploadResource(
    const std::string&, std::function<void()> success,
    std::function<void(const foundation::Error&)>, std::function<void(float)>) {
    if (success) success();
    return nullptr;
}

void ZorResourceManager::checkCacheResource() {}
