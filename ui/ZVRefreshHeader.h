#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/RefreshControl.h"

// The pull-to-refresh header of every paged list: the app's loading frames
// instead of text. Idle follows the pull through frames -2…25; pulling and
// refreshing loop frames 27…37.
class ZVRefreshHeader : public ui::RefreshHeader {
  public:
    static std::shared_ptr<ZVRefreshHeader> headerWithRefreshingBlock(RefreshingBlock block) {
        return create<ZVRefreshHeader>(std::move(block));
    }

    // "loading_0000%zd" below 10, "loading_000%zd" from 10 on.
    static std::string frameName(long n);
    static std::vector<gfx::ImagePtr> idleFrames();
    static std::vector<gfx::ImagePtr> refreshingFrames();

  protected:
    void prepare() override;
};
