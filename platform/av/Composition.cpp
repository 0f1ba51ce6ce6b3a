#include "platform/av/Composition.h"

#include <algorithm>

#include "platform/av/MediaError.h"

namespace av {

TimeRange MutableCompositionTrack::timeRange() const {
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
    if (source.isValid() && !source.containsTime(range.start))
        return fail(kMediaErrorUnsupported, "The range starts outside " + asset.url());

    std::vector<CompositionTrackSegment> placed;
    for (const auto& s : segments_) {
        if (s.targetRange.end() <= at) {
            placed.push_back(s);
        } else if (s.targetRange.start >= at) {
            auto moved = s;
            moved.targetRange.start = s.targetRange.start + range.duration;
            placed.push_back(moved);
        } else {  // the insertion falls inside: split
            const MediaTime head = at - s.targetRange.start;
            auto before = s, after = s;
            before.sourceRange.duration = head;
            before.targetRange.duration = head;
            after.sourceRange =
                TimeRange::fromTimeToTime(s.sourceRange.start + head, s.sourceRange.end());
            after.targetRange = TimeRange::make(at + range.duration, after.sourceRange.duration);
            placed.push_back(before);
            placed.push_back(after);
        }
    }
    placed.push_back({asset.url(), track.trackId, range, TimeRange::make(at, range.duration)});
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return a.targetRange.start < b.targetRange.start;
    });
    segments_ = std::move(placed);
    return true;
}

std::shared_ptr<MutableCompositionTrack> MutableComposition::addMutableTrack(MediaType mediaType,
                                                                             int preferredTrackId) {
    int id = preferredTrackId;
    if (id > 0) {
        for (const auto& t : tracks_)
            if (t->trackId() == id) return nullptr;
    } else {
        id = 1;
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
    for (const auto& t : tracks_) end = maximum(end, t->timeRange().end());
    return end;
}

}  // namespace av
