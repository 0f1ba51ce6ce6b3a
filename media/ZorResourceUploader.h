#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/ZorResouceOperateCanceler.h"
#include "platform/foundation/Error.h"

// Kinds of media resources: 1 picture, 2 voice, 3 video.
using ZorResourceType = long long;

// PLACEHOLDER: uploads under the content's MD5 to the image or video bucket; no urlForLocalPath.
class ZorResourceUploader {
  public:
    static ZorResourceUploader& sharedInstance();

    // Uploads a local file: pictures to the image bucket, voice and video to
    // the video bucket. "文件不存在" or "资源类型错误" (code -2) at once;
    // otherwise success(URL, path) or failure(error) from the storage
    // client's thread.
    std::shared_ptr<ZorResouceOperateCanceler> upload(
        const std::string& path, ZorResourceType type,
        std::function<void(std::string url, std::string path)> success,
        std::function<void(const foundation::Error&)> failure,
        std::function<void(std::string path, float fraction)> progressCallback);

  private:
    ZorResourceUploader();
    struct Storage;
    std::shared_ptr<Storage> storage_;
};
