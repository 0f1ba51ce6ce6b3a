#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"

namespace kits {

// The analytics reporter: counts events. Here nothing leaves the device:
// every event goes to an in-memory record (what tests read) and, as one JSON
// line, to an append-only log under Library/Caches. Thread-safe.
class Analytics {
  public:
    using Attributes = std::map<std::string, std::string>;

    struct Event {
        std::string id;
        Attributes attributes;
        double time = 0;  // main run loop clock
    };

    struct StartOptions {
        std::string appKey;
        int reportPolicy = 1;
        std::string channelId;
    };

    static Analytics& shared();

    void start(StartOptions options);
    bool isStarted() const;
    StartOptions startOptions() const;
    void setAppVersion(std::string version);
    std::string appVersion() const;
    void setEncryptEnabled(bool enabled);
    bool encryptEnabled() const;

    void event(const std::string& id);
    void event(const std::string& id, const Attributes& attributes);

    std::vector<Event> events() const;
    std::size_t count(const std::string& id) const;
    // Forgets the record and the start options (tests); the log stays.
    void reset();

    // Library/Caches/analytics.log of the current home.
    static std::filesystem::path logPath();
    // Waits until every event so far is in the log.
    void flush();

    // The update service. It answers ("version", "update_log", "path") on the
    // main queue when it knows of an update; with nothing to say it stays
    // silent, as no service is reachable from here.
    void setUpdateAnswer(std::optional<Attributes> answer);
    void checkUpdate(std::function<void(const Attributes& answer)> handler);

    Analytics();

  private:
    mutable std::mutex mutex_;
    bool started_ = false;
    StartOptions options_;
    std::string appVersion_;
    bool encrypt_ = false;
    std::vector<Event> events_;
    std::optional<Attributes> updateAnswer_;
    foundation::DispatchQueue logQueue_;
};

}  // namespace kits
