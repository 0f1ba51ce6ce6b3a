#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/ZorResouceOperateCanceler.h"
#include "platform/foundation/Error.h"

namespace http {
class Task;
}

// Cancels one download; the download then fails with the HTTP client's
// cancel error (-999).
class ZorResourceDownloaderCanceler : public ZorResouceOperateCanceler {
  public:
    explicit ZorResourceDownloaderCanceler(std::shared_ptr<http::Task> request)
        : request_(std::move(request)) {}
    const std::shared_ptr<http::Task>& request() const { return request_; }
    void cancel() override;

  private:
    std::shared_ptr<http::Task> request_;
};

// Fetches one URL into a file with a plain GET.
class ZorResourceDownloader {
  public:
    static ZorResourceDownloader& sharedInstance();

    // The file is created or truncated and the body streamed into it. Success
    // and failure come on the main queue; a status outside 200…299 fails (what
    // arrived stays in the file). May be called from any thread.
    std::shared_ptr<ZorResourceDownloaderCanceler> downloadWithUrl(
        const std::string& url, const std::string& path, std::function<void()> success,
        std::function<void(const foundation::Error&)> failure);

  private:
    ZorResourceDownloader() = default;
};
