/*
 * Holds one built remix and turns it into either a preview player item or an export session. Both
 * paths start from a copy of the composition and use the same audio mix. Play hands the overlay
 * view to the item, whose synchronized layer follows the item's time. Export moves the overlay's
 * subviews' layers into a layer tree that is drawn over each video frame.
 */
#include "camera/ZVBaseComposition.h"

#include "camera/AVPlayerItem+KTAdditions.h"
#include "camera/ZVAVSynchronizedView.h"
#include "camera/ZVOverlayLayerTool.h"
#include "camera/ZVRemixItem.h"
#include "camera/ZVSoundItemView.h"
#include "platform/av/VideoComposition.h"

ZVBaseComposition::ZVBaseComposition(std::shared_ptr<av::MutableComposition> composition,
                                     std::shared_ptr<av::AudioMix> audioMix,
                                     std::shared_ptr<ZVAVSynchronizedView> resourceView,
                                     std::shared_ptr<ZVRemix> remix)
    : composition_(std::move(composition)),
      audioMix_(std::move(audioMix)),
      resourceView_(std::move(resourceView)),
      remix_(std::move(remix)) {}

std::shared_ptr<av::PlayerItem> ZVBaseComposition::prepareForPlay() {
    auto item = av::PlayerItem::create(*composition_->copy());
    // The item keeps the overlay; the overlay only follows the item, so
    // neither keeps the other alive for ever.
    resourceView_->syncLayer().setPlayerItemWeakly(item);
    setResourceView(*item, resourceView_);
    item->setAudioMix(audioMix_);
    return item;
}

std::shared_ptr<av::ExportSession> ZVBaseComposition::prepareForExport() {
    auto session = av::ExportSession::create(composition_->copy(), av::kExportPresetHighestQuality);
    // Returning here leaves every overlay subview in the resource view, since none have been moved
    // yet.
    if (!session) return nullptr;

    auto videoComposition = av::VideoComposition::withPropertiesOfAsset(*composition_);
    const gfx::Rect canvas{0, 0, ZVRemixItem::kCanvasSide, ZVRemixItem::kCanvasSide};
    auto parentLayer = ui::Layer::layer();
    auto videoLayer = ui::Layer::layer();
    auto overlayLayer = ui::Layer::layer();
    parentLayer->setFrame(canvas);
    videoLayer->setFrame(canvas);
    // The pills of the sound effects are for the editor only.
    std::vector<std::shared_ptr<ui::View>> drawn;
    for (const auto& subview : resourceView_->subviews())
        if (!dynamic_cast<const ZVSoundItemView*>(subview.get())) {
            overlayLayer->addSublayer(subview->layer());
            drawn.push_back(subview);
        }
    // The video layer goes in first and the overlays second, so the overlays draw above the
    // frames.
    parentLayer->addSublayer(videoLayer);
    parentLayer->addSublayer(overlayLayer);
    // The flipped geometry pairs with the vertical flip the builder gives titles in export mode,
    // so the text comes out upright.
    parentLayer->setGeometryFlipped(true);
    videoComposition->setAnimationTool(
        std::make_shared<ZVOverlayLayerTool>(videoLayer, parentLayer, std::move(drawn)));

    session->setOutputFileType(av::ExportFileType::Mpeg4);
    session->setVideoComposition(videoComposition);
    session->setShouldOptimizeForNetworkUse(true);
    session->setAudioMix(audioMix_);
    return session;
}
