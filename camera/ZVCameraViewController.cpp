/*
 * Builds and runs the record screen's camera and controls. viewDidLoad wires the capture chain
 * first: front camera, then the skin smoothing filter, then the channel multiplier filter, then
 * the preview. It then lays out the top bar, the bottom panel with its buttons and progress track,
 * and the minimum-length tip, and registers a background observer. Appearing starts capture, hides
 * the status bar and disables the idle timer; disappearing undoes each of these. The progress
 * notice is always shown and hidden through the main queue, holding only a weak reference to the
 * screen.
 */
#include "camera/ZVCameraViewController.h"

#include <cmath>
#include <cstdio>

#include "camera/ZVFocusBox.h"
#include "camera/ZVMultipleProgressView.h"
#include "camera/ZVRemix.h"
#include "messaging/ZVMessageManager.h"
#include "platform/av/ChannelMultiplierFilter.h"
#include "platform/av/PipelineCamera.h"
#include "platform/av/SkinSmoothingFilter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PipelineView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVPermissionTool.h"

namespace {

// Height of the top bar; the bottom panel begins at the screen width plus this height.
constexpr double kTopBarHeight = 40;
constexpr const char* kBarColor = "f7f7f7";

// Always fully opaque.
gfx::Color hex(const char* text) {
    return colorWithHexColorString(text, 1);
}

// The button is sized to its image, so callers read its frame size only after this returns.
std::shared_ptr<ui::Button> imageButton(const char* image) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setImage(gfx::Image::named(image), ui::ControlState::Normal);
    button->sizeToFit();
    return button;
}

// Keeps the button's size and places its vertical centre on centreY: a 30-high button centred at
// 20 gets y = 5.
gfx::Rect centredVertically(const ui::Button& button, double x, double centreY) {
    const gfx::Size size = button.frame().size;
    return {x, centreY - size.height / 2, size.width, size.height};
}

}  // namespace

// Capture is stopped and the camera's targets are detached, so no frames reach the filter chain
// once the screen is gone. The timer and the background observer are released as well.
ZVCameraViewController::~ZVCameraViewController() {
    if (camera_) {
        camera_->stopCameraCapture();
        camera_->removeAllTargets();
    }
    if (recordTimer_) recordTimer_->invalidate();
    if (backgroundObserver_)
        foundation::NotificationCenter::defaultCenter().removeObserver(backgroundObserver_);
}

// Order matters here. resetProgress writes to labelCurrentTime_, which buildControls creates, and
// the guide and remix set-up run last, when every control already exists.
void ZVCameraViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    view()->setBackgroundColor(gfx::Color::black());
    buildCaptureChain();
    buildControls();
    resetProgress();
    readyToStart_ = true;
    std::weak_ptr<ZVCameraViewController> weak = self();
    backgroundObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kApplicationDidEnterBackgroundNotification, {},
        [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->applicationDidEnterBackground();
        });
    if (isNewUserGuide_) setUpNewUserGuide();
    if (isInitWithRemix_) initDataWithRemix();
}

// Works only once the screen is owned by a shared_ptr; shared_from_this throws bad_weak_ptr
// otherwise, so this must not be reached from the constructor.
std::shared_ptr<ZVCameraViewController> ZVCameraViewController::self() {
    return std::static_pointer_cast<ZVCameraViewController>(shared_from_this());
}

