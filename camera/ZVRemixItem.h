#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/MediaTime.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace ui {
class KeyframeAnimation;
class View;
}  // namespace ui
class ZVRemixConfig;

// Type numbers of remix items, as stored.
enum ZVRemixItemType : std::uint64_t {
    ZVRemixItemTypeSound = 1,
    ZVRemixItemTypeTitleConfig = 2,
    ZVRemixItemTypeSoundConfig = 3,
    ZVRemixItemTypeImage = 4,
    ZVRemixItemTypeVideo = 10,
    ZVRemixItemTypeAudio = 11,
    ZVRemixItemTypeTitle = 12,
};

// Seconds of a media time; 0 for a time that was never set.
double ZVSeconds(const av::MediaTime& time);
// trunc(seconds × timescale) at that timescale.
av::MediaTime ZVTruncatedTime(double seconds, std::int32_t timescale);

// Anything that sits on a remix timeline, and the two presets of a remix.
// Times are exact rationals; an item that nothing has placed yet has invalid
// (unset) times.
class ZVRemixItem : public std::enable_shared_from_this<ZVRemixItem> {
  public:
    ZVRemixItem() = default;
    virtual ~ZVRemixItem();
    ZVRemixItem(const ZVRemixItem&) = delete;
    ZVRemixItem& operator=(const ZVRemixItem&) = delete;

    // The part of the item's own medium that plays.
    const av::TimeRange& timeRange() const { return timeRange_; }
    void setTimeRange(const av::TimeRange& range) { timeRange_ = range; }
    // Where the item begins on the remix timeline.
    const av::MediaTime& startTimeInTimeline() const { return startTimeInTimeline_; }
    void setStartTimeInTimeline(const av::MediaTime& time) { startTimeInTimeline_ = time; }
    // Row id in the draft store; none until first stored.
    const std::optional<long long>& itemId() const { return itemId_; }
    void setItemId(std::optional<long long> id) { itemId_ = id; }
    std::uint64_t type() const { return type_; }
    void setType(std::uint64_t type) { type_ = type; }
    long long subtype() const { return subtype_; }
    void setSubtype(long long subtype) { subtype_ = subtype; }
    const std::optional<std::string>& resourceId() const { return resourceId_; }
    void setResourceId(std::optional<std::string> id) { resourceId_ = std::move(id); }
    // The clip or recorded voice file; none for catalogue items.
    const std::optional<std::string>& resourcePath() const { return resourcePath_; }
    void setResourcePath(std::optional<std::string> path) { resourcePath_ = std::move(path); }
    // The overlay built for the item, held weakly.
    std::shared_ptr<ui::View> view() const { return view_.lock(); }
    void setView(const std::shared_ptr<ui::View>& view) { view_ = view; }
    const gfx::ImagePtr& imageIcon() const { return imageIcon_; }
    void setImageIcon(gfx::ImagePtr icon) { imageIcon_ = std::move(icon); }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }

    // <bundle resources>/remix.bundle/<type>/<resourceId>
    std::string getResourcePath() const;
    // Whole milliseconds, truncated toward zero; the end adds the truncated
    // end of the range to the truncated start.
    long long absoluteTimeStartInMilliSecond() const;
    long long absoluteTimeEndInMilliSecond() const;

    // start + range duration, on the timeline.
    av::MediaTime endTimeInTimeline() const;
    // Range duration - range start (catalogue items and subtitles start at 0).
    av::MediaTime length() const;

    // Opacity 0 → 1 → 1 → 0 over the item's time at the given playback rate,
    // fading for 0.1 s at each end.
    std::shared_ptr<ui::KeyframeAnimation> makeFadeInFadeOutAnimationWithRate(double rate) const;
    // Key times of that fade for an item shown `seconds` long: 0, f, 1 - f, 1
    // with f = 0.1 / seconds, kept in order (f at most 0.5) for short, empty
    // or unset lengths.
    static std::vector<double> fadeKeyTimes(double seconds);
    // The side of the square canvas overlays are laid out on.
    static constexpr double kCanvasSide = 480;
    // A playback rate fit to divide by: 1 for one that is not positive.
    static double usableRate(double rate);

  protected:
    // Sets type, subtype and resourceId, then reads the folder's
    // "config.json". None, with the reason, when it cannot be read.
    std::shared_ptr<ZVRemixConfig> readResourceFolder(std::uint64_t type, long long subtype,
                                                      const std::string& resourceId,
                                                      foundation::Error* error);
    // Start zero and the config's "duration" (ms) at timescale 600; a
    // negative duration is taken as zero.
    static av::TimeRange catalogueTimeRange(const ZVRemixConfig& config);

  private:
    av::TimeRange timeRange_;
    av::MediaTime startTimeInTimeline_;
    std::optional<long long> itemId_;
    std::uint64_t type_ = 0;
    long long subtype_ = 0;
    std::optional<std::string> resourceId_;
    std::optional<std::string> resourcePath_;
    std::weak_ptr<ui::View> view_;
    gfx::ImagePtr imageIcon_;
    std::optional<std::string> name_;
};

// Catalogue items laid over the picture.
class ZVResourceItem : public ZVRemixItem {};

// An item played from a media file.
class ZVMediaItem : public ZVRemixItem {
  public:
    const std::shared_ptr<av::Asset>& asset() const { return asset_; }
    void setAsset(std::shared_ptr<av::Asset> asset) { asset_ = std::move(asset); }
    // The file's path; none for a sound effect, played through its asset.
    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
    // Playing rate of the medium relative to the timeline.
    double rate() const { return rate_; }
    void setRate(double rate) { rate_ = rate; }

  protected:
    // The media initialiser: url, its asset (none when nothing playable is
    // there) and rate 1.
    void loadURL(const std::string& path);

  private:
    std::shared_ptr<av::Asset> asset_;
    std::optional<std::string> url_;
    double rate_ = 0;
};
