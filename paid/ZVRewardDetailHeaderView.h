#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"

class ZVAvatarView;
class ZVRewardModel;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The reward detail's header: a white card on grey with the prize, the
// title, the description, the publisher, the end time and the entry count,
// and the join button under it. Without a record (or an ended reward) it
// shows the ended look: grey corner, "结束时间：已结束", a disabled "已结束".
class ZVRewardDetailHeaderView : public ui::CollectionReusableView {
  public:
    static constexpr const char* kReuseIdentifier = "header";

    explicit ZVRewardDetailHeaderView(const gfx::Rect& frame = {});

    void prepareForReuse() override;
    void layoutSubviews() override;
    void updateViewWithRewardModel(const std::shared_ptr<ZVRewardModel>& model);
    // The measured title and description, plus 200.
    static double getHeight(const std::shared_ptr<ZVRewardModel>& model);

    const std::shared_ptr<ui::View>& viewReward() const { return viewReward_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelDesc() const { return labelDesc_; }
    const std::shared_ptr<ui::Label>& labelMoney() const { return labelMoney_; }
    const std::shared_ptr<ui::Label>& labelUnit() const { return labelUnit_; }
    const std::shared_ptr<ui::Label>& labelNickName() const { return labelNickName_; }
    const std::shared_ptr<ui::Label>& labelEndTime() const { return labelEndTime_; }
    const std::shared_ptr<ui::Label>& labelPostCount() const { return labelPostCount_; }
    const std::shared_ptr<ZVAvatarView>& imageViewAvatar() const { return imageViewAvatar_; }
    const std::shared_ptr<ui::ImageView>& imageViewRewardIcon() const {
        return imageViewRewardIcon_;
    }
    const std::shared_ptr<ui::Button>& buttonJoin() const { return buttonJoin_; }

  private:
    std::shared_ptr<ui::View> viewReward_;
    std::shared_ptr<ui::ImageView> imageViewRewardIcon_;
    std::shared_ptr<ui::Label> labelMoney_;
    std::shared_ptr<ui::Label> labelUnit_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelDesc_;
    std::shared_ptr<ui::View> rule_;
    std::shared_ptr<ZVAvatarView> imageViewAvatar_;
    std::shared_ptr<ui::Label> labelNickName_;
    std::shared_ptr<ui::ImageView> imageViewTime_;
    std::shared_ptr<ui::Label> labelEndTime_;
    std::shared_ptr<ui::ImageView> imageViewPeople_;
    std::shared_ptr<ui::Label> labelPostCount_;
    std::shared_ptr<ui::Button> buttonJoin_;
};
