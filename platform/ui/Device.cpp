#include "platform/ui/Device.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

namespace ui {

Device& Device::current() {
    static Device device;
    return device;
}

DeviceOrientation Device::orientation() const {
    return generating_ > 0 ? sensed_ : DeviceOrientation::Unknown;
}

void Device::beginGeneratingDeviceOrientationNotifications() {
    if (generating_++ > 0) return;
    foundation::DispatchQueue::main().async([] {
        Device& device = current();
        if (device.generating_ > 0) device.announce();
    });
}

void Device::endGeneratingDeviceOrientationNotifications() {
    if (generating_ > 0) --generating_;
}

void Device::setSensedOrientation(DeviceOrientation orientation) {
    if (orientation == sensed_) return;
    sensed_ = orientation;
    if (generating_ > 0) announce();
}

void Device::announce() {
    foundation::NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification,
                                                         this);
}

}  // namespace ui
