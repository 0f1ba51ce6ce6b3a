#pragma once

#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"

namespace ui {
class Button;
class Control;
class Label;
}  // namespace ui

// A telephone keypad: twelve keys, the number typed so far and a delete
// button. No screen opens it and its "随机" and "拨号" buttons do nothing: it
// only collects and edits a number. Main thread.
class ZVDialViewController : public ZVBaseViewController {
  public:
    // Tags of the "*" and "#" keys; the digits carry their own value.
    static constexpr long kTagStar = 10, kTagHash = 12;

    ZVDialViewController();

    const std::string& dialNumber() const { return dialNumber_; }
    // Shows the number; the delete button only while it has a character.
    void setDialNumber(std::string number);
    const std::shared_ptr<ui::Button>& buttonDelete() const { return buttonDelete_; }
    const std::shared_ptr<ui::Label>& labelNumber() const { return labelNumber_; }

    void viewDidLoad() override;

    void dialAction(ui::Control& key);
    void deleteAction();
    void randomAction() {}
    void callAction() {}

  private:
    void setupView();

    std::string dialNumber_;
    std::shared_ptr<ui::Button> buttonDelete_;
    std::shared_ptr<ui::Label> labelNumber_;
};
