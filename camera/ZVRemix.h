#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/MediaTime.h"
#include "platform/graphics/Geometry.h"

class ZVAudioItem;
class ZVImageItem;
class ZVRemixItem;
class ZVSoundConfigItem;
class ZVSoundItem;
class ZVTitleConfigItem;
class ZVTitleItem;
class ZVVideoItem;

// One short video under construction and its draft. Every item sits on one
// timeline that starts with the first clip: clips follow each other without
// gaps, each with its voice; sound effects and stickers share one lane and
// never overlap; subtitles follow each other within their clip. Every
// accepted change to the timeline is stored at once in the draft store of
// the user who owns the draft. Used on the main thread (see deleteAll).
class ZVRemix : public std::enable_shared_from_this<ZVRemix> {
  public:
    // The "normal" voice preset and subtitle style; price -1 (none).
    ZVRemix();
    ~ZVRemix();
    ZVRemix(const ZVRemix&) = delete;
    ZVRemix& operator=(const ZVRemix&) = delete;

    // ---- Lists, in timeline order for clips and voices (one voice per clip,
    // same index), start order for sound effects and stickers, order added
    // for subtitles.
    std::vector<std::shared_ptr<ZVSoundItem>>& sounds() { return sounds_; }
    std::vector<std::shared_ptr<ZVVideoItem>>& videos() { return videos_; }
    std::vector<std::shared_ptr<ZVAudioItem>>& audios() { return audios_; }
    std::vector<std::shared_ptr<ZVTitleItem>>& titles() { return titles_; }
    std::vector<std::shared_ptr<ZVImageItem>>& images() { return images_; }
    const std::vector<std::shared_ptr<ZVSoundItem>>& sounds() const { return sounds_; }
    const std::vector<std::shared_ptr<ZVVideoItem>>& videos() const { return videos_; }
    const std::vector<std::shared_ptr<ZVAudioItem>>& audios() const { return audios_; }
    const std::vector<std::shared_ptr<ZVTitleItem>>& titles() const { return titles_; }
    const std::vector<std::shared_ptr<ZVImageItem>>& images() const { return images_; }

    // ---- Presets of the whole remix.
    const std::shared_ptr<ZVSoundConfigItem>& soundConfig() const { return soundConfig_; }
    void setSoundConfig(std::shared_ptr<ZVSoundConfigItem> config);
    const std::shared_ptr<ZVTitleConfigItem>& titleConfig() const { return titleConfig_; }
    // Also the style of every subtitle; not saved (callers call updateRemixDraft).
    void setTitleConfig(std::shared_ptr<ZVTitleConfigItem> config);
    // The voice preset's speed; 1 without a preset.
    double speed() const;

    // ---- Draft fields.
    long long lastVideoTimeOffset() const { return lastVideoTimeOffset_; }
    void setLastVideoTimeOffset(long long v) { lastVideoTimeOffset_ = v; }
    long long nextVideoTimeOffset() const { return nextVideoTimeOffset_; }
    void setNextVideoTimeOffset(long long v) { nextVideoTimeOffset_ = v; }
    gfx::Size videoSize() const { return videoSize_; }
    void setVideoSize(gfx::Size size) { videoSize_ = size; }
    // The composition leaves the voice at its recorded speed.
    bool isDebug() const { return isDebug_; }
    void setIsDebug(bool on) { isDebug_ = on; }
    // Key of the draft row; none until first saved.
    const std::optional<long long>& draftId() const { return draftId_; }
    void setDraftId(std::optional<long long> id) { draftId_ = id; }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    // Absolute path of the cover image.
    const std::optional<std::string>& coverPath() const { return coverPath_; }
    void setCoverPath(std::optional<std::string> path) { coverPath_ = std::move(path); }
    // 0 while editing; 1 once kept as a draft or declined at start, after
    // which the start-up prompt no longer offers it.
    long long status() const { return status_; }
    void setStatus(long long status) { status_ = status; }
    // Seconds since 1970 of the last save, as read back from the store.
    const std::optional<long long>& updateTime() const { return updateTime_; }
    void setUpdateTime(std::optional<long long> time) { updateTime_ = time; }
    const std::optional<std::string>& outsideLink() const { return outsideLink_; }
    void setOutsideLink(std::optional<std::string> link) { outsideLink_ = std::move(link); }
    const std::optional<std::string>& outsideLinkDesc() const { return outsideLinkDesc_; }
    void setOutsideLinkDesc(std::optional<std::string> text) { outsideLinkDesc_ = std::move(text); }
    const std::optional<long long>& rewardId() const { return rewardId_; }
    void setRewardId(std::optional<long long> id) { rewardId_ = id; }
    // Unlock price of the video post; -1: none.
    long long price() const { return price_; }
    void setPrice(long long price) { price_ = price; }
    // Absolute path of the library video the draft publishes instead of recorded clips, kept
    // in the draft's media directory; none for a recorded draft.
    const std::optional<std::string>& importedVideoPath() const { return importedVideoPath_; }
    void setImportedVideoPath(std::optional<std::string> path) {
        importedVideoPath_ = std::move(path);
    }

