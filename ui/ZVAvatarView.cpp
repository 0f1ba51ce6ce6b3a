/*
 * A fixed-size round avatar: its image view is clipped to a circle of half the side. An update
 * picks the thumbnail matching the side, loads it over a placeholder, and shows or hides the VIP
 * badge.
 */
#include "ui/ZVAvatarView.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVHelp.h"
#include "media/UIImageView+ZorCache.h"

ZVAvatarView::ZVAvatarView(double size)
    : ui::View(gfx::Rect{0, 0, size, size}),
      imageViewAvatar_(std::make_shared<ui::ImageView>(gfx::Rect{0, 0, size, size})),
      size_(size) {
    imageViewAvatar_->setClipsToBounds(true);
    imageViewAvatar_->layer()->setCornerRadius(size / 2);
    addSubview(imageViewAvatar_);
}

std::optional<std::string> ZVAvatarView::thumbnailUrl(const std::optional<std::string>& url,
                                                      double size) {
    // Each threshold is half the thumbnail's side. For example, a 60-point avatar asks for the 150
    // thumbnail, and a 200-point avatar asks for the address itself.
    if (size <= 40) return ZVHelp::imageUrl80_80(url);
    if (size <= 75) return ZVHelp::imageUrl150_150(url);
    if (size <= 150) return ZVHelp::imageUrl300_300(url);
    return url;
}

void ZVAvatarView::updateWithUserInfoSimpleModel(const ZVUserInfoSimpleModel& model) {
    const auto url = thumbnailUrl(model.avatarUrl, size_);
    // An empty or failing address keeps the placeholder.
    zor_setImageWithURLKeepingPlaceholder(imageViewAvatar_, url.value_or(""),
                                          gfx::Image::named("headpic_defult"));

    // The badge is hidden, not removed, so a later VIP update reuses it.
    if (!model.isVip) {
        if (imageViewVip_) imageViewVip_->setHidden(true);
        return;
    }
    // The badge is made once and placed using size_ at that moment; setSize afterwards does not
    // move it.
    if (!imageViewVip_) {
        auto vip = gfx::Image::named("vip");
        const gfx::Size s = vip ? vip->size() : gfx::Size{};
        // Bottom and right edges on the avatar's.
        imageViewVip_ = std::make_shared<ui::ImageView>(
            gfx::Rect{size_ - s.width, size_ - s.height, s.width, s.height});
        imageViewVip_->setImage(vip);
        addSubview(imageViewVip_);
    }
    imageViewVip_->setHidden(false);
}
