#pragma once

#include <string>

#include "platform/av/ExportSession.h"
#include "platform/av/detail/FFmpeg.h"

namespace av::detail {

struct ExportPreset {
    const char* name;
    bool video;
    int maxLong, maxShort;  // 0: no limit
    int crf;                // libx264
    const char* speed;      // libx264 preset
    int qscale;             // mpeg4
    long audioBitRatePerChannel;
};

// None for an unknown name.
const ExportPreset* findExportPreset(const std::string& name);
const ExportPreset* exportPresetsBegin();
const ExportPreset* exportPresetsEnd();

const char* muxerName(ExportFileType type);
// libx264, else MPEG-4 Visual; none when the build has neither.
const AVCodec* videoEncoder();
// At least 2 and even, as the encoders want.
int evenSide(double v);
// A w × h picture fitted into the preset's limits, sides even.
void fitToPreset(const ExportPreset& preset, int& w, int& h);

// An opened video encoder for YUV 4:2:0 pictures with the preset's quality.
// `timeBase` is used as it is by libx264; MPEG-4 Visual gets 1/rate.
CodecPtr openVideoEncoder(const ExportPreset& preset, int width, int height, AVRational rate,
                          AVRational timeBase, bool globalHeader, foundation::Error* error);

// The output steps both exporters share. closeOutput closes the file (if
// open) and frees the context; none does nothing.
void closeOutput(AVFormatContext* output);
bool writePacket(AVFormatContext* output, AVPacket* packet, AVRational from, AVStream* to,
                 foundation::Error* error);
// Sends a picture (none: the end) and writes every packet that comes out.
bool encodeVideoFrame(AVFormatContext* output, AVCodecContext* codec, AVFrame* frame, AVStream* to,
                      AVPacket* scratch, foundation::Error* error);

}  // namespace av::detail
