#include "app/ZVDevice.h"

ZVDevice& ZVDevice::sharedInstance() {
    static ZVDevice device;
    return device;
}

void ZVDevice::setCurrentDeviceToken(const std::vector<std::uint8_t>& token) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(token.size() * 2);
    for (std::uint8_t b : token) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 0xF]);
    }
    std::lock_guard guard(mutex_);
    deviceToken_ = std::move(text);
}

std::optional<std::string> ZVDevice::deviceToken() const {
    std::lock_guard guard(mutex_);
    return deviceToken_;
}
