#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Label;
class TextField;
}  // namespace ui

// One input row: a grey title on the left, a text field filling the rest, a
// hairline along the bottom, white behind. A tap anywhere on the row starts
// editing the field.
class ZVInputView : public ui::View {
  public:
    explicit ZVInputView(const gfx::Rect& frame = {});

    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }

    void tapView();
    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::TextField> textField_;
    bool tapAdded_ = false;
};
