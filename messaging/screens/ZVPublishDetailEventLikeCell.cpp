#include "messaging/screens/ZVPublishDetailEventLikeCell.h"

#include "app/ZVExtensionCenter.h"
#include "media/UIImageView+ZorCache.h"
#include "messaging/ZVEventRecords.h"
#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "platform/kits/imagecache/ImageManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kRankWidth = 47;
constexpr double kAvatarSide = 35;

std::shared_ptr<ui::Label> label(double size, const char* hex, const std::string& text) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(gfx::Font::systemFont(size));
    if (hex) l->setTextColor(colorWithHexColorString(hex, 1));
    l->setText(text);
    return l;
}

}  // namespace

ZVPublishDetailEventLikeCell::ZVPublishDetailEventLikeCell(ui::TableViewCellStyle,
                                                           std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      labelRank_(label(12, "7e7e7e", "0")),
      imageViewRank_(std::make_shared<ui::ImageView>(gfx::Image::named("event_details_rank_1"))),
      imageViewHead_(std::make_shared<ui::ImageView>()),
      labelNickName_(label(12, nullptr, "")),
      labelUnit_(label(11, "7e7e7e", "个赞")),
      labelLikeCount_(label(27, "fff000", "0")),
      separator_(std::make_shared<ui::View>()) {
    labelRank_->setTextAlignment(gfx::TextAlignment::Center);
    imageViewHead_->layer()->setCornerRadius(kAvatarSide / 2);
    imageViewHead_->setClipsToBounds(true);
    imageViewHead_->setContentMode(ui::ContentMode::ScaleAspectFill);
    separator_->setBackgroundColor(colorWithHexColorString("d9d9d9", 1));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             labelRank_, imageViewRank_, imageViewHead_, labelNickName_, labelUnit_,
             labelLikeCount_, separator_})
        contentView()->addSubview(v);
    for (const auto& v :
         std::initializer_list<std::shared_ptr<ui::View>>{imageViewHead_, labelNickName_}) {
        v->setUserInteractionEnabled(true);
        v->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            [this](ui::GestureRecognizer&) { onUserAvatarClick(); }));
    }
    prepareForReuse();
    setBackgroundColor(gfx::Color::whiteColor());
}

void ZVPublishDetailEventLikeCell::updateCellByModel(
    const std::shared_ptr<ZVEventLikeTopModel>& model, const ui::IndexPath& indexPath) {
    model_ = model;
    const long place = indexPath.row + 1;
    labelRank_->setText(std::to_string(place));
    const bool badge = indexPath.row < 3;
    if (badge)
        imageViewRank_->setImage(gfx::Image::named("event_details_rank_" + std::to_string(place)));
    imageViewRank_->setHidden(!badge);
    labelRank_->setHidden(badge);
    zor_setImageWithURL(imageViewHead_, model && model->avatarUrl ? *model->avatarUrl : "",
                        gfx::Image::named("headpic_default"), kits::kImageRetryFailed, nullptr);
    labelNickName_->setText(model && model->nickName ? *model->nickName : "");
    labelLikeCount_->setText(model && model->count ? std::to_string(*model->count) : "");
    setNeedsLayout();
}

void ZVPublishDetailEventLikeCell::onUserAvatarClick() {
    auto model = model_.lock();
    const std::optional<long long> uid = model ? model->uid : std::nullopt;
    zvbus::broadcast<ZVConversationMessageDelegate>(
        [&](ZVConversationMessageDelegate& d) { d.OnMessageAvatarClick(uid); });
}

void ZVPublishDetailEventLikeCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    const double midY = b.height() / 2;
    labelRank_->setFrame({0, midY - 6, kRankWidth, 12});
    const gfx::Size badge =
        imageViewRank_->image() ? imageViewRank_->image()->size() : gfx::Size{0, 0};
    imageViewRank_->setFrame({12, midY - badge.height / 2, badge.width, badge.height});
    imageViewHead_->setFrame({kRankWidth, midY - kAvatarSide / 2, kAvatarSide, kAvatarSide});
    labelUnit_->sizeToFit();
    const gfx::Size unit = labelUnit_->frame().size;
    labelUnit_->setFrame(
        {b.width() - 12 - unit.width, midY + 5 - unit.height / 2, unit.width, unit.height});
    labelLikeCount_->sizeToFit();
    const gfx::Size count = labelLikeCount_->frame().size;
    labelLikeCount_->setFrame({labelUnit_->frame().x() - 3 - count.width, midY - count.height / 2,
                               count.width, count.height});
    labelNickName_->sizeToFit();
    const double nickX = kRankWidth + kAvatarSide + 12;
    const gfx::Size nick = labelNickName_->frame().size;
    labelNickName_->setFrame({nickX, midY - nick.height / 2,
                              std::min(nick.width, labelLikeCount_->frame().x() - 8 - nickX),
                              nick.height});
    separator_->setFrame({0, b.height() - 0.5, b.width(), 0.5});
}
