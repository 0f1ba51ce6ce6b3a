/*
 * Makes and measures media fixtures for tests with FFmpeg's libraries. FixtureWriter wraps one
 * output file and its encoders, and it needs its calls in order: construct, addVideo and/or
 * addAudio, begin, the write calls, then end. The make functions drive it inside made, which turns
 * any thrown error into a failure of the running test. The rest reads results back:
 * levelsPerWindow and expectLevels measure audio loudness, readFrameMark decodes the pattern
 * writeVideoFrames paints, pictureDifference compares pictures, and probeMovie reports what a
 * movie file holds.
 */
#include "tests/support/MediaFixtures.h"

#include "platform/av/AudioFile.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace zvtest {

namespace fs = std::filesystem;

namespace {

// FFmpeg reports errors as negative codes. Each one becomes a runtime_error carrying FFmpeg's
// message and the step's name, which made reports as a test failure.
void check(int rc, const char* what) {
    if (rc < 0) {
        char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
        av_strerror(rc, buf, sizeof buf);
        throw std::runtime_error(std::string(what) + ": " + buf);
    }
}

// One output file with up to one video and one audio stream.
class FixtureWriter {
  public:
    // The muxer name picks the container, and the path is also passed as the file name. Lowering
    // the log level affects FFmpeg logging for the whole process, not only this writer.
    FixtureWriter(const fs::path& path, const char* muxer) : path_(path) {
        av_log_set_level(AV_LOG_ERROR);
        check(avformat_alloc_output_context2(&out_, nullptr, muxer, path.c_str()), "output");
    }
    // Runs whether or not end() was reached, so a throw part-way through still releases the
    // encoders and closes the output file.
    ~FixtureWriter() {
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        if (out_) {
            if (out_->pb) avio_closep(&out_->pb);
            avformat_free_context(out_);
        }
    }

    // Prefers libx264 and falls back to the MPEG-4 encoder. A time base of 1/fps makes a frame's
    // index its pts, and gop_size asks for a key frame every fps frames, one per second. The
    // global-header flag is needed when the container keeps the codec configuration in its header.
    void addVideo(int width, int height, int fps, int rotation) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        video_ = avcodec_alloc_context3(codec);
        video_->width = width;
        video_->height = height;
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->time_base = AVRational{1, fps};
        video_->framerate = AVRational{fps, 1};
        video_->gop_size = fps;
        video_->bit_rate = 200000;
        if (out_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* opts = nullptr;
        if (std::string(codec->name) == "libx264") av_dict_set(&opts, "preset", "ultrafast", 0);
        check(avcodec_open2(video_, codec, &opts), "video encoder");
        av_dict_free(&opts);
        videoStream_ = avformat_new_stream(out_, nullptr);
        avcodec_parameters_from_context(videoStream_->codecpar, video_);
        videoStream_->time_base = video_->time_base;
        videoStream_->avg_frame_rate = AVRational{fps, 1};
        // A multiple of 360 (including 0) writes no matrix. From libavformat 61 the display matrix
        // lives in the codec parameters' side data, hence the two branches.
        if (rotation % 360 != 0) {
#if LIBAVFORMAT_VERSION_MAJOR >= 61
            AVPacketSideData* sd =
                av_packet_side_data_new(&videoStream_->codecpar->coded_side_data,
                                        &videoStream_->codecpar->nb_coded_side_data,
                                        AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9, 0);
            auto* matrix = reinterpret_cast<int32_t*>(sd->data);
#else
            auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(
                videoStream_, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9));
#endif
            // Set takes a clockwise angle (reading it back gives counter-clockwise).
            av_display_rotation_set(matrix, double(rotation));
        }
    }

