/*
 * Lays a black full-screen view over the player layer it is given, then keeps that view turned
 * with the device. viewWillAppear starts orientation notifications and registers
 * orientationChanged. viewWillDisappear and the destructor undo this, and observingOrientation_
 * makes sure each begin has exactly one end. orientationChanged maps the orientation to an angle,
 * and rotationViews animates the turn and places the layer and the close button when it finishes.
 * Taps and the close button reach the controller through weak references, so a handler that fires
 * after the controller is gone does nothing.
 */
#include "feed/screens/ZVFullScreenPlayViewController.h"

#include <numbers>

#include "platform/av/VideoPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIButton+EnlargeEdge.h"

ZVFullScreenPlayViewController::ZVFullScreenPlayViewController(
    std::shared_ptr<av::Player> player, std::shared_ptr<ui::Layer> playerLayerFullScreen)
    : fullScreenPlayer_(std::move(player)),
      avPlayerLayerFullScreen_(std::move(playerLayerFullScreen)) {}

ZVFullScreenPlayViewController::~ZVFullScreenPlayViewController() {
    // Only when the controller is destroyed while still observing, that is, without a matching
    // viewWillDisappear.
    if (observingOrientation_) {
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        ui::Device::current().endGeneratingDeviceOrientationNotifications();
    }
}

void ZVFullScreenPlayViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    initViews();
}

void ZVFullScreenPlayViewController::initViews() {
    const auto bounds = view()->bounds();
    const double W = bounds.width(), H = bounds.height();
    view()->setBackgroundColor(gfx::Color::black());
    // Read once to choose the play icon's first state. A missing player counts as paused.
    const float rate = fullScreenPlayer_ ? fullScreenPlayer_->rate() : 0;
    // shared_from_this needs the controller to be owned by a shared_ptr by the time the view
    // loads.
    std::weak_ptr<ZVFullScreenPlayViewController> weak =
        std::static_pointer_cast<ZVFullScreenPlayViewController>(shared_from_this());

    fullScreenPlayView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, W, H});
    fullScreenPlayView_->setBackgroundColor(gfx::Color::black());
    fullScreenPlayView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto screen = weak.lock()) screen->clickFullScreenPlayer();
        }));
    view()->addSubview(fullScreenPlayView_);

    btnCloseFullScreen_ = std::make_shared<ui::Button>();
    btnCloseFullScreen_->setImage(gfx::Image::named("exit_full_screen"));
    btnCloseFullScreen_->sizeToFit();
    btnCloseFullScreen_->addTarget(
        [weak](ui::Control&) {
            if (auto screen = weak.lock()) screen->closeFullScreenPlayer();
        },
        ui::ControlEvents::TouchUpInside);
    setEnlargeEdge(*btnCloseFullScreen_, 20);
    const auto close = btnCloseFullScreen_->frame().size;
    // Bottom-right corner inset by kCloseInset. For example, a 375×667 view and a 30×30 button
    // give origin (335, 627).
    btnCloseFullScreen_->setFrame(
        {W - close.width - kCloseInset, H - close.height - kCloseInset, close.width, close.height});
    view()->addSubview(btnCloseFullScreen_);

    fullScreenImageViewPlay_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_play"));
    // Touches are turned off on the icon so that a tap on it is not taken by the icon itself.
    fullScreenImageViewPlay_->setUserInteractionEnabled(false);
    fullScreenImageViewPlay_->setCenter(fullScreenPlayView_->center());
    // Shown only while the player is paused.
    fullScreenImageViewPlay_->setHidden(rate != 0);
    view()->addSubview(fullScreenImageViewPlay_);

    // With no layer the picture view stays plain black, but taps still reach
    // clickFullScreenPlayer.
    if (avPlayerLayerFullScreen_) {
        avPlayerLayerFullScreen_->setFrame({0, 0, W, H});
        fullScreenPlayView_->layer()->addSublayer(avPlayerLayerFullScreen_);
    }
}

void ZVFullScreenPlayViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    ui::Application::shared().setStatusBarHidden(true, false);
    // Stops a second appearance without a disappearance from starting orientation notifications
    // twice.
    if (observingOrientation_) return;
    observingOrientation_ = true;
    auto& device = ui::Device::current();
    device.beginGeneratingDeviceOrientationNotifications();
    foundation::NotificationCenter::defaultCenter().addObserver(
        std::static_pointer_cast<ZVFullScreenPlayViewController>(shared_from_this()),
        ui::kDeviceOrientationDidChangeNotification,
        &ZVFullScreenPlayViewController::orientationChanged, &device);
}

void ZVFullScreenPlayViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    ui::Application::shared().setStatusBarHidden(false, false);
    // Ends only what viewWillAppear began, so notifications are ended at most once per start.
    if (!observingOrientation_) return;
    observingOrientation_ = false;
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    ui::Device::current().endGeneratingDeviceOrientationNotifications();
}

void ZVFullScreenPlayViewController::orientationChanged(const foundation::Notification&) {
    const auto orientation = ui::Device::current().orientation();
    float degrees = 0;
    switch (orientation) {
        case ui::DeviceOrientation::Portrait:
            degrees = 0;
            break;
        case ui::DeviceOrientation::PortraitUpsideDown:
            degrees = 180;
            break;
        case ui::DeviceOrientation::LandscapeLeft:
            degrees = 90;
            break;
        case ui::DeviceOrientation::LandscapeRight:
            degrees = 270;
            break;
        default:
            return;  // lying flat or unknown: the picture stays as it is
    }
    rotationViews(degrees, orientation);
}

void ZVFullScreenPlayViewController::rotationViews(float degrees,
                                                   ui::DeviceOrientation orientation) {
    // Does nothing until initViews has built the views.
    if (!fullScreenPlayView_) return;
    // Hidden while the views turn, then shown again in the completion at its new corner.
    btnCloseFullScreen_->setHidden(true);
    const auto turn = gfx::AffineTransform::makeRotation(degrees * std::numbers::pi / 180.0);
    std::weak_ptr<ZVFullScreenPlayViewController> weak =
        std::static_pointer_cast<ZVFullScreenPlayViewController>(shared_from_this());
    ui::View::animate(
        kRotationDuration,
        [&] {
            fullScreenPlayView_->setTransform(turn);
            btnCloseFullScreen_->setTransform(turn);
            fullScreenImageViewPlay_->setTransform(turn);
        },
        [weak, orientation](bool) {
            auto screen = weak.lock();
            if (!screen) return;
            const auto size = ui::Screen::main().size();
            const double W = size.width, H = size.height;
            // The turned view's bounding box: across the long side in
            // landscape, where the aspect-fit picture then lies upright.
            if (screen->avPlayerLayerFullScreen_)
                screen->avPlayerLayerFullScreen_->setFrame(screen->fullScreenPlayView_->frame());
            auto& close = *screen->btnCloseFullScreen_;
            const auto b = close.bounds().size;
            const double w = b.width, h = b.height, in = kCloseInset;
            // The portrait default is the bottom-right corner, as in initViews. The other cases
            // pick the corner that is bottom-right for someone holding the device that way. For
            // example, LandscapeLeft on a 375×667 screen with a 30×30 button gives origin (10,
            // 627).
            gfx::Point origin{W - w - in, H - h - in};
            switch (orientation) {
                case ui::DeviceOrientation::PortraitUpsideDown:
                    origin = {in, in};
                    break;
                case ui::DeviceOrientation::LandscapeLeft:
                    origin = {in, H - h - in};
                    break;
                case ui::DeviceOrientation::LandscapeRight:
                    origin = {W - w - in, in};
                    break;
                default:
                    break;
            }
            // Places the button by centre and bounds rather than by frame, because the frame of a
            // rotated view is its bounding box.
            close.setCenter({origin.x + w / 2, origin.y + h / 2});
            close.setHidden(false);
        });
}

void ZVFullScreenPlayViewController::clickFullScreenPlayer() {
    if (!fullScreenPlayer_) return;
    const float rate = fullScreenPlayer_->rate();
    // A rate of 0 means paused, so the tap plays; any other rate pauses.
    if (rate == 0)
        fullScreenPlayer_->play();
    else
        fullScreenPlayer_->pause();
    // Uses the rate from before the toggle: the icon is hidden if playback just started and shown
    // if it just paused.
    fullScreenImageViewPlay_->setHidden(rate == 0);
}

void ZVFullScreenPlayViewController::closeFullScreenPlayer() {
    std::weak_ptr<ZVFullScreenPlayViewController> weak =
        std::static_pointer_cast<ZVFullScreenPlayViewController>(shared_from_this());
    // Dismisses without animation. Only once the controller is gone is the layer detached and the
    // delegate told. A delegate that no longer exists is skipped, because delegate_ is weak.
    dismissViewController(false, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        if (screen->avPlayerLayerFullScreen_)
            screen->avPlayerLayerFullScreen_->removeFromSuperlayer();
        if (auto delegate = screen->delegate_.lock()) delegate->onFullScreenPlayExit();
    });
}
