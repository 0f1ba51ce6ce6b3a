// A remix export as the video editor writes one, side by side with the
// ffmpeg command-line tool doing the same work on the same files, in one
// run: three 4 s 480 × 480 clips at 30 frames/s with 16 kHz voices on a
// second track, both sped up by 1.3, two sound effects on a third track
// with the voice lowered under them, and overlays (a watermark, a sticker's
// frame animation, two outlined, shadowed, fading subtitles) drawn by the
// layer tool, highest preset. ffmpeg gets the same pictures, rendered once to
// PNG by our renderer, laid on by `overlay` over the same spans with the
// same fades. The pair reports "ours_over_ffmpeg"; the aim is at most 1.2.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/SideBySide.h"
#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "platform/av/ExportSession.h"
#include "platform/av/VideoComposition.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/VideoCompositionLayerTool.h"
#include "platform/ui/render/Renderer.h"

namespace {

using namespace sidebyside;

constexpr double kSpeed = 1.3;
constexpr int kClips = 3;
constexpr double kClipSeconds = 4;
// 3 × 4 s / 1.3 ≈ 9.231 s of output. Every span below falls inside it.
const double kLength = kClips * kClipSeconds / kSpeed;

// Overlays in output seconds: [from, to).
struct Span {
    // Spans are in output seconds, after the speed-up.
    double from, to;
};
// The sticker span has no fade: it is fully visible from 2 s to 6 s.
const Span kSticker{2.0, 6.0};
const Span kSubtitles[] = {{0.5, 3.5}, {4.5, 8.5}};
// Each effect span is 1.5 s, matching the tones' -t 1.5, and the voice is lowered over the same
// spans.
const Span kEffects[] = {{1.5, 3.0}, {5.0, 6.5}};
// The fade in and the fade out at the ends of each subtitle last this many seconds.
constexpr double kFade = 0.3;
constexpr double kVoiceUnder = 0.3;
constexpr double kEffectVolume = 0.8;

struct Inputs {
    std::vector<fs::path> clips, voices, effects;
};

const Inputs& inputs() {
    // Built once per process. It makes three 4 s clips, each testsrc2 averaged with its own
    // colour; three 4 s voices cut from speech() at 0, 4 and 8 s, at 16 kHz mono; and two 1.5 s
    // tones at 600 and 900 Hz.
    static const Inputs in = [] {
        Inputs out;
        const char* colours[] = {"0xd04040", "0x40a040", "0x4060d0"};
        for (int i = 0; i < kClips; ++i) {
            const fs::path clip = workDir() / ("clip" + std::to_string(i) + ".mp4");
            shell(
                "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=480x480:rate=30 "
                "-f lavfi -i color=c=" +
                std::string(colours[i]) +
                ":size=480x480:rate=30 -filter_complex blend=all_mode=average -t 4 "
                "-c:v libx264 -pix_fmt yuv420p '" +
                clip.string() + "'");
            out.clips.push_back(clip);
            const fs::path voice = workDir() / ("voice" + std::to_string(i) + ".m4a");
            // -ss before -i seeks the input, so voice i covers speech seconds 4i to 4i+4.
            shell("ffmpeg -nostdin -loglevel error -y -ss " + std::to_string(i * 4) + " -t 4 -i '" +
                  speech().string() + "' -ar 16000 -ac 1 -c:a aac '" + voice.string() + "'");
            out.voices.push_back(voice);
        }
        for (int i = 0; i < 2; ++i) {
            const fs::path effect = workDir() / ("effect" + std::to_string(i) + ".m4a");
            shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=" +
                  std::to_string(600 + 300 * i) + ":sample_rate=16000 -t 1.5 -c:a aac '" +
                  effect.string() + "'");
            out.effects.push_back(effect);
        }
        return out;
    }();
    return in;
}

