#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/ZorResouceOperateCanceler.h"
#include "platform/foundation/Error.h"

// PLACEHOLDER: registry without records or archive: knows no URL, so every upload succeeds at once and a cache check drops nothing.
class ZorResourceManager {
  public:
    static ZorResourceManager& sharedInstance();

    // Uploads the file registered under url; a URL the registry does not
    // know, or one already on the server, succeeds at once on the calling
    // thread and returns no handle.
    std::shared_ptr<ZorResouceOperateCanceler> uploadResource(
        const std::string& url, std::function<void()> success,
        std::function<void(const foundation::Error&)> failure,
        std::function<void(float)> progressCallback);

    // Drops the entries whose local file is gone (or whose path is empty),
    // archiving the registry again only when something was dropped. The cache
    // cleaner calls it after deleting files, from a background queue.
    void checkCacheResource();

  private:
    ZorResourceManager() = default;
};
