/*
 * Runs image transfers, starting new ones only while fewer than maxRunning_ are running.
 * download() joins or creates one Operation per URL, startQueuedLocked() moves queued operations
 * into start(), and each branch of start() ends in finish(), which hands the result to every
 * subscriber and frees a slot. byUrl_, queued_, running_ and each operation's subscriber list are
 * shared state guarded by mutex_, and callbacks are invoked only after it is released. File and
 * unsupported URLs are answered on queue_, and HTTP results arrive there through the client's
 * completion queue.
 */
#include "platform/kits/imagecache/ImageDownloader.h"

#include <algorithm>

#include "platform/foundation/FileManager.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpError.h"

namespace kits {

struct ImageDownloader::Operation {
    std::string url;
    std::vector<Subscriber> subscribers;
    std::shared_ptr<http::Task> task;
    bool started = false;
    // Counts as low priority only when every subscriber asked for it, so one normal subscriber
    // lifts the whole transfer; with no subscribers all_of yields true.
    bool lowPriority() const {
        return std::all_of(subscribers.begin(), subscribers.end(),
                           [](const Subscriber& s) { return s.lowPriority; });
    }
};

ImageDownloader& ImageDownloader::sharedDownloader() {
    static auto* downloader = new ImageDownloader();  // transfers may report at exit
    return *downloader;
}

ImageDownloader::ImageDownloader() = default;

ImageDownloader::~ImageDownloader() {
    std::unique_lock lock(mutex_);
    // Queued operations were never started and hold no slot, so dropping them leaves running_ as
    // it is; clearing subscribers means the running ones' finish() calls nobody.
    queued_.clear();
    for (auto& [url, op] : byUrl_) {
        op->subscribers.clear();
        if (op->task) op->task->cancel();
    }
    // Transfers report to this object's queue: let them finish first.
    idle_.wait(lock, [this] { return running_ == 0; });
}

void ImageDownloader::setMaxConcurrentDownloads(int count) {
    std::lock_guard lock(mutex_);
    // Values below 1 become 1, so 0 or -3 still let one transfer run; a raised limit starts
    // waiting operations at once.
    maxRunning_ = std::max(1, count);
    startQueuedLocked();
}

void ImageDownloader::setSuspended(bool suspended) {
    std::lock_guard lock(mutex_);
    suspended_ = suspended;
    startQueuedLocked();
}

void ImageDownloader::setTimeout(double seconds) {
    std::lock_guard lock(mutex_);
    timeout_ = seconds;
}

ImageDownloader::Token ImageDownloader::download(const std::string& url, bool lowPriority,
                                                 Progress progress, Completed completed) {
    std::lock_guard lock(mutex_);
    Token token{url, nextId_++};
    auto& op = byUrl_[url];
    // A URL already queued or running gets the new subscriber added to its existing operation, so
    // that subscriber sees only the progress reported after it joins.
    if (!op) {
        op = std::make_shared<Operation>();
        op->url = url;
        queued_.push_back(op);
    }
    op->subscribers.push_back({token.id, lowPriority, std::move(progress), std::move(completed)});
    startQueuedLocked();
    return token;
}

void ImageDownloader::cancel(const Token& token) {
    std::lock_guard lock(mutex_);
    auto it = byUrl_.find(token.url);
    if (it == byUrl_.end()) return;
    auto op = it->second;
    // running_ is not lowered by cancel(); only finish() gives the slot back.
    std::erase_if(op->subscribers, [&](const Subscriber& s) { return s.id == token.id; });
    if (!op->subscribers.empty()) return;
    // No one waits any more: a later load of the URL starts afresh.
    byUrl_.erase(it);
    std::erase(queued_, op);
    if (op->task) op->task->cancel();
}

void ImageDownloader::startQueuedLocked() {
    while (!suspended_ && running_ < maxRunning_ && !queued_.empty()) {
        // Takes the oldest operation with a normal-priority subscriber, otherwise the oldest
        // overall: queue [low A, normal B, low C] starts B, then A, then C.
        auto next = std::find_if(queued_.begin(), queued_.end(),
                                 [](const auto& op) { return !op->lowPriority(); });
        if (next == queued_.end()) next = queued_.begin();
        auto op = *next;
        queued_.erase(next);
        ++running_;
        op->started = true;
        start(op);
    }
}

void ImageDownloader::start(const std::shared_ptr<Operation>& op) {
    const std::string& url = op->url;
    if (url.starts_with("file://")) {
        queue_.async([this, op] {
            auto bytes = foundation::FileManager::readFile(op->url.substr(7));
            if (!bytes) {
                finish(op, {},
                       foundation::Error("The file of the image cannot be read.", kImageErrorNoFile,
                                         kImageErrorDomain));
                return;
            }
            auto size = static_cast<std::int64_t>(bytes->size());
            for (auto& s : subscribers(op))
                if (s.progress) s.progress(size, size);
            finish(op, *bytes, std::nullopt);
        });
        return;
    }
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        queue_.async([this, op] { finish(op, {}, http::makeError(http::kErrorUnsupportedUrl)); });
        return;
    }
    http::Request request;
    request.url = url;
    request.timeout = timeout_;
    request.downloadProgress = [this, op](std::int64_t received, std::int64_t expected) {
        for (auto& s : subscribers(op))
            if (s.progress) s.progress(received, expected);
    };
    http::HttpClient client;
    client.setCompletionQueue(queue_);
    op->task = client.send(std::move(request), [this, op](const http::Result& result) {
        if (!result.ok()) {
            finish(op, {}, result.error);
        } else if (result.response.status < 200 || result.response.status > 299) {
            finish(op, {}, http::makeError(http::kErrorBadServerResponse, result.response.status));
        } else {
            finish(op, result.response.body, std::nullopt);
        }
    });
}

std::vector<ImageDownloader::Subscriber> ImageDownloader::subscribers(
    const std::shared_ptr<Operation>& op) {
    // Returns a copy taken under the lock, so progress callbacks run without mutex_ held and may
    // call download() or cancel() without blocking on the non-recursive mutex.
    std::lock_guard lock(mutex_);
    return op->subscribers;
}

void ImageDownloader::finish(const std::shared_ptr<Operation>& op, const std::string& bytes,
                             const std::optional<foundation::Error>& error) {
    std::vector<Subscriber> waiting;
    {
        std::lock_guard lock(mutex_);
        waiting = std::move(op->subscribers);
        op->subscribers.clear();
        // Erases only if the map still points at this operation: after cancel() dropped it, a new
        // download of the same URL may have put a fresh operation under that key.
        if (auto it = byUrl_.find(op->url); it != byUrl_.end() && it->second == op)
            byUrl_.erase(it);
        --running_;
        // The freed slot goes to the next queued operation before any callback runs; the
        // notification wakes a destructor waiting for running_ to reach 0.
        startQueuedLocked();
        if (running_ == 0) idle_.notify_all();
    }
    for (auto& s : waiting)
        if (s.completed) s.completed(bytes, error);
}

}  // namespace kits
