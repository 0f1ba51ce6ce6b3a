/*
 * Keeps a remix timeline as five lists of items, and writes each change made through addRemixItem
 * or removeRemixItem to the draft store via ZVRemixManager. addVideoItem appends clips and their
 * voices end to end. The end of the last clip is the total time, and it bounds sound effects and
 * stickers. addRemixItem sorts items into lists by their dynamic type. The media directory sits
 * beside the owner's store file when one is set, so deletes and covers reach that user's data.
 * updateViewForCMTime shows or hides overlay views for a playhead time.
 */
#include "camera/ZVRemix.h"

#include <algorithm>
#include <filesystem>

#include "app/ZVDirectoryManager.h"
#include "app/ZVUUID.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVImageItem.h"
#include "camera/ZVRemixDatabase.h"
#include "camera/ZVRemixManager.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVVideoItem.h"
#include "camera/ZVVideoTools.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace {

constexpr const char* kDefaultPreset = "normal";

template <class T>
void eraseItem(std::vector<std::shared_ptr<T>>& list, const ZVRemixItem* item) {
    // Matches by pointer identity, so only the very object passed is removed.
    std::erase_if(list, [item](const std::shared_ptr<T>& x) { return x.get() == item; });
}

// Inserted before the first element that ends after the new one starts.
template <class T>
void insertByStart(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
    const av::MediaTime start = item->startTimeInTimeline();
    // Lists kept in start order without overlaps make this the element the new one precedes. With
    // ends at 2 s and 5 s, a start at 3 s goes in before the 5 s element.
    auto at = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<T>& e) {
        return start < e->endTimeInTimeline();
    });
    list.insert(at, item);
}

// Items of the list with first <= start in ms <= last.
template <class T>
std::vector<std::shared_ptr<T>> startingWithin(const std::vector<std::shared_ptr<T>>& list,
                                               long long first, long long last) {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& x : list) {
        // Both bounds are inclusive, so an item that starts exactly at the clip's end is also
        // taken.
        const long long ms = x->absoluteTimeStartInMilliSecond();
        if (first <= ms && ms <= last) found.push_back(x);
    }
    return found;
}

// start < t < start + length, strictly, in seconds.
bool coversTime(const ZVRemixItem& item, double t) {
    const double start = ZVSeconds(item.startTimeInTimeline());
    return start < t && t < start + ZVSeconds(item.length());
}

bool isBlank(const std::optional<std::string>& text) {
    if (!text) return true;
    // Blank means absent, or made only of spaces and tabs.
    return std::all_of(text->begin(), text->end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

ZVRemix::ZVRemix()
    : soundConfig_(ZVSoundConfigItem::initWithResourceId(kDefaultPreset)),
      titleConfig_(ZVTitleConfigItem::initWithResourceId(kDefaultPreset)) {}

ZVRemix::~ZVRemix() = default;

void ZVRemix::setSoundConfig(std::shared_ptr<ZVSoundConfigItem> config) {
    soundConfig_ = std::move(config);
}

void ZVRemix::setTitleConfig(std::shared_ptr<ZVTitleConfigItem> config) {
    titleConfig_ = std::move(config);
    // Every subtitle already present takes the new style at once.
    for (const auto& title : titles_) title->setConfig(titleConfig_);
}

double ZVRemix::speed() const {
    // Without a sound preset the speed is 1.
    return soundConfig_ ? soundConfig_->speed() : 1.0;
}

std::string ZVRemix::mediaDirectory() const {
    // Without an owner store path, the directory manager supplies the directory for the draft id.
    if (!ownerDatabasePath_)
        return ZVDirectoryManager::sharedDirectoryManager().getUserDataRemixDirectoryForDraftId(
            draftId_);
    const std::filesystem::path owner(*ownerDatabasePath_);
    // Otherwise the folder is named by the draft id, or 0 when unsaved, next to the owner's store
    // file. /x/u1/remix.db with id 7 gives /x/u1/7/, and it is created on every call.
    const std::string dir =
        (owner.parent_path() / std::to_string(draftId_.value_or(0))).string() + "/";
    foundation::FileManager::createDirectory(dir);
    return dir;
}

// ---- Draft

void ZVRemix::resetToDefault() {
    titleConfig_ = ZVTitleConfigItem::initWithResourceId(kDefaultPreset);
    soundConfig_ = ZVSoundConfigItem::initWithResourceId(kDefaultPreset);
}

void ZVRemix::updateRemixDraft() {
    // A deleted draft is never written back, so a late save cannot recreate its row.
    if (deleted_) return;
    ZVRemixManager::sharedInstance().replaceRemixDraft(shared_from_this());
}

void ZVRemix::deleteAll() {
    // Set first, so the cover callback that finishes after the delete sees it and cleans up
    // instead of saving.
    deleted_ = true;
    for (const auto& video : videos_) video->clearFiles();
    for (const auto& audio : audios_) audio->clearFiles();
    // The draft may belong to a user who has signed out meanwhile (a publish
    // that finished later): its own store and directory, not the current ones.
    ZVRemixManager::sharedInstance().deleteRemixDraft(shared_from_this());
    ZVDirectoryManager::removeDirAndFile(mediaDirectory());
}

// ---- Timeline

void ZVRemix::addVideoItem(const std::shared_ptr<ZVVideoItem>& video,
                           const std::shared_ptr<ZVAudioItem>& audio) {
    if (!video || !audio) return;
    // The clip is placed at the end of the current timeline before it joins videos_.
    video->setStartTimeInTimeline(getTotalTime());

    // A voice without sound has no length (NaN): the clip is never cut to it.
    const double a = audio->timeRange().duration.seconds();
    const double v = video->timeRange().duration.seconds();
    // A 4.2 s voice with a 5 s clip cuts the clip to 0…4.2 s at timescale 600. A 6 s voice with a
    // 5 s clip cuts the voice to 5 s at its own timescale.
    if (a < v) {
        video->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), ZVTruncatedTime(a, 600)));
    } else {
        const av::MediaTime& d = audio->timeRange().duration;
        // An invalid voice duration has no usable timescale, so 600 is used.
        const std::int32_t s = d.isValid() ? d.timescale : 600;
        audio->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), ZVTruncatedTime(v, s)));
    }
    const std::int32_t s = audio->timeRange().duration.timescale;
    // The voice starts where the clip does, expressed in the voice's timescale.
    audio->setStartTimeInTimeline(ZVTruncatedTime(ZVSeconds(video->startTimeInTimeline()), s));

    addRemixItem(video);
    addRemixItem(audio);
    // Checked after adding, so a size of 1 means this clip is the first and makes the cover.
    if (videos_.size() == 1) makeCover(video);
}

