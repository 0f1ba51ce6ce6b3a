/*
 * Plays the success reveal after a membership is bought. initResultView lays a dimmed full-screen
 * layer over the navigation view with a close button, the card, a hidden radial glow, two hidden
 * lights and a channel button, then starts revealStage(1). Each stage runs one animation whose
 * completion starts the next stage, and the chain ends after stage 5. The card turns, the channel
 * button drops into place and grows, the glow and lights fade in towards the card's centre, and
 * then the lights slide on and fade out. onClickChannelEnter dismisses the buy screen and then
 * asks for the channel to be opened.
 */
#include "paid/ZVBuyMembershipViewController.h"

#include "paid/ZVMembershipCardView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImageView+Rotate.h"

namespace {

constexpr double kTurnDuration = 0.5;
constexpr double kLightDuration = 0.33;

// Moves a view horizontally and keeps its y and size.
void setX(ui::View& view, double x) {
    auto f = view.frame();
    view.setFrame({x, f.y(), f.width(), f.height()});
}

}  // namespace

void ZVBuyMembershipViewController::initResultView(
    const std::shared_ptr<ZVMembershipModel>& membership) {
    auto nav = navigationController();
    // Adding to the navigation controller's view lets the dim layer cover the navigation bar too;
    // with no navigation controller it covers only this view.
    auto host = nav ? nav->view() : view();
    const auto screen = ui::Screen::main().size();
    const double W = screen.width, H = screen.height;

    viewResultBackground_ = std::make_shared<ui::View>(gfx::Rect{0, 0, W, H});
    viewResultBackground_->setBackgroundColor(gfx::Color::black().withAlpha(0.8));
    host->addSubview(viewResultBackground_);

    btnResultClose_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnResultClose_->setImage(gfx::Image::named("small_white_close"));
    btnResultClose_->sizeToFit();
    const auto closeSize = btnResultClose_->frame().size;
    btnResultClose_->setFrame({10, 30, closeSize.width, closeSize.height});
    // Widens the close button's tap area beyond its small image.
    setEnlargeEdgeWithTop(*btnResultClose_, 20, 20, 20, 10);
    btnResultClose_->setAccessibilityLabel("关闭");
    btnResultClose_->addTarget(self(), &ZVBuyMembershipViewController::onClickClose,
                               ui::ControlEvents::TouchUpInside);
    viewResultBackground_->addSubview(btnResultClose_);

    viewResultCard_ = std::make_shared<ZVMembershipCardView>("membership_card_bg2", membership);
    const double cardWidth = W - 22;
    // Same width rule as the card screen (screen width minus 22, height two fifths of that),
    // placed a quarter of the way down the screen.
    viewResultCard_->setFrame({(W - cardWidth) / 2, H / 4, cardWidth, cardWidth * 2 / 5});
    viewResultBackground_->addSubview(viewResultCard_);

    imageViewRadial_ = std::make_shared<ui::ImageView>(gfx::Image::named("membership_radial"));
    // The glow is centred on the card and stays hidden until stage 4.
    imageViewRadial_->setCenter(viewResultCard_->center());
    imageViewRadial_->setHidden(true);
    viewResultBackground_->addSubview(imageViewRadial_);
    // Brings the card back above the glow added after it, so the glow shows only around the card's
    // edges.
    viewResultBackground_->bringSubviewToFront(viewResultCard_.get());

    topLight_ = std::make_shared<ui::ImageView>(gfx::Image::named("membership_top_light"));
    bottomLight_ = std::make_shared<ui::ImageView>(gfx::Image::named("membership_bottom_light"));
    // The lights keep their image sizes here; stage 4 gives them their positions just before they
    // show.
    for (const auto& light : {topLight_, bottomLight_}) {
        light->setHidden(true);
        viewResultBackground_->addSubview(light);
    }

    btnResultChannelEnter_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnResultChannelEnter_->setBackgroundColor(colorWithHexColorString("ff800f", 1));
    btnResultChannelEnter_->setTitle("进入ta的日常频道");
    btnResultChannelEnter_->setTitleColor(gfx::Color::whiteColor());
    btnResultChannelEnter_->titleLabel()->setFont(gfx::Font::systemFont(13));
    btnResultChannelEnter_->layer()->setCornerRadius(5);
    btnResultChannelEnter_->setClipsToBounds(true);
    btnResultChannelEnter_->addTarget(self(), &ZVBuyMembershipViewController::onClickChannelEnter,
                                      ui::ControlEvents::TouchUpInside);
    // The button gets no frame here; stage 2 places it first.
    viewResultBackground_->addSubview(btnResultChannelEnter_);

    // The layers here are flat: the card's turn towards the viewer is drawn
    // as its width growing from nothing about its centre.
    viewResultCard_->setTransform(gfx::AffineTransform::makeScale(0, 1));
    // Starting the chain here depends on the scale set just above, because stage 1 animates back
    // to identity from that flat start.
    revealStage(1);
}

