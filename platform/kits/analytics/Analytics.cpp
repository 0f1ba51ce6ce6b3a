#include "platform/kits/analytics/Analytics.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "platform/foundation/FileManager.h"

namespace kits {

Analytics& Analytics::shared() {
    static Analytics* instance = new Analytics();  // events may come at exit
    return *instance;
}

void Analytics::event(const std::string& id) {
    event(id, {});
}

void Analytics::event(const std::string& id, const Attributes& attributes) {
    nlohmann::json line = {{"id", id}, {"attributes", attributes}};
    std::lock_guard lock(mutex_);
    events_.push_back({id, attributes});
    auto dir = foundation::FileManager::cachesDirectory();
    std::ofstream(dir / "analytics.log", std::ios::app) << line.dump() << '\n';
}

std::vector<Analytics::Event> Analytics::recordedEvents() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::size_t Analytics::count(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return std::count_if(events_.begin(), events_.end(),
                         [&](const Event& e) { return e.id == id; });
}

void Analytics::clearRecordedEvents() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

}  // namespace kits