void ZVRemix::makeCover(const std::shared_ptr<ZVVideoItem>& video) {
    if (!video->url()) return;
    const std::string directory = mediaDirectory();
    // Weak capture lets the remix go away while the thumbnail is still being made.
    std::weak_ptr<ZVRemix> weakSelf = weak_from_this();
    ZVVideoTools::thumbnailImageForVideo(
        *video->url(), 0,
        [weakSelf, directory](gfx::ImagePtr image, std::optional<foundation::Error>) {
            if (!image || weakSelf.expired()) return;
            // Encoded at full quality; if the encode or the write fails, no cover is set.
            const auto jpeg = image->jpegData(1.0);
            if (!jpeg) return;
            // A fresh UUID name makes each cover a new file in the draft's directory.
            const std::string path = directory + ZVUUID::CreateUUID() + ".jpg";
            if (!foundation::FileManager::writeAtomically(
                    path,
                    std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size())))
                return;
            // The remix belongs to the main thread: the cover is set and saved there.
            foundation::DispatchQueue::main().async([weakSelf, path, directory] {
                auto self = weakSelf.lock();
                if (!self || self->deleted_) {
                    // Written after the delete: the cover and a folder that
                    // holds nothing else go too.
                    std::error_code ignored;
                    std::filesystem::remove(path, ignored);
                    std::filesystem::remove(directory, ignored);  // only when empty
                    return;
                }
                self->setCoverPath(path);
                // Saved at once so the stored draft row carries the cover path.
                self->updateRemixDraft();
            });
        });
}

av::MediaTime ZVRemix::getTotalTime() const {
    if (videos_.empty()) return av::MediaTime::zero();
    // Clips are contiguous and in order, so the end of the last clip is the timeline's length.
    return videos_.back()->endTimeInTimeline();
}

