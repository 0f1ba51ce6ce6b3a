/*
 * Wraps one libavcodec audio encoder behind a float-in, packets-out interface. open sets up the
 * codec context, a resampler from the caller's float layout to the codec's format, and a sample
 * FIFO. write resamples each batch into the FIFO, then cuts it into frames of the codec's frame
 * size, numbering them by samples so far. finish drains the resampler, sends the short last frame
 * and then a null frame so the codec empties its delay; every packet goes to the caller's sink.
 */
#include "platform/av/detail/AudioEncoder.h"

#include <algorithm>

namespace av::detail {

std::unique_ptr<AudioEncoder> AudioEncoder::open(const AVCodec* codec, int sampleRate, int channels,
                                                 long bitRate, bool globalHeader, int inputRate,
                                                 int inputChannels, foundation::Error* error) {
    auto fail = [&](std::string text) {
        if (error) *error = mediaError(kMediaErrorUnsupported, std::move(text));
        return nullptr;
    };
    if (!codec) return fail("No audio encoder");
    std::unique_ptr<AudioEncoder> e(new AudioEncoder());
    e->codec_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = e->codec_.get();
    c->sample_rate = sampleRate;
    c->ch_layout = defaultLayout(channels);
    // The codec's first listed sample format is taken; an encoder that publishes no list gets
    // signed 16-bit.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // With a 1/sampleRate time base a pts is simply a sample count, which is what nextPts_ keeps.
    c->time_base = AVRational{1, sampleRate};
    if (bitRate > 0) c->bit_rate = bitRate;
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) return fail("Cannot open the audio encoder: " + errorText(rc));
    // PCM encoders report frame_size 0 and take any length, so 1024 then only sets the batch size.
    e->frameSize_ = c->frame_size > 0 ? c->frame_size : 1024;

    AVChannelLayout inLayout = defaultLayout(inputChannels);
    SwrContext* swr = nullptr;
    // One pass converts rate, layout and sample format, so the encoder's settings do not depend on
    // what the caller feeds.
    rc = swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &inLayout,
                             AV_SAMPLE_FMT_FLT, inputRate, 0, nullptr);
    if (rc < 0 || swr_init(swr) < 0) {
        swr_free(&swr);
        return fail("Cannot convert to the encoder's format");
    }
    e->swr_.reset(swr);
    e->fifo_.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, e->frameSize_ * 4));
    e->frame_ = makeFrame();
    e->packet_ = makePacket();
    return e;
}

bool AudioEncoder::convert(const float* frames, long count, foundation::Error* error) {
    AVCodecContext* c = codec_.get();
    // An upper bound on output for count inputs plus what the resampler still holds; 0 or less
    // means nothing can come out yet.
    const int outMax = swr_get_out_samples(swr_.get(), int(count));
    if (outMax <= 0) return true;
    uint8_t** planes = nullptr;
    if (av_samples_alloc_array_and_samples(&planes, nullptr, c->ch_layout.nb_channels, outMax,
                                           c->sample_fmt, 0) < 0) {
        if (error) *error = mediaError(kMediaErrorEncode, "Out of memory");
        return false;
    }
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(frames)};
    // A null input makes swr_convert hand back its buffered tail, which finish relies on.
    int got = swr_convert(swr_.get(), planes, outMax, frames ? in : nullptr, int(count));
    if (got > 0) av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), got);
    av_freep(&planes[0]);
    av_freep(&planes);
    return true;
}

bool AudioEncoder::send(AVFrame* frame, const PacketSink& sink, foundation::Error* error) {
    int rc = avcodec_send_frame(codec_.get(), frame);
    // EOF from sending means the codec has already been drained, which is not treated as a
    // failure.
    if (rc < 0 && rc != AVERROR_EOF) {
        if (error) *error = mediaError(kMediaErrorEncode, "Encoding failed: " + errorText(rc));
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(codec_.get(), packet_.get());
        // EAGAIN means the codec wants more input and EOF that it is fully drained; either ends
        // this round.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            if (error) *error = mediaError(kMediaErrorEncode, "Encoding failed: " + errorText(rc));
            return false;
        }
        const bool ok = sink(packet_.get(), error);
        // The packet is reused for the next receive, so the sink must be done with its data before
        // returning.
        av_packet_unref(packet_.get());
        if (!ok) return false;
    }
}

bool AudioEncoder::encodeFifo(bool flushAll, const PacketSink& sink, foundation::Error* error) {
    AVCodecContext* c = codec_.get();
    // While writing, only whole frames go out, since AAC takes a fixed frame length; flushAll also
    // sends the rest as one shorter frame. With frameSize_ 1024 and 2500 queued, two frames go now
    // and 452 wait.
    while (av_audio_fifo_size(fifo_.get()) >= frameSize_ ||
           (flushAll && av_audio_fifo_size(fifo_.get()) > 0)) {
        const int n = std::min(av_audio_fifo_size(fifo_.get()), frameSize_);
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
        if (!send(f, sink, error)) return false;
    }
    return true;
}

bool AudioEncoder::write(const float* frames, long count, const PacketSink& sink,
                         foundation::Error* error) {
    if (count <= 0) return true;
    return convert(frames, count, error) && encodeFifo(false, sink, error);
}

bool AudioEncoder::finish(const PacketSink& sink, foundation::Error* error) {
    return convert(nullptr, 0, error) && encodeFifo(true, sink, error) &&
           send(nullptr, sink, error);
}

bool aacEncoderTakesRate(int rate) {
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    // Unlike the writer's own rate check, a missing rate list counts as not supported here.
    if (!aac || !aac->supported_samplerates) return false;
    for (const int* r = aac->supported_samplerates; *r; ++r)
        if (*r == rate) return true;
    return false;
}

}  // namespace av::detail
