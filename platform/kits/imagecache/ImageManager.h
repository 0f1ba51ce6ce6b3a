#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/kits/imagecache/ImageCache.h"
#include "platform/kits/imagecache/ImageDownloader.h"

namespace kits {

enum ImageOptions : unsigned {
    kImageRetryFailed = 1u << 0,  // try again a URL that failed before
    kImageLowPriority = 1u << 1,  // download only when no other load waits
};

// One load; cancel() before it ends and nothing more is reported.
class ImageLoadOperation {
  public:
    void cancel();
    bool isCancelled() const { return cancelled_; }

  private:
    friend class ImageManager;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    ImageDownloader* downloader_ = nullptr;
    std::optional<ImageDownloader::Token> token_;
};

// Loads images by URL: memory, then disk, then the network (or a file URL),
// keeping what it downloads in the cache. Progress and completion come on the
// main queue, never inside the call.
//
// A URL whose download failed for a reason that will not go away by itself
// (an error status, bytes that are no image, a bad URL) is remembered and
// answered at once with kImageErrorFailedBefore, unless kImageRetryFailed is
// given; a success forgets it. Connection problems are not remembered.
class ImageManager {
  public:
    using Progress = ImageDownloader::Progress;
    using Completion =
        std::function<void(gfx::ImagePtr image, const std::optional<foundation::Error>& error,
                           ImageCacheType cacheType, const std::string& url)>;

    static ImageManager& sharedManager();

    // The cache and the downloader must outlive the manager's loads: make them
    // first and destroy them last.
    ImageManager(ImageCache& cache, ImageDownloader& downloader);

    std::shared_ptr<ImageLoadOperation> loadImage(const std::string& url, unsigned options,
                                                  Progress progress, Completion completion);

    bool isFailedUrl(const std::string& url) const;
    ImageCache& imageCache() { return state_->cache; }
    ImageDownloader& imageDownloader() { return downloader_; }

  private:
    struct State {
        explicit State(ImageCache& c) : cache(c) {}
        ImageCache& cache;
        mutable std::mutex mutex;
        std::set<std::string> failedUrls;
    };
    // Static: runs from the cache's disk queue, holding only what it needs.
    static void download(const std::shared_ptr<State>& state, ImageDownloader& downloader,
                         const std::shared_ptr<ImageLoadOperation>& op, const std::string& url,
                         unsigned options, Progress progress, Completion completion);

    std::shared_ptr<State> state_;
    ImageDownloader& downloader_;
};

}  // namespace kits
