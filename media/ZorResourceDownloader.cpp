/*
 * Starts a file download through a fresh HTTP client on each call and wraps the returned task in a
 * canceler, so callers can stop the transfer through the shared canceler interface.
 */
#include "media/ZorResourceDownloader.h"

#include "platform/http/HttpClient.h"

void ZorResourceDownloaderCanceler::cancel() {
    if (request_) request_->cancel();
}

ZorResourceDownloader& ZorResourceDownloader::sharedInstance() {
    static ZorResourceDownloader* instance = new ZorResourceDownloader();
    return *instance;
}

std::shared_ptr<ZorResourceDownloaderCanceler> ZorResourceDownloader::downloadWithUrl(
    const std::string& url, const std::string& path, std::function<void()> success,
    std::function<void(const foundation::Error&)> failure) {
    http::HttpClient client;
    // Both callbacks are copied into wrappers that skip an empty std::function, so callers may
    // pass no success or no failure handler.
    auto task = client.download(
        url, path, nullptr,
        [success] {
            if (success) success();
        },
        [failure](const foundation::Error& error) {
            if (failure) failure(error);
        });
    return std::make_shared<ZorResourceDownloaderCanceler>(std::move(task));
}
