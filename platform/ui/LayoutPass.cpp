#include "platform/ui/detail/LayoutPass.h"

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"

namespace ui::detail {

namespace {

struct Pass {
    bool done = false;
};

// The posted pass, if one is waiting. A run loop reset drops the task and
// with it the pass, so the next request posts a new one.
std::weak_ptr<Pass>& pendingPass() {
    static std::weak_ptr<Pass> p;
    return p;
}

}  // namespace

void scheduleLayoutPass() {
    if (auto p = pendingPass().lock(); p && !p->done) return;
    auto pass = std::make_shared<Pass>();
    pendingPass() = pass;
    foundation::RunLoop::main().post([pass] {
        for (auto& w : Window::allWindows()) w->layoutForDisplay();
        pass->done = true;
    });
}

}  // namespace ui::detail
