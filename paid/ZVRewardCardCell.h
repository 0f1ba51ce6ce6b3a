#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class ZVRewardModel;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The reward card that both reward lists show, one per 147-point row: a
// white card 10 in from the row's top and sides with the corner image, the
// prize and its unit, the title, a hairline, the end time with its clock and
// the entry count with its people mark. A row places what differs.
class ZVRewardCardCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "cell";
    static constexpr double kRowHeight = 147;
    static constexpr double kHairlineY = 83;

    ZVRewardCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    // The card's texts and corner; rows fill the rest.
    virtual void updateCellWithRewardModel(const std::shared_ptr<ZVRewardModel>& model);
    void layoutSubviews() override;

    const std::shared_ptr<ui::View>& viewCard() const { return card_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelMoney() const { return labelMoney_; }
    const std::shared_ptr<ui::Label>& labelUnit() const { return labelUnit_; }
    const std::shared_ptr<ui::Label>& labelEndTime() const { return labelEndTime_; }
    const std::shared_ptr<ui::Label>& labelPostCount() const { return labelPostCount_; }
    const std::shared_ptr<ui::ImageView>& imageViewRewardIcon() const {
        return imageViewRewardIcon_;
    }
    const std::shared_ptr<ui::ImageView>& imageViewTime() const { return imageViewTime_; }
    const std::shared_ptr<ui::ImageView>& imageViewPeople() const { return imageViewPeople_; }

  protected:
    // Places the row's own parts on the card, whose size is final by then.
    virtual void layoutRow() = 0;
    // The card's shared parts; the clock, people mark and their labels are
    // sized here and placed by the row.
    void layoutCard();

  private:
    std::shared_ptr<ui::View> card_;
    std::shared_ptr<ui::ImageView> imageViewRewardIcon_;
    std::shared_ptr<ui::Label> labelMoney_;
    std::shared_ptr<ui::Label> labelUnit_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::View> hairline_;
    std::shared_ptr<ui::ImageView> imageViewTime_;
    std::shared_ptr<ui::Label> labelEndTime_;
    std::shared_ptr<ui::ImageView> imageViewPeople_;
    std::shared_ptr<ui::Label> labelPostCount_;
};
