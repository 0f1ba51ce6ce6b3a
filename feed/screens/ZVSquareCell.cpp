/*
 * A post's card for two grids. setupView builds the view tree once and binds taps to three
 * actions. updateCellWithPostModel keeps a weak reference to the post, fills the texts and chooses
 * like mode or vote mode. layoutSubviews places everything from the card's width. Each action
 * posts a notification on the default center, and only while the grey overlay is hidden and the
 * post still exists. The two free functions at the end are how a screen holding the grid answers
 * two of those notifications by pushing a page.
 */
#include "feed/screens/ZVSquareCell.h"

#include <algorithm>
#include <string>

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewController.h"
#include "media/UIImageView+ZorCache.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"

namespace {

constexpr double kAvatar = 35;
// The ring is 4 points wider than the avatar, which leaves a 2-point white border around it once
// both are laid out.
constexpr double kRing = 39;
constexpr double kLikeIcon = 7.5;
constexpr double kBadgeTop = 25;
constexpr double kBadgeHeight = 18;

std::shared_ptr<ui::Label> label(const char* hex, double size) {
    auto l = std::make_shared<ui::Label>();
    l->setTextColor(colorWithHexColorString(hex, 1));
    l->setFont(gfx::Font::systemFont(size));
    return l;
}

// A missing count gives empty text, so sizeToFit shrinks the label to no width.
std::string numberText(const std::optional<long long>& n) {
    return n ? std::to_string(*n) : std::string();
}

void round(ui::View& view, double radius) {
    view.layer()->setCornerRadius(radius);
    view.setClipsToBounds(true);
}

// Keeps the view's size and moves it so that its centre lands on the given point.
void centre(ui::View& view, gfx::Point at) {
    const auto size = view.frame().size;
    view.setFrame({at.x - size.width / 2, at.y - size.height / 2, size.width, size.height});
}

}  // namespace

ZVSquareCell::ZVSquareCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    setupView();
}

void ZVSquareCell::setupView() {
    const auto white = gfx::Color::whiteColor();
    setBackgroundColor(white);
    // Both the cell and its content view are rounded, so no corner of either shows past the
    // 4-point radius.
    round(*this, 4);
    contentView()->setBackgroundColor(white);
    round(*contentView(), 4);

    coverBox_ = std::make_shared<ui::View>();
    coverBox_->setBackgroundColor(white);
    round(*coverBox_, 4);
    // The cover image is added on top of this box with its own tap, so this action fires only from
    // the part of the box outside the image.
    onTap(coverBox_, &ZVSquareCell::openUserhomeAction);
    contentView()->addSubview(coverBox_);

    coverLogo_ = std::make_shared<ui::ImageView>(gfx::Image::named("logo_gary"));
    coverBox_->addSubview(coverLogo_);

    imageViewCover_ = std::make_shared<ui::ImageView>();
    imageViewCover_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageViewCover_->setClipsToBounds(true);
    // Interaction is turned on here so that the tap recognizer added next can receive touches.
    imageViewCover_->setUserInteractionEnabled(true);
    onTap(imageViewCover_, &ZVSquareCell::openChannelAction);
    coverBox_->addSubview(imageViewCover_);

    avatarRing_ = std::make_shared<ui::View>(gfx::Rect{0, 0, kRing, kRing});
    avatarRing_->setBackgroundColor(white);
    round(*avatarRing_, kRing / 2);
    contentView()->addSubview(avatarRing_);

    imageViewAvatar_ = std::make_shared<ZVAvatarView>(kAvatar);
    onTap(imageViewAvatar_, &ZVSquareCell::openUserhomeAction);
    contentView()->addSubview(imageViewAvatar_);

    // In reward-detail mode this label and icon show votes instead of likes.
    labelLikeCount_ = label("7C7C7C", 9);
    contentView()->addSubview(labelLikeCount_);
    imageViewLikeIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_liked_yellow"));
    contentView()->addSubview(imageViewLikeIcon_);

    labelNickname_ = label("7C7C7C", 9);
    labelNickname_->setUserInteractionEnabled(true);
    onTap(labelNickname_, &ZVSquareCell::openUserhomeAction);
    contentView()->addSubview(labelNickname_);

    labelTitle_ = label("3B3B3B", 11);
    labelTitle_->setNumberOfLines(1);
    labelTitle_->setUserInteractionEnabled(true);
    onTap(labelTitle_, &ZVSquareCell::openChannelAction);
    contentView()->addSubview(labelTitle_);

    // The overlay is not interactive, so touches pass through it. Each action checks whether it is
    // hidden instead of relying on it to block taps.
    viewUnload_ = std::make_shared<ui::View>();
    viewUnload_->setBackgroundColor(colorWithHexColorString("E5E5E5", 1));
    viewUnload_->layer()->setCornerRadius(4);
    viewUnload_->setUserInteractionEnabled(false);
    unloadLogo_ = std::make_shared<ui::ImageView>(gfx::Image::named("logo_gary"));
    viewUnload_->addSubview(unloadLogo_);
    contentView()->addSubview(viewUnload_);

    // Not clipping: the money icon sticks out past the badge's left end.
    viewReward_ = std::make_shared<ui::View>();
    // The badge starts hidden and is shown only by updateCellWithPostModel for reward posts.
    viewReward_->setBackgroundColor(colorWithHexColorString("191919", 0.5));
    viewReward_->setHidden(true);
    viewReward_->setUserInteractionEnabled(true);
    onTap(viewReward_, &ZVSquareCell::openRewardDetailAction);
    labelRewardMoney_ = label("ffffff", 12);
    viewReward_->addSubview(labelRewardMoney_);
    imageViewMoney_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_money_yellow"));
    viewReward_->addSubview(imageViewMoney_);
    contentView()->addSubview(viewReward_);
}