// The overlay layers, 480 × 480, y down.
struct Overlays {
    std::shared_ptr<ui::Layer> watermark, sticker;
    std::vector<std::shared_ptr<ui::Label>> subtitles;
    std::vector<gfx::ImagePtr> stickerFrames;
};

// A 120 × 40 half-transparent rounded box with a white dot and bar, drawn at scale 1.
gfx::ImagePtr watermarkImage() {
    gfx::BitmapSurface s(120, 40, 1.0);
    s.clear(gfx::Color::clear());
    auto& c = s.context();
    c.setFillColor(gfx::Color::rgba(0, 0, 0, 0.5));
    c.fillRoundedRect({0, 0, 120, 40}, gfx::CornerRadii::all(8));
    c.setFillColor(gfx::Color::whiteColor());
    c.fillEllipse({10, 10, 20, 20});
    c.fillRect({40, 16, 70, 8});
    return s.makeImage();
}

// Four 120 × 120 frames of a circle with radius 30, 38, 46 and 54. The largest spans 6–114, so it
// stays inside the frame. The colour shifts with each frame.
std::vector<gfx::ImagePtr> stickerFrames() {
    std::vector<gfx::ImagePtr> frames;
    for (int i = 0; i < 4; ++i) {
        gfx::BitmapSurface s(120, 120, 1.0);
        s.clear(gfx::Color::clear());
        s.context().setFillColor(gfx::Color::rgba(1, 0.8 - 0.15 * i, 0.1 * i, 1));
        const double r = 30 + 8 * i;
        s.context().fillEllipse({60 - r, 60 - r, 2 * r, 2 * r});
        frames.push_back(s.makeImage());
    }
    return frames;
}

// Visible in [from, to), fading in and out.
std::shared_ptr<ui::Animation> shownDuring(Span span, bool fades) {
    // Key times are fractions of the span. For span 0.5–3.5, length 3 and f 0.1 give keys 0, 0.1,
    // 0.9, 1, that is 0.3 s in and 0.3 s out. Without fades, f is 0 and opacity jumps at both
    // ends.
    auto a = ui::KeyframeAnimation::animationWithKeyPath("opacity");
    const double length = span.to - span.from;
    const double f = fades ? kFade / length : 0;
    a->setValues({0.0, 1.0, 1.0, 0.0});
    a->setKeyTimes({0, f, 1 - f, 1});
    a->setBeginTime(span.from);
    a->setDuration(length);
    // Kept after it ends, so the layer holds the last key value of 0 instead of falling back to
    // its own opacity.
    a->setRemovedOnCompletion(false);
    return a;
}

// Frames are in the 480 × 480 y-down picture. The sticker and the subtitles start at opacity 0 and
// appear only through their animations, while the watermark shows throughout.
Overlays overlays() {
    Overlays o;
    o.watermark = ui::Layer::layer();
    o.watermark->setFrame({340, 20, 120, 40});
    o.watermark->setContents(watermarkImage());
    o.stickerFrames = stickerFrames();
    o.sticker = ui::Layer::layer();
    o.sticker->setFrame({40, 300, 120, 120});
    o.sticker->setContents(gfx::Image::animated(o.stickerFrames, 0.5));
    o.sticker->setOpacity(0);
    o.sticker->addAnimation(shownDuring(kSticker, false));
    const char* texts[] = {"第一句字幕 The first line", "第二句字幕 The second line"};
    for (int i = 0; i < 2; ++i) {
        // Frame (20, 380, 440, 60). writeOverlayPngs relies on this origin for its −20, −370
        // shift.
        auto label = std::make_shared<ui::Label>(gfx::Rect{20, 380, 440, 60});
        label->setText(texts[i]);
        label->setFont(gfx::Font::boldSystemFont(26));
        label->setTextColor(gfx::Color::whiteColor());
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->layer()->setBorderWidth(2);
        label->layer()->setBorderColor(gfx::Color::black());
        label->layer()->setShadowOpacity(0.8);
        label->layer()->setShadowRadius(3);
        label->layer()->setShadowOffset({0, 2});
        label->layer()->setOpacity(0);
        label->layer()->addAnimation(shownDuring(kSubtitles[i], true));
        o.subtitles.push_back(label);
    }
    return o;
}

