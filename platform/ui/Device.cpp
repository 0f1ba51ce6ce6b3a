/*
 * Keeps the process-wide device's sensed orientation and proximity state, and posts change
 * notifications on the default centre. Orientation notifications are counted: each begin adds one,
 * each end takes one away, and reporting and announcing happen only while the count is above zero.
 * The proximity state is worked out again from the monitoring flag and the installed sensor
 * whenever either changes or the sensor is said to have moved.
 */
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
    // Only the step from 0 to 1 schedules the first announcement; nested begins just raise the
    // count.
    if (generating_++ > 0) return;
    foundation::DispatchQueue::main().async([] {
        Device& device = current();
        // Checked again when the block runs, so an end that brings the count back to 0 before then
        // suppresses the announcement.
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

void Device::setProximityMonitoringEnabled(bool enabled) {
    // Without a sensor, asking for monitoring leaves it off.
    proximityMonitoring_ = enabled && proximitySensor_;
    updateProximityState();
}

void Device::setProximitySensor(std::shared_ptr<ProximitySensor> sensor) {
    proximitySensor_ = std::move(sensor);
    if (!proximitySensor_) proximityMonitoring_ = false;
    updateProximityState();
}

void Device::proximitySensorMoved() {
    updateProximityState();
}

void Device::updateProximityState() {
    const bool near = proximityMonitoring_ && proximitySensor_ && proximitySensor_->isNear();
    // The state is compared first, so repeated readings post nothing.
    if (near == proximityState_) return;
    proximityState_ = near;
    // Turning monitoring off drops the state silently, as the platform does.
    if (proximityMonitoring_)
        foundation::NotificationCenter::defaultCenter().post(
            kDeviceProximityStateDidChangeNotification, this);
}

void Device::announce() {
    foundation::NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification,
                                                         this);
}

}  // namespace ui
