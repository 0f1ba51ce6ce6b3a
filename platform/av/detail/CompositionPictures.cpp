/*
 * Draws the composed picture of a composition at a given time. The constructor settles the video
 * composition to use: either the one passed in, or the composition's own with each instruction cut
 * to its first layer. It also settles the even render size and the frame duration. compose picks
 * the instruction in force at t. For each layer it asks pictureAt for the covering segment and its
 * decoded image, which open takes from a cache of decoders keyed by track id and source URL.
 * Decoders are created on first use and kept for the object's life, so repeated calls reuse the
 * same source.
 */
#include "platform/av/detail/CompositionPictures.h"

#include <cmath>

#include "platform/av/MediaError.h"
#include "platform/av/detail/ExportPreset.h"

namespace av::detail {

namespace {

// Tolerance in seconds at segment bounds and source ends, so a time within a nanosecond of a
// boundary counts as on it.
constexpr double kEpsilon = 1e-9;

// Starts from the video composition derived from the composition itself and trims every
// instruction to its first layer instruction, leaving that layer's values as derived.
std::shared_ptr<const VideoComposition> firstTrackUpright(const MutableComposition& composition) {
    auto video = VideoComposition::withPropertiesOfAsset(composition);
    auto instructions = video->instructions();
    for (auto& i : instructions)
        if (i.layerInstructions.size() > 1) i.layerInstructions.resize(1);
    video->setInstructions(std::move(instructions));
    return video;
}

}  // namespace

// composition_ is declared before video_ and so is initialised first; the fallback therefore reads
// the moved-in member, not the moved-from argument.
CompositionPictures::CompositionPictures(std::shared_ptr<const MutableComposition> composition,
                                         std::shared_ptr<const VideoComposition> video,
                                         int decoderThreads)
    : composition_(std::move(composition)),
      video_(video ? std::move(video) : firstTrackUpright(*composition_)),
      decoderThreads_(decoderThreads) {
    // A render size under one pixel on either side leaves both sides at zero, the empty size;
    // otherwise each side is rounded to an even count, e.g. 853.3 gives lround(426.65)=427, so
    // 854.
    const gfx::Size render = video_->renderSize();
    if (render.width >= 1 && render.height >= 1) {
        width_ = evenSide(render.width);
        height_ = evenSide(render.height);
    }
    // An invalid or non-positive frame duration keeps the default of 1/30 s.
    const MediaTime fd = video_->frameDuration();
    if (fd.isValid() && fd > MediaTime::zero()) frameSeconds_ = fd.seconds();
}

// Returns the cached entry for this track and URL, or opens the asset, requires a video track and
// stores a new decoder. Failures are not cached, so a later call tries again; pointers into the
// std::map stay valid as entries are added.
CompositionPictures::Source* CompositionPictures::open(int trackId, const std::string& url,
                                                       foundation::Error* error) {
    const auto key = std::make_pair(trackId, url);
    auto it = sources_.find(key);
    if (it != sources_.end()) return &it->second;
    auto asset = Asset::open(url, error);
    if (!asset) return nullptr;
    const AssetTrack* video = asset->firstTrack(MediaType::Video);
    if (!video) {
        if (error) *error = mediaError(kMediaErrorNoVideoTrack, "No video in " + url);
        return nullptr;
    }
    Source source;
    // The end is the video track's own range end when valid, else the asset's duration; pictureAt
    // treats source times at or past it as blank.
    source.end =
        video->timeRange.isValid() ? video->timeRange.end().seconds() : asset->duration().seconds();
    source.frames = FrameSource::make(asset, decoderThreads_);
    return &sources_.emplace(key, std::move(source)).first->second;
}

const CompositionTrackSegment* CompositionPictures::pictureAt(const MutableCompositionTrack& track,
                                                              double t, gfx::ImagePtr& image,
                                                              foundation::Error* error) {
    image.reset();
    // A segment matches when t lies in its target range, widened at both ends by the epsilon: for
    // a 2–5 s segment that is 2−1e-9 ≤ t < 5−1e-9, so at exactly 5 s the next segment is used.
    for (const auto& s : track.segments()) {
        if (t + kEpsilon < s.targetRange.start.seconds() ||
            t >= s.targetRange.end().seconds() - kEpsilon)
            continue;
        Source* source = open(track.trackId(), s.sourceUrl, error);
        if (!source) return nullptr;
        // Maps composition time to source time in this segment; a result at or beyond the source's
        // end yields the segment with no image, which draws nothing.
        const double at = s.sourceSeconds(t);
        if (at >= source->end - kEpsilon) return &s;  // past the source: empty
        // Requests the frame on a 90 kHz timescale; a null image here is a read failure and
        // returns null with error set.
        image = source->frames->frameAt(MediaTime::fromSeconds(at, 90000), nullptr, error);
        return image ? &s : nullptr;
    }
    // compose skips this layer without failing.
    return nullptr;  // a gap
}

bool CompositionPictures::compose(double t, gfx::BitmapSurface& surface, foundation::Error* error) {
    // With no instruction at t the surface stays cleared to black and the call succeeds.
    const VideoCompositionInstruction* instruction = video_->instructionAt(t);
    surface.clear(instruction ? instruction->backgroundColor : gfx::Color::black());
    if (!instruction) return true;
    gfx::Context& c = surface.context();
    const auto& layers = instruction->layerInstructions;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const auto& layer = **it;
        auto track = composition_->trackWithId(layer.trackId());
        // Layers naming a missing or non-video track, or fully transparent at t, are skipped.
        if (!track || track->mediaType() != MediaType::Video) continue;
        const float opacity = layer.opacityAt(t);
        if (opacity <= 0) continue;
        gfx::ImagePtr image;
        // A local error separates a read failure (text set) from a gap or a source end (no image,
        // no text); only a failure aborts the picture.
        foundation::Error err;
        const CompositionTrackSegment* segment = pictureAt(*track, t, image, &err);
        if (!err.text.empty()) {
            if (error) *error = err;
            return false;
        }
        if (!image || !segment) continue;
        // Pictures come upright; the transform maps the source as coded.
        const gfx::AffineTransform m =
            segment->preferredTransform.inverted().concat(layer.transformAt(t));
        // The inverse of the segment's preferred transform is applied first, then the layer's
        // transform at t; save and restore keep this matrix and alpha from reaching the next
        // layer.
        c.save();
        c.concat(m);
        c.setAlpha(opacity);
        c.drawImage(*image,
                    gfx::Rect{0, 0, double(image->pixelWidth()), double(image->pixelHeight())});
        c.restore();
    }
    return true;
}

}  // namespace av::detail
