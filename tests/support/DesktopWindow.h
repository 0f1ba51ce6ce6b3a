#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/WindowHost.h"

namespace zvtest {

// For the lifetime of the object the desktop window opens without a desktop
// (SDL's dummy video driver) and the main run loop reads the given clock (the
// system clock, as the app runs); the driver setting and the clock in place
// before come back.
class DesktopWindow {
  public:
    explicit DesktopWindow(
        std::shared_ptr<foundation::Clock> clock = std::make_shared<foundation::SystemClock>())
        : clock_(foundation::RunLoop::main().clock()) {
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) driver_ = driver;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        foundation::RunLoop::main().setClock(std::move(clock));
    }
    ~DesktopWindow() {
        foundation::RunLoop::main().setClock(clock_);
        if (driver_)
            setenv("SDL_VIDEODRIVER", driver_->c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

  private:
    std::shared_ptr<foundation::Clock> clock_;
    std::optional<std::string> driver_;
};

// Shows the desktop window on the test's manual clock, one frame at a time:
// each presented frame moves the clock a frame on before `watch` sees it.
// While nothing moves the window draws nothing, and so the clock would stand
// still: a post now and then wakes the loop for another frame.
inline std::optional<int> showInWindowFrameByFrame(foundation::ManualClock& clock,
                                                   const host::HostOptions& options,
                                                   const host::FrameWatch& watch) {
    constexpr double kFrameTime = 1.0 / 60;
    auto& loop = foundation::RunLoop::main();
    DesktopWindow desktop(loop.clock());
    std::atomic<bool> showing{true};
    std::thread waker([&] {
        while (showing) {
            loop.post([] {});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto status = host::showInWindow(options, [&](const host::PresentedFrame& f) {
        clock.set(f.time + kFrameTime);
        return watch(f);
    });
    showing = false;
    waker.join();
    return status;
}

}  // namespace zvtest
