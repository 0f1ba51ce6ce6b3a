/*
 * Holds this run's push token as hex text behind a mutex; the setter converts raw bytes and the
 * getter returns a copy.
 */
#include "app/ZVDevice.h"

#include "platform/crypto/Digest.h"

ZVDevice& ZVDevice::sharedInstance() {
    static ZVDevice device;
    return device;
}

void ZVDevice::setCurrentDeviceToken(const std::vector<std::uint8_t>& token) {
    // The hex conversion happens before locking, so the mutex guards only the assignment.
    std::string text = crypto::hex({reinterpret_cast<const char*>(token.data()), token.size()});
    std::lock_guard guard(mutex_);
    deviceToken_ = std::move(text);
}

std::optional<std::string> ZVDevice::deviceToken() const {
    std::lock_guard guard(mutex_);
    return deviceToken_;
}