    // The encoder's first sample format is the default, but planar float replaces it whenever the
    // encoder offers it. writeTone fills interleaved S16, planar float or interleaved float. A
    // bitRate of 0 keeps the encoder's own bit rate.
    void addAudio(const char* encoder, int rate, int channels, long bitRate) {
        const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
        audio_ = avcodec_alloc_context3(codec);
        audio_->sample_rate = rate;
        av_channel_layout_default(&audio_->ch_layout, channels);
        audio_->sample_fmt = codec->sample_fmts[0];
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_FLTP) audio_->sample_fmt = *f;  // what writeTone fills best
        audio_->time_base = AVRational{1, rate};
        if (bitRate) audio_->bit_rate = bitRate;
        if (out_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(audio_, codec, nullptr), "audio encoder");
        audioStream_ = avformat_new_stream(out_, nullptr);
        avcodec_parameters_from_context(audioStream_->codecpar, audio_);
        audioStream_->time_base = audio_->time_base;
    }

    // Must follow every addVideo/addAudio, since the header fixes the streams. With fastStart, the
    // mp4 muxer moves its index to the front when the trailer is written.
    void begin(bool fastStart = false) {
        check(avio_open(&out_->pb, path_.c_str(), AVIO_FLAG_WRITE), "open");
        AVDictionary* opts = nullptr;
        if (fastStart) av_dict_set(&opts, "movflags", "faststart", 0);
        const int rc = avformat_write_header(out_, &opts);
        av_dict_free(&opts);
        check(rc, "header");
    }

    // Frames of a tone until `seconds`, in the encoder's frame size.
    void writeTone(double seconds, double frequency, double amplitude) {
        const int rate = audio_->sample_rate, ch = audio_->ch_layout.nb_channels;
        // The sample count is rounded, and the last frame takes what remains: for example, 1 s at
        // 16000 Hz with 1024-sample frames gives 15 full frames and one of 640.
        const long total = std::lround(seconds * rate);
        // A frame_size of 0 means the encoder takes any frame size (as PCM does), so 1024 is used.
        const int step = audio_->frame_size > 0 ? audio_->frame_size : 1024;
        for (long at = 0; at < total; at += step) {
            AVFrame* f = av_frame_alloc();
            f->nb_samples = int(std::min<long>(step, total - at));
            f->format = audio_->sample_fmt;
            f->sample_rate = rate;
            av_channel_layout_copy(&f->ch_layout, &audio_->ch_layout);
            check(av_frame_get_buffer(f, 0), "audio frame");
            const bool planar = av_sample_fmt_is_planar(audio_->sample_fmt);
            for (int i = 0; i < f->nb_samples; ++i) {
                double v =
                    amplitude * std::sin(2 * std::numbers::pi * frequency * double(at + i) / rate);
                for (int c = 0; c < ch; ++c) {
                    // S16 is written interleaved and scaled to ±32767, so amplitude 0.5 peaks near
                    // 16384.
                    if (audio_->sample_fmt == AV_SAMPLE_FMT_S16) {
                        reinterpret_cast<int16_t*>(f->data[0])[i * ch + c] =
                            int16_t(std::lround(v * 32767));
                    } else if (planar) {
                        reinterpret_cast<float*>(f->data[c])[i] = float(v);
                    } else {
                        reinterpret_cast<float*>(f->data[0])[i * ch + c] = float(v);
                    }
                }
            }
            // The pts counts samples, because the audio time base is 1/rate.
            f->pts = at;
            encode(audio_, audioStream_, f);
            av_frame_free(&f);
        }
    }

    // Each frame painted by `paint(frame, index)`.
    void writeFrames(double seconds, const std::function<void(AVFrame*, long)>& paint) {
        // fps is read back from the time base that addVideo set to 1/fps. The count is rounded, so
        // 2 s at 25 fps gives 50 frames with pts 0 to 49.
        const int fps = video_->time_base.den;
        const long count = std::lround(seconds * fps);
        for (long n = 0; n < count; ++n) {
            AVFrame* f = av_frame_alloc();
            f->format = video_->pix_fmt;
            f->width = video_->width;
            f->height = video_->height;
            check(av_frame_get_buffer(f, 0), "video frame");
            paint(f, n);
            f->pts = n;
            encode(video_, videoStream_, f);
            av_frame_free(&f);
        }
    }

    void writeVideoFrames(double seconds, bool marks) {
        const int w = video_->width, h = video_->height;
        writeFrames(seconds, [&](AVFrame* f, long n) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    bool white = x < w / 2 && y < h / 2;
                    // The bottom half is eight bars, each w/8 wide. Bar k (where x*8/w is k) shows
                    // bit 7-k of the frame index, so the highest bit is on the left and only the
                    // low eight bits appear. For example, n=5 is 00000101, so bars 5 and 7 are
                    // white.
                    if (marks && y >= h / 2) white = (n >> (7 - x * 8 / w)) & 1;
                    // Luma 235 and 16 are white and black in limited range. The chroma planes
                    // below are half size and set to a neutral 128, so the picture is grey-scale.
                    f->data[0][y * f->linesize[0] + x] = white ? 235 : 16;
                }
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w / 2; ++x) {
                    f->data[1][y * f->linesize[1] + x] = 128;
                    f->data[2][y * f->linesize[2] + x] = 128;
                }
        });
    }

    // BT.601 limited range, as the decoders read it back.
    void writeSolidFrames(double seconds, const VideoFixture& o) {
        struct Yuv {
            std::uint8_t y, u, v;
        };
        // Takes components in 0…1. For example, white (1,1,1) gives Y=16+219=235 and U=V=128,
        // since the chroma weights of each row sum to zero.
        auto yuv = [](const gfx::Color& c) {
            return Yuv{std::uint8_t(std::lround(16 + 65.481 * c.r + 128.553 * c.g + 24.966 * c.b)),
                       std::uint8_t(std::lround(128 - 37.797 * c.r - 74.203 * c.g + 112 * c.b)),
                       std::uint8_t(std::lround(128 + 112 * c.r - 93.786 * c.g - 18.214 * c.b))};
        };
        // Reads *o.solid, so it must be called only when solid is set, as makeVideo does.
        const Yuv body = yuv(*o.solid), band = yuv(o.band);
        const int w = video_->width, h = video_->height;
        writeFrames(seconds, [&](AVFrame* f, long) {
            for (int y = 0; y < h; ++y) {
                // The first bandRows luma rows take the band colour. Each chroma row covers two
                // luma rows and is written on the even one, so with an odd bandRows the shared
                // chroma row takes the band colour.
                const Yuv& c = y < o.bandRows ? band : body;
                std::memset(f->data[0] + y * f->linesize[0], c.y, std::size_t(w));
                if (y % 2 == 0) {
                    std::memset(f->data[1] + (y / 2) * f->linesize[1], c.u, std::size_t(w / 2));
                    std::memset(f->data[2] + (y / 2) * f->linesize[2], c.v, std::size_t(w / 2));
                }
            }
        });
    }

    // A null frame flushes each encoder's buffered packets, and this must happen before the
    // trailer. The trailer then writes the container's index.
    void end() {
        if (video_) encode(video_, videoStream_, nullptr);
        if (audio_) encode(audio_, audioStream_, nullptr);
        check(av_write_trailer(out_), "trailer");
    }

  private:
    // Sends one frame, or null to flush, then drains every packet the encoder has ready.
    // Timestamps are rescaled from the encoder's time base to the stream's, which can differ once
    // the header has been written.
    void encode(AVCodecContext* c, AVStream* s, AVFrame* f) {
        check(avcodec_send_frame(c, f), "encode");
        AVPacket* pkt = av_packet_alloc();
        while (avcodec_receive_packet(c, pkt) >= 0) {
            av_packet_rescale_ts(pkt, c->time_base, s->time_base);
            pkt->stream_index = s->index;
            check(av_interleaved_write_frame(out_, pkt), "write");
        }
        av_packet_free(&pkt);
    }

    fs::path path_;
    AVFormatContext* out_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
};