    // The draft store file the draft belongs to (its user's); set by the
    // store when it first saves or loads the draft. Later store work on this
    // remix goes there, whoever is signed in by then.
    const std::optional<std::string>& ownerDatabasePath() const { return ownerDatabasePath_; }
    void setOwnerDatabasePath(std::optional<std::string> path) {
        ownerDatabasePath_ = std::move(path);
    }
    // The draft's media directory (created): <user's remix directory>/<draftId or 0>/.
    std::string mediaDirectory() const;

    // ---- Draft.
    // Fresh "normal" presets; items keep the style they have.
    void resetToDefault();
    // Saves the draft row; nothing once the draft is deleted.
    void updateRemixDraft();
    // Removes the clip and voice files, the item rows, the draft row and the
    // media directory. May run on a global queue for a remix no screen holds.
    void deleteAll();

    // ---- Timeline.
    // One recorded segment: the clip starts at the current total time; the
    // longer of clip and voice is cut to the shorter. The first clip gives
    // the cover (made in the background). Nothing happens when either is none.
    void addVideoItem(const std::shared_ptr<ZVVideoItem>& video,
                      const std::shared_ptr<ZVAudioItem>& audio);
    // Puts the item into its list and stores it. No for a kind without a
    // list, or a sound effect or sticker that starts after the total time
    // (one that runs past it is cut to end there).
    bool addRemixItem(const std::shared_ptr<ZVRemixItem>& item);
    // Takes the item out of its list and deletes its row; files stay.
    void removeRemixItem(const std::shared_ptr<ZVRemixItem>& item);
    // Removes the last clip with its files and every item that starts inside it.
    void deleteLastVideoItem();
    // Places recognised subtitles (starts relative to the clip) one after
    // another inside the clip, cut to end with it.
    void addTitleItems(const std::vector<std::shared_ptr<ZVTitleItem>>& titles,
                       const std::shared_ptr<ZVVideoItem>& video);
    // Removes the subtitles that start inside the clip.
    void deleteTitleItemsInVideo(const std::shared_ptr<ZVVideoItem>& video);
    // No when the effect would overlap a sound effect or sticker present.
    bool canAddResourceItem(const std::shared_ptr<ZVRemixItem>& item) const;
    // Whether the spans (start, length) share more than a point.
    static bool isOverLapRemixItem(const ZVRemixItem& a, const ZVRemixItem& b);

    // ---- Queries.
    // End of the last clip; zero without clips.
    av::MediaTime getTotalTime() const;
    // Pairs (start, length) in playback seconds, sound effects then stickers.
    std::vector<double> getResourcesTimeRange() const;
    bool isShowTitleItemForCMTime(const av::MediaTime& time) const;
    bool isShowSoundItemForCMTime(const av::MediaTime& time) const;
    long long lastVideoTimeOffsetInMilliSecond() const;
    long long nextVideoTimeOffsetInMilliSecond() const;
    long long getWholeTimeOfVideoInMilliSecond() const;

    // ---- Overlays.
    // At playback time `time`: shows the overlays of the items under the
    // playhead and hides the others; subtitles, then stickers, then sound effects.
    void updateViewForCMTime(const av::MediaTime& time, bool isEdit);
    // At timeline time `time`. A subtitle overlay's layer named "border"
    // shows only while editing.
    void updateViewForRemixItem(const std::shared_ptr<ZVRemixItem>& item, const av::MediaTime& time,
                                bool isEdit);

  private:
    void makeCover(const std::shared_ptr<ZVVideoItem>& video);

    long long lastVideoTimeOffset_ = 0;
    long long nextVideoTimeOffset_ = 0;
    std::vector<std::shared_ptr<ZVSoundItem>> sounds_;
    std::vector<std::shared_ptr<ZVVideoItem>> videos_;
    std::vector<std::shared_ptr<ZVAudioItem>> audios_;
    std::vector<std::shared_ptr<ZVTitleItem>> titles_;
    std::vector<std::shared_ptr<ZVImageItem>> images_;
    std::shared_ptr<ZVSoundConfigItem> soundConfig_;
    std::shared_ptr<ZVTitleConfigItem> titleConfig_;
    gfx::Size videoSize_;
    bool isDebug_ = false;
    std::optional<long long> draftId_;
    std::optional<std::string> title_;
    std::optional<std::string> coverPath_;
    long long status_ = 0;
    std::optional<long long> updateTime_;
    std::optional<std::string> outsideLink_;
    std::optional<std::string> outsideLinkDesc_;
    std::optional<long long> rewardId_;
    long long price_ = -1;
    std::optional<std::string> importedVideoPath_;
    std::optional<std::string> ownerDatabasePath_;
    // A step that ends after the delete (the cover) must not save it again.
    std::atomic<bool> deleted_{false};
};
