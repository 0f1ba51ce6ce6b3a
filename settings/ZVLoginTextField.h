#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

// One row of the login screen: an icon, a white text field and a divider
// line along the bottom. A tap anywhere on the row starts editing.
class ZVLoginTextField : public ui::View {
  public:
    explicit ZVLoginTextField(std::string iconName);

    const std::string& iconName() const { return iconName_; }
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    // Drawn in the row's muted grey.
    void setPlaceHolder(const std::string& placeholder);

    void clickAction();
    void layoutSubviews() override;

  private:
    void build();

    std::string iconName_;
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<ui::View> divider_;
    bool built_ = false;
};