// Creates the parent directories first. An exception becomes a non-fatal ADD_FAILURE, and the path
// is returned anyway, so the test continues with a missing or partial file.
fs::path made(const fs::path& path, const std::function<void()>& make) {
    try {
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        make();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "fixture " << path << ": " << e.what();
    }
    return path;
}

}  // namespace

// Decodes to 8 kHz mono 16-bit through AudioFile, so levels do not depend on the file's own
// format. Only whole windows count, and a trailing partial window is dropped. A window is at least
// one sample. For example, a sine of amplitude 0.5 gives about 0.354.
std::vector<double> levelsPerWindow(const fs::path& path, double windowSeconds) {
    const av::PcmFormat mono{8000, 1, av::SampleType::Int16};
    auto pcm = av::AudioFile::readPcm(path.string(), mono);
    std::vector<double> levels;
    if (!pcm) return levels;
    const std::size_t window = std::max<std::size_t>(1, std::size_t(windowSeconds * 8000));
    const std::int16_t* samples = pcm->int16Samples();
    for (std::size_t at = 0; at + window <= pcm->frameCount(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i) sum += double(samples[i]) * samples[i];
        levels.push_back(std::sqrt(sum / double(window)) / 32768.0);
    }
    return levels;
}

void expectLevels(const fs::path& path, const std::vector<LevelSpan>& spans) {
    constexpr double kWindow = 0.5;
    const auto levels = levelsPerWindow(path, kWindow);
    for (const auto& span : spans) {
        // Steps t by half a second from span.from while the window still ends inside span.to. The
        // 1e-9 absorbs rounding in the sum. The index rounds t/0.5, so a span from 1.0 to 2.0
        // checks windows 2 and 3. ASSERT_LT ends the whole check when the file is too short.
        for (double t = span.from; t + kWindow <= span.to + 1e-9; t += kWindow) {
            const auto i = std::size_t(std::llround(t / kWindow));
            ASSERT_LT(i, levels.size()) << path << " is too short for " << t;
            if (span.loud)
                EXPECT_GT(levels[i], 0.1) << path << " at " << t;
            else
                EXPECT_LT(levels[i], 0.01) << path << " at " << t;
        }
    }
}

