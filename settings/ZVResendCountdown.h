#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"

namespace foundation {
class Timer;
}
namespace ui {
class Button;
}

// The resend button of the SMS-code screens and the seconds before a new
// code may be asked for. Counting: the button is disabled and shows "%ld秒",
// one second less each second on the main run loop, until it is idle at 0.
// Idle: the button is enabled and shows " 重发 ". Stopping or going idle
// leaves the count where it is. Main thread only.
class ZVResendCountdown {
  public:
    static constexpr long kSeconds = 60;
    static constexpr const char* kResendTitle = " 重发 ";

    // Title colours and, where given, backgrounds of the two states.
    struct Looks {
        gfx::Color countingTitle;
        gfx::Color idleTitle;
        std::optional<gfx::Color> countingBackground;
        std::optional<gfx::Color> idleBackground;
    };

    explicit ZVResendCountdown(Looks looks) : looks_(looks) {}
    ~ZVResendCountdown();
    ZVResendCountdown(const ZVResendCountdown&) = delete;
    ZVResendCountdown& operator=(const ZVResendCountdown&) = delete;

    // The button it drives, once the screen has made it; idle to begin with.
    void setButton(std::shared_ptr<ui::Button> button);

    long seconds() const { return seconds_; }
    void setSeconds(long seconds) { seconds_ = seconds; }
    bool isCounting() const { return timer_ != nullptr; }

    // Counts from 60 when the count is below 1, else on from it; the first
    // second goes at once, so a fresh count shows 59.
    void start();
    void showIdle();
    void stop();

  private:
    void tick();
    void setTitle(const std::string& title);

    Looks looks_;
    long seconds_ = 0;
    std::shared_ptr<ui::Button> button_;
    std::shared_ptr<foundation::Timer> timer_;
};
