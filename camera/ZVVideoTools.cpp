#include "camera/ZVVideoTools.h"

#include "camera/ZVRemixItem.h"
#include "platform/av/ImageGenerator.h"
#include "platform/foundation/DispatchQueue.h"

void ZVVideoTools::thumbnailImageForVideo(const std::string& path, double seconds,
                                          ThumbnailFinish onFinish) {
    foundation::DispatchQueue::global().async([path, seconds, onFinish = std::move(onFinish)] {
        const std::shared_ptr<av::Asset> asset = av::Asset::open(path);
        if (!asset) {
            if (onFinish) onFinish(nullptr, foundation::Error("asset is nil", -1));
            return;
        }
        av::ImageGenerator generator(asset);
        generator.setAppliesPreferredTrackTransform(true);
        const std::int32_t scale = asset->duration().isValid() ? asset->duration().timescale : 600;
        foundation::Error error;
        gfx::ImagePtr image = generator.copyImage(ZVTruncatedTime(seconds, scale), nullptr, &error);
        if (!onFinish) return;
        if (image) {
            onFinish(std::move(image), std::nullopt);
        } else {
            onFinish(nullptr, error);
        }
    });
}

gfx::Size ZVVideoTools::getVideoSize(const std::string& path) {
    const std::shared_ptr<av::Asset> asset = av::Asset::open(path);
    const av::AssetTrack* track = asset ? asset->firstTrack(av::MediaType::Video) : nullptr;
    return track ? track->displaySize() : gfx::Size{};
}
