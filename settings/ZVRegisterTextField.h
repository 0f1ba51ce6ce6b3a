#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The rounded white input row of the sign-up screens: an icon or a short
// label in front of the text field (the icon wins when both are given). A
// tap anywhere on the row starts editing.
class ZVRegisterTextField : public ui::View {
  public:
    ZVRegisterTextField(std::optional<std::string> iconName, std::optional<std::string> labelText);

    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    const std::optional<std::string>& iconName() const { return iconName_; }
    const std::optional<std::string>& labelText() const { return labelText_; }

    void clickAction();
    void layoutSubviews() override;

  private:
    std::optional<std::string> iconName_;
    std::optional<std::string> labelText_;
    std::shared_ptr<ui::View> leading_;
    std::shared_ptr<ui::TextField> textField_;
    bool tapAdded_ = false;
};
