#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"

class ZVMembershipModel;

namespace ui {
class Label;
}

// The face of one membership card on a background image: the member's
// avatar, nickname and number at the top left, the remaining days at the top
// right, the owner's avatar and nickname at the bottom right. Built once from
// the membership; the content follows the card's bounds.
class ZVMembershipCardView : public ui::ImageView {
  public:
    ZVMembershipCardView(const std::string& backgroundImage,
                         const std::shared_ptr<ZVMembershipModel>& membership);

    // "%ld天": whole days from now to the end of the membership, plus one,
    // never below 0; empty without an end.
    static std::string remainingDaysText(const ZVMembershipModel& membership);

    const std::shared_ptr<ui::ImageView>& fromAvatar() const { return fromAvatar_; }
    const std::shared_ptr<ui::ImageView>& toAvatar() const { return toAvatar_; }
    const std::shared_ptr<ui::Label>& labelDays() const { return days_; }
    const std::shared_ptr<ui::Label>& labelNumber() const { return number_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::ImageView> fromAvatar_;
    std::shared_ptr<ui::Label> fromNickName_;
    std::shared_ptr<ui::Label> number_;
    std::shared_ptr<ui::Label> remaining_;
    std::shared_ptr<ui::Label> days_;
    std::shared_ptr<ui::ImageView> vip_;
    std::shared_ptr<ui::ImageView> toAvatar_;
    std::shared_ptr<ui::Label> toNickName_;
    std::shared_ptr<ui::ImageView> icon_;
};