void ZVCameraViewController::buildCaptureChain() {
    const double W = ui::Screen::main().bounds().width();
    // Full width, with height in the 640:480 ratio of the capture preset: a width of 375 gives
    // 500.
    previewView_ = ui::PipelineView::create({0, 0, W, W * 640 / 480});
    std::weak_ptr<ZVCameraViewController> weak = self();
    // The tap position is converted into preview coordinates before previewTapped sees it; the
    // weak capture keeps the recognizer from holding the screen alive.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (auto self = weak.lock())
            self->previewTapped(g.locationInView(self->previewView_.get()));
    });
    previewView_->addGestureRecognizer(tap);
    view()->addSubview(previewView_);

    focusBoxLayer_ = makeFocusBoxLayer();
    view()->layer()->addSublayer(focusBoxLayer_);
    // Built once here and reused by every focus tap.
    focusBoxAnimation_ = makeFocusBoxFade();

    // create may return none, so every later use of camera_ checks it first.
    camera_ = av::PipelineCamera::create(av::kCaptureSessionPreset640x480,
                                         av::CaptureDevicePosition::Front);
    if (camera_) {
        camera_->setOutputImageOrientation(av::CaptureVideoOrientation::Portrait);
        camera_->setHorizontallyMirrorFrontFacingCamera(true);
        camera_->setHorizontallyMirrorRearFacingCamera(false);
    }
    // Frames go camera → group, whose initial filter is smoothing; smoothing feeds the multiplier,
    // which is the terminal filter. Without the addTarget between the two filters, frames would
    // stop at smoothing.
    bilateralFilter_ = std::make_shared<av::SkinSmoothingFilter>(1.0f);
    brightnessFilter_ = std::make_shared<av::ChannelMultiplierFilter>(0.875f, 0.864f, 0.921f);
    filterGroup_ = std::make_shared<av::PipelineFilterGroup>();
    filterGroup_->addFilter(bilateralFilter_);
    filterGroup_->addFilter(brightnessFilter_);
    bilateralFilter_->addTarget(brightnessFilter_);
    filterGroup_->setInitialFilters({bilateralFilter_});
    filterGroup_->setTerminalFilter(brightnessFilter_);
    targetFilter_ = brightnessFilter_;
    if (camera_) camera_->addTarget(filterGroup_);
    // The preview hangs off targetFilter_, the terminal multiplier, so it receives the final
    // filtered picture.
    targetFilter_->addTarget(previewView_);

    audioRecoder_ = ZVAudioRecoder::create();
    // The recorder gets the screen through its delegate base.
    audioRecoder_->setDelegate(std::static_pointer_cast<ZVAudioRecoderDelegate>(self()));
}

