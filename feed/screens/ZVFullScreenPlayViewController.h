#pragma once

#include <memory>

#include "app/ZVBaseViewController.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/Device.h"

namespace av {
class Player;
}
namespace ui {
class Button;
class ImageView;
class Layer;
}  // namespace ui

// Told when the full-screen player has closed.
class ZVFullScreenPlayDelegate {
  public:
    virtual ~ZVFullScreenPlayDelegate() = default;
    virtual void onFullScreenPlayExit() = 0;
};

// A video cell's picture over the whole screen. It makes no player: it shows
// the cell's own player through the cell's second layer, so playback goes
// on without a break and what is done here (play, pause, position) is what
// the cell has afterwards. The app stays in portrait; the screen turns its
// views with the device. A tap on the picture plays or pauses; the close
// button is the way out. Main thread.
class ZVFullScreenPlayViewController : public ZVBaseViewController {
  public:
    // The turn animation and the close button's inset.
    static constexpr double kRotationDuration = 0.3;
    static constexpr double kCloseInset = 10;

    ZVFullScreenPlayViewController(std::shared_ptr<av::Player> player,
                                   std::shared_ptr<ui::Layer> playerLayerFullScreen);
    ~ZVFullScreenPlayViewController() override;

    void setDelegate(std::weak_ptr<ZVFullScreenPlayDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    void orientationChanged(const foundation::Notification& notification);
    // Turns the picture, close button and play icon by the angle (degrees).
    void rotationViews(float degrees, ui::DeviceOrientation orientation);
    void clickFullScreenPlayer();
    void closeFullScreenPlayer();

    const std::shared_ptr<av::Player>& fullScreenPlayer() const { return fullScreenPlayer_; }
    const std::shared_ptr<ui::Layer>& avPlayerLayerFullScreen() const {
        return avPlayerLayerFullScreen_;
    }
    const std::shared_ptr<ui::View>& fullScreenPlayView() const { return fullScreenPlayView_; }
    const std::shared_ptr<ui::Button>& btnCloseFullScreen() const { return btnCloseFullScreen_; }
    const std::shared_ptr<ui::ImageView>& fullScreenImageViewPlay() const {
        return fullScreenImageViewPlay_;
    }

  private:
    void initViews();

    std::weak_ptr<ZVFullScreenPlayDelegate> delegate_;
    std::shared_ptr<av::Player> fullScreenPlayer_;
    std::shared_ptr<ui::Layer> avPlayerLayerFullScreen_;
    std::shared_ptr<ui::View> fullScreenPlayView_;
    std::shared_ptr<ui::Button> btnCloseFullScreen_;
    std::shared_ptr<ui::ImageView> fullScreenImageViewPlay_;
    bool observingOrientation_ = false;
};
