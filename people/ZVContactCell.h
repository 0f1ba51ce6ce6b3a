#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

class UserRecommendServerModel;
class ZVAvatarView;
namespace ui {
class ImageView;
class Label;
class View;
}  // namespace ui

// The row of one user in a people list: avatar, nickname, sex, public ID,
// signature, follower and post counts, optionally the likes received and, on
// billboards, the place. Lists make it 68 points high (100 on the contacts
// screen); the row handles no taps itself. Main thread only.
class ZVContactCell : public ui::TableViewCell {
  public:
    static constexpr const char* kRelationshipNotification = "ZVContactCellUpdateRelationship";
    static constexpr double kAvatarSide = 50;
    static constexpr double kAvatarLeft = 12;
    static constexpr double kAvatarLeftWithPlace = 38;

    // The style is ignored; the row always uses the default one.
    explicit ZVContactCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});

    // No place, likes hidden.
    void updateCellByUserRecommendServerModel(
        const std::shared_ptr<UserRecommendServerModel>& model);
    // topIndex: the billboard place (1 upwards); 0 or less shows none.
    void updateCellByUserRecommendServerModel(
        const std::shared_ptr<UserRecommendServerModel>& model, long topIndex, bool showLikeCount);

    // Follows the shown user when the record's relationship is 0, else
    // unfollows; on success stores the new relationship (1 or 0) in the
    // record and posts kRelationshipNotification with the row as object and
    // "relationship" in the user info. Nothing happens on failure. No control
    // of the row calls it.
    void followAction();
    // "up_follow" for 0, "up_follow_d" for 1 and 2; other values keep it.
    void updateButtonRelationship();
    // The follow image the row would show; none until set.
    const std::optional<std::string>& followImageName() const { return followImageName_; }

    const std::shared_ptr<UserRecommendServerModel>& model() const { return model_; }
    std::optional<long long> uid() const { return uid_; }
    const std::shared_ptr<ZVAvatarView>& imageViewHead() const { return imageViewHead_; }
    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::ImageView>& imageViewSexIcon() const { return imageViewSexIcon_; }
    const std::shared_ptr<ui::Label>& labelId() const { return labelId_; }
    const std::shared_ptr<ui::Label>& labelSign() const { return labelSign_; }
    const std::shared_ptr<ui::Label>& labelFollower() const { return labelFollower_; }
    const std::shared_ptr<ui::ImageView>& imageViewLike() const { return imageViewLike_; }
    const std::shared_ptr<ui::Label>& labelLike() const { return labelLike_; }
    const std::shared_ptr<ui::Label>& labelTopIndex() const { return labelTopIndex_; }
    const std::shared_ptr<ui::ImageView>& imageViewTopIndex() const { return imageViewTopIndex_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<UserRecommendServerModel> model_;
    std::optional<long long> uid_;
    std::optional<std::string> followImageName_;
    bool placeShown_ = false;

    std::shared_ptr<ZVAvatarView> imageViewHead_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::ImageView> imageViewSexIcon_;
    std::shared_ptr<ui::Label> labelId_;
    std::shared_ptr<ui::Label> labelSign_;
    std::shared_ptr<ui::Label> labelFollower_;
    std::shared_ptr<ui::ImageView> imageViewLike_;
    std::shared_ptr<ui::Label> labelLike_;
    std::shared_ptr<ui::Label> labelTopIndex_;
    std::shared_ptr<ui::ImageView> imageViewTopIndex_;
    std::shared_ptr<ui::View> separator_;
};
