#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/ZorResouceOperateCanceler.h"
#include "platform/foundation/Error.h"

// PLACEHOLDER: registry without records or archive: knows no URL, so every upload succeeds at once.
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

  private:
    ZorResourceManager() = default;
};
