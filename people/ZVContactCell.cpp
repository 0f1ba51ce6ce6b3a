/*
 * Fills and lays out one user row: avatar, nickname with sex icon, ID, sign, follower and post
 * counts, and optionally a place badge, a top-three medal and the liked count. An update stores
 * the model and uid, sets every text, toggles the optional views and requests layout. Layout then
 * frames everything from the avatar's position, which shifts right when a place shows.
 * followAction changes the stored relationship only after the follow or unfollow call succeeds.
 */
#include "people/ZVContactCell.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVPostChannelManager.h"
#include "people/UserRecommendServerModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"

namespace {

constexpr double kTextGap = 16;
constexpr double kRightMargin = 12;
constexpr double kPlaceSide = 15;
constexpr double kMedalRaise = 5;

std::shared_ptr<ui::Label> smallGreyLabel(double size, const char* hex) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(colorWithHexColorString(hex, 1));
    return label;
}

// Counts read as they were sent; an absent one reads 0 rather than "(null)".
std::string count(const ZVNumberField& value) {
    return std::to_string(value.value_or(0));
}

gfx::Size fitted(ui::View& view) {
    // Each frame below starts from the size the view reports for a zero bound.
    return view.sizeThatFits({0, 0});
}

}  // namespace

ZVContactCell::ZVContactCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const auto& content = contentView();
    content->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));

    imageViewHead_ = std::make_shared<ZVAvatarView>(kAvatarSide);
    labelNickname_ = std::make_shared<ui::Label>();
    labelNickname_->setFont(gfx::Font::boldSystemFont(16));
    labelNickname_->setTextColor(colorWithHexColorString("191919", 1));
    imageViewSexIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("mine_girl"));
    labelId_ = smallGreyLabel(10, "7E7E7E");
    labelId_->setTextAlignment(gfx::TextAlignment::Center);
    labelSign_ = smallGreyLabel(10, "7E7E7E");
    labelFollower_ = smallGreyLabel(10, "7E7E7E");
    imageViewLike_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_liked"));
    labelLike_ = smallGreyLabel(10, "7E7E7E");

    labelTopIndex_ = smallGreyLabel(11, "797979");
    labelTopIndex_->setTextAlignment(gfx::TextAlignment::Center);
    labelTopIndex_->setText("0");
    // A radius of half the 15-point side turns the square badge into a circle.
    labelTopIndex_->layer()->setCornerRadius(kPlaceSide / 2);
    labelTopIndex_->layer()->setBorderWidth(0.5);
    labelTopIndex_->layer()->setBorderColor(colorWithHexColorString("797979", 1));
    // The medal has no image until an update shows a top-three place.
    imageViewTopIndex_ = std::make_shared<ui::ImageView>();

    separator_ = std::make_shared<ui::View>();
    separator_->setBackgroundColor(colorWithHexColorString("d9d9d9", 1));

    for (const std::shared_ptr<ui::View>& v :
         {std::static_pointer_cast<ui::View>(imageViewHead_),
          std::static_pointer_cast<ui::View>(labelNickname_),
          std::static_pointer_cast<ui::View>(imageViewSexIcon_),
          std::static_pointer_cast<ui::View>(labelId_),
          std::static_pointer_cast<ui::View>(labelSign_),
          std::static_pointer_cast<ui::View>(labelFollower_),
          std::static_pointer_cast<ui::View>(imageViewLike_),
          std::static_pointer_cast<ui::View>(labelLike_),
          std::static_pointer_cast<ui::View>(labelTopIndex_),
          std::static_pointer_cast<ui::View>(imageViewTopIndex_), separator_})
        content->addSubview(v);
}

void ZVContactCell::updateCellByUserRecommendServerModel(
    const std::shared_ptr<UserRecommendServerModel>& model) {
    // Place -1 hides both the badge and the medal, and likes stay hidden.
    updateCellByUserRecommendServerModel(model, -1, false);
}

void ZVContactCell::updateCellByUserRecommendServerModel(
    const std::shared_ptr<UserRecommendServerModel>& model, long topIndex, bool showLikeCount) {
    model_ = model;
    // A null model or missing info blanks the texts, so a reused cell does not keep its old
    // values. The avatar is updated only when info exists.
    const auto& info = model ? model->userInfoSimple : nullptr;
    if (info) imageViewHead_->updateWithUserInfoSimpleModel(*info);
    labelNickname_->setText(info ? info->nickName.value_or("") : "");
    labelSign_->setText(model ? model->sign.value_or("") : "");
    // With no number, the label reads "ID · " alone.
    labelId_->setText("ID · " + (model && model->dNo ? std::to_string(*model->dNo) : ""));
    // A missing sex or 0 shows the girl icon, and any other value, such as 1 or 2, shows the boy
    // icon.
    const bool girl = !model || !model->sex || *model->sex == 0;
    imageViewSexIcon_->setImage(gfx::Image::named(girl ? "mine_girl" : "mine_boy"));
    // With likes shown, the counts end in a bar so the heart and count read as a third column, for
    // example "12 粉丝  |  3 作品  |" followed by "40".
    labelFollower_->setText(count(model ? model->followersCount : std::nullopt) + " 粉丝  |  " +
                            count(model ? model->postsCount : std::nullopt) + " 作品" +
                            (showLikeCount ? "  |" : ""));
    labelLike_->setText(count(model ? model->likedCount : std::nullopt));
    uid_ = info ? info->uid : std::nullopt;

    // Any positive place shows the badge, while 0 or -1 hides it. Places 1 to 3 also get the
    // billboard_top1 to billboard_top3 image, so billboard row 2, which is place 3, shows both.
    placeShown_ = topIndex > 0;
    labelTopIndex_->setHidden(!placeShown_);
    if (placeShown_) labelTopIndex_->setText(std::to_string(topIndex));
    const bool medal = topIndex >= 1 && topIndex <= 3;
    imageViewTopIndex_->setHidden(!medal);
    if (medal)
        imageViewTopIndex_->setImage(gfx::Image::named("billboard_top" + std::to_string(topIndex)));

    imageViewLike_->setHidden(!showLikeCount);
    labelLike_->setHidden(!showLikeCount);
    // The layout depends on placeShown_ and on the new text widths.
    setNeedsLayout();
}

