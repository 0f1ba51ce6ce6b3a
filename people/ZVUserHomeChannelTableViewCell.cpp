/*
 * Lays out a user-home "频道" row under the title that ZVUserHomeRowCell provides: a round avatar, a
 * nickname, one line of text and a right arrow. updateCellWithPostModel fills these from a post. A
 * null post gives empty texts.
 */
#include "people/ZVUserHomeChannelTableViewCell.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVPostModel.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

namespace {
constexpr double kAvatar = 35;
constexpr const char* kEmptyVideoText = "更新了一条视频";
}  // namespace

ZVUserHomeChannelTableViewCell::ZVUserHomeChannelTableViewCell(ui::TableViewCellStyle,
                                                               std::string reuseIdentifier)
    : ZVUserHomeRowCell(std::move(reuseIdentifier), "频道") {
    // All positions come from the base row's width and the bottom of its title.
    const double width = rowWidth();
    const double top = titleBottom() + 8;
    imageViewAvatar_ = std::make_shared<ui::ImageView>(gfx::Rect{kMargin, top, kAvatar, kAvatar});
    imageViewAvatar_->setImage(gfx::Image::named("userhead_default"));
    imageViewAvatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageViewAvatar_->setClipsToBounds(true);
    imageViewAvatar_->layer()->setCornerRadius(kAvatar / 2);
    contentView()->addSubview(imageViewAvatar_);

    const double textLeft = kMargin + kAvatar + 10;
    // Leaves 40 points on the right for the arrow.
    const double textWidth = width - textLeft - 40;
    labelNickname_ = std::make_shared<ui::Label>(gfx::Rect{textLeft, top, textWidth, 14});
    labelNickname_->setFont(gfx::Font::systemFont(11));
    labelNickname_->setTextColor(colorWithHexColorString("191919", 1));
    contentView()->addSubview(labelNickname_);

    labelSign_ = std::make_shared<ui::Label>(gfx::Rect{textLeft, top + 17, textWidth, 18});
    labelSign_->setFont(gfx::Font::systemFont(14));
    labelSign_->setTextColor(colorWithHexColorString("A0A0A0", 1));
    contentView()->addSubview(labelSign_);

    auto arrow = gfx::Image::named("nav_arrow_right");
    // An 8×14 fallback keeps a frame when the arrow image is missing. The arrow is centred on the
    // avatar's height.
    const gfx::Size size = arrow ? arrow->size() : gfx::Size{8, 14};
    buttonNext_ = std::make_shared<ui::ImageView>(gfx::Rect{
        width - kMargin - size.width, top + (kAvatar - size.height) / 2, size.width, size.height});
    buttonNext_->setImage(arrow);
    // Touches pass through the arrow to the row.
    buttonNext_->setUserInteractionEnabled(false);
    contentView()->addSubview(buttonNext_);
}

void ZVUserHomeChannelTableViewCell::updateCellWithPostModel(
    const std::shared_ptr<ZVPostModel>& post) {
    const auto& user = post ? post->userInfoSimple : nullptr;
    // Clears the image first so a reused cell does not show the previous avatar. No placeholder is
    // passed for the load.
    imageViewAvatar_->setImage(nullptr);
    zor_setImageWithURL(imageViewAvatar_, user ? user->avatarUrl.value_or("") : "", nullptr, 0,
                        nullptr);
    labelNickname_->setText(user ? user->nickName.value_or("") : "");
    std::string line;
    // A post with an id shows its content in quotes, or kEmptyVideoText when the content is empty.
    // A post without an id shows its raw content.
    if (post && post->postId) {
        const std::string content = post->content.value_or("");
        line = content.empty() ? kEmptyVideoText : "“" + content + "”";
    } else if (post) {
        line = post->content.value_or("");
    }
    labelSign_->setText(line);
}
