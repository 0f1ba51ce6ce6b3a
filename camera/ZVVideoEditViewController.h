#pragma once

#include <memory>

#include "app/ZVBaseViewController.h"

class ZVRemix;

// PLACEHOLDER: the video editor: its title and the draft it edits only; no timeline, sound,
// titles or export.
class ZVVideoEditViewController : public ZVBaseViewController {
  public:
    explicit ZVVideoEditViewController(std::shared_ptr<ZVRemix> remix) : remix_(std::move(remix)) {
        setTitle("编辑视频");
    }
    const std::shared_ptr<ZVRemix>& remix() const { return remix_; }

  private:
    std::shared_ptr<ZVRemix> remix_;
};
