#pragma once

#include <memory>

#include "app/ZVBaseViewController.h"
#include "calls/ZVCallViewControllerDelegate.h"

class ZVMessage;

// PLACEHOLDER: the simulated call screen: its title, call message, direction and delegate only;
// no ringing, playback, gifts or sharing.
class ZVCallViewController : public ZVBaseViewController {
  public:
    ZVCallViewController(std::shared_ptr<ZVMessage> message, bool isCallIn,
                         std::weak_ptr<ZVCallViewControllerDelegate> delegate);
    const std::shared_ptr<ZVMessage>& message() const { return message_; }
    bool isCallIn() const { return isCallIn_; }
    std::shared_ptr<ZVCallViewControllerDelegate> delegate() const { return delegate_.lock(); }

  private:
    std::shared_ptr<ZVMessage> message_;
    bool isCallIn_ = false;
    std::weak_ptr<ZVCallViewControllerDelegate> delegate_;
};
