#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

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

}  // namespace zvtest