void ZVCameraViewController::buildControls() {
    const double W = ui::Screen::main().bounds().width();
    const double H = ui::Screen::main().bounds().height();
    // Taller screens (height 660 or more) get a wider side inset for the delete, upload and finish
    // buttons.
    const double inset = H >= 660 ? 50 : 35;
    const auto me = self();

    topContainerView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, W, kTopBarHeight});
    topContainerView_->setBackgroundColor(hex(kBarColor));
    view()->addSubview(topContainerView_);

    btnCameraPositionSwitch_ = imageButton("camera3_switch");
    // The switch width is read once and reused for the flash button, which sits 30 to the left of
    // the switch. For example, with W 375, a 30-wide switch and a 24-wide flash button, the switch
    // lands at x 327 and the flash at 273.
    const double switchWidth = btnCameraPositionSwitch_->frame().width();
    btnCameraPositionSwitch_->setFrame(
        centredVertically(*btnCameraPositionSwitch_, W - switchWidth - 18, kTopBarHeight / 2));
    setEnlargeEdge(*btnCameraPositionSwitch_, 10);
    btnCameraPositionSwitch_->addTarget(me, &ZVCameraViewController::switchCameraBtnPressed,
                                        ui::ControlEvents::TouchUpInside);
    topContainerView_->addSubview(btnCameraPositionSwitch_);

    btnToogleFlash_ = imageButton("camera3_no_flash");
    btnToogleFlash_->setFrame(centredVertically(
        *btnToogleFlash_, W - btnToogleFlash_->frame().width() - 30 - switchWidth - 18,
        kTopBarHeight / 2));
    setEnlargeEdge(*btnToogleFlash_, 10);
    btnToogleFlash_->addTarget(me, &ZVCameraViewController::toggleFlash,
                               ui::ControlEvents::TouchUpInside);
    // The flash button starts hidden.
    btnToogleFlash_->setHidden(true);
    topContainerView_->addSubview(btnToogleFlash_);

    closeButton_ = imageButton("gray_close");
    closeButton_->setFrame(centredVertically(*closeButton_, 18, kTopBarHeight / 2));
    setEnlargeEdge(*closeButton_, 10);
    closeButton_->addTarget(me, &ZVCameraViewController::closeButtonPressed,
                            ui::ControlEvents::TouchUpInside);
    topContainerView_->addSubview(closeButton_);

    // The panel starts below the top bar plus a W-high area and fills the rest of the screen: W
    // 375 and H 667 give y 415 and height 252.
    bottomContainerView_ =
        std::make_shared<ui::View>(gfx::Rect{0, W + kTopBarHeight, W, H - (W + kTopBarHeight)});
    bottomContainerView_->setBackgroundColor(hex(kBarColor));
    view()->addSubview(bottomContainerView_);
    const double panelHeight = bottomContainerView_->frame().height();

    snapButton_ = imageButton("camera3_record_start");
    const gfx::Size snap = snapButton_->frame().size;
    // The snap button is centred across the panel with its bottom 28 above the panel's bottom; its
    // vertical centre lines up the delete, finish and upload buttons.
    snapButton_->setFrame(
        {(W - snap.width) / 2, panelHeight - 28 - snap.height, snap.width, snap.height});
    snapButton_->addTarget(me, &ZVCameraViewController::snapButtonPressed,
                           ui::ControlEvents::TouchUpInside);
    bottomContainerView_->addSubview(snapButton_);
    const double snapCentre = snapButton_->frame().midY();

    deleteButton_ = imageButton("camera3_delete");
    deleteButton_->setImage(gfx::Image::named("camera3_delete_disable"),
                            ui::ControlState::Disabled);
    // Delete takes the same frame as upload at the left inset; delete starts hidden and disabled,
    // upload starts visible.
    deleteButton_->setFrame(centredVertically(*deleteButton_, inset, snapCentre));
    deleteButton_->addTarget(me, &ZVCameraViewController::deleteLastVideo,
                             ui::ControlEvents::TouchUpInside);
    deleteButton_->setEnabled(false);
    deleteButton_->setHidden(true);
    bottomContainerView_->addSubview(deleteButton_);

    // The finish button starts with its disabled-looking image in the Normal state, and hidden.
    finishButton_ = imageButton("camera3_finish_disable");
    finishButton_->setFrame(
        centredVertically(*finishButton_, W - inset - finishButton_->frame().width(), snapCentre));
    finishButton_->addTarget(me, &ZVCameraViewController::nextToEdit,
                             ui::ControlEvents::TouchUpInside);
    finishButton_->setHidden(true);
    bottomContainerView_->addSubview(finishButton_);

    btnUpload_ = imageButton("camera3_upload_video");
    btnUpload_->setFrame(centredVertically(*btnUpload_, inset, snapCentre));
    btnUpload_->addTarget(me, &ZVCameraViewController::uploadVideo,
                          ui::ControlEvents::TouchUpInside);
    bottomContainerView_->addSubview(btnUpload_);

    // The track sits 13 in from each side and is 18 high; a radius of 9 rounds its ends fully.
    progressBackgroundView_ = std::make_shared<ui::View>(gfx::Rect{13, 26, W - 26, 18});
    progressBackgroundView_->setBackgroundColor(hex("2d2d2d"));
    progressBackgroundView_->layer()->setCornerRadius(9);
    bottomContainerView_->addSubview(progressBackgroundView_);
    const double trackWidth = progressBackgroundView_->frame().width();

    // The bar is inset 5 inside the track on every side.
    progressView_ = std::make_shared<ZVMultipleProgressView>(gfx::Rect{5, 5, trackWidth - 10, 8});
    progressView_->setBgColor(hex("575757"));
    progressView_->innerColorArray() = {hex("fff100")};
    progressView_->layer()->setCornerRadius(4);
    progressView_->layer()->setMasksToBounds(true);
    progressBackgroundView_->addSubview(progressView_);
    const gfx::Rect bar = progressView_->frame();
    // The minimum-length mark sits at the fraction 6/180 of the bar, offset by the bar's x. With W
    // 375: track 349, bar 339, mark at 339/30 + 5 ≈ 16.3 in track coordinates.
    const double markX = bar.width() * kMinRecordSeconds / kMaxRecordSeconds + bar.minX();

    auto mark = std::make_shared<ui::View>(gfx::Rect{markX, 5, 1, 8});
    mark->setBackgroundColor(gfx::Color::white(1));
    progressBackgroundView_->addSubview(mark);

    labelCurrentTime_ = std::make_shared<ui::Label>();
    labelCurrentTime_->setFont(
        gfx::Font::withName("HelveticaNeue-Light", 24).value_or(gfx::Font::systemFont(24)));
    labelCurrentTime_->setTextColor(gfx::Color::black());
    labelCurrentTime_->setTextAlignment(gfx::TextAlignment::Left);
    labelCurrentTime_->setText("00:00.00");
    // Measured with the placeholder text "00:00.00", plus 5 of slack.
    const gfx::Size fitted = labelCurrentTime_->sizeThatFits({W, panelHeight});
    const double labelWidth = fitted.width + 5;
    // The label top is 66, 46 or 36, depending on whether the screen height reaches 660, reaches
    // 560 or falls below both.
    const double labelTop = 26 + (H >= 660 ? 40 : H >= 560 ? 20 : 10);
    // The label is centred 3 right of the screen's middle.
    labelCurrentTime_->setFrame({W / 2 + 3 - labelWidth / 2, labelTop, labelWidth, fitted.height});
    bottomContainerView_->addSubview(labelCurrentTime_);

    buildMinRecordTip(markX);
}

