#pragma once

#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"

class ZVPlayerView;
namespace av {
class Player;
}
namespace ui {
class Button;
class ImageView;
}  // namespace ui

// Plays one featured video full screen at once: its cover with a spinning
// mark stays until the player is ready, and the screen closes itself at the
// end of play or on its close button. An address that is not http(s) is not
// opened (the cover stays). The status bar is hidden while it shows.
class ZVChoicePlayerViewController : public ZVBaseViewController {
  public:
    ZVChoicePlayerViewController(std::string videoURL, std::string coverImageUrl);
    ~ZVChoicePlayerViewController() override;

    const std::string& videoURL() const { return videoURL_; }
    const std::string& coverImageUrl() const { return coverImageUrl_; }
    // None before the view loads (the player also for an address not opened).
    const std::shared_ptr<ZVPlayerView>& playerView() const { return playerView_; }
    const std::shared_ptr<av::Player>& player() const { return player_; }
    const std::shared_ptr<ui::ImageView>& imageViewCover() const { return imageViewCover_; }
    const std::shared_ptr<ui::ImageView>& imageViewLoading() const { return imageViewLoading_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return hidesStatusBar_; }
    void closeAction();

  private:
    void playerStatusChanged();

    std::string videoURL_;
    std::string coverImageUrl_;
    std::shared_ptr<ZVPlayerView> playerView_;
    std::shared_ptr<av::Player> player_;
    std::shared_ptr<ui::ImageView> imageViewCover_;
    std::shared_ptr<ui::ImageView> imageViewLoading_;
    std::shared_ptr<ui::Button> closeButton_;
    bool hidesStatusBar_ = false;
    foundation::NotificationCenter::Token statusObservation_;
    foundation::NotificationCenter::Token endObservation_;
};
