#pragma once

#include <memory>

#include "camera/ZVRemixItemView.h"
#include "platform/ui/Label.h"

// A sound effect's overlay: a dark pill reading "音效：" and the effect's
// name, with a delete button whose action the editor attaches. The view
// sizes itself to its labels: w1 + 40 + w2 + 55 by 40.
class ZVSoundItemView : public ZVRemixItemView {
  public:
    explicit ZVSoundItemView(const std::shared_ptr<ZVRemixItem>& item);

    const std::shared_ptr<ui::Button>& buttonDelete() const { return buttonDelete_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelName() const { return labelName_; }

  private:
    void setupView();

    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelName_;
    std::shared_ptr<ui::Button> buttonDelete_;
};
