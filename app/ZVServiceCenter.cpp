#include "app/ZVServiceCenter.h"

ZVServiceCenter& ZVServiceCenter::defaultCenter() {
    static ZVServiceCenter center;
    return center;
}

ZVServiceCenter::~ZVServiceCenter() {
    removeAllService();
}

void ZVServiceCenter::removeService(const std::string& className) {
    std::lock_guard guard(lock_);
    services_.erase(className);
}

void ZVServiceCenter::removeAllService() {
    // Taken out of the map before the instances go, so a destructor that asks
    // the centre for something finds a consistent (empty) map.
    auto gone = std::move(services_);
    services_.clear();
}