void ZVContactCell::followAction() {
    if (!model_) return;
    // A relationship of 0 or none means not following, so the tap follows. Any other value
    // unfollows.
    const bool follow = model_->relationship.value_or(0) == 0;
    std::weak_ptr<ZVContactCell> weak = std::static_pointer_cast<ZVContactCell>(shared_from_this());
    // The weak reference skips the result when the cell is gone or has no model.
    auto done = [weak, follow] {
        auto self = weak.lock();
        if (!self || !self->model_) return;
        // The stored value becomes 1 after a follow and 0 after an unfollow, whatever it was
        // before, so 2 becomes 0.
        const long long relationship = follow ? 1 : 0;
        self->model_->relationship = relationship;
        foundation::NotificationCenter::defaultCenter().post(kRelationshipNotification, self,
                                                             {{"relationship", relationship}});
        self->updateButtonRelationship();
        if (follow) kits::Analytics::shared().event("Follow_search");
    };
    auto& manager = ZVPostChannelManager::sharedInstance();
    if (follow)
        manager.followUser(uid_, done, [](const foundation::Error&) {});
    else
        manager.unfollowUser(uid_, done, [](const foundation::Error&) {});
}

void ZVContactCell::updateButtonRelationship() {
    const auto relationship = model_ ? model_->relationship : std::nullopt;
    // Only 0, 1 and 2 set an image name; none or any other value keeps the previous name.
    if (relationship == 0)
        followImageName_ = "up_follow";
    else if (relationship == 1 || relationship == 2)
        followImageName_ = "up_follow_d";
}

void ZVContactCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    // A shown place moves the avatar right to make room for the badge and the medal.
    const double avatarX = placeShown_ ? kAvatarLeftWithPlace : kAvatarLeft;
    const double avatarY = (b.height() - kAvatarSide) / 2;
    imageViewHead_->setFrame({avatarX, avatarY, kAvatarSide, kAvatarSide});

    // Place and medal share the left margin, centred on the avatar.
    const double midY = avatarY + kAvatarSide / 2;
    // The badge is centred in the gap to the left of the shifted avatar. It is framed even when
    // hidden.
    labelTopIndex_->setFrame(
        {(kAvatarLeftWithPlace - kPlaceSide) / 2, midY - kPlaceSide / 2, kPlaceSide, kPlaceSide});
    const auto medal = fitted(*imageViewTopIndex_);
    // The medal is centred on the same spot, raised by kMedalRaise. For example, a 20-point-high
    // medal with midY 34 gets y = 34 − 10 − 5 = 19.
    imageViewTopIndex_->setFrame({(kAvatarLeftWithPlace - medal.width) / 2,
                                  midY - medal.height / 2 - kMedalRaise, medal.width,
                                  medal.height});

    const double textX = avatarX + kAvatarSide + kTextGap;
    const double right = b.width() - kRightMargin;

    const auto idSize = fitted(*labelId_);
    // The ID is right-aligned at the avatar's top. It is framed first because its x caps the
    // nickname's width.
    labelId_->setFrame({right - idSize.width, avatarY, idSize.width, idSize.height});
    const auto sex = fitted(*imageViewSexIcon_);
    auto nick = fitted(*labelNickname_);
    // The nickname shrinks to leave 8 points before the ID plus the sex icon and its 4-point gap,
    // and its width never goes below 0. For example, ID x 250, icon 12 and text x 80 allow 250 − 8
    // − 12 − 4 − 80 = 146.
    nick.width =
        std::max(0.0, std::min(nick.width, labelId_->frame().x() - 8 - sex.width - 4 - textX));
    labelNickname_->setFrame({textX, avatarY - 2, nick.width, nick.height});
    imageViewSexIcon_->setFrame({textX + nick.width + 4,
                                 avatarY - 2 + (nick.height - sex.height) / 2, sex.width,
                                 sex.height});

    const auto sign = fitted(*labelSign_);
    // The sign takes the whole width up to the right margin and is centred on the avatar's middle.
    labelSign_->setFrame(
        {textX, midY - sign.height / 2, std::max(0.0, right - textX), sign.height});

    const auto counts = fitted(*labelFollower_);
    const double bottom = avatarY + kAvatarSide;
    // The counts sit on the avatar's bottom edge. The heart and the liked count follow the counts'
    // width, so longer counts push them right.
    labelFollower_->setFrame({textX, bottom - counts.height, counts.width, counts.height});
    const auto like = fitted(*imageViewLike_);
    const double likeX = textX + counts.width + 4;
    imageViewLike_->setFrame(
        {likeX, bottom - counts.height / 2 - like.height / 2, like.width, like.height});
    const auto likes = fitted(*labelLike_);
    labelLike_->setFrame(
        {likeX + like.width + 3, bottom - likes.height, likes.width, likes.height});

    // The separator uses the cell's width rather than the content view's, and lies half a point
    // high along the bottom.
    separator_->setFrame({0, b.height() - 0.5, bounds().width(), 0.5});
}
