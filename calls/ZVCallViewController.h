#pragma once

#include <memory>

#include "app/ZVBaseViewController.h"
#include "calls/ZVCallViewControllerDelegate.h"

class ZVMessage;

// PLACEHOLDER: the simulated call screen: its title, call message, direction, delegate and the
// opening class method only; no ringing, playback, gifts or sharing.
class ZVCallViewController : public ZVBaseViewController {
  public:
    ZVCallViewController(std::shared_ptr<ZVMessage> message, bool isCallIn,
                         std::weak_ptr<ZVCallViewControllerDelegate> delegate);
    // Opens the call for the message through "OpenCall"; a voice message
    // without its local file shows "出错：电话文件不存在!" instead.
    static void showVoiceCall(const std::shared_ptr<ZVMessage>& message, bool isCallIn,
                              const std::shared_ptr<ZVCallViewControllerDelegate>& delegate,
                              bool needPreCall);
    const std::shared_ptr<ZVMessage>& message() const { return message_; }
    bool isCallIn() const { return isCallIn_; }
    std::shared_ptr<ZVCallViewControllerDelegate> delegate() const { return delegate_.lock(); }

  private:
    std::shared_ptr<ZVMessage> message_;
    bool isCallIn_ = false;
    std::weak_ptr<ZVCallViewControllerDelegate> delegate_;
};
