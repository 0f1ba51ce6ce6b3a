#pragma once

#include <memory>

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class ZVUserInfoSimpleModel;

// A nickname followed by the membership icon, sized to its content; the icon
// is a button a screen can attach an action to.
class ZVNickNameView : public ui::View {
  public:
    ZVNickNameView(const gfx::Color& textColor, const gfx::Font& font);

    void membershipIconAddTarget(ui::Control::Action action, unsigned events,
                                 const void* target = nullptr);
    void setNickNameTapGestureRecognizer(const std::shared_ptr<ui::GestureRecognizer>& recognizer);
    void updateWithUserInfoSimpleModel(const ZVUserInfoSimpleModel& model);

    const std::shared_ptr<ui::Label>& labelNickName() const { return labelNickName_; }
    const std::shared_ptr<ui::Button>& membershipIcon() const { return membershipIcon_; }

  private:
    void makeLabel();
    void makeIcon();

    std::shared_ptr<ui::Label> labelNickName_;
    std::shared_ptr<ui::Button> membershipIcon_;
};
