/*
 * Adds the publisher's avatar and nickname to the reward card for the list. The update fills them
 * from the model's publisher, or from an empty user when the model or its publisher is missing. It
 * then runs the card's own update, whose layout in turn calls layoutRow.
 */
#include "paid/ZVRewardCell.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "paid/ZVRewardCardParts.h"
#include "paid/ZVRewardModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"

namespace {
constexpr double kAvatar = 35;
}  // namespace

ZVRewardCell::ZVRewardCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ZVRewardCardCell(style, std::move(reuseIdentifier)) {
    imageViewAvatar_ = std::make_shared<ZVAvatarView>(kAvatar);
    labelNickName_ = std::make_shared<ui::Label>();
    labelNickName_->setFont(gfx::Font::systemFont(11));
    labelNickName_->setTextColor(colorWithHexColorString("434343", 1));
    viewCard()->addSubview(imageViewAvatar_);
    viewCard()->addSubview(labelNickName_);
}

void ZVRewardCell::updateCellWithRewardModel(const std::shared_ptr<ZVRewardModel>& model) {
    const ZVUserInfoSimpleModel nobody;
    const auto& publisher = model && model->userInfoSimple ? *model->userInfoSimple : nobody;
    labelNickName_->setText(publisher.nickName.value_or(""));
    imageViewAvatar_->updateWithUserInfoSimpleModel(publisher);
    ZVRewardCardCell::updateCellWithRewardModel(model);
}

void ZVRewardCell::layoutRow() {
    // The publisher block starts 10 below the hairline's bottom (83 + 0.5 + 10 = 93.5), and the
    // entry count is kept at least 50 wide.
    layoutRewardPublisher({*imageViewAvatar_, *labelNickName_, *imageViewTime(), *labelEndTime(),
                           *imageViewPeople(), *labelPostCount()},
                          viewCard()->bounds().width(), kHairlineY + 0.5 + 10, 50);
}
