#pragma once

#include <atomic>
#include <memory>

#include "platform/foundation/RunLoop.h"

namespace zvtest {

// Something a callback holds, as a screen waiting for its answer is held:
// notes when its last holder let it go, and whether that was on the main
// thread.
class ReleaseProbe {
  public:
    struct State {
        std::atomic<bool> released{false};
        std::atomic<bool> onMain{false};
    };
    explicit ReleaseProbe(std::shared_ptr<State> state) : state_(std::move(state)) {}
    ~ReleaseProbe() {
        state_->onMain = foundation::RunLoop::main().isCurrentThread();
        state_->released = true;
    }
    ReleaseProbe(const ReleaseProbe&) = delete;
    ReleaseProbe& operator=(const ReleaseProbe&) = delete;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace zvtest
