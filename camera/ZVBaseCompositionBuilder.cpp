/*
 * Turns a remix into a time-scaled composition, an audio mix and an overlay view. buildComposition
 * resets the per-build state. It then adds the video track and the voice track from the clip
 * lists, and passes the voice track to the sound-effect and sticker-sound builders so they can add
 * volume steps that duck it. Last, it builds the overlay view using the isExport flag it stored.
 * Each track is inserted at remix times and then scaled as a whole by 1 / speed, and the volume
 * steps are placed at the already-scaled times, so the two line up.
 */
#include "camera/ZVBaseCompositionBuilder.h"

#include <cmath>

#include "camera/ZVAVSynchronizedView.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVBaseComposition.h"
#include "camera/ZVImageItem.h"
#include "camera/ZVRemix.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVTitleItemView.h"
#include "camera/ZVVideoItem.h"
#include "platform/foundation/Value.h"

namespace {

// A timescale fine enough for volume steps at composition times.
constexpr std::int32_t kStepTimescale = 1'000'000;

std::int32_t timescaleOf(const av::MediaTime& time, std::int32_t fallback = 600) {
    // An invalid or non-positive timescale falls back to 600: a duration at 44100 keeps 44100, but
    // one at 0 gives 600.
    return time.isValid() && time.timescale > 0 ? time.timescale : fallback;
}

// Errors of insertion are ignored: a clip without the medium leaves a gap.
void insert(av::MutableCompositionTrack& track, const av::TimeRange& range,
            const std::shared_ptr<av::Asset>& asset, av::MediaType type, const av::MediaTime& at) {
    const av::AssetTrack* source = asset ? asset->firstTrack(type) : nullptr;
    if (source) track.insertTimeRange(range, *asset, *source, at);
}

template <class T>
std::vector<std::shared_ptr<ZVMediaItem>> mediaItems(const std::vector<std::shared_ptr<T>>& items) {
    // Converts a list of clip subclasses to the base type that the generic track builder takes.
    return {items.begin(), items.end()};
}

}  // namespace

ZVBaseCompositionBuilder::ZVBaseCompositionBuilder(std::shared_ptr<ZVRemix> remix)
    : remix_(std::move(remix)) {}

double ZVBaseCompositionBuilder::speed() const {
    return ZVRemixItem::usableRate(static_cast<float>(remix_->speed()));
}

av::MediaTime ZVBaseCompositionBuilder::compositionTime(const av::MediaTime& remixTime) const {
    // For example, a remix time of 3 s at speed 1.5 gives 2 s, which is 2,000,000 at the step
    // timescale.
    return av::MediaTime::fromSeconds(ZVSeconds(remixTime) / speed(), kStepTimescale);
}

void ZVBaseCompositionBuilder::addVolumeSteps(av::AudioMixInputParameters& effect,
                                              av::AudioMixInputParameters& voice,
                                              const ZVRemixItem& item, std::optional<double> volume,
                                              std::optional<double> bgvolume) const {
    // Set where the item plays once its track is scaled to the speed, so
    // the voice is lowered exactly while the effect sounds.
    const av::MediaTime start = compositionTime(item.startTimeInTimeline());
    const av::MediaTime end =
        compositionTime(item.startTimeInTimeline() + item.timeRange().duration);
    // A missing volume becomes 0, so an effect without one is muted, and an item without a
    // background volume silences the voice while it plays.
    effect.setVolume(static_cast<float>(volume.value_or(0)), start);
    voice.setVolume(static_cast<float>(bgvolume.value_or(0)), start);
    voice.setVolume(1.0f, end);
}

void ZVBaseCompositionBuilder::scaleTrack(av::MutableCompositionTrack& track, double seconds,
                                          std::int32_t timescale) {
    const auto length =
        av::MediaTime::make(foundation::longLongValue(seconds * timescale), timescale);
    track.scaleTimeRange(track.timeRange(), length);
}

std::shared_ptr<ZVBaseComposition> ZVBaseCompositionBuilder::buildComposition(bool isExport) {
    // Stored for buildResourceView, which flips titles and removes their borders only in export
    // mode.
    isExport_ = isExport;
    composition_ = av::MutableComposition::composition();
    // Cleared so that a rebuild keeps no mix parameters aimed at the previous composition's
    // tracks.
    parameters_.clear();

    addCompositionTrackOfType(av::MediaType::Video, mediaItems(remix_->videos()));
    const auto voiceTrack =
        addCompositionTrackOfType(av::MediaType::Audio, mediaItems(remix_->audios()));
    addCompositionTrackOfType(av::MediaType::Audio, remix_->sounds(), voiceTrack);
    if (!isExport && remix_->sounds().empty()) {
        // The preview always carries an effect track: a silent one at 1 s.
        if (auto silence =
                ZVSoundItem::initWithResourceId("silence", av::MediaTime::make(16000, 16000)))
            addCompositionTrackOfType(av::MediaType::Audio, {silence}, voiceTrack);
    }
    // Sticker sounds get their own track after the effects, and they duck the same voice track.
    addCompositionTrackOfType(av::MediaType::Audio, remix_->images(), voiceTrack);

    auto audioMix = av::AudioMix::make(parameters_);
    auto resourceView = buildResourceView();
    return std::make_shared<ZVBaseComposition>(composition_, std::move(audioMix),
                                               std::move(resourceView), remix_);
}

