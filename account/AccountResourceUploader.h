#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/ZorResouceOperateCanceler.h"
#include "platform/foundation/Error.h"

// Puts a new avatar into the avatar bucket of the object storage and names
// the public URL it is served under. The storage client completes on its own
// thread; callers move to the main queue themselves.
class AccountResourceUploader {
  public:
    static AccountResourceUploader& sharedInstance();

    // Stores the bytes under key as "application/octet-stream"; success
    // receives "http://<avatar host>/<key>?t=<milliseconds now>", failure the
    // storage client's error unchanged.
    void upload(std::string data, std::string key, std::function<void(std::string url)> success,
                std::function<void(const foundation::Error&)> failure);

  private:
    AccountResourceUploader();
    struct Storage;
    std::shared_ptr<Storage> storage_;
};
