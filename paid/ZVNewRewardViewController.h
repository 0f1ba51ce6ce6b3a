#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextView.h"

class ZVMessageTextView;
namespace ui {
class Button;
class Label;
}  // namespace ui

// "发起悬赏": a title (1 to 20), a description (1 to 100) and a prize of 10,
// 50 or 100 yuan, published for the signed-in user and paid from Mibble on
// the server. Limits count UTF-16 units of the trimmed texts; the counters
// show the untrimmed lengths. A published reward opens its detail; a balance
// too low offers the recharge screen.
class ZVNewRewardViewController : public ZVBaseViewController,
                                  public ui::TextViewDelegate,
                                  public ui::AlertViewDelegate {
  public:
    static constexpr std::size_t kTitleLimit = 20;
    static constexpr std::size_t kDescLimit = 100;

    ZVNewRewardViewController();

    void viewDidLoad() override;

    void submitAction();
    void selectMoneyAction(ui::Button& button);
    void myRewardAction();
    void keyboardHide();
    void textViewDidChange(ui::TextView& textView) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    long long money() const { return money_; }
    // None before the view loads.
    const std::shared_ptr<ZVMessageTextView>& textViewTitle() const { return textViewTitle_; }
    const std::shared_ptr<ZVMessageTextView>& textViewDesc() const { return textViewDesc_; }
    const std::shared_ptr<ui::Label>& labelTitleCount() const { return labelTitleCount_; }
    const std::shared_ptr<ui::Label>& labelDescCount() const { return labelDescCount_; }
    // 10, 50 and 100, each tagged with its amount.
    const std::vector<std::shared_ptr<ui::Button>>& arrayButtonMoney() const {
        return arrayButtonMoney_;
    }
    const std::shared_ptr<ui::Button>& buttonSubmit() const { return buttonSubmit_; }

  private:
    std::shared_ptr<ui::Button> customButtonWithTag(long long amount);
    void published(long long rewardId);
    void publishFailed(long long code);

    long long money_ = 50;
    std::shared_ptr<ZVMessageTextView> textViewTitle_;
    std::shared_ptr<ZVMessageTextView> textViewDesc_;
    std::shared_ptr<ui::Label> labelTitleCount_;
    std::shared_ptr<ui::Label> labelDescCount_;
    std::vector<std::shared_ptr<ui::Button>> arrayButtonMoney_;
    std::shared_ptr<ui::Button> buttonSubmit_;
};
