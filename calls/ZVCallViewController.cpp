#include "calls/ZVCallViewController.h"

ZVCallViewController::ZVCallViewController(std::shared_ptr<ZVMessage> message, bool isCallIn,
                                           std::weak_ptr<ZVCallViewControllerDelegate> delegate)
    : message_(std::move(message)), isCallIn_(isCallIn), delegate_(std::move(delegate)) {
    setTitle(isCallIn_ ? "来电" : "去电");
}
