#include "platform/av/detail/AudioFileWriter.h"

#include <algorithm>
#include <cmath>

namespace av::detail {

namespace {

const char* muxerName(AudioFileType type) {
    switch (type) {
        case AudioFileType::Wav: return "wav";
        case AudioFileType::Caf: return "caf";
        case AudioFileType::M4a: return "ipod";
        case AudioFileType::Adts: return "adts";
    }
    return "wav";
}

AVCodecID pcmCodec(const AudioSettings& s) {
    if (s.isFloat) {
        if (s.bitDepth == 32) return s.bigEndian ? AV_CODEC_ID_PCM_F32BE : AV_CODEC_ID_PCM_F32LE;
        if (s.bitDepth == 64) return s.bigEndian ? AV_CODEC_ID_PCM_F64BE : AV_CODEC_ID_PCM_F64LE;
        return AV_CODEC_ID_NONE;
    }
    switch (s.bitDepth) {
        case 8: return AV_CODEC_ID_PCM_U8;
        case 16: return s.bigEndian ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_S16LE;
        case 24: return s.bigEndian ? AV_CODEC_ID_PCM_S24BE : AV_CODEC_ID_PCM_S24LE;
        case 32: return s.bigEndian ? AV_CODEC_ID_PCM_S32BE : AV_CODEC_ID_PCM_S32LE;
    }
    return AV_CODEC_ID_NONE;
}

int aacBitRate(const AudioSettings& s) {
    if (s.bitRate > 0) return s.bitRate;
    // About 0.5 to 2 bits per sample across the quality range; speech at
    // 16 kHz mono and high quality comes to some 26 kbit/s.
    double q = std::clamp(s.encoderQuality, 0, 127) / 127.0;
    double perSample = 0.5 + 1.5 * q;
    double rate = perSample * s.sampleRate * std::max(1, s.channels);
    return int(std::clamp(rate, 8000.0, 320000.0));
}

bool rateSupported(const AVCodec* codec, int rate) {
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
    if (s.sampleRate < 1000 || s.sampleRate > 384000 || s.sampleRate != std::floor(s.sampleRate))
        return no("Unsupported sample rate " + std::to_string(s.sampleRate));
    if (s.channels < 1 || s.channels > 8) return no("Unsupported channel count " + std::to_string(s.channels));
    if (s.format == AudioFormatId::LinearPcm) {
        AVCodecID id = pcmCodec(s);
        if (id == AV_CODEC_ID_NONE) return no("Unsupported PCM sample format");
        if (type == AudioFileType::M4a || type == AudioFileType::Adts)
            return no("Linear PCM cannot go into this container");
        if (type == AudioFileType::Wav && s.bigEndian && s.bitDepth > 8)
            return no("WAV holds little-endian samples only");
        return true;
    }
    if (type == AudioFileType::Wav) return no("AAC cannot go into a WAV file");
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (!aac) return no("This build has no AAC encoder");
    if (!rateSupported(aac, int(s.sampleRate)))
        return no("AAC does not take the sample rate " + std::to_string(int(s.sampleRate)));
    return true;
}

AudioFileWriter::~AudioFileWriter() {
    if (output_) {
        if (output_->pb) avio_closep(&output_->pb);
        avformat_free_context(output_);
    }
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::open(const std::string& path, AudioFileType type,
                                                       const AudioSettings& settings, int inputRate,
                                                       int inputChannels, foundation::Error* error) {
    auto fail = [&](MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return nullptr;
    };
    std::string why;
    if (!validateAudioSettings(settings, type, &why)) return fail(kMediaErrorUnsupported, why);
    if (inputRate <= 0 || inputChannels <= 0) return fail(kMediaErrorUnsupported, "No input format");

    std::unique_ptr<AudioFileWriter> w(new AudioFileWriter());
    w->path_ = path;
    w->inputRate_ = inputRate;
    w->inputChannels_ = inputChannels;
    const bool cafAac = type == AudioFileType::Caf && settings.format == AudioFormatId::Aac;
    if (!cafAac &&
        (avformat_alloc_output_context2(&w->output_, nullptr, muxerName(type), nullptr) < 0 || !w->output_))
        return fail(kMediaErrorUnsupported, "No muxer for this container");

    const AVCodec* codec = settings.format == AudioFormatId::Aac
                               ? avcodec_find_encoder_by_name("aac")
                               : avcodec_find_encoder(pcmCodec(settings));
    if (!codec) return fail(kMediaErrorUnsupported, "No encoder for these settings");
    w->codec_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = w->codec_.get();
    c->sample_rate = int(settings.sampleRate);
    c->ch_layout = defaultLayout(settings.channels);
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->time_base = AVRational{1, c->sample_rate};
    if (settings.format == AudioFormatId::Aac) c->bit_rate = aacBitRate(settings);
    if (cafAac || (w->output_->oformat->flags & AVFMT_GLOBALHEADER))
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) return fail(kMediaErrorUnsupported, "Cannot open the encoder: " + errorText(rc));
    w->frameSize_ = c->frame_size > 0 ? c->frame_size : 1024;

    if (cafAac) {
        w->caf_ = CafAacFile::create(path, c->sample_rate, c->ch_layout.nb_channels,
                                     std::vector<uint8_t>(c->extradata, c->extradata + c->extradata_size),
                                     int(c->bit_rate));
        if (!w->caf_) return fail(kMediaErrorWrite, "Cannot create " + path);
    } else {
        w->stream_ = avformat_new_stream(w->output_, nullptr);
        avcodec_parameters_from_context(w->stream_->codecpar, c);
        w->stream_->time_base = c->time_base;
        rc = avio_open(&w->output_->pb, ffmpegUrl(path).c_str(), AVIO_FLAG_WRITE);
        if (rc < 0) return fail(kMediaErrorWrite, "Cannot create " + path + ": " + errorText(rc));
        rc = avformat_write_header(w->output_, nullptr);
        if (rc < 0) return fail(kMediaErrorWrite, "Cannot write " + path + ": " + errorText(rc));
    }

    AVChannelLayout inLayout = defaultLayout(inputChannels);
    SwrContext* swr = nullptr;
    rc = swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &inLayout,
                             AV_SAMPLE_FMT_FLT, inputRate, 0, nullptr);
    if (rc < 0 || swr_init(swr) < 0) {
        swr_free(&swr);
        return fail(kMediaErrorUnsupported, "Cannot convert to the encoder's format");
    }
    w->swr_.reset(swr);
    w->fifo_.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, w->frameSize_ * 4));
    w->frame_ = makeFrame();
    w->packet_ = makePacket();
    return w;
}

