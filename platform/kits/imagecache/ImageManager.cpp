/*
 * Resolves a URL to an image by trying, in order, the failed-URL set, the memory cache, the disk
 * cache on the cache's queue, and then the downloader, and decodes and stores what arrives. The
 * cache reference, failedUrls and their mutex live in a shared State, so disk and download
 * callbacks keep it alive without referring to the manager. Every completion goes through
 * deliver(), which posts to the main queue and drops the result if the operation was cancelled by
 * then.
 */
#include "platform/kits/imagecache/ImageManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/http/HttpError.h"

namespace kits {

namespace {

void deliver(const std::shared_ptr<ImageLoadOperation>& op, const ImageManager::Completion& done,
             gfx::ImagePtr image, std::optional<foundation::Error> error, ImageCacheType type,
             const std::string& url) {
    // The cancellation check runs on the main queue, so a cancel() made after the result was
    // produced but before this block runs still suppresses it.
    foundation::DispatchQueue::main().async([=] {
        if (!op->isCancelled() && done) done(image, error, type, url);
    });
}

// Only the listed connection errors count as passing; any other error, including one from another
// domain, gets the URL remembered as failed.
bool isTransient(const foundation::Error& error) {
    if (error.domain != http::kErrorDomain) return false;
    switch (error.code) {
        case http::kErrorCancelled:
        case http::kErrorTimedOut:
        case http::kErrorCannotFindHost:
        case http::kErrorCannotConnectToHost:
        case http::kErrorNetworkConnectionLost:
        case http::kErrorNotConnectedToInternet:
            return true;
        default:
            return false;
    }
}

bool isUrl(const std::string& url) {
    auto colon = url.find("://");
    return colon != std::string::npos && colon > 0;
}

}  // namespace

void ImageLoadOperation::cancel() {
    // The flag is set before the lock is taken, and download() checks it under the same lock, so
    // either download() sees it and never subscribes or it has already stored a token that this
    // call cancels.
    cancelled_ = true;
    std::lock_guard lock(mutex_);
    if (downloader_ && token_) downloader_->cancel(*token_);
    // Resetting the token makes a second cancel() a no-op for the downloader.
    token_.reset();
}

ImageManager& ImageManager::sharedManager() {
    static auto* manager =
        new ImageManager(ImageCache::sharedImageCache(), ImageDownloader::sharedDownloader());
    return *manager;
}

ImageManager::ImageManager(ImageCache& cache, ImageDownloader& downloader)
    : state_(std::make_shared<State>(cache)), downloader_(downloader) {}

bool ImageManager::isFailedUrl(const std::string& url) const {
    std::lock_guard lock(state_->mutex);
    return state_->failedUrls.count(url) > 0;
}

std::shared_ptr<ImageLoadOperation> ImageManager::loadImage(const std::string& url,
                                                            unsigned options, Progress progress,
                                                            Completion completion) {
    auto op = std::make_shared<ImageLoadOperation>();
    if (!isUrl(url)) {
        deliver(op, completion, nullptr, http::makeError(http::kErrorBadUrl), ImageCacheType::None,
                url);
        return op;
    }
    if (!(options & kImageRetryFailed) && isFailedUrl(url)) {
        deliver(op, completion, nullptr,
                foundation::Error("The image failed to load before.", kImageErrorFailedBefore,
                                  kImageErrorDomain),
                ImageCacheType::None, url);
        return op;
    }
    if (auto image = state_->cache.imageFromMemoryCache(url)) {
        deliver(op, completion, image, std::nullopt, ImageCacheType::Memory, url);
        return op;
    }
    // File URLs skip the disk-cache lookup and go straight to the downloader.
    if (url.starts_with("file://")) {  // read, never copied to the disk cache
        download(state_, downloader_, op, url, options, std::move(progress), std::move(completion));
        return op;
    }
    // Runs on the cache's disk queue and captures the downloader by reference, which is why the
    // downloader must outlive the loads.
    state_->cache.queryDiskCache(url, [state = state_, &downloader = downloader_, op, url, options,
                                       progress, completion](gfx::ImagePtr image) {
        if (op->isCancelled()) return;
        if (image)
            deliver(op, completion, image, std::nullopt, ImageCacheType::Disk, url);
        else
            download(state, downloader, op, url, options, progress, completion);
    });
    return op;
}

void ImageManager::download(const std::shared_ptr<State>& state, ImageDownloader& downloader,
                            const std::shared_ptr<ImageLoadOperation>& op, const std::string& url,
                            unsigned options, Progress progress, Completion completion) {
    // Progress is posted to the main queue and dropped after a cancel; with no progress callback
    // nothing is posted.
    auto onProgress = [op, progress](std::int64_t received, std::int64_t expected) {
        if (!progress) return;
        foundation::DispatchQueue::main().async([=] {
            if (!op->isCancelled()) progress(received, expected);
        });
    };
    auto onDone = [state, op, url, completion](const std::string& bytes,
                                               const std::optional<foundation::Error>& error) {
        auto remember = [&](bool failed) {
            std::lock_guard lock(state->mutex);
            if (failed)
                state->failedUrls.insert(url);
            else
                state->failedUrls.erase(url);
        };
        if (error) {
            // A transient error such as a timeout leaves the URL free to retry, whereas a
            // bad-server-response error, such as one for a 404, is remembered.
            if (!isTransient(*error)) remember(true);
            deliver(op, completion, nullptr, error, ImageCacheType::None, url);
            return;
        }
        auto image =
            gfx::Image::fromData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (!image) {
            remember(true);
            deliver(op, completion, nullptr,
                    foundation::Error("The downloaded data is not an image.",
                                      kImageErrorUndecodable, kImageErrorDomain),
                    ImageCacheType::None, url);
            return;
        }
        // A successful decode forgets any earlier failure; file URLs pass empty bytes, so only the
        // memory cache keeps them.
        remember(false);
        state->cache.storeImage(image, url.starts_with("file://") ? std::string() : bytes, url);
        deliver(op, completion, image, std::nullopt, ImageCacheType::None, url);
    };
    std::lock_guard lock(op->mutex_);
    if (op->isCancelled()) return;
    op->downloader_ = &downloader;
    op->token_ = downloader.download(url, (options & kImageLowPriority) != 0, std::move(onProgress),
                                     std::move(onDone));
}

}  // namespace kits
