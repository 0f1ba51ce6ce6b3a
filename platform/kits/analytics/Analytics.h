#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kits {

// The analytics reporter: counts events by a fixed id, with optional text
// attributes. Events are kept in memory (tests read them) and appended to
// Library/Caches/analytics.log, one JSON object per line. Any thread.
class Analytics {
  public:
    using Attributes = std::map<std::string, std::string>;
    struct Event {
        std::string id;
        Attributes attributes;
        bool operator==(const Event&) const = default;
    };

    static Analytics& shared();

    void event(const std::string& id);
    void event(const std::string& id, const Attributes& attributes);

    std::vector<Event> recordedEvents() const;
    // How many times an event id was raised.
    std::size_t count(const std::string& id) const;
    void clearRecordedEvents();

  private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

}  // namespace kits
