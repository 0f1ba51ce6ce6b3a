/*
 * Keeps a process-wide analytics record behind one mutex. Start options, app version and the
 * encryption flag are stored settings. Each event is appended to the in-memory list and also
 * serialized as one JSON line, which logQueue_ appends to a file in the caches directory. flush
 * waits on that same queue. checkUpdate answers from a stored reply when one is set, and otherwise
 * asks a configured HTTP endpoint.
 */
#include "platform/kits/analytics/Analytics.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/http/HttpClient.h"

namespace kits {

Analytics& Analytics::shared() {
    static Analytics* instance = new Analytics();  // outlives queued log writes
    return *instance;
}

Analytics::Analytics() : logQueue_("com.zorvel.analytics.log") {}

void Analytics::start(StartOptions options) {
    std::lock_guard lock(mutex_);
    options_ = std::move(options);
    started_ = true;
}

bool Analytics::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

Analytics::StartOptions Analytics::startOptions() const {
    std::lock_guard lock(mutex_);
    return options_;
}

void Analytics::setAppVersion(std::string version) {
    std::lock_guard lock(mutex_);
    appVersion_ = std::move(version);
}

std::string Analytics::appVersion() const {
    std::lock_guard lock(mutex_);
    return appVersion_;
}

void Analytics::setEncryptEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    encrypt_ = enabled;
}

bool Analytics::encryptEnabled() const {
    std::lock_guard lock(mutex_);
    return encrypt_;
}

void Analytics::event(const std::string& id) {
    event(id, {});
}

void Analytics::event(const std::string& id, const Attributes& attributes) {
    Event e{id, attributes, foundation::nowSeconds()};
    // The app key stays out of the log; the line says what happened and when.
    nlohmann::json line = {{"time", e.time}, {"id", e.id}};
    // The key is left out entirely, rather than written as an empty object, when there are no
    // attributes.
    if (!attributes.empty()) line["attributes"] = attributes;
    {
        std::lock_guard lock(mutex_);
        // The version is read under the lock, so a concurrent setAppVersion is seen wholly before
        // or wholly after.
        line["version"] = appVersion_;
        events_.push_back(std::move(e));
    }
    // The replace handler substitutes invalid UTF-8 in ids or values instead of throwing, so a bad
    // string never stops the line from being written.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The path is taken now: the home may change before the write runs.
    logQueue_.async([path = logPath(), text = std::move(text)] {
        // If the folder cannot be made, the line is dropped silently; the in-memory record already
        // holds the event.
        if (!foundation::FileManager::createDirectory(path.parent_path())) return;
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << text;
    });
}

std::vector<Analytics::Event> Analytics::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::size_t Analytics::count(const std::string& id) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    // The bool adds 1 for each match and 0 otherwise.
    for (const auto& e : events_) n += e.id == id;
    return n;
}

void Analytics::reset() {
    std::lock_guard lock(mutex_);
    events_.clear();
    started_ = false;
    options_ = {};
    appVersion_.clear();
    encrypt_ = false;
    updateAnswer_.reset();
}

std::filesystem::path Analytics::logPath() {
    return foundation::FileManager::cachesDirectory() / "analytics.log";
}

void Analytics::flush() {
    // The empty task returns only after the queue has run everything queued before it.
    logQueue_.sync([] {});
}

void Analytics::setUpdateAnswer(std::optional<Attributes> answer) {
    std::lock_guard lock(mutex_);
    updateAnswer_ = std::move(answer);
}

void Analytics::checkUpdate(std::function<void(const Attributes& answer)> handler) {
    std::optional<Attributes> answer;
    {
        std::lock_guard lock(mutex_);
        // The answer is copied under the lock and used after it, so the handler never runs while
        // the mutex is held.
        answer = updateAnswer_;
    }
    if (!handler) return;
    if (answer) {
        foundation::DispatchQueue::main().async(
            [handler = std::move(handler), answer = std::move(*answer)] { handler(answer); });
        return;
    }
    // The update endpoint, when one is configured: a JSON object with
    // "version", "update_log" and "path". No answer on any failure.
    const std::string url = foundation::Settings::shared().string("update_check_url", "");
    // An empty or non-http setting stops here with no answer; rfind with position 0 tests only the
    // prefix.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return;
    http::HttpClient client;
    client.setTimeout(30);
    client.get(
        url, {},
        [handler](const nlohmann::json& reply) {
            // A non-object reply gives no answer. Non-string values are skipped, and an object
            // with none of the three keys as strings also gives none.
            if (!reply.is_object()) return;
            Attributes found;
            for (const char* key : {"version", "update_log", "path"})
                if (auto it = reply.find(key); it != reply.end() && it->is_string())
                    found[key] = it->get<std::string>();
            if (!found.empty()) handler(found);
        },
        [](const foundation::Error&) {});
}

}  // namespace kits
