#pragma once

#include <memory>
#include <string>

#include "camera/ZVRemixItem.h"

// A camera clip (type 10).
class ZVVideoItem : public ZVMediaItem {
  public:
    ZVVideoItem() { setType(ZVRemixItemTypeVideo); }

    // None when the file has no video track; otherwise the range is that of
    // its first video track.
    static std::shared_ptr<ZVVideoItem> initWithURL(const std::string& path);

    const std::string& fileURL() const { return fileURL_; }

    // Removes the clip's file; a missing file or an error is ignored.
    void clearFiles();

  private:
    std::string fileURL_;
};
