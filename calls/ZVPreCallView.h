#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "ui/ZVMessageRespondDelegate.h"

class ZVMessage;

// PLACEHOLDER: the pre-call overlay: its place, tag and one-second countdown timer only; no
// spinning image, and the countdown never opens the call screen.
class ZVPreCallView : public ui::View {
  public:
    static constexpr int kTag = 10241;
    static constexpr double kWidth = 70, kHeight = 210;

    // Made near the bottom right corner of the view and added to it, hidden until shown.
    static std::shared_ptr<ZVPreCallView> initInView(
        const std::shared_ptr<ui::View>& view, std::shared_ptr<ZVMessage> message, bool isCallIn,
        std::weak_ptr<ZVMessageRespondDelegate> delegate);
    ~ZVPreCallView() override;

    void show();
    const std::shared_ptr<ZVMessage>& message() const { return message_; }
    bool isCallIn() const { return isCallIn_; }
    int ticks() const { return ticks_; }

    explicit ZVPreCallView(const gfx::Rect& frame) : ui::View(frame) {}

  private:
    std::shared_ptr<ZVMessage> message_;
    bool isCallIn_ = false;
    std::weak_ptr<ZVMessageRespondDelegate> delegate_;
    std::shared_ptr<foundation::Timer> timer_;
    int ticks_ = 0;
};