bool ZVRemix::addRemixItem(const std::shared_ptr<ZVRemixItem>& item) {
    if (!item) return false;
    // Dispatched on the item's dynamic type; clips, voices and subtitles are appended with no time
    // check.
    if (auto video = std::dynamic_pointer_cast<ZVVideoItem>(item)) {
        videos_.push_back(video);
    } else if (auto audio = std::dynamic_pointer_cast<ZVAudioItem>(item)) {
        audios_.push_back(audio);
    } else if (auto title = std::dynamic_pointer_cast<ZVTitleItem>(item)) {
        titles_.push_back(title);
    } else {
        auto sound = std::dynamic_pointer_cast<ZVSoundItem>(item);
        auto image = std::dynamic_pointer_cast<ZVImageItem>(item);
        if (!sound && !image) return false;
        // Sound effects and stickers must fit in the clips. With a total of 10 s, an effect at 8 s
        // lasting 4 s is cut to 2 s, and one at 11 s is refused.
        const av::MediaTime total = getTotalTime();
        if (item->startTimeInTimeline() > total) return false;
        if (item->endTimeInTimeline() > total)
            item->setTimeRange(
                av::TimeRange::make(item->timeRange().start, total - item->startTimeInTimeline()));
        if (sound) insertByStart(sounds_, sound);
        if (image) insertByStart(images_, image);
    }
    // Refused items return earlier, so only accepted ones reach the store.
    ZVRemixManager::sharedInstance().replaceRemixDraftItem(item, shared_from_this());
    return true;
}

void ZVRemix::removeRemixItem(const std::shared_ptr<ZVRemixItem>& item) {
    if (!item) return;
    const ZVRemixItem* raw = item.get();
    // The type order matches addRemixItem; an item of no listed kind touches no list, but its row
    // is still deleted below.
    if (dynamic_cast<const ZVVideoItem*>(raw)) {
        eraseItem(videos_, raw);
    } else if (dynamic_cast<const ZVAudioItem*>(raw)) {
        eraseItem(audios_, raw);
    } else if (dynamic_cast<const ZVSoundItem*>(raw)) {
        eraseItem(sounds_, raw);
    } else if (dynamic_cast<const ZVTitleItem*>(raw)) {
        eraseItem(titles_, raw);
    } else if (dynamic_cast<const ZVImageItem*>(raw)) {
        eraseItem(images_, raw);
    }
    // The store is looked up for this remix rather than taken from the current user.
    ZVRemixManager::sharedInstance().remixDaoForRemix(*this)->deleteRemixDraftItem(item);
}

void ZVRemix::deleteLastVideoItem() {
    if (videos_.empty()) return;
    // The local copy keeps the clip alive while the lists are edited.
    const std::shared_ptr<ZVVideoItem> last = videos_.back();
    last->clearFiles();
    // Items are matched by start only, so one that begins inside the clip is removed even if it
    // runs past it.
    const long long a = last->absoluteTimeStartInMilliSecond();
    const long long b = last->absoluteTimeEndInMilliSecond();
    // Voices also lose their files, while subtitles, sound effects and stickers lose only their
    // rows. Each loop works on a separate list returned by startingWithin.
    for (const auto& audio : startingWithin(audios_, a, b)) {
        audio->clearFiles();
        removeRemixItem(audio);
    }
    for (const auto& title : startingWithin(titles_, a, b)) removeRemixItem(title);
    for (const auto& sound : startingWithin(sounds_, a, b)) removeRemixItem(sound);
    for (const auto& image : startingWithin(images_, a, b)) removeRemixItem(image);
    // The clip itself is removed last, after its span was used to find the others.
    removeRemixItem(last);
}

void ZVRemix::addTitleItems(const std::vector<std::shared_ptr<ZVTitleItem>>& titles,
                            const std::shared_ptr<ZVVideoItem>& video) {
    if (!video) return;
    const av::MediaTime clipEnd = video->endTimeInTimeline();
    std::shared_ptr<ZVTitleItem> previous;
    for (const auto& title : titles) {
        if (!title) continue;
        // Subtitle starts arrive relative to the clip and become timeline times here.
        title->setStartTimeInTimeline(video->startTimeInTimeline() + title->startTimeInTimeline());
        // A subtitle that overlaps its predecessor is moved to start where that one ends. If the
        // previous one ends at 3 s, a start of 2.5 s becomes 3 s.
        if (previous && previous->endTimeInTimeline() > title->startTimeInTimeline())
            title->setStartTimeInTimeline(previous->endTimeInTimeline());
        const av::MediaTime end = title->endTimeInTimeline();
        if (end > clipEnd) {
            // Cut to end with the clip; one pushed to or past the clip's end
            // is left empty rather than given a negative length.
            av::MediaTime duration = title->timeRange().duration - (end - clipEnd);
            if (duration < av::MediaTime::zero()) duration = av::MediaTime::make(0, 600);
            title->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), duration));
        }
        // Each subtitle takes the remix's current style before it is stored.
        title->setConfig(titleConfig_);
        addRemixItem(title);
        previous = title;
    }
}

void ZVRemix::deleteTitleItemsInVideo(const std::shared_ptr<ZVVideoItem>& video) {
    if (!video) return;
    // Matched by start, as in deleteLastVideoItem.
    const auto found = startingWithin(titles_, video->absoluteTimeStartInMilliSecond(),
                                      video->absoluteTimeEndInMilliSecond());
    for (const auto& title : found) removeRemixItem(title);
}

