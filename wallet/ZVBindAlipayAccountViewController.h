#pragma once

#include <memory>

#include "app/ZVBaseViewController.h"

class ZVInputView;

// First step of binding the Alipay account that withdrawals go to
// ("绑定支付宝"): the account and the holder's name, filled with the ones
// already bound. "下一步  " goes on to the SMS-code step, which on success
// returns to whichever screen pushed this one.
class ZVBindAlipayAccountViewController : public ZVBaseViewController {
  public:
    ZVBindAlipayAccountViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void nextAction();

    // Seconds of the code countdown the SMS-code step handed back on its way
    // out; the next SMS-code step asks for no code while it is above 0.
    long resendInterval() const { return resendInterval_; }
    void setResendInterval(long seconds) { resendInterval_ = seconds; }

    const std::shared_ptr<ZVInputView>& viewAccount() const { return viewAccount_; }
    const std::shared_ptr<ZVInputView>& viewName() const { return viewName_; }

  private:
    void queryBoundAccount();

    std::shared_ptr<ZVInputView> viewAccount_;
    std::shared_ptr<ZVInputView> viewName_;
    long resendInterval_ = 0;
};