bool remixOurs(const std::string& output) {
    const auto& in = inputs();
    // Three tracks: video, voice and effects. Clip i and voice i are placed at i × 4 s, then all
    // 12 s are scaled together.
    auto composition = av::MutableComposition::composition();
    auto video = composition->addMutableTrack(av::MediaType::Video);
    auto voice = composition->addMutableTrack(av::MediaType::Audio);
    auto effects = composition->addMutableTrack(av::MediaType::Audio);
    for (int i = 0; i < kClips; ++i) {
        auto clip = av::Asset::open(in.clips[i].string());
        auto speech = av::Asset::open(in.voices[i].string());
        if (!clip || !speech) return false;
        // Timescale 600 is used for every time here.
        const auto at = av::MediaTime::fromSeconds(i * kClipSeconds, 600);
        const auto whole = av::TimeRange::make(av::MediaTime::zero(),
                                               av::MediaTime::fromSeconds(kClipSeconds, 600));
        video->insertTimeRange(whole, *clip, 1, at);
        voice->insertTimeRange(whole, *speech, 1, at);
    }
    const auto all = av::TimeRange::make(av::MediaTime::zero(),
                                         av::MediaTime::fromSeconds(kClips * kClipSeconds, 600));
    // Scaling comes after all inserts: 12 s becomes 9.231 s on both video and voice. Effects are
    // inserted later, so their times are already in output seconds and are not sped up.
    video->scaleTimeRange(all, av::MediaTime::fromSeconds(kLength, 600));
    voice->scaleTimeRange(all, av::MediaTime::fromSeconds(kLength, 600));
    auto effectVolumes = av::AudioMixInputParameters::make(effects->trackId());
    auto voiceVolumes = av::AudioMixInputParameters::make(voice->trackId());
    for (int i = 0; i < 2; ++i) {
        auto effect = av::Asset::open(in.effects[i].string());
        if (!effect) return false;
        const auto from = av::MediaTime::fromSeconds(kEffects[i].from, 600);
        effects->insertTimeRange(av::TimeRange::make(av::MediaTime::zero(), effect->duration()),
                                 *effect, 1, from);
        // The effect plays at 0.8 from its start. The voice drops to 0.3 at the same moment and
        // returns to 1.0 at the span's end, for example 1.5 s to 3.0 s.
        effectVolumes->setVolume(float(kEffectVolume), from);
        voiceVolumes->setVolume(float(kVoiceUnder), from);
        voiceVolumes->setVolume(1.0f, av::MediaTime::fromSeconds(kEffects[i].to, 600));
    }

    auto o = overlays();
    // parent holds videoLayer, where the video frames go, with overlay stacked above it.
    auto parent = ui::Layer::layer(), videoLayer = ui::Layer::layer(), overlay = ui::Layer::layer();
    parent->setFrame({0, 0, 480, 480});
    videoLayer->setFrame({0, 0, 480, 480});
    overlay->addSublayer(o.watermark);
    overlay->addSublayer(o.sticker);
    for (const auto& s : o.subtitles) {
        s->setTransform(gfx::AffineTransform::makeScale(1, -1));
        overlay->addSublayer(s->layer());
    }
    parent->addSublayer(videoLayer);
    parent->addSublayer(overlay);
    // With parent's geometry flipped, the overlays' y-down frames land where the ffmpeg side lays
    // them, for example the watermark at (340, 20) on both sides.
    parent->setGeometryFlipped(true);

    auto drawing = av::VideoComposition::withPropertiesOfAsset(*composition);
    // The layer tool puts each video frame into videoLayer and draws the whole parent tree over
    // it.
    drawing->setAnimationTool(ui::VideoCompositionLayerTool::make(videoLayer, parent));
    auto session = av::ExportSession::create(composition, av::kExportPresetHighestQuality);
    // A null session reports failure instead of being used.
    if (!session) return false;
    session->setVideoComposition(drawing);
    // Both volume ramps go in one mix, for the effects track and the voice track.
    session->setAudioMix(av::AudioMix::make({effectVolumes, voiceVolumes}));
    session->setShouldOptimizeForNetworkUse(true);
    session->setOutputPath(output);
    return exportAndWait(*session);
}

