#pragma once

#include <memory>
#include <string>

#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Label;
}

// "意见反馈": a text box for an opinion of at most 500 UTF-16 units and a
// "提交" button that sends it to the feedback service. The exact text
// "qmtrax" opens the testers' debug settings instead of being sent.
class FeedbackViewController : public ui::ViewController, public ui::TextViewDelegate {
  public:
    static constexpr std::size_t kMaxLength = 500;
    static constexpr const char* kDebugAccessText = "qmtrax";
    static constexpr double kTextBoxHeight = 250;
    static constexpr double kThanksSeconds = 2;

    FeedbackViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void initNavigationItem();
    void commit();
    void updateCharCount();
    void back();

    bool isCommiting() const { return isCommiting_; }
    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Label>& labelCharCount() const { return labelCharCount_; }

    void textViewDidChange(ui::TextView& textView) override;

  private:
    void placeCharCount();

    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> labelCharCount_;
    bool isCommiting_ = false;
};
