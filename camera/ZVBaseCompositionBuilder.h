#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"

class ZVAVSynchronizedView;
class ZVBaseComposition;
class ZVImageItem;
class ZVMediaItem;
class ZVRemix;
class ZVRemixItem;
class ZVSoundItem;

class ZVCompositionBuilderProtocol {
  public:
    virtual ~ZVCompositionBuilderProtocol() = default;
    virtual std::shared_ptr<ZVBaseComposition> buildComposition(bool isExport) = 0;
};

// Turns a remix into a composition for the editor's preview or for export.
// Every track is scaled to the voice preset's speed, so a moment t of the
// remix plays at t / speed: one video track of the clips, the voice track,
// a track of the sound effects and one of the stickers' sounds. While an
// effect or a sticker's sound plays the voice is at the item's background
// volume. The overlay view holds the subtitles, stickers, the watermark
// over the whole length and the sound-effect pills, in that order. Main
// thread; each build starts afresh.
class ZVBaseCompositionBuilder : public ZVCompositionBuilderProtocol {
  public:
    explicit ZVBaseCompositionBuilder(std::shared_ptr<ZVRemix> remix);

    // Preview (false) also plays the silent "silence" effect at 1 s when the
    // remix has no sound effects.
    std::shared_ptr<ZVBaseComposition> buildComposition(bool isExport) override;

    const std::shared_ptr<ZVRemix>& remix() const { return remix_; }
    const std::shared_ptr<av::MutableComposition>& composition() const { return composition_; }
    bool isExport() const { return isExport_; }
    const std::vector<std::shared_ptr<av::AudioMixInputParameters>>& parameters() const {
        return parameters_;
    }

    // A track of the clips (video: each at its place on the timeline; audio:
    // one after another); none for no clips.
    std::shared_ptr<av::MutableCompositionTrack> addCompositionTrackOfType(
        av::MediaType type, const std::vector<std::shared_ptr<ZVMediaItem>>& items);
    void addCompositionTrackOfType(av::MediaType type,
                                   const std::vector<std::shared_ptr<ZVSoundItem>>& sounds,
                                   const std::shared_ptr<av::MutableCompositionTrack>& audioTrack);
    void addCompositionTrackOfType(av::MediaType type,
                                   const std::vector<std::shared_ptr<ZVImageItem>>& images,
                                   const std::shared_ptr<av::MutableCompositionTrack>& audioTrack);
    std::shared_ptr<ZVAVSynchronizedView> buildResourceView();

  private:
    // The voice preset's speed as a single-precision number; 1 when unusable.
    double speed() const;
    // Where a remix time plays in the composition: time / speed.
    av::MediaTime compositionTime(const av::MediaTime& remixTime) const;
    // The effect at its volume and the voice at its background volume from
    // the item's start, the voice back at full volume at its end.
    void addVolumeSteps(av::AudioMixInputParameters& effect, av::AudioMixInputParameters& voice,
                        const ZVRemixItem& item, std::optional<double> volume,
                        std::optional<double> bgvolume) const;
    // The whole track now lasts `seconds` (truncated at the timescale).
    static void scaleTrack(av::MutableCompositionTrack& track, double seconds,
                           std::int32_t timescale);

    std::shared_ptr<ZVRemix> remix_;
    std::shared_ptr<av::MutableComposition> composition_;
    bool isExport_ = false;
    std::vector<std::shared_ptr<av::AudioMixInputParameters>> parameters_;
};
