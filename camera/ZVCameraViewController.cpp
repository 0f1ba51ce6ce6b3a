#include "camera/ZVCameraViewController.h"

#include "camera/ZVRemix.h"

ZVCameraViewController::~ZVCameraViewController() = default;

void ZVCameraViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    readyToStart_ = true;
    if (isNewUserGuide_) setUpNewUserGuide();
    if (isInitWithRemix_) initDataWithRemix();
}

void ZVCameraViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
}

void ZVCameraViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
}

void ZVCameraViewController::snapButtonPressed() {}
void ZVCameraViewController::deleteLastVideo() {}
void ZVCameraViewController::nextToEdit() {}
void ZVCameraViewController::toggleFlash() {}
void ZVCameraViewController::switchCameraBtnPressed() {}
void ZVCameraViewController::previewTapped(gfx::Point) {}
void ZVCameraViewController::movieRecordingCompleted() {}
void ZVCameraViewController::movieRecordingFailedWithError(const foundation::Error&) {}
void ZVCameraViewController::onAudioRecoderFinish(ZVAudioRecoder&, const std::string&,
                                                  const std::string&, double,
                                                  const std::vector<double>&,
                                                  const std::vector<double>&) {}
void ZVCameraViewController::onAudioRecoderError(ZVAudioRecoder&, const foundation::Error&) {}

std::string ZVCameraViewController::timeLabelText(double) {
    return "00:00.00";
}

float ZVCameraViewController::getLastPartTime() const {
    return timeArray_.empty() ? 0.0f : static_cast<float>(timeArray_.back());
}
