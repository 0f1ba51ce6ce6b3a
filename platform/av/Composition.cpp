/*
 * Keeps editable composition tracks as lists of segments that map source ranges onto a composition
 * timeline, and edits them by inserting and retiming ranges. Both edits rebuild the list: segments
 * past the edit point move, and segments straddling an edge are cut by split(), which divides a
 * scaled segment's source range in proportion. MutableComposition owns the tracks, hands out ids
 * and takes its duration from the latest segment end; compositionOfAsset lays each track of an
 * asset at its own times.
 */
#include "platform/av/Composition.h"

#include <algorithm>

#include "platform/av/MediaError.h"

namespace av {

namespace {

// t × ratio, at t's timescale or 600ths, whichever is finer.
MediaTime scaled(const MediaTime& t, double ratio) {
    // Example: 1 s at timescale 1 with ratio 0.5 becomes 300/600 s.
    return MediaTime::fromSeconds(t.seconds() * ratio, std::max<std::int32_t>(t.timescale, 600));
}

double ratioOf(const MediaTime& a, const MediaTime& b) {
    return a.seconds() / b.seconds();
}

// The segment cut at a composition time strictly inside it.
std::pair<CompositionTrackSegment, CompositionTrackSegment> split(const CompositionTrackSegment& s,
                                                                  const MediaTime& at) {
    // Example: target 10–14 s, source 0–2 s, cut at 12: head 2 s, sourceHead 1 s; before maps 0–1
    // onto 10–12, after maps 1–2 onto 12–14.
    const MediaTime head = at - s.targetRange.start;
    const MediaTime sourceHead =
        s.isScaled() ? scaled(head, ratioOf(s.sourceRange.duration, s.targetRange.duration)) : head;
    auto before = s, after = s;
    before.targetRange.duration = head;
    before.sourceRange.duration = sourceHead;
    after.targetRange = TimeRange::fromTimeToTime(at, s.targetRange.end());
    after.sourceRange =
        TimeRange::fromTimeToTime(s.sourceRange.start + sourceHead, s.sourceRange.end());
    return {before, after};
}

}  // namespace

double CompositionTrackSegment::sourceSeconds(double targetSeconds) const {
    const double into = targetSeconds - targetRange.start.seconds();
    const double ratio = isScaled() ? ratioOf(sourceRange.duration, targetRange.duration) : 1.0;
    // Example: for the segment above, target 13 s gives source 0 + 3 × 0.5 = 1.5 s.
    return sourceRange.start.seconds() + into * ratio;
}

gfx::Size MutableCompositionTrack::naturalSize() const {
    // Segments stay sorted by target start, so this is the earliest-placed source.
    return segments_.empty() ? gfx::Size{} : segments_.front().naturalSize;
}

gfx::AffineTransform MutableCompositionTrack::preferredTransform() const {
    return segments_.empty() ? gfx::AffineTransform{} : segments_.front().preferredTransform;
}

float MutableCompositionTrack::nominalFrameRate() const {
    return segments_.empty() ? 0 : segments_.front().nominalFrameRate;
}

TimeRange MutableCompositionTrack::timeRange() const {
    // Starting from zero, an empty track gives the range 0–0.
    MediaTime end = MediaTime::zero();
    for (const auto& s : segments_) end = maximum(end, s.targetRange.end());
    return TimeRange::fromTimeToTime(MediaTime::zero(), end);
}

bool MutableCompositionTrack::insertTimeRange(const TimeRange& range, const Asset& asset,
                                              const AssetTrack& track, const MediaTime& at,
                                              foundation::Error* error) {
    auto fail = [&](MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return false;
    };
    if (track.mediaType != mediaType_)
        return fail(kMediaErrorUnsupported, "The source track is of another kind");
    if (range.isEmpty() || !at.isValid() || at < MediaTime::zero())
        return fail(kMediaErrorUnsupported, "Nothing to insert");
    const TimeRange source = track.timeRange;
    // An invalid source range skips the check; only the start is checked, so the end may run past
    // the source.
    if (source.isValid() && !source.containsTime(range.start))
        return fail(kMediaErrorUnsupported, "The range starts outside " + asset.url());

    std::vector<CompositionTrackSegment> placed;
    for (const auto& s : segments_) {
        // A segment ending exactly at the point stays put; one starting there moves.
        if (s.targetRange.end() <= at) {
            placed.push_back(s);
        } else if (s.targetRange.start >= at) {
            auto moved = s;
            moved.targetRange.start = s.targetRange.start + range.duration;
            placed.push_back(moved);
        } else {  // the insertion falls inside: split
            auto [before, after] = split(s, at);
            // The head keeps its place; the tail resumes after the inserted range.
            after.targetRange.start = at + range.duration;
            placed.push_back(before);
            placed.push_back(after);
        }
    }
    // The new segment is unscaled: source and target have the same length.
    placed.push_back({asset.url(), track.trackId, range, TimeRange::make(at, range.duration),
                      track.naturalSize, track.preferredTransform, track.nominalFrameRate});
    // The new segment was appended last, so sorting puts it into time order.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return a.targetRange.start < b.targetRange.start;
    });
    segments_ = std::move(placed);
    return true;
}

