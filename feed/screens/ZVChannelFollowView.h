#pragma once

#include <memory>
#include <optional>

#include "platform/ui/View.h"

class ZVChannelModel;

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// What the follow bar asks of its owner, the channel page.
class ZVChannelFollowViewDelegate {
  public:
    virtual ~ZVChannelFollowViewDelegate() = default;
    // Every tap on the follow button while it is enabled.
    virtual void onFollow() = 0;
    virtual void onAvatarClick(std::optional<long long> uid) = 0;
};

// The 64-point strip over another user's channel while the viewer does not
// follow its owner: the owner's avatar, nickname and a follow button. The
// button turns to "followed" at the tap, before any server answer, and stays
// so; the view sends no request itself.
class ZVChannelFollowView : public ui::View {
  public:
    explicit ZVChannelFollowView(const gfx::Rect& frame);
    static std::shared_ptr<ZVChannelFollowView> initWithFrame(const gfx::Rect& frame);

    std::shared_ptr<ZVChannelFollowViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVChannelFollowViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<ZVChannelModel>& channelModel() const { return channelModel_; }
    void setChannelModel(const std::shared_ptr<ZVChannelModel>& channel);

    void onFollow();
    void onUserAvatarClick();

    const std::shared_ptr<ui::ImageView>& imageViewAvatar() const { return imageViewAvatar_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Button>& btnFollow() const { return btnFollow_; }

    void layoutSubviews() override;

  private:
    void initViews();
    void updateViews();

    std::weak_ptr<ZVChannelFollowViewDelegate> delegate_;
    std::shared_ptr<ZVChannelModel> channelModel_;
    std::shared_ptr<ui::ImageView> imageViewAvatar_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Button> btnFollow_;
};