fs::path makeToneWav(const fs::path& path, double seconds, int sampleRate, int channels,
                     double frequency, double amplitude) {
    return made(path, [&] {
        FixtureWriter w(path, "wav");
        w.addAudio("pcm_s16le", sampleRate, channels, 0);
        w.begin();
        w.writeTone(seconds, frequency, amplitude);
        w.end();
    });
}

fs::path makeToneFile(const fs::path& path, const char* muxer, const char* encoder, double seconds,
                      int sampleRate, int channels) {
    return made(path, [&] {
        FixtureWriter w(path, muxer);
        w.addAudio(encoder, sampleRate, channels, 64000);
        w.begin();
        w.writeTone(seconds, 440, 0.5);
        w.end();
    });
}

fs::path makeVideo(const fs::path& path, const VideoFixture& o) {
    return made(path, [&] {
        FixtureWriter w(path, "mp4");
        w.addVideo(o.width, o.height, o.framesPerSecond, o.rotation);
        if (o.withAudio) w.addAudio("aac", o.audioSampleRate, 1, 64000);
        w.begin(o.fastStart);
        if (o.solid)
            w.writeSolidFrames(o.seconds, o);
        else
            w.writeVideoFrames(o.seconds, o.marksFrames);
        if (o.withAudio) w.writeTone(o.seconds, o.toneFrequency, 0.5);
        w.end();
    });
}

int readFrameMark(const gfx::Image& picture, int rotation) {
    const gfx::PixelBuffer pixels = picture.pixels();
    // Brings any angle into 0…359, so -90 becomes 270. Angles other than 90, 180 and 270 are read
    // as unturned.
    rotation = ((rotation % 360) + 360) % 360;
    const bool quarter = rotation == 90 || rotation == 270;
    // The frame's own size, before the turn.
    const int w = quarter ? pixels.height : pixels.width;
    const int h = quarter ? pixels.width : pixels.height;
    if (w < 8 || h < 4) return -1;
    // Maps a point (x, y) of the unturned frame to the pixel where it appears after turning
    // clockwise. For 90°, (x, y) lands at (h-1-y, x).
    auto shown = [&](int x, int y) {
        switch (rotation) {
            case 90:
                return pixels.colorAt(h - 1 - y, x);
            case 180:
                return pixels.colorAt(w - 1 - x, h - 1 - y);
            case 270:
                return pixels.colorAt(y, w - 1 - x);
            default:
                return pixels.colorAt(x, y);
        }
    };
    // Only red is tested, which is enough for the grey pattern.
    auto white = [](const gfx::Color& c) { return c.r > 0.5; };
    // The orientation mark first: a white top-left and a black top-right quarter.
    if (!white(shown(w / 4, h / 4)) || white(shown(3 * w / 4, h / 4))) return -1;
    int index = 0;
    for (int bit = 0; bit < 8; ++bit)
        index = index * 2 + (white(shown(bit * w / 8 + w / 16, 3 * h / 4)) ? 1 : 0);
    return index;
}

