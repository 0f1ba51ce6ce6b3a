#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The push device token of this run, as lower-case hex text; not persisted.
class ZVDevice {
  public:
    static ZVDevice& sharedInstance();
    ZVDevice() = default;

    void setCurrentDeviceToken(const std::vector<std::uint8_t>& token);
    // None until the platform delivers a token in this run.
    std::optional<std::string> deviceToken() const;

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> deviceToken_;
};
