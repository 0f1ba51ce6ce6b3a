/*
 * Shows one featured video full screen. viewDidLoad stacks the player view, a cover holding a
 * spinning mark, and a close button, and it starts an http(s) address at once. The player's status
 * notification removes the cover when playback is ready. Both the end of play and the close button
 * lead to closeAction, which dismisses only once. The status bar is hidden from viewWillAppear
 * until viewWillDisappear.
 */
#include "feed/screens/ZVChoicePlayerViewController.h"

#include "camera/ZVPlayerView.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/av/VideoPlayer.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "ui/UIImageView+Rotate.h"

namespace {

// Post data decides the address; only the web is played from it.
bool isWebAddress(std::string_view url) {
    const std::string lower = foundation::lowercased(url.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://");
}

}  // namespace

ZVChoicePlayerViewController::ZVChoicePlayerViewController(std::string videoURL,
                                                           std::string coverImageUrl)
    : videoURL_(std::move(videoURL)), coverImageUrl_(std::move(coverImageUrl)) {}

ZVChoicePlayerViewController::~ZVChoicePlayerViewController() {
    // Pausing here stops playback when the screen goes away.
    if (player_) player_->pause();
}

void ZVChoicePlayerViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    const auto frame = view()->bounds();
    playerView_ = std::make_shared<ZVPlayerView>(frame);
    playerView_->setBackgroundColor(gfx::Color::rgba(0, 0, 0));
    playerView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                     ui::Autoresizing::FlexibleHeight);
    view()->addSubview(playerView_);

    auto& center = foundation::NotificationCenter::defaultCenter();
    // Any other address leaves player_ null and registers no status observer, so the cover and
    // spinner stay up.
    if (isWebAddress(videoURL_)) {
        player_ = av::Player::create(videoURL_);
        playerView_->setPlayer(player_);
        player_->play();
        statusObservation_ =
            center.addObserver(av::kPlayerStatusDidChangeNotification, player_.get(),
                               [this](const foundation::Notification&) { playerStatusChanged(); });
    }

    // Added after the player view, the cover sits above it and hides it until playback is ready.
    imageViewCover_ = std::make_shared<ui::ImageView>(frame);
    imageViewCover_->setContentMode(ui::ContentMode::ScaleAspectFit);
    zor_setImageWithURL(imageViewCover_, coverImageUrl_, gfx::Image::named("headpic_defult"), 1,
                        {});
    view()->addSubview(imageViewCover_);

    imageViewLoading_ = std::make_shared<ui::ImageView>(gfx::Image::named("video_loading"));
    const auto mark = imageViewLoading_->frame().size;
    imageViewLoading_->setFrame({(frame.width() - mark.width) / 2,
                                 (frame.height() - mark.height) / 2, mark.width, mark.height});
    // The spinner lives inside the cover, so removing the cover takes the spinner too.
    imageViewCover_->addSubview(imageViewLoading_);
    rotate360WithDuration(*imageViewLoading_, 1.0, 0);

    closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    closeButton_->setImage(gfx::Image::named("white_close"));
    closeButton_->sizeToFit();
    const auto close = closeButton_->frame().size;
    // The button is placed 20 points from the top and right, and added last so it stays above the
    // cover.
    closeButton_->setFrame({frame.width() - 20 - close.width, 20, close.width, close.height});
    closeButton_->addTarget(
        std::static_pointer_cast<ZVChoicePlayerViewController>(shared_from_this()),
        &ZVChoicePlayerViewController::closeAction, ui::ControlEvents::TouchUpInside);
    view()->addSubview(closeButton_);

    // Any item's end closes the screen, as only one video plays at a time here.
    endObservation_ =
        center.addObserver(av::kPlayerItemDidPlayToEndTimeNotification, {},
                           [this](const foundation::Notification&) { closeAction(); });
}

void ZVChoicePlayerViewController::playerStatusChanged() {
    // Any status other than ReadyToPlay, such as a failure, leaves the cover in place.
    if (player_ && player_->status() == av::Player::Status::ReadyToPlay && imageViewCover_)
        imageViewCover_->removeFromSuperview();
}

void ZVChoicePlayerViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // The flag is set before the appearance update so that prefersStatusBarHidden reports the new
    // value.
    hidesStatusBar_ = true;
    ui::Application::shared().setStatusBarHidden(true, false);
    setNeedsStatusBarAppearanceUpdate();
}

void ZVChoicePlayerViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    hidesStatusBar_ = false;
    ui::Application::shared().setStatusBarHidden(false, false);
    setNeedsStatusBarAppearanceUpdate();
}

void ZVChoicePlayerViewController::closeAction() {
    // The end of play and a close tap may both arrive; the second call returns while the first
    // dismissal runs.
    if (isBeingDismissed()) return;
    dismissViewController(true);
}
