#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/MediaTime.h"
#include "platform/foundation/Error.h"

namespace av {

// A stretch of one source track placed on a composition track's timeline.
// Where the target is longer or shorter than the source range, the stretch
// plays slower or faster (pictures retimed, sound stretched keeping pitch).
struct CompositionTrackSegment {
    std::string sourceUrl;
    int sourceTrackId = 0;
    TimeRange sourceRange;  // in the source's time
    TimeRange targetRange;  // in the composition's time
    // The source track's picture: size as coded, upright turn, frame rate.
    gfx::Size naturalSize;
    gfx::AffineTransform preferredTransform;
    float nominalFrameRate = 0;

    bool isScaled() const { return !(sourceRange.duration == targetRange.duration); }
    // The source time shown at a composition time inside the target range.
    double sourceSeconds(double targetSeconds) const;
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
    // Of the first segment's source; zero / identity / 0 while empty.
    gfx::Size naturalSize() const;
    gfx::AffineTransform preferredTransform() const;
    float nominalFrameRate() const;

    // Places the range of the asset's track at the time; whatever lay at or
    // after that time moves later by the range's length (a segment it falls
    // inside is split). A time past the end leaves a gap. Fails for a track of
    // another kind, an empty or invalid range, or one that does not start
    // inside the source track. The part of a range past the source's end
    // plays as silence.
    bool insertTimeRange(const TimeRange& range, const Asset& asset, const AssetTrack& track,
                         const MediaTime& at, foundation::Error* error = nullptr);
    // The same with the source track named by its id; fails when the asset has none such.
    bool insertTimeRange(const TimeRange& range, const Asset& asset, int sourceTrackId,
                         const MediaTime& at, foundation::Error* error = nullptr);
    // Whatever lies in the range (segments and gaps) now lasts `duration`;
    // what follows moves by the difference. Segments crossing an edge are
    // split there. False (nothing changes) for an invalid or empty range or
    // a duration that is not positive.
    bool scaleTimeRange(const TimeRange& range, const MediaTime& duration);

  private:
    int trackId_;
    MediaType mediaType_;
    std::vector<CompositionTrackSegment> segments_;
};

// An edit of pieces of other media files laid out on tracks, for an export
// session or a player item to render. Not thread-safe: build it on one
// thread; hand a copy() to work that outlives the edit.
class MutableComposition {
  public:
    static std::shared_ptr<MutableComposition> composition() {
        return std::make_shared<MutableComposition>();
    }
    // A snapshot: later edits of either side leave the other as it is.
    std::shared_ptr<MutableComposition> copy() const;

    // preferredTrackId 0: the next free id. None when the preferred id is taken.
    std::shared_ptr<MutableCompositionTrack> addMutableTrack(MediaType mediaType,
                                                             int preferredTrackId = 0);
    void removeTrack(const std::shared_ptr<MutableCompositionTrack>& track);
    const std::vector<std::shared_ptr<MutableCompositionTrack>>& tracks() const { return tracks_; }
    std::vector<std::shared_ptr<MutableCompositionTrack>> tracks(MediaType mediaType) const;
    // None when no track has the id.
    std::shared_ptr<MutableCompositionTrack> trackWithId(int trackId) const;
    // The end of the longest track.
    MediaTime duration() const;

  private:
    std::vector<std::shared_ptr<MutableCompositionTrack>> tracks_;
};

// The read side of a composition: the same object, handed on as a snapshot.
using Composition = MutableComposition;

// A composition of every track of the asset, whole, at its own time: what an
// export or player of the asset alone would show.
std::shared_ptr<MutableComposition> compositionOfAsset(const Asset& asset);

}  // namespace av
