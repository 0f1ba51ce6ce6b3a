#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "ui/QJUITextField.h"

// A rounded input box: an icon square on the left, a text field on the right.
class ZVTextFieldView : public ui::View {
  public:
    ZVTextFieldView(const gfx::Rect& frame, gfx::ImagePtr image);

    const std::shared_ptr<QJUITextField>& textField() const { return textField_; }

  private:
    std::shared_ptr<QJUITextField> textField_;
};
