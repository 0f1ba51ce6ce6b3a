#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/ZVRemixItem.h"

class ZVSoundItem;

// An animated sticker of the catalogue (type 4).
class ZVImageItem : public ZVResourceItem {
  public:
    ZVImageItem() { setType(ZVRemixItemTypeImage); }

    // From remix.bundle/4/<resourceId>/: "config.json", the sprite sheet
    // "image.png" cut into width × height frames and, when "isHasSound" is
    // above 0, "sound.mp3". None, with the reason, when the folder has no
    // readable configuration.
    static std::shared_ptr<ZVImageItem> initWithResourceId(const std::string& resourceId,
                                                           const av::MediaTime& atTime,
                                                           foundation::Error* error = nullptr);

    // A new overlay (kept as view()): the frames playing over the item's
    // span and fading in and out, centred at (480 centerX, 480 centerY),
    // times divided by the playback rate.
    std::shared_ptr<ui::View> buildViewWithRate(double rate);

    const gfx::ImagePtr& imageThumb() const { return imageThumb_; }
    void setImageThumb(gfx::ImagePtr image) { imageThumb_ = std::move(image); }
    // Animation frames; none when the sheet is missing.
    const std::optional<std::vector<gfx::ImagePtr>>& images() const { return images_; }
    void setImages(std::optional<std::vector<gfx::ImagePtr>> frames) {
        images_ = std::move(frames);
    }
    const std::shared_ptr<ZVSoundItem>& sound() const { return sound_; }
    void setSound(std::shared_ptr<ZVSoundItem> sound) { sound_ = std::move(sound); }
    // One frame in pixels, and the overlay's size on the 480 × 480 canvas.
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }
    double height() const { return height_; }
    void setHeight(double h) { height_ = h; }
    // Centre of the overlay, fractions of the canvas side.
    const std::optional<double>& centerX() const { return centerX_; }
    void setCenterX(std::optional<double> v) { centerX_ = v; }
    const std::optional<double>& centerY() const { return centerY_; }
    void setCenterY(std::optional<double> v) { centerY_ = v; }
    const std::optional<double>& volume() const { return volume_; }
    void setVolume(std::optional<double> v) { volume_ = v; }
    const std::optional<double>& bgvolume() const { return bgvolume_; }
    void setBgvolume(std::optional<double> v) { bgvolume_ = v; }

    // Fields of a catalogue record; the initialiser leaves them none.
    const std::optional<long long>& duration() const { return duration_; }
    void setDuration(std::optional<long long> v) { duration_ = std::move(v); }
    const std::optional<bool>& isHasSound() const { return isHasSound_; }
    void setIsHasSound(std::optional<bool> v) { isHasSound_ = std::move(v); }
    const std::optional<std::string>& iconUrl() const { return iconUrl_; }
    void setIconUrl(std::optional<std::string> v) { iconUrl_ = std::move(v); }
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::optional<std::string> v) { imageUrl_ = std::move(v); }
    const std::optional<std::string>& soundUrl() const { return soundUrl_; }
    void setSoundUrl(std::optional<std::string> v) { soundUrl_ = std::move(v); }
    const std::optional<long long>& updateTime() const { return updateTime_; }
    void setUpdateTime(std::optional<long long> v) { updateTime_ = std::move(v); }
    const std::optional<long long>& status() const { return status_; }
    void setStatus(std::optional<long long> v) { status_ = std::move(v); }

  private:
    gfx::ImagePtr imageThumb_;
    std::optional<std::vector<gfx::ImagePtr>> images_;
    std::shared_ptr<ZVSoundItem> sound_;
    double width_ = 0;
    double height_ = 0;
    std::optional<double> centerX_;
    std::optional<double> centerY_;
    std::optional<double> volume_;
    std::optional<double> bgvolume_;
    std::optional<long long> duration_;
    std::optional<bool> isHasSound_;
    std::optional<std::string> iconUrl_;
    std::optional<std::string> imageUrl_;
    std::optional<std::string> soundUrl_;
    std::optional<long long> updateTime_;
    std::optional<long long> status_;
};