bool ZVRemix::isOverLapRemixItem(const ZVRemixItem& a, const ZVRemixItem& b) {
    const av::TimeRange ra = av::TimeRange::make(a.startTimeInTimeline(), a.length());
    const av::TimeRange rb = av::TimeRange::make(b.startTimeInTimeline(), b.length());
    const av::TimeRange common = ra.intersection(rb);
    // An empty or invalid intersection means no overlap, so spans that only touch (one ends at 5
    // s, the next starts there) do not overlap.
    return common.duration.isValid() && common.duration.value > 0;
}

bool ZVRemix::canAddResourceItem(const std::shared_ptr<ZVRemixItem>& item) const {
    if (!item) return false;
    // Only the shared lane of sound effects and stickers is checked; clips, voices and subtitles
    // never block an item.
    for (const auto& sound : sounds_)
        if (isOverLapRemixItem(*item, *sound)) return false;
    for (const auto& image : images_)
        if (isOverLapRemixItem(*item, *image)) return false;
    return true;
}

// ---- Queries

std::vector<double> ZVRemix::getResourcesTimeRange() const {
    // Speed passes through float, and timeline seconds are divided by it. At speed 2, a sticker at
    // 4 s lasting 3 s gives 2 and 1.5.
    const double q = static_cast<float>(speed());
    std::vector<double> marks;
    auto add = [&](const ZVRemixItem& item) {
        marks.push_back(ZVSeconds(item.startTimeInTimeline()) / q);
        marks.push_back(ZVSeconds(item.length()) / q);
    };
    for (const auto& sound : sounds_) add(*sound);
    for (const auto& image : images_) add(*image);
    // A flat list: each item adds its start, then its length.
    return marks;
}

bool ZVRemix::isShowSoundItemForCMTime(const av::MediaTime& time) const {
    const double t = ZVSeconds(time);
    // Strict on both ends, so no sound counts as shown at its exact start or end.
    return std::any_of(sounds_.begin(), sounds_.end(),
                       [t](const auto& sound) { return coversTime(*sound, t); });
}

bool ZVRemix::isShowTitleItemForCMTime(const av::MediaTime& time) const {
    const double t = ZVSeconds(time);
    return std::any_of(titles_.begin(), titles_.end(), [t](const auto& title) {
        // Subtitles that are blank never count as shown.
        return !isBlank(title->title()) && coversTime(*title, t);
    });
}

long long ZVRemix::lastVideoTimeOffsetInMilliSecond() const {
    // Computed from the clips; the stored lastVideoTimeOffset_ is not read.
    return videos_.empty() ? 0 : videos_.back()->absoluteTimeStartInMilliSecond();
}

long long ZVRemix::nextVideoTimeOffsetInMilliSecond() const {
    return videos_.empty() ? 0 : videos_.back()->absoluteTimeEndInMilliSecond();
}

long long ZVRemix::getWholeTimeOfVideoInMilliSecond() const {
    // The end of the last clip in milliseconds, 0 without clips.
    return nextVideoTimeOffsetInMilliSecond();
}

// ---- Overlays

void ZVRemix::updateViewForCMTime(const av::MediaTime& time, bool isEdit) {
    const double q = static_cast<float>(speed());
    // Playback time times speed gives timeline time, truncated at timescale 600. 3 s at speed 2
    // checks items at 6 s.
    const av::MediaTime t = ZVTruncatedTime(ZVSeconds(time) * q, 600);
    for (const auto& title : titles_) updateViewForRemixItem(title, t, isEdit);
    for (const auto& image : images_) updateViewForRemixItem(image, t, isEdit);
    for (const auto& sound : sounds_) updateViewForRemixItem(sound, t, isEdit);
}

void ZVRemix::updateViewForRemixItem(const std::shared_ptr<ZVRemixItem>& item,
                                     const av::MediaTime& time, bool isEdit) {
    const std::shared_ptr<ui::View> view = item ? item->view() : nullptr;
    if (!view) return;
    // Half-open: shown from the start up to, but not including, the end.
    const bool shown = item->startTimeInTimeline() <= time && item->endTimeInTimeline() > time;
    // Hidden by opacity only, so the view stays in its hierarchy.
    view->layer()->setOpacity(shown ? 1 : 0);
    // Only subtitle overlays have the editing border.
    if (!dynamic_cast<const ZVTitleItem*>(item.get())) return;
    for (const auto& layer : view->layer()->sublayers())
        if (layer->name() == "border") layer->setOpacity(isEdit ? 1 : 0);
}
