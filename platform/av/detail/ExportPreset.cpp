/*
 * Holds the fixed export presets and the FFmpeg helpers an export uses to size, open and feed a
 * video encoder and write its packets. fitToPreset and evenSide give even dimensions within a
 * preset's bounds. openVideoEncoder configures libx264, or the MPEG-4 encoder when that is absent.
 * encodeVideoFrame sends a frame, or null to flush, and passes each packet the encoder yields to
 * writePacket, which rescales timestamps into the stream's time base before interleaved writing.
 */
#include "platform/av/detail/ExportPreset.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/av/MediaError.h"

namespace av::detail {

namespace {

const ExportPreset kPresets[] = {
    {kExportPresetLowQuality, true, 224, 168, 30, "veryfast", 10, 32000},
    {kExportPresetMediumQuality, true, 640, 480, 26, "veryfast", 6, 64000},
    {kExportPresetHighestQuality, true, 0, 0, 20, "fast", 3, 96000},
    {kExportPresetAppleM4A, false, 0, 0, 0, nullptr, 0, 64000},
};

}  // namespace

// Linear search by exact name; an unknown name gives null.
const ExportPreset* findExportPreset(const std::string& name) {
    for (const auto& p : kPresets)
        if (name == p.name) return &p;
    return nullptr;
}

const ExportPreset* exportPresetsBegin() {
    return std::begin(kPresets);
}

const ExportPreset* exportPresetsEnd() {
    return std::end(kPresets);
}

// ipod is FFmpeg's muxer for .m4a files; a value outside the enum falls back to mp4.
const char* muxerName(ExportFileType type) {
    switch (type) {
        case ExportFileType::Mpeg4:
            return "mp4";
        case ExportFileType::QuickTime:
            return "mov";
        case ExportFileType::M4a:
            return "ipod";
    }
    return "mp4";
}

const AVCodec* videoEncoder() {
    // Prefers libx264 when the build has it, else FFmpeg's MPEG-4 encoder; null when neither is
    // present.
    if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264")) return x264;
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

int evenSide(double v) {
    // Rounds to the nearest even integer, never below 2: 101 gives lround(50.5)=51, so 102, and 1
    // gives 2.
    return std::max(2, int(std::lround(v / 2)) * 2);
}

void fitToPreset(const ExportPreset& preset, int& w, int& h) {
    const int longSide = std::max(w, h), shortSide = std::min(w, h);
    double scale = 1;
    // Scales down only, by the tighter of the long- and short-side bounds: 1920×1080 with bounds
    // 640 and 480 gives min(1, 0.333, 0.444), so 640×360; a zero maxLong keeps the size.
    if (preset.maxLong > 0 && longSide > 0)
        scale =
            std::min({1.0, double(preset.maxLong) / longSide, double(preset.maxShort) / shortSide});
    w = evenSide(w * scale);
    h = evenSide(h * scale);
}

CodecPtr openVideoEncoder(const ExportPreset& preset, int width, int height, AVRational rate,
                          AVRational timeBase, bool globalHeader, foundation::Error* error) {
    const AVCodec* codec = videoEncoder();
    if (!codec) {
        if (error) *error = mediaError(kMediaErrorUnsupported, "This build has no video encoder");
        return nullptr;
    }
    CodecPtr encoder(avcodec_alloc_context3(codec));
    AVCodecContext* c = encoder.get();
    // An unset or non-positive rate falls back to 30 fps.
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{30, 1};
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->sample_aspect_ratio = AVRational{1, 1};
    c->framerate = rate;
    // Zero lets FFmpeg choose the number of threads.
    c->thread_count = 0;
    const bool x264 = std::string(codec->name) == "libx264";
    // MPEG-4 Visual takes time bases up to 65535 only.
    c->time_base = x264 ? timeBase : av_inv_q(rate);
    // With the MPEG-4 encoder a rate of 90000/1 would give 1/90000, so the base drops to 1/30.
    if (c->time_base.den > 65535 && !x264) c->time_base = AVRational{1, 30};
    // Muxers that want codec headers out of band need this flag before avcodec_open2.
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    if (x264) {
        av_dict_set(&opts, "preset", preset.speed, 0);
        av_dict_set_int(&opts, "crf", preset.crf, 0);
    } else {
        // The MPEG-4 encoder runs at a fixed quantiser, the preset's qscale turned into lambda
        // units.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * preset.qscale;
    }
    const int rc = avcodec_open2(c, codec, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        if (error)
            *error =
                mediaError(kMediaErrorEncode, "Cannot open the video encoder: " + errorText(rc));
        return nullptr;
    }
    return encoder;
}

void closeOutput(AVFormatContext* output) {
    if (!output) return;
    // Closes the I/O only when one was opened, then frees the context.
    if (output->pb) avio_closep(&output->pb);
    avformat_free_context(output);
}

bool writePacket(AVFormatContext* output, AVPacket* packet, AVRational from, AVStream* to,
                 foundation::Error* error) {
    // Packets carry the encoder's time base; the stream's time base can differ, as the muxer may
    // set its own when writing the header.
    av_packet_rescale_ts(packet, from, to->time_base);
    packet->stream_index = to->index;
    const int rc = av_interleaved_write_frame(output, packet);
    if (rc < 0) {
        if (error) *error = mediaError(kMediaErrorWrite, "Cannot write the file: " + errorText(rc));
        return false;
    }
    return true;
}

bool encodeVideoFrame(AVFormatContext* output, AVCodecContext* codec, AVFrame* frame, AVStream* to,
                      AVPacket* scratch, foundation::Error* error) {
    auto failed = [&](int rc) {
        if (error)
            *error = mediaError(kMediaErrorEncode, "Video encoding failed: " + errorText(rc));
        return false;
    };
    // A null frame flushes; AVERROR_EOF on send means the encoder was already flushed and is not
    // treated as a failure.
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0 && rc != AVERROR_EOF) return failed(rc);
    for (;;) {
        rc = avcodec_receive_packet(codec, scratch);
        // EAGAIN means the encoder needs more input and EOF that it is drained; both end the call
        // with success.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return failed(rc);
        const bool ok = writePacket(output, scratch, codec->time_base, to, error);
        av_packet_unref(scratch);
        if (!ok) return false;
    }
}

}  // namespace av::detail