void ZVCameraViewController::buildMinRecordTip(double markX) {
    const auto bubble = gfx::Image::named("camera3_bubble");
    const gfx::Size image = bubble->size();
    auto text = std::make_shared<ui::Label>();
    text->setText("至少录到这里哦");
    text->setFont(gfx::Font::systemFont(12));
    text->setTextColor(gfx::Color::white(1));
    text->setTextAlignment(gfx::TextAlignment::Center);
    const gfx::Size textSize = text->sizeThatFits({1000, image.height});

    // The tip is added to the root view, so the mark is moved into root coordinates: track x +
    // markX + 1, shifted left by half the bubble image's width.
    const double x = markX + progressBackgroundView_->frame().minX() + 1 - image.width / 2;
    // The tip's bottom edge sits 5 above the top of the track, in root coordinates.
    const double y = bottomContainerView_->frame().minY() +
                     progressBackgroundView_->frame().minY() - 5 - image.height;
    auto tip = std::make_shared<ui::ImageView>(bubble->resizable(
        {image.height / 2 - 1, image.width * 3 / 5, image.height / 2 + 1, image.width * 4 / 5}));
    tip->setFrame({x, y, textSize.width + 16, image.height});
    // The text fills the tip's width and is raised 2 above vertical centre.
    text->setFrame(
        {0, (image.height - textSize.height) / 2 - 2, textSize.width + 16, textSize.height});
    tip->addSubview(text);
    // Created hidden and kept in viewMinRecordTip_.
    tip->setHidden(true);
    view()->addSubview(tip);
    viewMinRecordTip_ = tip;
}

void ZVCameraViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    ui::Application::shared().setStatusBarHidden(true, false);
    // captureWanted_ follows the appearing state: set here, cleared in viewWillDisappear.
    captureWanted_ = true;
    if (camera_) camera_->startCameraCapture();
    ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
    ui::Application::shared().setIdleTimerDisabled(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void ZVCameraViewController::viewDidAppear(bool animated) {
    ZVBaseViewController::viewDidAppear(animated);
    // The camera is checked only on the first appearance, so the alert never returns on later
    // ones.
    if (cameraChecked_) return;
    cameraChecked_ = true;
    sayWhenNoCamera();
}

bool ZVCameraViewController::sayWhenNoCamera() {
    // The camera layer's answer, as the album picker asks it; a camera that
    // would not open counts as none, so no timer ever runs over a black preview.
    if (camera_ && ZVPermissionTool::isCameraAvailable()) return false;
    // Only a weak reference is kept; the alert's own lifetime decides whether viewWillDisappear
    // still finds it.
    noCameraAlert_ = ZVPermissionTool::showNoCameraAlert();
    return true;
}

void ZVCameraViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    // The word is this screen's: it does not stay over whatever comes next (a sign-out's login).
    if (auto alert = noCameraAlert_.lock(); alert && alert->isVisible())
        alert->dismissWithClickedButtonIndex(0, false);
    ui::Application::shared().setStatusBarHidden(false, false);
    captureWanted_ = false;
    if (camera_) camera_->stopCameraCapture();
    ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
    ui::Application::shared().setIdleTimerDisabled(false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void ZVCameraViewController::applicationDidEnterBackground() {
    // Acts only while recording: the recording is stopped, then the controls are refreshed from
    // isRecording_ as stopRecord leaves it.
    if (!isRecording_) return;
    stopRecord();
    changeViewStatusForRecording(isRecording_);
}

// Rounded to hundredths first, so that 9.999 s reads 00:10.00 and 59.999 s
// 01:00.00 rather than a three-digit or a 60-second field.
std::string ZVCameraViewController::timeLabelText(double seconds) {
    seconds = std::round(seconds * 100) / 100;
    // For example, 75.499 rounds to 75.50, giving minutes 1 and rest 15.50, which prints
    // "01:15.50"; 5.25 prints "00:05.25".
    const long minutes = static_cast<long>(seconds) / 60;
    const double rest = seconds - 60.0 * static_cast<double>(minutes);
    char text[32];
    // A leading zero is added to minutes and, below 10, to the seconds.
    std::snprintf(text, sizeof text, rest < 10 ? "0%ld:0%.2f" : "0%ld:%.2f", minutes, rest);
    return text;
}

void ZVCameraViewController::updateTimeLabel(double seconds) {
    labelCurrentTime_->setText(timeLabelText(seconds));
}

// Clears only the progress value and the label; timeArray_ and the pieces are left as they are.
void ZVCameraViewController::resetProgress() {
    fProgress_ = 0;
    updateTimeLabel(0);
}

void ZVCameraViewController::changeViewStatusForRecording(bool recording) {
    // While recording, delete and the camera switch are disabled; finish is shown in either state,
    // and delete stays hidden once endToEdit_ is set.
    deleteButton_->setEnabled(!recording);
    btnCameraPositionSwitch_->setEnabled(!recording);
    snapButton_->setImage(
        gfx::Image::named(recording ? "camera3_record_pause" : "camera3_record_start"),
        ui::ControlState::Normal);
    deleteButton_->setImage(gfx::Image::named("camera3_delete"), ui::ControlState::Normal);
    deleteButton_->setHidden(endToEdit_);
    finishButton_->setHidden(false);
}

// Always goes through the main queue, even from the main thread, so the notice appears after the
// current work; a closed screen is skipped.
void ZVCameraViewController::showVideoProcessHud(const std::string& text) {
    std::weak_ptr<ZVCameraViewController> weak = self();
    foundation::DispatchQueue::main().async([weak, text] {
        if (auto self = weak.lock()) self->showVideoProcessHudNow(text, false);
    });
}

void ZVCameraViewController::showVideoProcessHud(const std::string& text, long delaySeconds) {
    std::weak_ptr<ZVCameraViewController> weak = self();
    auto step = [weak, text] {
        if (auto self = weak.lock()) self->showVideoProcessHudNow(text, true);
    };
    // A delay of zero uses a plain async; otherwise dispatchAfter waits that many seconds. Either
    // way, the notice uses the light font.
    if (delaySeconds == 0)
        foundation::DispatchQueue::main().async(step);
    else
        foundation::dispatchAfter(static_cast<double>(delaySeconds),
                                  foundation::DispatchQueue::main(), step);
}

void ZVCameraViewController::showVideoProcessHudNow(const std::string& text, bool lightFont) {
    // A single notice is reused: later calls change only its text, so shows never stack.
    if (!videoProcessHud_) {
        videoProcessHud_ = ui::ProgressHUD::showHUDAddedTo(previewView_, true);
        videoProcessHud_->setMode(ui::ProgressHUD::Mode::Indeterminate);
    }
    videoProcessHud_->setLabelText(text);
    if (lightFont)
        videoProcessHud_->setLabelFont(
            gfx::Font::withName("HelveticaNeue-Light", 13).value_or(gfx::Font::systemFont(13)));
}

void ZVCameraViewController::hideVideoProcessHud(double delay) {
    std::weak_ptr<ZVCameraViewController> weak = self();
    auto step = [weak] {
        auto self = weak.lock();
        if (!self || !self->videoProcessHud_) return;
        self->videoProcessHud_->hide(true);
        // The pointer is dropped after hiding, so the next show creates a new notice.
        self->videoProcessHud_ = nullptr;
    };
    // The notice may be on its way from a show dispatched just before.
    if (delay == 0)
        foundation::DispatchQueue::main().async(step);
    else
        foundation::dispatchAfter(delay, foundation::DispatchQueue::main(), step);
}

float ZVCameraViewController::getLastPartTime() const {
    // The last time entry, narrowed from double to float.
    return timeArray_.empty() ? 0.0f : static_cast<float>(timeArray_.back());
}