fs::path makeJpeg(const fs::path& path, int width, int height) {
    return made(path, [&] {
        auto image =
            gfx::Image::withColor(gfx::Color::fromRGB(0xF08020), {double(width), double(height)});
        auto bytes = image ? image->jpegData(0.9) : std::nullopt;
        // A failed image or JPEG encoding throws, so made reports it as a fixture failure.
        if (!bytes) throw std::runtime_error("JPEG encoding failed");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    });
}

double pictureDifference(const gfx::Image& a, const gfx::Image& b, const gfx::Rect& region,
                         bool mirrorB) {
    double sum = 0;
    int n = 0;
    for (int y = int(region.y()); y < int(region.maxY()); ++y)
        for (int x = int(region.x()); x < int(region.maxX()); ++x) {
            // Mirroring pairs row y with the row at the same distance from the region's other
            // edge. For rows 10 to 19, row 10 of a meets row 19 of b.
            const int by = mirrorB ? int(region.y() + region.maxY()) - 1 - y : y;
            const gfx::Color p = a.colorAt(x, y), q = b.colorAt(x, by);
            sum += (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b)) / 3;
            ++n;
        }
    // An empty region gives 1, the largest difference, so it never passes as a match.
    return n ? sum / n : 1;
}

MovieProbe probeMovie(const fs::path& path) {
    MovieProbe probe;
    {
        std::ifstream in(path, std::ios::binary);
        char head[12] = {};
        // An ISO media file starts with a box: four bytes of size, then "ftyp", then the four-byte
        // major brand. The brand stays empty for anything else.
        if (in.read(head, 12) && std::memcmp(head + 4, "ftyp", 4) == 0)
            probe.brand.assign(head + 8, 4);
    }
    AVFormatContext* ctx = nullptr;
    // When opening or reading stream info fails, the probe comes back with opened false and
    // nothing else set.
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return probe;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        return probe;
    }
    probe.opened = true;
    // The container duration is in AV_TIME_BASE units (microseconds) and is 0 when unknown.
    probe.duration = ctx->duration > 0 ? double(ctx->duration) / AV_TIME_BASE : 0;
    const int video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio >= 0) probe.audioCodec = avcodec_get_name(ctx->streams[audio]->codecpar->codec_id);
    if (video >= 0) {
        const AVCodecParameters* p = ctx->streams[video]->codecpar;
        probe.videoCodec = avcodec_get_name(p->codec_id);
        probe.width = p->width;
        probe.height = p->height;
        probe.profile = p->profile;
        probe.level = p->level;
        AVPacket* packet = av_packet_alloc();
        long long bytes = 0;
        int sinceKey = 0;
        bool seenKey = false;
        while (av_read_frame(ctx, packet) >= 0) {
            if (packet->stream_index == video) {
                ++probe.frames;
                bytes += packet->size;
                // sinceKey counts frames from the last key frame, including it. The gap is
                // recorded at each key frame after the first, and once more at the end. For
                // example, key frames at 0 and 25 of 50 frames give gaps of 25 and 25.
                if (packet->flags & AV_PKT_FLAG_KEY) {
                    if (seenKey) probe.maxKeyFrameGap = std::max(probe.maxKeyFrameGap, sinceKey);
                    seenKey = true;
                    sinceKey = 0;
                }
                ++sinceKey;
            }
            av_packet_unref(packet);
        }
        probe.maxKeyFrameGap = std::max(probe.maxKeyFrameGap, sinceKey);
        av_packet_free(&packet);
        // Divides the video packet bytes by the container's duration, so the bit rate is 0 when
        // the duration is unknown.
        if (probe.duration > 0) probe.videoBitRate = double(bytes) * 8 / probe.duration;
    }
    avformat_close_input(&ctx);
    return probe;
}

}  // namespace zvtest