// The overlay pictures once, as PNG, for ffmpeg.
void writeOverlayPngs() {
    auto o = overlays();
    auto write = [](const gfx::ImagePtr& image, const fs::path& path) {
        // Each image is copied into a surface of its own pixel size, so the PNG keeps its
        // dimensions.
        gfx::BitmapSurface s(image->pixelWidth(), image->pixelHeight(), 1.0);
        s.clear(gfx::Color::clear());
        s.context().drawImage(*image,
                              {0, 0, double(image->pixelWidth()), double(image->pixelHeight())});
        s.writePng(path.string());
    };
    write(watermarkImage(), workDir() / "watermark.png");
    for (std::size_t i = 0; i < o.stickerFrames.size(); ++i)
        write(o.stickerFrames[i], workDir() / ("sticker" + std::to_string(i) + ".png"));
    ui::Renderer renderer;
    for (std::size_t i = 0; i < o.subtitles.size(); ++i) {
        auto& label = *o.subtitles[i];
        label.layer()->removeAllAnimations();
        label.layer()->setOpacity(1);
        gfx::BitmapSurface s(480, 80, 1.0);
        s.clear(gfx::Color::clear());
        // The label's frame at (20, 380) lands at (0, 10) in the 480 × 80 PNG. Laid on at (20,
        // 370), the text returns to (20, 380), as on our side.
        s.context().translate(-20, -370);  // the label at (0, 10): laid on at (20, 370)
        renderer.renderLayer(*label.layer(), s.context(), {});
        s.writePng((workDir() / ("subtitle" + std::to_string(i) + ".png")).string());
    }
}