std::shared_ptr<av::MutableCompositionTrack> ZVBaseCompositionBuilder::addCompositionTrackOfType(
    av::MediaType type, const std::vector<std::shared_ptr<ZVMediaItem>>& items) {
    if (items.empty()) return nullptr;
    auto track = composition_->addMutableTrack(type);
    av::MediaTime cursor = av::MediaTime::zero();
    double rate = 1.0;
    for (const auto& item : items) {
        const auto& asset = item->asset();
        const av::AssetTrack* source = asset ? asset->firstTrack(type) : nullptr;
        insert(*track, item->timeRange(), asset, type,
               type == av::MediaType::Video ? item->startTimeInTimeline() : cursor);
        // The cursor moves by the asset track's duration minus its start, not by the item's chosen
        // range; a clip without that medium does not move it.
        if (source) cursor = cursor + (source->timeRange.duration - source->timeRange.start);
        // The video track is scaled by the rate of the last clip in the list.
        rate = item->rate();
    }
    // The target length's timescale comes from the first clip's range duration.
    const std::int32_t timescale = timescaleOf(items.front()->timeRange().duration);
    const double seconds = ZVSeconds(track->timeRange().duration);
    if (type == av::MediaType::Video) {
        // For example, 12 s of inserted video at rate 1 and speed 2 becomes 6 s.
        scaleTrack(*track, rate * seconds / speed(), timescale);
    } else if (!remix_->isDebug()) {
        // The voice always spans the remix, whatever its recordings last.
        scaleTrack(*track, ZVSeconds(remix_->getTotalTime()) / speed(), timescale);
    }
    return track;
}

void ZVBaseCompositionBuilder::addCompositionTrackOfType(
    av::MediaType type, const std::vector<std::shared_ptr<ZVSoundItem>>& sounds,
    const std::shared_ptr<av::MutableCompositionTrack>& audioTrack) {
    if (sounds.empty()) return;
    auto track = composition_->addMutableTrack(type);
    auto effect = av::AudioMixInputParameters::make(track->trackId());
    // Track id 0 names no track: the steps are made and change nothing.
    auto voice = av::AudioMixInputParameters::make(audioTrack ? audioTrack->trackId() : 0);
    for (const auto& sound : sounds) {
        insert(*track, sound->timeRange(), sound->asset(), av::MediaType::Audio,
               sound->startTimeInTimeline());
        // Every effect adds its steps to the same pair of effect and voice parameter objects.
        addVolumeSteps(*effect, *voice, *sound, sound->volume(), sound->bgvolume());
    }
    parameters_.push_back(effect);
    parameters_.push_back(voice);
    // The effect track is scaled by its own inserted length, so an effect at remix time t lands at
    // t / speed, which matches its volume steps.
    scaleTrack(*track, ZVSeconds(track->timeRange().duration) / speed(),
               timescaleOf(sounds.front()->timeRange().duration));
}

void ZVBaseCompositionBuilder::addCompositionTrackOfType(
    av::MediaType type, const std::vector<std::shared_ptr<ZVImageItem>>& images,
    const std::shared_ptr<av::MutableCompositionTrack>& audioTrack) {
    if (images.empty()) return;
    auto track = composition_->addMutableTrack(type);
    auto effect = av::AudioMixInputParameters::make(track->trackId());
    auto voice = av::AudioMixInputParameters::make(audioTrack ? audioTrack->trackId() : 0);
    std::int32_t timescale = 0;
    for (const auto& image : images) {
        const auto& sound = image->sound();
        // A sticker without a sound adds neither audio nor volume steps.
        if (!sound) continue;
        // The timescale comes from the first sticker that has a sound; with none, 600 is used for
        // the empty track.
        if (timescale == 0) timescale = timescaleOf(image->timeRange().duration);
        // The sticker's own volumes and times, not its sound's.
        addVolumeSteps(*effect, *voice, *image, image->volume(), image->bgvolume());
        insert(*track, image->timeRange(), sound->asset(), av::MediaType::Audio,
               image->startTimeInTimeline());
    }
    scaleTrack(*track, ZVSeconds(track->timeRange().duration) / speed(),
               timescale ? timescale : 600);
    // The parameters are added even when no sticker has a sound, in which case they hold no steps.
    parameters_.push_back(effect);
    parameters_.push_back(voice);
}

std::shared_ptr<ZVAVSynchronizedView> ZVBaseCompositionBuilder::buildResourceView() {
    const double side = ZVRemixItem::kCanvasSide;
    auto view = std::make_shared<ZVAVSynchronizedView>(gfx::Rect{0, 0, side, side});
    const double rate = speed();
    for (const auto& title : remix_->titles()) {
        // Each view is built with the speed, so its timing matches the scaled tracks.
        auto overlay = title->buildViewWithRate(rate);
        if (isExport_) {
            // The export draws in the video's space, y up: turned back upright
            // there, and without the editing frame.
            overlay->setTransform(gfx::AffineTransform::makeScale(1, -1));
            if (auto* titleView = dynamic_cast<ZVTitleItemView*>(overlay.get()))
                titleView->border()->removeFromSuperlayer();
        }
        view->addSubview(overlay);
    }
    for (const auto& image : remix_->images()) view->addSubview(image->buildViewWithRate(rate));
    if (auto watermark =
            ZVImageItem::initWithResourceId("watermark", av::MediaTime::make(1, 600))) {
        // The watermark is created with a 1/600 s range and is then stretched over the remix's
        // whole total time.
        watermark->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), remix_->getTotalTime()));
        view->addSubview(watermark->buildViewWithRate(rate));
    }
    // The sound-effect pills are added last, so they sit on top; export leaves them out.
    for (const auto& sound : remix_->sounds()) view->addSubview(sound->buildViewWithRate(rate));
    return view;
}