bool MutableCompositionTrack::insertTimeRange(const TimeRange& range, const Asset& asset,
                                              int sourceTrackId, const MediaTime& at,
                                              foundation::Error* error) {
    for (const auto& t : asset.tracks())
        if (t.trackId == sourceTrackId) return insertTimeRange(range, asset, t, at, error);
    if (error)
        *error = mediaError(kMediaErrorUnsupported,
                            "No track " + std::to_string(sourceTrackId) + " in " + asset.url());
    return false;
}

bool MutableCompositionTrack::scaleTimeRange(const TimeRange& range, const MediaTime& duration) {
    if (!range.isValid() || range.isEmpty() || !duration.isValid() || duration <= MediaTime::zero())
        return false;
    const MediaTime r0 = range.start, r1 = range.end();
    // Example: range 2–4 s scaled to 3 s gives shift +1 s; t = 3 maps to 3.5 and t = 5 to 6.
    const MediaTime shift = duration - range.duration;
    const double ratio = ratioOf(duration, range.duration);
    auto map = [&](const MediaTime& t) {
        if (t <= r0) return t;
        if (t >= r1) return t + shift;
        return r0 + scaled(t - r0, ratio);
    };
    std::vector<CompositionTrackSegment> pieces;
    for (const auto& s : segments_) {
        std::vector<CompositionTrackSegment> parts{s};
        // Cut at r0 first, then r1 on the last piece; since r0 < r1, only that piece can contain
        // r1.
        for (const MediaTime& edge : {r0, r1}) {
            auto last = parts.back();
            if (last.targetRange.start < edge && edge < last.targetRange.end()) {
                auto [before, after] = split(last, edge);
                parts.back() = before;
                parts.push_back(after);
            }
        }
        for (auto& p : parts) {
            // Each piece now lies wholly before, inside or after the range, so mapping its ends
            // retimes it; its source range is kept, so inner pieces become scaled.
            const MediaTime start = map(p.targetRange.start), end = map(p.targetRange.end());
            p.targetRange = TimeRange::fromTimeToTime(start, end);
            pieces.push_back(p);
        }
    }
    segments_ = std::move(pieces);
    return true;
}

std::shared_ptr<MutableComposition> MutableComposition::copy() const {
    // Tracks are copied by value, so the copy shares no track objects with the original.
    auto out = composition();
    for (const auto& t : tracks_)
        out->tracks_.push_back(std::make_shared<MutableCompositionTrack>(*t));
    return out;
}

std::shared_ptr<MutableCompositionTrack> MutableComposition::trackWithId(int trackId) const {
    for (const auto& t : tracks_)
        if (t->trackId() == trackId) return t;
    return nullptr;
}

std::shared_ptr<MutableComposition> compositionOfAsset(const Asset& asset) {
    auto out = MutableComposition::composition();
    for (const auto& source : asset.tracks()) {
        if (source.mediaType == MediaType::Other) continue;
        auto track = out->addMutableTrack(source.mediaType, source.trackId);
        // A track whose id is already taken is skipped.
        if (!track) continue;
        TimeRange whole = source.timeRange;
        // An unknown or empty track range falls back to the whole asset duration.
        if (!whole.isValid() || whole.isEmpty())
            whole = TimeRange::make(MediaTime::zero(), asset.duration());
        // Placed at its own start, clamped at zero; a failed insert removes the empty track again.
        if (!track->insertTimeRange(whole, asset, source, maximum(whole.start, MediaTime::zero())))
            out->removeTrack(track);
    }
    return out;
}

std::shared_ptr<MutableCompositionTrack> MutableComposition::addMutableTrack(MediaType mediaType,
                                                                             int preferredTrackId) {
    int id = preferredTrackId;
    // A preferred id already in use gives no track.
    if (id > 0) {
        for (const auto& t : tracks_)
            if (t->trackId() == id) return nullptr;
    } else {
        id = 1;
        // One past the largest id, at least 1: ids 1 and 5 give 6.
        for (const auto& t : tracks_) id = std::max(id, t->trackId() + 1);
    }
    auto track = std::make_shared<MutableCompositionTrack>(id, mediaType);
    tracks_.push_back(track);
    return track;
}

void MutableComposition::removeTrack(const std::shared_ptr<MutableCompositionTrack>& track) {
    std::erase(tracks_, track);
}

std::vector<std::shared_ptr<MutableCompositionTrack>> MutableComposition::tracks(
    MediaType mediaType) const {
    std::vector<std::shared_ptr<MutableCompositionTrack>> out;
    for (const auto& t : tracks_)
        if (t->mediaType() == mediaType) out.push_back(t);
    return out;
}

MediaTime MutableComposition::duration() const {
    MediaTime end = MediaTime::zero();
    // Zero with no tracks.
    for (const auto& t : tracks_) end = maximum(end, t->timeRange().end());
    return end;
}

}  // namespace av
