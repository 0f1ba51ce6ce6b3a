#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"

namespace kits {

// The real-time messaging service's record of this device: the icon badge it
// shows in pushes and the device token. Saving writes it to
// Library/Preferences/PushInstallation.json of the current home, off the
// calling thread; there is no service behind it to upload to.
class PushInstallation {
  public:
    static PushInstallation& current();

    long badge() const;
    void setBadge(long badge);
    // Lower-case hex of the token bytes.
    std::string deviceToken() const;
    void setDeviceTokenFromData(const std::vector<std::uint8_t>& token);

    // Saves when it can (here: soon, on the installation's queue).
    void saveEventually();
    // Saves on the installation's queue.
    void saveInBackground();
    // Waits until every save so far is written (tests).
    void flush();
    std::size_t saveCount() const;

    static std::filesystem::path filePath();
    // Back to no badge, no token, no saves (tests).
    void reset();

  private:
    PushInstallation();
    void save();

    mutable std::mutex mutex_;
    long badge_ = 0;
    std::string token_;
    std::size_t saves_ = 0;
    foundation::DispatchQueue queue_;
};

}  // namespace kits
