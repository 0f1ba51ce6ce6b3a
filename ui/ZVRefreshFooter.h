#pragma once

#include <memory>

#include "platform/ui/RefreshControl.h"

// The load-more footer of every paged list: nothing while idle, the app's
// loading loop while pulled and loading, no text in any state.
class ZVRefreshFooter : public ui::RefreshBackFooter {
  public:
    static std::shared_ptr<ZVRefreshFooter> footerWithRefreshingBlock(RefreshingBlock block) {
        return create<ZVRefreshFooter>(std::move(block));
    }

  protected:
    void prepare() override;
};
