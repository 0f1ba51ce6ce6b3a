#pragma once

#include <memory>
#include <string>

#include "app/ZVExtension.h"
#include "platform/ui/TableViewCell.h"

class ZVMembershipCardView;
class ZVMembershipModel;

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// Told, on the main queue, that the renew button of an expired card was
// tapped. Card lists register under this name on the observer bus; cells
// broadcast, so a cell needs no pointer to its list.
class ZVMyMembershipCardCellDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVMyMembershipCardCellDelegate";
    virtual void onMembershipRenew(const std::shared_ptr<ZVMembershipModel>& membership) = 0;
};

// One membership card of the signed-in user: the card face with the days
// left; an expired card (status 2, whatever its end time) is greyed, says
// "已过期" and offers the renew button.
class ZVMyMembershipCardCell : public ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "MyMembershipCardCell";

    // The same for every row: a card two fifths as high as it is wide,
    // 13 points of margin above and below.
    static double getCellHeight();

    explicit ZVMyMembershipCardCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = kIdentifier);

    const std::shared_ptr<ZVMembershipModel>& membershipModel() const { return membershipModel_; }
    // Keeps the record and redraws the face.
    void setMembershipModel(std::shared_ptr<ZVMembershipModel> membership);

    static bool isExpired(const ZVMembershipModel& membership);

    // ---- Views (the face is rebuilt for every record; none before the first)
    const std::shared_ptr<ZVMembershipCardView>& viewCard() const { return viewCard_; }
    const std::shared_ptr<ui::ImageView>& backgroundCover() const { return backgroundCover_; }
    const std::shared_ptr<ui::View>& expireView() const { return expireView_; }
    const std::shared_ptr<ui::Label>& labelExpired() const { return labelExpired_; }
    const std::shared_ptr<ui::Button>& buttonRenew() const { return buttonRenew_; }

  private:
    void updateViews();
    void onRenew();

    std::shared_ptr<ZVMembershipModel> membershipModel_;
    std::shared_ptr<ZVMembershipCardView> viewCard_;
    std::shared_ptr<ui::ImageView> backgroundCover_;
    std::shared_ptr<ui::View> expireView_;
    std::shared_ptr<ui::Label> labelExpired_;
    std::shared_ptr<ui::Button> buttonRenew_;
};
