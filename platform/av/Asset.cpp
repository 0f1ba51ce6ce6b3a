/*
 * Opens a media file or URL through FFmpeg and describes its container's streams as an Asset of
 * tracks. open() reads the header through openInput and skips attached cover pictures. It fills
 * one AssetTrack for each remaining stream, taking its time range from trackRange and its turn
 * from transformForRotation, plus video or audio details. For AAC in a CAF file at a local path,
 * the packet table's valid frame count replaces FFmpeg's range. The asset's duration is the latest
 * track end when that is positive, else the container's total, else zero.
 */
#include "platform/av/Asset.h"

#include <cmath>

#include "platform/av/detail/CafFile.h"
#include "platform/av/detail/FFmpeg.h"

namespace av {

using namespace detail;

namespace {

// A stream's time at its own timescale where that is exact.
MediaTime streamTime(int64_t ts, AVRational tb) {
    return toMediaTime(ts, tb);
}

TimeRange trackRange(const AVFormatContext* ctx, const AVStream* s) {
    // With no known start the track begins at zero on the stream's own timescale, e.g. 0/90000 for
    // a 1/90000 time base, so start and length share a clock.
    MediaTime start = s->start_time != AV_NOPTS_VALUE ? streamTime(s->start_time, s->time_base)
                                                      : MediaTime::make(0, s->time_base.den);
    // A negative first timestamp is clamped to zero, keeping its timescale.
    if (start < MediaTime::zero()) start = MediaTime::make(0, start.timescale);
    MediaTime length;
    // The stream's own length wins when positive (270000 at 1/90000 is 3 s); otherwise the
    // container's total in AV_TIME_BASE units; otherwise zero at timescale 1.
    if (s->duration > 0)
        length = streamTime(s->duration, s->time_base);
    else if (ctx->duration > 0)
        length = MediaTime::make(ctx->duration, AV_TIME_BASE);
    else
        length = MediaTime::make(0, 1);
    return TimeRange::make(start, length);
}

}  // namespace

gfx::AffineTransform transformForRotation(int degrees, gfx::Size n) {
    // Folds any angle into 0..359 first: -90 % 360 is -90, plus 360 is 270, so -90 takes the 270
    // case. Angles that are not quarter turns fall to identity.
    switch (((degrees % 360) + 360) % 360) {
        case 90:
            // In each case the translation is the side the turn carries into negative coordinates:
            // the height for 90, both sides for 180, the width for 270.
            return {0, 1, -1, 0, n.height, 0};
        case 180:
            return {-1, 0, 0, -1, n.width, n.height};
        case 270:
            return {0, -1, 1, 0, 0, n.width};
        default:
            return gfx::AffineTransform::identity();
    }
}

gfx::Size AssetTrack::displaySize() const {
    // A turned size can come out with negative sides, so only their magnitudes are kept, e.g.
    // 1920×1080 turned 90 shows as 1080×1920.
    gfx::Size s = preferredTransform.apply(naturalSize);
    return {std::fabs(s.width), std::fabs(s.height)};
}

Asset::Asset(std::string url, std::string formatName, MediaTime duration,
             std::vector<AssetTrack> tracks)
    : url_(std::move(url)),
      formatName_(std::move(formatName)),
      duration_(duration),
      tracks_(std::move(tracks)) {}

bool Asset::isLocal() const {
    return !isRemoteUrl(url_);
}

std::shared_ptr<Asset> Asset::open(const std::string& pathOrUrl, foundation::Error* error) {
    // openInput fills the error on failure; nothing more is reported here.
    InputPtr input = openInput(pathOrUrl, error);
    if (!input) return nullptr;
    const AVFormatContext* ctx = input.get();
    std::vector<AssetTrack> tracks;
    MediaTime duration =
        ctx->duration > 0 ? MediaTime::make(ctx->duration, AV_TIME_BASE) : MediaTime::zero();
    MediaTime latestEnd = MediaTime::invalid();
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* s = ctx->streams[i];
        const AVCodecParameters* p = s->codecpar;
        // Cover pictures of audio files are attachments, not video.
        if (s->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        AssetTrack t;
        // The id is the stream index plus one, so a skipped cover picture leaves a gap in the
        // numbering.
        t.trackId = int(i) + 1;
        t.codecName = avcodec_get_name(p->codec_id);
        t.timeRange = trackRange(ctx, s);
        t.estimatedDataRate = p->bit_rate;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            t.mediaType = MediaType::Video;
            t.naturalSize = {double(p->width), double(p->height)};
            t.preferredTransform = transformForRotation(streamRotation(s), t.naturalSize);
            // avg_frame_rate is preferred and r_frame_rate used when its numerator is zero; a zero
            // denominator gives rate 0 rather than a division by zero.
            AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
            t.nominalFrameRate = rate.den > 0 ? float(av_q2d(rate)) : 0;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            t.mediaType = MediaType::Audio;
            t.sampleRate = p->sample_rate;
            t.channelCount = p->ch_layout.nb_channels;
            // FFmpeg counts an AAC CAF's priming and padding as sound.
            if (p->codec_id == AV_CODEC_ID_AAC && std::string(ctx->iformat->name) == "caf") {
                // Without a local path, e.g. for a URL, the packet table is not read and FFmpeg's
                // range stays.
                const std::string local = localPath(pathOrUrl);
                if (auto table = local.empty() ? std::nullopt : readCafPacketTable(local);
                    table && p->sample_rate > 0) {
                    // The range starts at zero and lasts validFrames samples, e.g. 441000 frames
                    // at 44100 Hz is 10 s.
                    t.timeRange =
                        TimeRange::make(MediaTime::make(0, p->sample_rate),
                                        MediaTime::make(table->validFrames, p->sample_rate));
                }
            }
        }
        // latestEnd keeps the largest end over all valid track ranges, including the CAF
        // correction above.
        if (t.timeRange.isValid() && (!latestEnd.isValid() || t.timeRange.end() > latestEnd))
            latestEnd = t.timeRange.end();
        tracks.push_back(std::move(t));
    }
    // The tracks' own clocks are exact where the container's total is rounded.
    if (latestEnd.isValid() && latestEnd > MediaTime::zero()) duration = latestEnd;
    return std::make_shared<Asset>(pathOrUrl, ctx->iformat->name, duration, std::move(tracks));
}

// Copies the matching tracks in file order.
std::vector<AssetTrack> Asset::tracks(MediaType type) const {
    std::vector<AssetTrack> out;
    for (const auto& t : tracks_)
        if (t.mediaType == type) out.push_back(t);
    return out;
}

// The pointer is into tracks_ and stays valid as long as the Asset.
const AssetTrack* Asset::firstTrack(MediaType type) const {
    for (const auto& t : tracks_)
        if (t.mediaType == type) return &t;
    return nullptr;
}

}  // namespace av
