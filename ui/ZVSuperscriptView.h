#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A round red badge with a white count; counts from 100 on show "99".
// Screens hide it themselves for counts of 0 and below.
class ZVSuperscriptView : public ui::View {
  public:
    explicit ZVSuperscriptView(const gfx::Rect& frame);

    long showNum() const { return showNum_; }
    void setShowNum(long count);
    const std::shared_ptr<ui::Label>& labelNumber() const { return labelNumber_; }
    void setLabelNumber(std::shared_ptr<ui::Label> label) { labelNumber_ = std::move(label); }

  private:
    long showNum_ = 0;
    std::shared_ptr<ui::Label> labelNumber_;
};
