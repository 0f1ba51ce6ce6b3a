#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/av/MediaTime.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

namespace av {

enum class MediaType { Audio, Video, Other };

struct AssetTrack {
    int trackId = 0;  // 1-based, in file order
    MediaType mediaType = MediaType::Other;
    std::string codecName;
    TimeRange timeRange;
    // Video: the coded picture size and the turn that shows it upright
    // (rotation metadata), in the platform's transform layout.
    gfx::Size naturalSize;
    gfx::AffineTransform preferredTransform;
    float nominalFrameRate = 0;
    // Audio.
    int sampleRate = 0;
    int channelCount = 0;
    long long estimatedDataRate = 0;  // bits per second; 0 when unknown

    // The size as shown, the transform applied, both sides positive.
    gfx::Size displaySize() const;
};

// A media file or URL and what its container says of it. Opening reads the
// container's header (it downloads that much of a URL): call it off the main
// thread for a URL.
class Asset {
  public:
    // None, with the reason, when nothing is there or it is not media.
    static std::shared_ptr<Asset> open(const std::string& pathOrUrl,
                                       foundation::Error* error = nullptr);

    const std::string& url() const { return url_; }
    bool isLocal() const;
    // The container's format name as found from the content ("mov,mp4,m4a,…", "wav", "caf").
    const std::string& formatName() const { return formatName_; }
    MediaTime duration() const { return duration_; }
    const std::vector<AssetTrack>& tracks() const { return tracks_; }
    std::vector<AssetTrack> tracks(MediaType type) const;
    // The first track of a kind; none when the asset has none.
    const AssetTrack* firstTrack(MediaType type) const;

    Asset(std::string url, std::string formatName, MediaTime duration,
          std::vector<AssetTrack> tracks);

  private:
    std::string url_;
    std::string formatName_;
    MediaTime duration_;
    std::vector<AssetTrack> tracks_;
};

// The transform a clockwise quarter turn of a w × h picture needs to land
// upright with its corner at the origin.
gfx::AffineTransform transformForRotation(int clockwiseDegrees, gfx::Size natural);

}  // namespace av