void ZVSquareCell::onTap(const std::shared_ptr<ui::View>& view, void (ZVSquareCell::*action)()) {
    ui::View* self = this;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([self, action](ui::GestureRecognizer&) {
        // The recognizer lives in the card's own view tree, so the card outlives it.
        (static_cast<ZVSquareCell*>(self)->*action)();
    });
    // Each call adds one recognizer, and setupView calls it once per view, so each view triggers
    // exactly one action.
    view->addGestureRecognizer(tap);
}

void ZVSquareCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    // The box is 4 points taller than the square cover, and its logo is centred on the whole box.
    coverBox_->setFrame({0, 0, w, w + 4});
    centre(*coverLogo_, {w / 2, (w + 4) / 2});
    imageViewCover_->setFrame({0, 0, w, w});
    // Ring and avatar are both centred on the cover's bottom edge. Example, w = 160: the ring
    // spans y 140.5–179.5, the avatar y 142.5–177.5, and x 10–49 against 12–47.
    avatarRing_->setFrame({10, w - kRing / 2, kRing, kRing});
    imageViewAvatar_->setFrame({12, w - kAvatar / 2, kAvatar, kAvatar});

    labelLikeCount_->sizeToFit();
    const auto count = labelLikeCount_->frame().size;
    // The count is right-aligned 8 points from the card's edge, and the icon sits 3 points to its
    // left. Example: w = 160 and a count 12 wide give count x 140 and iconX 129.5.
    labelLikeCount_->setFrame({w - 8 - count.width, w + 5, count.width, count.height});
    const double iconX = w - 8 - count.width - 3 - kLikeIcon;
    imageViewLikeIcon_->setFrame({iconX, w + 6, kLikeIcon, kLikeIcon});

    // Starts 3 points right of the avatar, at x 50.
    const double nickX = 12 + kAvatar + 3;
    labelNickname_->sizeToFit();
    const auto nick = labelNickname_->frame().size;
    labelNickname_->setFrame(
        {nickX, w + 5, std::max(0.0, std::min(nick.width, iconX - 12 - nickX)), nick.height});

    labelTitle_->sizeToFit();
    labelTitle_->setFrame(
        {12, w - kAvatar / 2 + kAvatar + 6, w - 12 - 12, labelTitle_->frame().size.height});

    // The overlay covers the whole card, and its logo sits exactly where the cover's logo does.
    viewUnload_->setFrame({0, 0, w, h});
    centre(*unloadLogo_, {w / 2, (w + 4) / 2});

    labelRewardMoney_->sizeToFit();
    const auto money = labelRewardMoney_->frame().size;
    const auto icon = imageViewMoney_->frame().size;
    // The badge begins 8 points right of the icon's left edge.
    const double badgeWidth = icon.width - 8 + 5 + money.width + 5;
    viewReward_->setFrame({w - badgeWidth, kBadgeTop, badgeWidth, kBadgeHeight});
    labelRewardMoney_->setFrame({badgeWidth - 5 - money.width, (kBadgeHeight - money.height) / 2,
                                 money.width, money.height});
    // The icon starts 8 points left of the badge and is bottom-aligned to it. Since the badge does
    // not clip, that overhang stays visible.
    imageViewMoney_->setFrame({-8, kBadgeHeight - icon.height, icon.width, icon.height});
}

void ZVSquareCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    // A reused card shows the overlay, and so ignores taps, until it is given a post again.
    viewUnload_->setHidden(false);
}

void ZVSquareCell::updateCellWithPostModel(const std::shared_ptr<ZVPostModel>& post) {
    // Square mode: the reward badge and like count.
    updateCellWithPostModel(post, false);
}

void ZVSquareCell::updateCellWithPostModel(const std::shared_ptr<ZVPostModel>& post,
                                           bool isInRewardDetail) {
    postModel_ = post;
    // The overlay is hidden even for a null post. The actions still do nothing then, because they
    // re-check the post.
    viewUnload_->setHidden(true);
    if (!post) return;
    // A missing cover URL is passed as an empty string.
    zor_setImageWithURL(imageViewCover_, post->coverUrl.value_or(""), nullptr, 0, {});
    if (post->userInfoSimple) {
        imageViewAvatar_->updateWithUserInfoSimpleModel(*post->userInfoSimple);
        labelNickname_->setText(post->userInfoSimple->nickName.value_or(""));
    } else {
        // Without an author the nickname is cleared, but the avatar keeps whatever it showed
        // before.
        labelNickname_->setText("");
    }
    labelTitle_->setText(post->content.value_or(""));
    if (isInRewardDetail) {
        viewReward_->setHidden(true);
        labelLikeCount_->setText(numberText(post->votedCount));
        imageViewLikeIcon_->setImage(gfx::Image::named("reward_vote_yellow"));
    } else {
        // The badge appears only for a positive reward id. The amount gets the suffix "元":
        // rewardMoney 50 shows "50元", and a missing amount shows "元" alone.
        const bool reward = post->rewardId && *post->rewardId > 0;
        viewReward_->setHidden(!reward);
        if (reward) labelRewardMoney_->setText(numberText(post->rewardMoney) + "元");
        labelLikeCount_->setText(numberText(post->likedCount));
        imageViewLikeIcon_->setImage(gfx::Image::named("channel_liked_yellow"));
    }
    // New texts change the label widths that layoutSubviews derives the frames from.
    setNeedsLayout();
}

void ZVSquareCell::openChannelAction() {
    auto post = postModel();
    if (!post || !viewUnload_->isHidden()) return;
    // The post itself travels as the notification's object; pushChannelPageForPost is the matching
    // answer.
    foundation::NotificationCenter::defaultCenter().post(kOpenChannelViewController, post);
}

void ZVSquareCell::openUserhomeAction() {
    auto post = postModel();
    if (!post || !viewUnload_->isHidden()) return;
    // Without an author there is no uid to send, and the square ignores a
    // notification without one: post nothing.
    if (!post->userInfoSimple || !post->userInfoSimple->uid) return;
    foundation::NotificationCenter::defaultCenter().post(kSquareOpenUserHomeV, {},
                                                         {{"uid", *post->userInfoSimple->uid}});
}

void ZVSquareCell::openRewardDetailAction() {
    auto post = postModel();
    // Only the presence of a reward id is checked here, not whether it is positive.
    if (!post || !viewUnload_->isHidden() || !post->rewardId) return;
    foundation::NotificationCenter::defaultCenter().post(kOpenRewardDetailViewController, {},
                                                         {{"rewardId", *post->rewardId}});
}

void pushUserHomeForCard(ui::NavigationController& nav,
                         const foundation::Notification& notification) {
    // A notification without "uid" pushes nothing.
    if (!notification.userInfo.contains("uid")) return;
    auto home = ZVUserHomeViewController::initWithUid(notification.userInfo.integerValue("uid"));
    home->setHidesBottomBarWhenPushed(true);
    nav.pushViewController(home, true);
}

void pushChannelPageForPost(ui::NavigationController& nav,
                            const std::shared_ptr<ZVPostModel>& post) {
    if (!post || !post->channelId) return;
    auto page = ZVChannelViewController::initWithChannelId(*post->channelId);
    // The page is handed the post itself along with its channel id.
    page->setPlaceholderPost(post);
    nav.pushViewController(page, true);
}