bool AudioFileWriter::sendFrame(AVFrame* frame, foundation::Error* error) {
    int rc = avcodec_send_frame(codec_.get(), frame);
    if (rc < 0 && rc != AVERROR_EOF) {
        if (error) *error = mediaError(kMediaErrorEncode, "Encoding failed: " + errorText(rc));
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(codec_.get(), packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            if (error) *error = mediaError(kMediaErrorEncode, "Encoding failed: " + errorText(rc));
            return false;
        }
        if (caf_) {
            caf_->addPacket(packet_->data, packet_->size);
            av_packet_unref(packet_.get());
            continue;
        }
        av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        rc = av_interleaved_write_frame(output_, packet_.get());
        if (rc < 0) {
            if (error) *error = mediaError(kMediaErrorWrite, "Cannot write " + path_ + ": " + errorText(rc));
            return false;
        }
    }
}

bool AudioFileWriter::encodeFifo(bool flushAll, foundation::Error* error) {
    AVCodecContext* c = codec_.get();
    while (av_audio_fifo_size(fifo_.get()) >= frameSize_ ||
           (flushAll && av_audio_fifo_size(fifo_.get()) > 0)) {
        int n = std::min(av_audio_fifo_size(fifo_.get()), frameSize_);
        AVFrame* f = frame_.get();
        av_frame_unref(f);
        f->nb_samples = n;
        f->format = c->sample_fmt;
        f->sample_rate = c->sample_rate;
        av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
        if (av_frame_get_buffer(f, 0) < 0) {
            if (error) *error = mediaError(kMediaErrorEncode, "Out of memory");
            return false;
        }
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(f->data), n);
        f->pts = nextPts_;
        nextPts_ += n;
        if (!sendFrame(f, error)) return false;
    }
    return true;
}

bool AudioFileWriter::write(const float* frames, long count, foundation::Error* error) {
    if (finished_) return false;
    if (count <= 0) return true;
    AVCodecContext* c = codec_.get();
    int outMax = swr_get_out_samples(swr_.get(), int(count));
    uint8_t** planes = nullptr;
    if (av_samples_alloc_array_and_samples(&planes, nullptr, c->ch_layout.nb_channels, outMax,
                                           c->sample_fmt, 0) < 0) {
        if (error) *error = mediaError(kMediaErrorEncode, "Out of memory");
        return false;
    }
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(frames)};
    int got = swr_convert(swr_.get(), planes, outMax, in, int(count));
    if (got > 0) av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), got);
    av_freep(&planes[0]);
    av_freep(&planes);
    framesIn_ += count;
    return encodeFifo(false, error);
}

bool AudioFileWriter::finish(foundation::Error* error) {
    if (finished_) return true;
    finished_ = true;
    AVCodecContext* c = codec_.get();
    // The resampler's tail, then the last partial frame, then the encoder's.
    int outMax = swr_get_out_samples(swr_.get(), 0);
    if (outMax > 0) {
        uint8_t** planes = nullptr;
        if (av_samples_alloc_array_and_samples(&planes, nullptr, c->ch_layout.nb_channels, outMax,
                                               c->sample_fmt, 0) >= 0) {
            int got = swr_convert(swr_.get(), planes, outMax, nullptr, 0);
            if (got > 0) av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), got);
            av_freep(&planes[0]);
            av_freep(&planes);
        }
    }
    bool ok = encodeFifo(true, error) && sendFrame(nullptr, error);
    if (caf_) {
        if (!caf_->finish(nextPts_, c->initial_padding) && ok) {
            if (error) *error = mediaError(kMediaErrorWrite, "Cannot write " + path_);
            ok = false;
        }
        return ok;
    }
    int rc = av_write_trailer(output_);
    if (ok && rc < 0) {
        if (error) *error = mediaError(kMediaErrorWrite, "Cannot finish " + path_ + ": " + errorText(rc));
        ok = false;
    }
    if (output_->pb) {
        if (output_->pb->error < 0 && ok) {
            if (error) *error = mediaError(kMediaErrorWrite, "Cannot write " + path_);
            ok = false;
        }
        avio_closep(&output_->pb);
    }
    return ok;
}

}  // namespace av::detail
