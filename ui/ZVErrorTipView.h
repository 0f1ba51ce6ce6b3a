#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A full-screen blurred overlay with a white card: a warning icon and a
// message, "网络有点问题" unless given another. A tap removes it.
class ZVErrorTipView : public ui::View {
  public:
    static constexpr const char* kDefaultMessage = "网络有点问题";

    ZVErrorTipView();

    // An absent or empty text shows the default message.
    void show(const std::optional<std::string>& text, ui::View& view);
    void showinView(ui::View& view);
    void onClick();

    const std::shared_ptr<ui::View>& viewSpace() const { return viewSpace_; }
    const std::shared_ptr<ui::ImageView>& warningIcon() const { return warningIcon_; }
    const std::shared_ptr<ui::Label>& labelText() const { return labelText_; }

  private:
    void initViews();

    std::shared_ptr<ui::View> viewSpace_;
    std::shared_ptr<ui::ImageView> warningIcon_;
    std::shared_ptr<ui::Label> labelText_;
};
