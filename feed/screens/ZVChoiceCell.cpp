/*
 * Draws one featured-grid tile and reports taps on its cover. The constructor builds every subview
 * once. updateCellWithPostModel binds a post by weak reference, fills the cover and texts, and
 * decides which mark shows and whether the cover takes taps. layoutSubviews places everything from
 * the content bounds. A cover tap reads the post back and posts the notification for its type, so
 * it does nothing once the post is gone.
 */
#include "feed/screens/ZVChoiceCell.h"

#include <algorithm>

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVPostModel.h"
#include "media/UIImageView+ZorCache.h"
#include "paid/ZVPriceView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVGradientView.h"

namespace {

constexpr double kShadeHeight = 35;
constexpr double kInset = 12;
constexpr double kBottomGap = 6;

// Builds a band that fades from 30% black to clear. darkAtTop swaps the start and end points so
// the dark end sits on the tile's edge. The band takes no touches, so taps reach the cover beneath
// it.
std::shared_ptr<ZVGradientView> shade(bool darkAtTop) {
    auto view = std::make_shared<ZVGradientView>();
    view->setUserInteractionEnabled(false);
    auto& layer = view->gradientLayer();
    layer.setColors({gfx::Color::rgba(0, 0, 0, 0.3), gfx::Color::rgba(0, 0, 0, 0)});
    layer.setStartPoint({0.5, darkAtTop ? 0.0 : 1.0});
    layer.setEndPoint({0.5, darkAtTop ? 1.0 : 0.0});
    return view;
}

std::shared_ptr<ui::Label> whiteLabel() {
    auto label = std::make_shared<ui::Label>();
    label->setTextColor(colorWithHexColorString("ffffff", 1));
    label->setFont(gfx::Font::systemFont(10));
    return label;
}

}  // namespace

ZVChoiceCell::ZVChoiceCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    setupView();
}

void ZVChoiceCell::setupView() {
    // Both the cell and its content view are rounded and clipped, so the cover and bands are cut
    // to the 4-point corners.
    for (ui::View* v : {static_cast<ui::View*>(this), contentView().get()}) {
        v->setBackgroundColor(gfx::Color::whiteColor());
        v->layer()->setCornerRadius(4);
        v->setClipsToBounds(true);
    }
    imageViewCover_ = std::make_shared<ui::ImageView>();
    imageViewCover_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageViewCover_->setClipsToBounds(true);
    imageViewCover_->setUserInteractionEnabled(true);
    // The cover starts out taking taps; updateCellWithPostModel may turn this off for a locked
    // video.
    imageViewCover_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>(ui::GestureRecognizer::Action(
            // The recogniser lives in the cell's own tree.
            [this](ui::GestureRecognizer&) { openChannelAction(); })));
    contentView()->addSubview(imageViewCover_);

    topShade_ = shade(true);
    contentView()->addSubview(topShade_);
    bottomShade_ = shade(false);
    contentView()->addSubview(bottomShade_);

    labelTitle_ = whiteLabel();
    contentView()->addSubview(labelTitle_);
    labelPicCount_ = whiteLabel();
    labelPicCount_->setBackgroundColor(colorWithHexColorString("000000", 0.8f));
    labelPicCount_->layer()->setCornerRadius(3);
    labelPicCount_->setClipsToBounds(true);
    contentView()->addSubview(labelPicCount_);

    priceView_ = std::make_shared<ZVPriceView>(ZVPriceStyle{{2, 19LL}});
    priceView_->setUserInteractionEnabled(false);
    contentView()->addSubview(priceView_);

    imageViewPlay_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_play"));
    contentView()->addSubview(imageViewPlay_);
}

void ZVChoiceCell::updateCellWithPostModel(const std::shared_ptr<ZVPostModel>& post) {
    // A null post still clears the weak reference, so a later tap does nothing, but the views keep
    // what they showed before.
    postModel_ = post;
    if (!post) return;
    zor_setImageWithURL(imageViewCover_, post->coverUrl.value_or(""), nullptr, 1, {});
    labelTitle_->setText(post->content.value_or(""));
    // Spaces pad the count inside its dark rounded background; a missing count shows as 0.
    labelPicCount_->setText(" " + std::to_string(post->albumPhotosCount.value_or(0)) + " ");

    const auto me = AccountManager::sharedAccountManager().currentUserid();
    const auto& author = post->userInfoSimple;
    // Counts as the author only when both ids are known and equal.
    const bool isSelf = author && author->uid && me && *author->uid == *me;
    // A missing price becomes -1, which the video case below treats as free.
    const long long price = post->price.value_or(-1);
    const bool unlocked = post->unlocked.value_or(0) != 0;
    priceView_->updateViewWithPrice(price, unlocked, isSelf);
    // The grid, not the tag, answers taps on a locked video.
    priceView_->setUserInteractionEnabled(false);

    // Type 1 is a video, with the cover tappable only when it is free or unlocked. For example,
    // price 50 and not unlocked gives false, so the tap goes to the grid's selection instead. Type
    // 6 is a photo set whose cover is always tappable.
    switch (post->type.value_or(0)) {
        case 1:
            imageViewPlay_->setHidden(false);
            labelPicCount_->setHidden(true);
            imageViewCover_->setUserInteractionEnabled(price < 0 || unlocked);
            break;
        case 6:
            imageViewPlay_->setHidden(true);
            labelPicCount_->setHidden(false);
            imageViewCover_->setUserInteractionEnabled(true);
            break;
        default:
            break;
    }
    // New label texts change the fitted sizes that layoutSubviews measures.
    setNeedsLayout();
}

void ZVChoiceCell::openChannelAction() {
    auto post = postModel_.lock();
    if (!post) return;
    const auto type = post->type.value_or(0);
    // Type 1 picks the video notification and type 6 the album one; any other type posts nothing.
    const char* name = type == 1   ? kChoicePlayVideoViewController
                       : type == 6 ? kOpenAlbumDetailViewController
                                   : nullptr;
    if (name) foundation::NotificationCenter::defaultCenter().post(name, post);
}

void ZVChoiceCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    imageViewCover_->setFrame(b);
    topShade_->setFrame({0, 0, b.width(), kShadeHeight});
    bottomShade_->setFrame({0, b.height() - kShadeHeight, b.width(), kShadeHeight});

    // The count is placed first because the title's right edge depends on it. For a 175-point tile
    // and a 30-point count, countX is 175 - 12 - 30 = 133.
    labelPicCount_->sizeToFit();
    const auto count = labelPicCount_->frame().size;
    const double countX = b.width() - kInset - count.width;
    labelPicCount_->setFrame(
        {countX, b.height() - kBottomGap - count.height, count.width, count.height});

    labelTitle_->sizeToFit();
    const auto title = labelTitle_->frame().size;
    // The title stops 12 points short of the count, or of the edge when the count is hidden. For
    // that tile its width is capped at 109, or at 151 without the count; max keeps the width from
    // going negative.
    const double titleRight = labelPicCount_->isHidden() ? b.width() - kInset : countX - kInset;
    labelTitle_->setFrame({kInset, b.height() - kBottomGap - title.height,
                           std::max(0.0, std::min(title.width, titleRight - kInset)),
                           title.height});

    const auto price = priceView_->frame().size;
    // The price view keeps its own size and is pinned 6 points from the top right.
    priceView_->setFrame({b.width() - 6 - price.width, 6, price.width, price.height});

    const auto play = imageViewPlay_->frame().size;
    imageViewPlay_->setFrame(
        {(b.width() - play.width) / 2, (b.height() - play.height) / 2, play.width, play.height});
}
