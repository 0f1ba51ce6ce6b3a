#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"

class ZVAvatarView;
class ZVPostModel;

namespace foundation {
struct Notification;
}

namespace ui {
class ImageView;
class Label;
class NavigationController;
}  // namespace ui

// Posted by a card: the cover or title (object: the post), the avatar,
// nickname or cover box ({"uid"}), the reward badge ({"rewardId"}).
inline constexpr const char* kOpenChannelViewController = "OpenChannelViewController";
inline constexpr const char* kSquareOpenUserHomeV = "SquareOpenUserHomeV";
inline constexpr const char* kOpenRewardDetailViewController = "OpenRewardDetailViewController";

// How a screen answers kOpenChannelViewController: pushes the post's channel
// page, which scrolls to and plays that post. Nothing without a channel id.
void pushChannelPageForPost(ui::NavigationController& nav,
                            const std::shared_ptr<ZVPostModel>& post);
// How a screen answers kSquareOpenUserHomeV: pushes the author's home page
// without the tab bar. Nothing without a "uid".
void pushUserHomeForCard(ui::NavigationController& nav,
                         const foundation::Notification& notification);

// A post's card in the square grid and a reward's entry grid: the square
// cover with the author's avatar on its lower edge, the nickname, the like
// (or vote) count and a one-line title, plus a money badge for reward posts.
// Taps post notifications for the screen holding the grid; a card never
// given a post shows a grey overlay and its taps post nothing.
class ZVSquareCell : public ui::CollectionViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "ZVSquareViewCell";

    explicit ZVSquareCell(const gfx::Rect& frame = {});

    void prepareForReuse() override;
    void layoutSubviews() override;

    void updateCellWithPostModel(const std::shared_ptr<ZVPostModel>& post);
    // In a reward detail: no badge, and the vote count in place of the likes.
    void updateCellWithPostModel(const std::shared_ptr<ZVPostModel>& post, bool isInRewardDetail);

    void openChannelAction();
    void openUserhomeAction();
    void openRewardDetailAction();

    // The card does not own its post.
    std::shared_ptr<ZVPostModel> postModel() const { return postModel_.lock(); }
    const std::shared_ptr<ui::View>& coverBox() const { return coverBox_; }
    const std::shared_ptr<ui::ImageView>& imageViewCover() const { return imageViewCover_; }
    const std::shared_ptr<ZVAvatarView>& imageViewAvatar() const { return imageViewAvatar_; }
    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelLikeCount() const { return labelLikeCount_; }
    const std::shared_ptr<ui::ImageView>& imageViewLikeIcon() const { return imageViewLikeIcon_; }
    const std::shared_ptr<ui::View>& viewUnload() const { return viewUnload_; }
    const std::shared_ptr<ui::View>& viewReward() const { return viewReward_; }
    const std::shared_ptr<ui::Label>& labelRewardMoney() const { return labelRewardMoney_; }
    const std::shared_ptr<ui::ImageView>& imageViewMoney() const { return imageViewMoney_; }

  private:
    void setupView();
    void onTap(const std::shared_ptr<ui::View>& view, void (ZVSquareCell::*action)());

    std::weak_ptr<ZVPostModel> postModel_;
    std::shared_ptr<ui::View> coverBox_;
    std::shared_ptr<ui::ImageView> coverLogo_;
    std::shared_ptr<ui::ImageView> imageViewCover_;
    std::shared_ptr<ui::View> avatarRing_;
    std::shared_ptr<ZVAvatarView> imageViewAvatar_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelLikeCount_;
    std::shared_ptr<ui::ImageView> imageViewLikeIcon_;
    std::shared_ptr<ui::View> viewUnload_;
    std::shared_ptr<ui::ImageView> unloadLogo_;
    std::shared_ptr<ui::View> viewReward_;
    std::shared_ptr<ui::Label> labelRewardMoney_;
    std::shared_ptr<ui::ImageView> imageViewMoney_;
};
