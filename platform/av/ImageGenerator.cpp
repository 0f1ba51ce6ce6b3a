/*
 * Decodes one still from an asset's best video stream. Each call opens the file and a
 * single-threaded decoder of its own, seeks back to the key frame at or before the wanted time,
 * and decodes forward. It keeps the last frame that starts at or before that time, scales it to
 * fit the maximum size as shown, and turns it upright when asked. The result is a gfx::Image,
 * along with the time of the frame that was chosen.
 */
#include "platform/av/ImageGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/av/detail/FFmpeg.h"
#include "platform/av/detail/Pictures.h"

namespace av {

using namespace detail;

gfx::ImagePtr ImageGenerator::copyImage(MediaTime time, MediaTime* actualTime,
                                        foundation::Error* error) const {
    auto fail = [&](MediaErrorCode code, std::string text) -> gfx::ImagePtr {
        if (error) *error = mediaError(code, std::move(text));
        return nullptr;
    };
    if (!asset_) return fail(kMediaErrorNotMedia, "No asset");
    InputPtr input = openInput(asset_->url(), error);
    if (!input) return nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return fail(kMediaErrorNoVideoTrack, "No video in " + asset_->url());
    AVStream* stream = input->streams[index];
    // Discarding the other streams lets the demuxer skip their packets.
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (int(i) != index) input->streams[i]->discard = AVDISCARD_ALL;
    // One thread decodes: a still needs a few frames from the key frame
    // before it, and codec threads would only hand them across threads.
    CodecPtr decoder = openDecoder(stream, 1);
    if (!decoder) return fail(kMediaErrorDecode, "No decoder for the video of " + asset_->url());

    // Frame times are measured from the stream's start time, so time 0 is the track's own start
    // even when the container starts later.
    const double origin =
        stream->start_time != AV_NOPTS_VALUE ? stream->start_time * av_q2d(stream->time_base) : 0;
    // An invalid time, or a negative one, asks for the first frame.
    const double target = time.isValid() ? std::max(0.0, time.seconds()) : 0;
    // The backward flag lands on a key frame at or before the target, so decoding forward from it
    // can reach the exact frame.
    av_seek_frame(input.get(), index, int64_t((target + origin) / av_q2d(stream->time_base)),
                  AVSEEK_FLAG_BACKWARD);

    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame(), chosen = makeFrame();
    bool have = false, done = false;
    double chosenAt = 0;
    while (!done) {
        int rc = av_read_frame(input.get(), packet.get());
        const bool atEnd = rc < 0;
        if (!atEnd && packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        }
        // At end of file a null packet drains the frames the decoder still holds.
        avcodec_send_packet(decoder.get(), atEnd ? nullptr : packet.get());
        av_packet_unref(packet.get());
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            const int64_t ts = frame->best_effort_timestamp;
            const double at = (ts == AV_NOPTS_VALUE ? 0 : ts * av_q2d(stream->time_base)) - origin;
            // The first frame stands for earlier times; later ones only up to the time.
            if (!have || at <= target + 1e-9) {
                av_frame_unref(chosen.get());
                av_frame_move_ref(chosen.get(), frame.get());
                chosenAt = at;
                have = true;
            } else {
                done = true;
            }
            av_frame_unref(frame.get());
        }
        if (atEnd) break;
    }
    if (!have) return fail(kMediaErrorDecode, "No picture could be decoded from " + asset_->url());

    int width = chosen->width, height = chosen->height;
    const int rotation = appliesTransform_ ? streamRotation(stream) : 0;
    const bool quarter = rotation == 90 || rotation == 270;
    if (maximumSize_.width > 0 && maximumSize_.height > 0) {
        // The limit is on the picture as it comes out, after the turn.
        const double shownW = quarter ? height : width, shownH = quarter ? width : height;
        const double scale =
            std::min({1.0, maximumSize_.width / shownW, maximumSize_.height / shownH});
        // At least one pixel a side, however small the limit.
        width = std::max(1, int(std::lround(width * scale)));
        height = std::max(1, int(std::lround(height * scale)));
    }
    Picture picture;
    SwsPtr scaler;
    if (!frameToPicture(chosen.get(), width, height, picture, scaler))
        return fail(kMediaErrorDecode, "Cannot convert the picture");
    picture = rotatePicture(picture, rotation);
    gfx::PixelBuffer pixels;
    pixels.width = picture.width;
    pixels.height = picture.height;
    pixels.pixels = std::move(picture.pixels);
    // Reported at timescale 600, rounded from seconds.
    if (actualTime) *actualTime = MediaTime::fromSeconds(chosenAt, 600);
    return gfx::Image::fromPixels(std::move(pixels));
}

}  // namespace av
