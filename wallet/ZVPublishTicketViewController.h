#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ZVBaseViewController.h"

namespace ui {
class Button;
}

// Hands out hello tickets ("聊天券") to followers: one of 5, 10, 20 or 30
// (10 at first, the chosen one bordered), sent by "发送  " through the
// messaging core. Success returns to the opener; a refusal keeps the screen
// and the choice so the user can send again.
class ZVPublishTicketViewController : public ZVBaseViewController {
  public:
    static constexpr std::int64_t kCounts[] = {5, 10, 20, 30};

    ZVPublishTicketViewController();

    void viewDidLoad() override;

    void buttonTicketCountAction(ui::Button& button);
    void publishAction();

    std::int64_t ticketCount() const { return ticketCount_; }
    // In the order 5, 10, 20, 30; each button's tag is its count.
    const std::vector<std::shared_ptr<ui::Button>>& arrayButtonTicketCount() const {
        return arrayButtonTicketCount_;
    }

  private:
    std::int64_t ticketCount_ = 10;
    std::vector<std::shared_ptr<ui::Button>> arrayButtonTicketCount_;
};
