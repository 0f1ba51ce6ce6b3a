#pragma once

#include <memory>
#include <optional>
#include <string>

#include "camera/ZVRemixItem.h"

// A sound effect of the catalogue (type 1), or the sound a sticker carries.
class ZVSoundItem : public ZVMediaItem {
  public:
    // From remix.bundle/1/<resourceId>/: "config.json" gives volume, the
    // voice track's volume and the duration (ms); "sound.mp3" is played
    // through the asset. None, with the reason, when the folder has no
    // readable configuration.
    static std::shared_ptr<ZVSoundItem> initWithResourceId(const std::string& resourceId,
                                                           const av::MediaTime& atTime,
                                                           foundation::Error* error = nullptr);
    // A sound made from a file alone (a sticker's); type 0.
    static std::shared_ptr<ZVSoundItem> initWithURL(const std::string& path);

    // A new overlay (kept as view()): the effect's name on a pill near the
    // canvas's top right, fading in and out over the item's span divided by
    // the playback rate.
    std::shared_ptr<ui::View> buildViewWithRate(double rate);

    // Volume of the effect, and that of the remix's voice while it plays.
    const std::optional<double>& volume() const { return volume_; }
    void setVolume(std::optional<double> v) { volume_ = v; }
    const std::optional<double>& bgvolume() const { return bgvolume_; }
    void setBgvolume(std::optional<double> v) { bgvolume_ = v; }

  private:
    std::optional<double> volume_;
    std::optional<double> bgvolume_;
};
