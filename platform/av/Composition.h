#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/MediaTime.h"
#include "platform/foundation/Error.h"

namespace av {

// A stretch of one source track placed on a composition track's timeline.
struct CompositionTrackSegment {
    std::string sourceUrl;
    int sourceTrackId = 0;
    TimeRange sourceRange;  // in the source's time
    TimeRange targetRange;  // in the composition's time, as long as sourceRange
};

// One track of a composition: segments in time order, with silence (or
// nothing to show) in the gaps.
class MutableCompositionTrack {
  public:
    MutableCompositionTrack(int trackId, MediaType mediaType)
        : trackId_(trackId), mediaType_(mediaType) {}

    int trackId() const { return trackId_; }
    MediaType mediaType() const { return mediaType_; }
    const std::vector<CompositionTrackSegment>& segments() const { return segments_; }
    // From 0 to the end of the last segment.
    TimeRange timeRange() const;

    // Places the range of the asset's track at the time; whatever lay at or
    // after that time moves later by the range's length (a segment it falls
    // inside is split). A time past the end leaves a gap. Fails for a track of
    // another kind, an empty or invalid range, or one that does not start
    // inside the source track. The part of a range past the source's end
    // plays as silence.
    bool insertTimeRange(const TimeRange& range, const Asset& asset, const AssetTrack& track,
                         const MediaTime& at, foundation::Error* error = nullptr);

  private:
    int trackId_;
    MediaType mediaType_;
    std::vector<CompositionTrackSegment> segments_;
};

// An edit of pieces of other media files laid out on tracks, for an export
// session to render. Only audio tracks are rendered so far. Not thread-safe:
// build it on one thread, then hand it to the export session and leave it be.
class MutableComposition {
  public:
    static std::shared_ptr<MutableComposition> composition() {
        return std::make_shared<MutableComposition>();
    }

    // preferredTrackId 0: the next free id. None when the preferred id is taken.
    std::shared_ptr<MutableCompositionTrack> addMutableTrack(MediaType mediaType,
                                                             int preferredTrackId = 0);
    void removeTrack(const std::shared_ptr<MutableCompositionTrack>& track);
    const std::vector<std::shared_ptr<MutableCompositionTrack>>& tracks() const { return tracks_; }
    std::vector<std::shared_ptr<MutableCompositionTrack>> tracks(MediaType mediaType) const;
    // The end of the longest track.
    MediaTime duration() const;

  private:
    std::vector<std::shared_ptr<MutableCompositionTrack>> tracks_;
};

}  // namespace av
