#pragma once

#include <memory>

#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "platform/av/ExportSession.h"
#include "platform/av/VideoPlayer.h"

namespace ui {
class View;
}
class ZVRemix;
class ZVAVSynchronizedView;

// What a built remix can become: a player item for the preview, or an
// export session that burns the overlays into the video.
class ZVCompositionProtocol {
  public:
    virtual ~ZVCompositionProtocol() = default;
    virtual std::shared_ptr<av::PlayerItem> prepareForPlay() = 0;
    virtual std::shared_ptr<av::ExportSession> prepareForExport() = 0;
};

// A remix built by ZVBaseCompositionBuilder: the composition (video and
// audio tracks at the voice preset's speed), the audio mix that lowers the
// voice under effects, and the 480 × 480 overlay view. Main thread. Either
// prepare call uses the overlay: build anew for each preview and export.
class ZVBaseComposition : public ZVCompositionProtocol {
  public:
    ZVBaseComposition(std::shared_ptr<av::MutableComposition> composition,
                      std::shared_ptr<av::AudioMix> audioMix,
                      std::shared_ptr<ZVAVSynchronizedView> resourceView,
                      std::shared_ptr<ZVRemix> remix);

    const std::shared_ptr<av::MutableComposition>& composition() const { return composition_; }
    const std::shared_ptr<av::AudioMix>& audioMix() const { return audioMix_; }
    const std::shared_ptr<ZVAVSynchronizedView>& resourceView() const { return resourceView_; }
    const std::shared_ptr<ZVRemix>& remix() const { return remix_; }

    // An item of a copy of the composition with the audio mix; the overlay
    // follows its time and is attached to it (resourceView(item)), which
    // keeps it. The editor shows the overlay over its player view.
    std::shared_ptr<av::PlayerItem> prepareForPlay() override;
    // An MPEG-4 export at the highest quality of a copy of the composition,
    // the overlays (sound-effect pills left out) drawn over each frame; the
    // caller sets the output path and starts it. The overlay's subviews'
    // layers move into the export's layer tree. None when the remix has no
    // picture (the composition has no video track).
    std::shared_ptr<av::ExportSession> prepareForExport() override;

  private:
    std::shared_ptr<av::MutableComposition> composition_;
    std::shared_ptr<av::AudioMix> audioMix_;
    std::shared_ptr<ZVAVSynchronizedView> resourceView_;
    std::shared_ptr<ZVRemix> remix_;
};
