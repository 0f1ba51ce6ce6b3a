#pragma once

#include <memory>
#include <optional>
#include <string>

#include "camera/ZVRemixItem.h"

// A voice preset (type 3): what the voice changer does to the recorded voice,
// and the speed that relates the timeline to playback (timeline time =
// playback time × speed).
class ZVSoundConfigItem : public ZVRemixItem {
  public:
    ZVSoundConfigItem() { setType(ZVRemixItemTypeSoundConfig); }

    // From remix.bundle/3/<resourceId>/config.json. None, with the reason,
    // when it cannot be read or gives no positive "speed" (every timeline
    // conversion divides by it).
    static std::shared_ptr<ZVSoundConfigItem> initWithResourceId(
        const std::string& resourceId, foundation::Error* error = nullptr);

    const std::optional<long long>& rate() const { return rate_; }
    const std::optional<long long>& pitch() const { return pitch_; }
    const std::optional<long long>& tempo() const { return tempo_; }
    double speed() const { return speed_; }

  private:
    std::optional<long long> rate_;
    std::optional<long long> pitch_;
    std::optional<long long> tempo_;
    double speed_ = 1;
};