void ZVBuyMembershipViewController::revealStage(int stage) {
    // The chain stops after stage 5, or at once if no result view was built.
    if (stage > 5 || !viewResultCard_) return;
    const auto screen = ui::Screen::main().size();
    const double W = screen.width, H = screen.height;
    const auto card = viewResultCard_->frame();
    // The button row sits 43 points above one fifth of the screen from the bottom, e.g. 667 -
    // 133.4 - 43 = 490.6.
    const double buttonY = H - H / 5 - 43;
    double duration = kTurnDuration;
    std::function<void()> changes;

    switch (stage) {
        case 1:
            changes = [this] { viewResultCard_->setTransform(gfx::AffineTransform::identity()); };
            break;
        case 2:
            // The button starts as a 10-point square just under the card and is animated down to
            // its row.
            btnResultChannelEnter_->setFrame({(W - 10) / 2, card.maxY() + 10, 10, 10});
            changes = [this, W, buttonY] {
                btnResultChannelEnter_->setFrame({(W - 10) / 2, buttonY, 10, 10});
            };
            break;
        case 3:
            changes = [this, W, buttonY] {
                // Grows the square into the 142 x 43 button, centred on the screen.
                btnResultChannelEnter_->setFrame({(W - 142) / 2, buttonY, 142, 43});
            };
            break;
        case 4: {
            duration = kLightDuration;
            imageViewRadial_->setAlpha(0);
            imageViewRadial_->setHidden(false);
            // Starts the glow turning on its own, apart from this stage's fade.
            rotate360WithDuration(*imageViewRadial_, 2, 0);
            const auto top = topLight_->frame(), bottom = bottomLight_->frame();
            topLight_->setAlpha(0);
            topLight_->setHidden(false);
            // The top light's right edge starts at the card's right edge, centred on the card's
            // top edge; the bottom light's left edge starts at the card's left edge, 36 points
            // above the card's bottom.
            topLight_->setFrame({card.maxX() - top.width(), card.y() - top.height() / 2,
                                 top.width(), top.height()});
            bottomLight_->setAlpha(0);
            bottomLight_->setHidden(false);
            bottomLight_->setFrame({card.x(), card.maxY() - 36, bottom.width(), bottom.height()});
            changes = [this, card] {
                imageViewRadial_->setAlpha(1);
                topLight_->setAlpha(1);
                bottomLight_->setAlpha(1);
                // Both lights slide to meet at the card's centre line: the top light ends there on
                // its right edge, the bottom light on its left edge.
                setX(*topLight_, card.midX() - topLight_->frame().width());
                setX(*bottomLight_, card.midX());
            };
            break;
        }
        case 5:
            duration = kLightDuration;
            changes = [this, card] {
                topLight_->setAlpha(0);
                bottomLight_->setAlpha(0);
                // The lights fade out while sliding on, the top one to a quarter and the bottom
                // one to three quarters of the card's width.
                setX(*topLight_, card.x() + card.width() / 4 - topLight_->frame().width());
                setX(*bottomLight_, card.x() + card.width() * 3 / 4);
            };
            break;
    }

    std::weak_ptr<ZVBuyMembershipViewController> weak = self();
    // The completion holds the controller weakly, so the reveal chain stops if the screen is
    // released mid-animation.
    ui::View::animate(duration, 0, ui::AnimationOptions::LayoutSubviews, changes,
                      [weak, stage](bool) {
                          if (auto s = weak.lock()) s->revealStage(stage + 1);
                      });
}

void ZVBuyMembershipViewController::onClickChannelEnter() {
    // The id is copied before dismissal so the posted notification does not depend on this
    // controller; with an empty id nothing is posted.
    const ZVNumberField channelId = toDefaultChannelId_;
    dismissViewController(true, [channelId] {
        if (!channelId) return;
        foundation::NotificationCenter::defaultCenter().post(
            kNotificationGotoChannel, {}, foundation::UserInfo{{"channel_id", *channelId}});
    });
}
