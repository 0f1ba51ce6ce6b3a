#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"

namespace kits {

inline constexpr char kImageErrorDomain[] = "ImageCacheError";

enum ImageErrorCode : long {
    kImageErrorUndecodable = 1,   // the bytes are not an image
    kImageErrorFailedBefore = 2,  // the URL failed before and retry-failed was not asked for
    kImageErrorNoFile = 3,        // a file URL names no readable file
};

// Downloads image bytes over HTTP (and reads file URLs). Loads of one URL at the
// same time share one transfer; a few transfers run at once, low-priority ones
// only when no other waits. Callbacks run on the downloader's own queue.
class ImageDownloader {
  public:
    // Bytes received and expected (-1 while unknown).
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;
    using Completed = std::function<void(const std::string& bytes,
                                         const std::optional<foundation::Error>& error)>;
    // One subscription to a download.
    struct Token {
        std::string url;
        std::uint64_t id = 0;
    };

    static ImageDownloader& sharedDownloader();

    ImageDownloader();
    // Stops every transfer and waits for them to wind down.
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    void setMaxConcurrentDownloads(int count);
    // While suspended, queued downloads wait (running ones go on).
    void setSuspended(bool suspended);
    // Seconds without progress before a transfer fails.
    void setTimeout(double seconds);

    Token download(const std::string& url, bool lowPriority, Progress progress,
                   Completed completed);
    // The subscription reports nothing more; the transfer stops when no one else waits for it.
    void cancel(const Token& token);

    foundation::DispatchQueue& queue() { return queue_; }

  private:
    struct Subscriber {
        std::uint64_t id;
        bool lowPriority;
        Progress progress;
        Completed completed;
    };
    struct Operation;

    void startQueuedLocked();
    void start(const std::shared_ptr<Operation>& op);
    void finish(const std::shared_ptr<Operation>& op, const std::string& bytes,
                const std::optional<foundation::Error>& error);
    std::vector<Subscriber> subscribers(const std::shared_ptr<Operation>& op);

    std::mutex mutex_;
    std::condition_variable idle_;
    std::map<std::string, std::shared_ptr<Operation>> byUrl_;
    std::deque<std::shared_ptr<Operation>> queued_;
    int running_ = 0;
    int maxRunning_ = 6;
    bool suspended_ = false;
    double timeout_ = 15;
    std::uint64_t nextId_ = 1;
    // Declared last: destroyed first, while the rest still lives.
    foundation::DispatchQueue queue_{"com.zorvel.imagecache.download"};
};

}  // namespace kits