std::string ffmpegCommand(const std::string& output) {
    const auto& in = inputs();
    // Every path is quoted so spaces in the work directory survive the shell.
    auto q = [](const fs::path& p) { return " '" + p.string() + "'"; };
    // Three decimals: 1.3 becomes "1.300" and kLength becomes "9.231".
    auto num = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.3f", v);
        return std::string(b);
    };
    // Input order sets the stream indexes used below: 0–2 clips, 3–5 voices, 6–7 effects, 8
    // watermark, 9 sticker frames, 10–11 subtitles.
    std::string c = "ffmpeg -nostdin -loglevel error -y";
    for (const auto& p : in.clips) c += " -i" + q(p);
    for (const auto& p : in.voices) c += " -i" + q(p);
    for (const auto& p : in.effects) c += " -i" + q(p);
    c += " -loop 1 -i" + q(workDir() / "watermark.png");
    // Loops the four sticker PNGs forever at 8 frames/s; the overlay's enable below limits them to
    // 2–6 s.
    c += " -stream_loop -1 -framerate 8 -i" + q(workDir() / "sticker%d.png");
    c += " -loop 1 -i" + q(workDir() / "subtitle0.png");
    c += " -loop 1 -i" + q(workDir() / "subtitle1.png");
    // Joins the clips, speeds them up by 1.3 through the timestamps, then fps=30 brings the rate
    // back to 30.
    std::string f = "[0:v][1:v][2:v]concat=n=3:v=1:a=0,setpts=PTS/" + num(kSpeed) + ",fps=30[v0];";
    std::string under;
    // Builds "between(t,1.500,3.000)+between(t,5.000,6.500)", which is non-zero inside either
    // effect span, so the voice plays at 0.3 there and at 1 elsewhere. eval=frame re-evaluates it
    // each frame.
    for (const auto& e : kEffects)
        under += (under.empty() ? "" : "+") + std::string("between(t,") + num(e.from) + "," +
                 num(e.to) + ")";
    f += "[3:a][4:a][5:a]concat=n=3:v=0:a=1,atempo=" + num(kSpeed) + ",volume='if(" + under + "," +
         num(kVoiceUnder) + ",1)':eval=frame[voice];";
    for (int i = 0; i < 2; ++i) {
        // adelay takes milliseconds: 1500 for the first effect and 5000 for the second.
        const std::string ms = std::to_string(int(kEffects[i].from * 1000));
        f += "[" + std::to_string(6 + i) + ":a]adelay=" + ms + ",volume=" + num(kEffectVolume) +
             "[e" + std::to_string(i) + "];";
    }
    // duration=first ends the mix with the voice. normalize=0 keeps the 0.8 and 0.3 volumes as set
    // rather than rescaled by input count.
    f += "[voice][e0][e1]amix=inputs=3:duration=first:normalize=0[a];";
    // shortest=1 ends the stream with the video, since the looped watermark never ends.
    f += "[v0][8:v]overlay=x=340:y=20:shortest=1[v1];";
    f += "[v1][9:v]overlay=x=40:y=300:enable='between(t," + num(kSticker.from) + "," +
         num(kSticker.to) + ")'[v2];";
    for (int i = 0; i < 2; ++i) {
        const Span s = kSubtitles[i];
        // format=rgba gives the fades an alpha plane. The fade out starts 0.3 s before the end,
        // for example at 3.2 s for span 0.5–3.5.
        f += "[" + std::to_string(10 + i) + ":v]format=rgba,fade=t=in:st=" + num(s.from) +
             ":d=" + num(kFade) + ":alpha=1,fade=t=out:st=" + num(s.to - kFade) +
             ":d=" + num(kFade) + ":alpha=1[s" + std::to_string(i) + "];";
        // Chains v2 → v3 → v4. The last overlay gets no trailing ';' because the graph ends there.
        f += "[v" + std::to_string(2 + i) + "][s" + std::to_string(i) +
             "]overlay=x=20:y=370:enable='between(t," + num(s.from) + "," + num(s.to) + ")'[v" +
             std::to_string(3 + i) + "]" + (i == 0 ? ";" : "");
    }
    // Only the final picture and the mixed sound go out, cut to 9.231 s.
    c += " -filter_complex \"" + f + "\" -map '[v4]' -map '[a]' -t " + num(kLength);
    // The highest preset: x264 "fast" at CRF 20, AAC at 96 kbit/s a channel, index first.
    c += " -c:v libx264 -preset fast -crf 20 -pix_fmt yuv420p -r 30 -c:a aac -b:a 96k"
         " -movflags +faststart" +
         q(output);
    return c;
}

void BM_Remix_Ours(benchmark::State& state) {
    if (!haveTool("ffmpeg")) return state.SkipWithError("no ffmpeg command to make the clips");
    // The inputs are made before timing, so their creation is not measured.
    inputs();
    const auto output = (workDir() / "remix-ours.mp4").string();
    timed(state, "remix-ours", [&] { return remixOurs(output); });
}

void BM_Remix_FfmpegCli(benchmark::State& state) {
    if (!haveTool("ffmpeg"))
        return state.SkipWithError("no ffmpeg command (scripts/install-bench-deps.sh)");
    inputs();
    // The PNGs and the command are prepared outside the timed part, so only ffmpeg's run is
    // measured.
    writeOverlayPngs();
    const std::string command = ffmpegCommand((workDir() / "remix-cli.mp4").string());
    timed(state, "remix-cli", [&] { return shell(command); });
    // Must run after BM_Remix_Ours, which stores the "remix-ours" timing this compares against.
    sidebyside::compare(state, "remix-ours", "remix-cli", "ours_over_ffmpeg");
}

BENCHMARK(BM_Remix_Ours)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remix_FfmpegCli)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
