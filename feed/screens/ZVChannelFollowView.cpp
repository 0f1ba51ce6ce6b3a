/*
 * Builds the strip that invites the viewer to follow a channel's owner: a round avatar, the
 * owner's nickname and a follow button. initWithFrame makes the view first and only then builds
 * its subviews, because initViews calls shared_from_this for the weak captures, and that needs a
 * shared_ptr to already own the view. setChannelModel stores the channel and refreshes the avatar
 * and nickname. layoutSubviews places the button and title from their fitted sizes. Taps on the
 * avatar and button go to the delegate only while it is still alive.
 */
#include "feed/screens/ZVChannelFollowView.h"

#include "feed/ZVChannelModel.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

ZVChannelFollowView::ZVChannelFollowView(const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ZVChannelFollowView> ZVChannelFollowView::initWithFrame(const gfx::Rect& frame) {
    auto view = std::make_shared<ZVChannelFollowView>(frame);
    view->initViews();
    return view;
}

void ZVChannelFollowView::initViews() {
    const double W = ui::Screen::main().size().width;
    // Handlers capture the view weakly: the view owns the recognizer and the button that hold
    // these closures, so a strong capture would keep the view alive forever.
    std::weak_ptr<ZVChannelFollowView> weak =
        std::static_pointer_cast<ZVChannelFollowView>(shared_from_this());
    setBackgroundColor(gfx::Color::whiteColor());

    imageViewAvatar_ = std::make_shared<ui::ImageView>(gfx::Rect{15, 8, 48, 48});
    imageViewAvatar_->layer()->setCornerRadius(24);
    imageViewAvatar_->setClipsToBounds(true);
    imageViewAvatar_->setUserInteractionEnabled(true);
    imageViewAvatar_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto view = weak.lock()) view->onUserAvatarClick();
        }));
    addSubview(imageViewAvatar_);

    labelTitle_ = std::make_shared<ui::Label>();
    labelTitle_->setTextColor(colorWithHexColorString("191919", 1));
    labelTitle_->setFont(gfx::Font::systemFont(14));
    addSubview(labelTitle_);

    btnFollow_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnFollow_->setBackgroundColor(colorWithHexColorString("fcf101", 1));
    btnFollow_->layer()->setCornerRadius(15);
    btnFollow_->setClipsToBounds(true);
    btnFollow_->titleLabel()->setFont(gfx::Font::systemFont(15));
    btnFollow_->setImage(gfx::Image::named("channel_attention"));
    // The button takes its size from its image here; layoutSubviews only moves it and keeps that
    // size.
    btnFollow_->sizeToFit();
    btnFollow_->addTarget(
        [weak](ui::Control&) {
            if (auto view = weak.lock()) view->onFollow();
        },
        ui::ControlEvents::TouchUpInside);
    addSubview(btnFollow_);

    // A 0.5-point hairline ends at y 64, the strip's bottom. It is as wide as the screen, not the
    // view.
    auto line = std::make_shared<ui::View>(gfx::Rect{0, 63.5, W, 0.5});
    line->setBackgroundColor(colorWithHexColorString("cbcbcb", 1));
    addSubview(line);
    setNeedsLayout();
}

// The button's and the title's places follow their sizes: the button's right
// edge 16 inside the view's, the title 10 right of the avatar, both centred.
void ZVChannelFollowView::layoutSubviews() {
    ui::View::layoutSubviews();
    const auto bounds = this->bounds();
    const auto button = btnFollow_->frame().size;
    // Example: bounds 375×64 and button 80×30 give x = 375 − 16 − 80 = 279 and y = (64 − 30) / 2 =
    // 17.
    btnFollow_->setFrame({bounds.width() - 16 - button.width, (bounds.height() - button.height) / 2,
                          button.width, button.height});
    const auto title = labelTitle_->frame().size;
    labelTitle_->setFrame({imageViewAvatar_->frame().maxX() + 10,
                           (bounds.height() - title.height) / 2, title.width, title.height});
}

void ZVChannelFollowView::setChannelModel(const std::shared_ptr<ZVChannelModel>& channel) {
    channelModel_ = channel;
    updateViews();
}

void ZVChannelFollowView::updateViews() {
    // With no channel or no avatar URL, an empty URL is passed and the default head picture stays.
    const auto url = channelModel_ ? channelModel_->ownerAvatarUrl : std::nullopt;
    zor_setImageWithURLKeepingPlaceholder(imageViewAvatar_, url.value_or(""),
                                          gfx::Image::named("headpic_defult"));
    labelTitle_->setText(channelModel_ ? channelModel_->ownerNickName.value_or("") : "");
    // The title is re-fitted and laid out at once, so its new width and centring apply before this
    // call returns.
    labelTitle_->sizeToFit();
    setNeedsLayout();
    layoutIfNeeded();
}

void ZVChannelFollowView::onFollow() {
    // The delegate is told first, then the button is disabled so later taps do nothing. Nothing
    // here turns it back.
    if (auto d = delegate()) d->onFollow();
    btnFollow_->setEnabled(false);
    btnFollow_->setImage(gfx::Image::named("channel_already_attention"));
    // The followed image may have a different size. Re-fitting and laying out again keeps the
    // button's right edge 16 inside the view's.
    btnFollow_->sizeToFit();
    setNeedsLayout();
    layoutIfNeeded();
}

void ZVChannelFollowView::onUserAvatarClick() {
    // With no channel, the delegate gets an empty uid.
    if (auto d = delegate())
        d->onAvatarClick(channelModel_ ? channelModel_->channelOwnerId : std::nullopt);
}
