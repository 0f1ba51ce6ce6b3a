/*
 * Turns interleaved float frames into a PCM or AAC file. validateAudioSettings screens rate,
 * channel count and codec against the container; open then builds an AudioEncoder and either an
 * FFmpeg muxer with one stream or, for AAC in CAF, a CafAacFile. Each write feeds the encoder,
 * whose packets come back through sink() to writePacket and on to whichever output is in use;
 * finish drains the encoder, then writes the trailer or the CAF file and closes it.
 */
#include "platform/av/detail/AudioFileWriter.h"

#include <algorithm>
#include <cmath>

namespace av::detail {

namespace {

const char* muxerName(AudioFileType type) {
    switch (type) {
        case AudioFileType::Wav:
            return "wav";
        case AudioFileType::Caf:
            return "caf";
        case AudioFileType::M4a:
            // M4a is written by FFmpeg's ipod muxer, its MP4 variant for .m4a files.
            return "ipod";
        case AudioFileType::Adts:
            return "adts";
    }
    // Reached only for a value outside the enumerators.
    return "wav";
}

AVCodecID pcmCodec(const AudioSettings& s) {
    // Float samples come only in 32 and 64 bits; any other depth, float or integer, gives NONE,
    // which validation turns into an error.
    if (s.isFloat) {
        if (s.bitDepth == 32) return s.bigEndian ? AV_CODEC_ID_PCM_F32BE : AV_CODEC_ID_PCM_F32LE;
        if (s.bitDepth == 64) return s.bigEndian ? AV_CODEC_ID_PCM_F64BE : AV_CODEC_ID_PCM_F64LE;
        return AV_CODEC_ID_NONE;
    }
    switch (s.bitDepth) {
        case 8:
            // 8-bit PCM is unsigned and has no byte order, so bigEndian plays no part.
            return AV_CODEC_ID_PCM_U8;
        case 16:
            return s.bigEndian ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_S16LE;
        case 24:
            return s.bigEndian ? AV_CODEC_ID_PCM_S24BE : AV_CODEC_ID_PCM_S24LE;
        case 32:
            return s.bigEndian ? AV_CODEC_ID_PCM_S32BE : AV_CODEC_ID_PCM_S32LE;
    }
    return AV_CODEC_ID_NONE;
}

int aacBitRate(const AudioSettings& s) {
    if (s.bitRate > 0) return s.bitRate;
    // About 0.5 to 2 bits per sample across the quality range; speech at
    // 16 kHz mono and high quality comes to some 26 kbit/s.
    double q = std::clamp(s.encoderQuality, 0, 127) / 127.0;
    double perSample = 0.5 + 1.5 * q;
    // Quality 127 at 48 kHz stereo: q is 1, 2 bits a sample, 192000 bit/s; quality 0 at 8 kHz mono
    // gives 4000, raised to the 8000 floor.
    double rate = perSample * s.sampleRate * std::max(1, s.channels);
    return int(std::clamp(rate, 8000.0, 320000.0));
}

bool rateSupported(const AVCodec* codec, int rate) {
    // A codec that publishes no rate list is taken to accept any rate.
    if (!codec->supported_samplerates) return true;
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (*r == rate) return true;
    return false;
}

}  // namespace

bool validateAudioSettings(const AudioSettings& s, AudioFileType type, std::string* why) {
    auto no = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    // The rate must also be a whole number of hertz, so 44100.5 is refused.
    if (s.sampleRate < 1000 || s.sampleRate > 384000 || s.sampleRate != std::floor(s.sampleRate))
        return no("Unsupported sample rate " + std::to_string(s.sampleRate));
    if (s.channels < 1 || s.channels > 8)
        return no("Unsupported channel count " + std::to_string(s.channels));
    if (s.format == AudioFormatId::LinearPcm) {
        AVCodecID id = pcmCodec(s);
        if (id == AV_CODEC_ID_NONE) return no("Unsupported PCM sample format");
        if (type == AudioFileType::M4a || type == AudioFileType::Adts)
            return no("Linear PCM cannot go into this container");
        // 8-bit WAV is unsigned bytes, so only wider samples are refused as big-endian.
        if (type == AudioFileType::Wav && s.bigEndian && s.bitDepth > 8)
            return no("WAV holds little-endian samples only");
        return true;
    }
    // Any format other than linear PCM goes through the AAC checks.
    if (type == AudioFileType::Wav) return no("AAC cannot go into a WAV file");
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (!aac) return no("This build has no AAC encoder");
    if (!rateSupported(aac, int(s.sampleRate)))
        return no("AAC does not take the sample rate " + std::to_string(int(s.sampleRate)));
    return true;
}

// Also runs after a failed open, so the I/O is closed only if it was opened; after finish pb is
// already closed and null.
AudioFileWriter::~AudioFileWriter() {
    if (output_) {
        if (output_->pb) avio_closep(&output_->pb);
        avformat_free_context(output_);
    }
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::open(const std::string& path, AudioFileType type,
                                                       const AudioSettings& settings, int inputRate,
                                                       int inputChannels,
                                                       foundation::Error* error) {
    auto fail = [&](MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return nullptr;
    };
    std::string why;
    if (!validateAudioSettings(settings, type, &why)) return fail(kMediaErrorUnsupported, why);
    if (inputRate <= 0 || inputChannels <= 0)
        return fail(kMediaErrorUnsupported, "No input format");

    std::unique_ptr<AudioFileWriter> w(new AudioFileWriter());
    w->path_ = path;
    // AAC in CAF bypasses FFmpeg's muxing: output_ stays null and the CafAacFile does the writing.
    const bool cafAac = type == AudioFileType::Caf && settings.format == AudioFormatId::Aac;
    if (!cafAac &&
        (avformat_alloc_output_context2(&w->output_, nullptr, muxerName(type), nullptr) < 0 ||
         !w->output_))
        return fail(kMediaErrorUnsupported, "No muxer for this container");

    const AVCodec* codec = settings.format == AudioFormatId::Aac
                               ? avcodec_find_encoder_by_name("aac")
                               : avcodec_find_encoder(pcmCodec(settings));
    // CAF needs the AudioSpecificConfig in extradata because it becomes the file's magic cookie;
    // other containers ask through the muxer's flag. cafAac is tested first because output_ is
    // null then.
    const bool globalHeader = cafAac || (w->output_->oformat->flags & AVFMT_GLOBALHEADER);
    w->encoder_ =
        AudioEncoder::open(codec, int(settings.sampleRate), settings.channels,
                           settings.format == AudioFormatId::Aac ? aacBitRate(settings) : 0,
                           globalHeader, inputRate, inputChannels, error);
    // AudioEncoder::open has already set error.
    if (!w->encoder_) return nullptr;
    AVCodecContext* c = w->encoder_->context();

    if (cafAac) {
        w->caf_ = CafAacFile::create(
            path, c->sample_rate, c->ch_layout.nb_channels,
            std::vector<uint8_t>(c->extradata, c->extradata + c->extradata_size), int(c->bit_rate));
        if (!w->caf_) return fail(kMediaErrorWrite, "Cannot create " + path);
        return w;
    }
    w->stream_ = avformat_new_stream(w->output_, nullptr);
    avcodec_parameters_from_context(w->stream_->codecpar, c);
    // Only a request: avformat_write_header may settle on another time base, hence the rescale in
    // writePacket.
    w->stream_->time_base = c->time_base;
    int rc = avio_open(&w->output_->pb, ffmpegUrl(path).c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) return fail(kMediaErrorWrite, "Cannot create " + path + ": " + errorText(rc));
    rc = avformat_write_header(w->output_, nullptr);
    if (rc < 0) return fail(kMediaErrorWrite, "Cannot write " + path + ": " + errorText(rc));
    return w;
}

bool AudioFileWriter::writePacket(AVPacket* packet, foundation::Error* error) {
    if (caf_) {
        // CAF keeps no per-packet timestamps; the bytes are copied here and the timing comes from
        // the packet table at finish.
        caf_->addPacket(packet->data, packet->size);
        return true;
    }
    av_packet_rescale_ts(packet, encoder_->context()->time_base, stream_->time_base);
    packet->stream_index = stream_->index;
    const int rc = av_interleaved_write_frame(output_, packet);
    if (rc < 0) {
        if (error)
            *error = mediaError(kMediaErrorWrite, "Cannot write " + path_ + ": " + errorText(rc));
        return false;
    }
    return true;
}

bool AudioFileWriter::write(const float* frames, long count, foundation::Error* error) {
    if (finished_) return false;
    // Counts frames as handed in, at the input rate, before any encoding.
    framesIn_ += count;
    return encoder_->write(frames, count, sink(), error);
}

bool AudioFileWriter::finish(foundation::Error* error) {
    // A second finish reports success without doing anything, and write after finish returns false
    // without setting error.
    if (finished_) return true;
    finished_ = true;
    bool ok = encoder_->finish(sink(), error);
    if (caf_) {
        // framesEncoded counts samples fed to the encoder and initial_padding its priming delay;
        // CafAacFile works out the remainder from them.
        if (!caf_->finish(encoder_->framesEncoded(), encoder_->context()->initial_padding) && ok) {
            if (error) *error = mediaError(kMediaErrorWrite, "Cannot write " + path_);
            ok = false;
        }
        return ok;
    }
    // The trailer is written even when the drain failed, but only the first error reaches error.
    const int rc = av_write_trailer(output_);
    if (ok && rc < 0) {
        if (error)
            *error = mediaError(kMediaErrorWrite, "Cannot finish " + path_ + ": " + errorText(rc));
        ok = false;
    }
    if (output_->pb) {
        // Buffered write errors show only on the I/O context, so it is checked before it is
        // closed.
        if (output_->pb->error < 0 && ok) {
            if (error) *error = mediaError(kMediaErrorWrite, "Cannot write " + path_);
            ok = false;
        }
        avio_closep(&output_->pb);
    }
    return ok;
}

}  // namespace av::detail
