// Makes the media of the remix catalogue in resources/remix.bundle: the sound
// effects (synthesised, MP3 through LAME) and the sticker sprite sheets
// (drawn with Cairo); beside the bundle, the call screen's ring "ding.mp3". The config.json files
// beside them are written by hand. Deterministic: the same program gives the same files.
//
//   g++ -std=c++20 -O2 scripts/make-remix-bundle.cpp -o /tmp/make-remix-bundle
//       $(pkg-config --cflags --libs cairo) -lmp3lame   (one command line)
//   /tmp/make-remix-bundle resources/remix.bundle

#include <cairo.h>
#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sample rate of every generated signal and of each MP3. All times in seconds become sample counts
// through it.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<float>;

// Fractional samples are truncated; 1.5 s gives 33075 zero samples.
Signal silence(double seconds) {
    return Signal(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

// Adds f(t) for t in [start, start + length) seconds.
void mix(Signal& s, double start, double length, const std::function<double(double)>& f) {
    // Start and length are truncated to whole samples, so start 0.3 s is sample 6615. The loop
    // stops at the signal's end, so a part that runs past it is cut off rather than growing the
    // signal. f receives time measured from start, not from the start of the signal.
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    for (std::size_t i = 0; i < count && first + i < s.size(); ++i)
        s[first + i] += static_cast<float>(f(static_cast<double>(i) / kRate));
}

// Rises linearly over attack, stays at 1, then falls linearly over the last release seconds, and
// is clamped to 0 past length. Example: with length 0.6 and release 0.01, t 0.595 gives 0.5.
double envelope(double t, double length, double attack, double release) {
    if (t < attack) return t / attack;
    if (t > length - release) return std::max(0.0, (length - t) / release);
    return 1.0;
}

// A phase accumulator for sweeping tones.
struct Oscillator {
    double phase = 0;
    // Accumulating phase, instead of computing sin(2πft), keeps the wave continuous while the
    // frequency changes. Each call advances one sample, so it must be called once per sample, in
    // order.
    double next(double frequency) {
        phase += 2 * kPi * frequency / kRate;
        return std::sin(phase);
    }
};

// Low-passed white noise.
struct Noise {
    // A seeded engine, so every run yields the same noise.
    std::mt19937 random;
    double last = 0;
    double smoothing;
    Noise(unsigned seed, double smoothing) : random(seed), smoothing(smoothing) {}
    double next() {
        const double white = std::uniform_real_distribution<double>(-1, 1)(random);
        // One-pole low-pass. Smoothing near 1 keeps most of the white noise. Smoothing near 0
        // gives a slow rumble with a much smaller amplitude, which is why callers multiply such
        // noise by gains like 8 or 25.
        last += smoothing * (white - last);
        return last;
    }
};

// Scales the whole signal so its largest absolute sample becomes peak; a maximum of 2.0 with peak
// 0.8 multiplies every sample by 0.4. An all-zero signal is left unchanged.
void normalise(Signal& s, double peak = 0.8) {
    float max = 0;
    for (float v : s) max = std::max(max, std::fabs(v));
    if (max <= 0) return;
    for (float& v : s) v = static_cast<float>(v / max * peak);
}

bool writeMp3(const fs::path& path, const Signal& s) {
    // Encodes mono 16-bit PCM at kRate into a constant 64 kbit/s MP3 with no VBR header frame, and
    // writes the file in one piece.
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 2);
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) return false;
    std::vector<short> pcm(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<short>(std::clamp(s[i], -1.0f, 1.0f) * 32767);
    // Sized at 1.25 bytes per sample plus 7200, so one encode call and the flush fit in a single
    // buffer.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200);
    // The same samples are passed as left and right; the encoder is set to one channel.
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                               out.data(), static_cast<int>(out.size()));
    if (n < 0) return false;
    // The flush appends the encoder's last buffered frames after the n bytes already written.
    const int tail = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    if (tail < 0) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(out.data(), 1, static_cast<std::size_t>(n + tail), file);
    std::fclose(file);
    return true;
}

// ---- Sound effects; each as long as its config.json says.

Signal laugh() {  // a crowd: several voices of "ha" bursts
    Signal s = silence(2.0);
    std::mt19937 random(7);
    // Six voices, each with a random pitch, burst rate and start offset drawn from a fixed seed,
    // so the crowd is the same on every run.
    for (int voice = 0; voice < 6; ++voice) {
        const double pitch = std::uniform_real_distribution<double>(160, 320)(random);
        const double rate = std::uniform_real_distribution<double>(4.5, 6.5)(random);
        const double offset = std::uniform_real_distribution<double>(0, 0.3)(random);
        Noise breath(voice + 1, 0.3);
        // The mutable lambda holds breath by reference, so each sample advances that voice's
        // noise. Its length of 2.0 − offset ends every voice at the signal's end.
        mix(s, offset, 2.0 - offset, [=, &breath](double t) mutable {
            // Bursts are the cubed positive halves of sin(π·rate·t), so rate 5 gives one burst
            // every 0.4 s.
            const double burst = std::pow(std::max(0.0, std::sin(kPi * rate * t)), 3);
            const double fade = envelope(t, 2.0 - offset, 0.05, 0.6);
            // Pitch falls 15% per second, so 200 Hz drops to 140 Hz at t 2.
            const double f = pitch * (1 - 0.15 * t);
            const double tone = std::sin(2 * kPi * f * t) + 0.5 * std::sin(4 * kPi * f * t);
            return burst * fade * (0.7 * tone + 0.4 * breath.next());
        });
    }
    return s;
}

Signal spring() {  // "boing": a wobbling tone that fades
    Signal s = silence(1.0);
    Oscillator o;
    mix(s, 0, 1.0, [&](double t) {
        // The frequency wobbles 14 times a second around 180 Hz with a 120 Hz swing that decays as
        // e^(−2t), and it drifts up 60 Hz per second. The oscillator keeps the phase smooth
        // through these changes.
        const double f = 180 + 120 * std::sin(2 * kPi * 14 * t) * std::exp(-2 * t) + 60 * t;
        return std::exp(-3.5 * t) * o.next(f);
    });
    return s;
}

Signal applaud() {  // many short claps
    Signal s = silence(2.0);
    std::mt19937 random(11);
    Noise noise(3, 0.9);
    // 70 claps at random times up to 1.85 s, so each 0.04 s clap ends before the 2 s end. One
    // noise source continues across all the claps.
    for (int i = 0; i < 70; ++i) {
        const double at = std::uniform_real_distribution<double>(0, 1.85)(random);
        const double gain = std::uniform_real_distribution<double>(0.3, 1.0)(random);
        mix(s, at, 0.04, [&](double t) { return gain * std::exp(-120 * t) * noise.next(); });
    }
    return s;
}

Signal noChoice() {  // a sad trombone: three falling notes and a long one
    Signal s = silence(1.5);
    const double notes[] = {392, 370, 349, 330};
    const double starts[] = {0, 0.3, 0.6, 0.9};
    const double lengths[] = {0.28, 0.28, 0.28, 0.6};
    for (int n = 0; n < 4; ++n) {
        Oscillator o;
        // Each note gets a fresh oscillator, so every note starts at phase 0.
        mix(s, starts[n], lengths[n], [&, n](double t) {
            const double vibrato = n == 3 ? 6 * std::sin(2 * kPi * 5 * t) : 0;
            double v = 0;
            // Played at half the listed frequency. Only the last note adds a vibrato of ±6 Hz at 5
            // Hz.
            const double x = o.next(notes[n] / 2 + vibrato);
            // asin folds the phase into [−π/2, π/2]. The loop sums harmonics 1 to 5 of that folded
            // phase, each weighted 1/h.
            for (int h = 1; h <= 5; ++h) v += std::sin(h * std::asin(x)) / h;
            return envelope(t, lengths[n], 0.02, 0.08) * v;
        });
    }
    return s;
}

Signal bee() {  // the censor's beep
    Signal s = silence(0.6);
    // Ramps of 5 ms and 10 ms keep the ends of the 1 kHz tone from clicking.
    mix(s, 0, 0.6,
        [](double t) { return envelope(t, 0.6, 0.005, 0.01) * std::sin(2 * kPi * 1000 * t); });
    return s;
}

Signal jeer() {  // whistles over a murmuring crowd
    Signal s = silence(1.8);
    Noise crowd(5, 0.05);
    // Noise with smoothing 0.05 is quiet, hence the factor 8 before the 0.6 gain.
    mix(s, 0, 1.8, [&](double t) { return 0.6 * envelope(t, 1.8, 0.1, 0.4) * crowd.next() * 8; });
    for (double start : {0.1, 0.8}) {
        Oscillator o;
        mix(s, start, 0.6, [&](double t) {
            // Each whistle rises from 1200 Hz to 1800 Hz over 0.3 s, then falls 1500 Hz per
            // second, reaching 1350 Hz at 0.6 s.
            const double f = t < 0.3 ? 1200 + 2000 * t : 1800 - 1500 * (t - 0.3);
            return 0.5 * envelope(t, 0.6, 0.02, 0.1) * o.next(f);
        });
    }
    return s;
}

Signal victory() {  // a fanfare: C E G, then a long high C
    Signal s = silence(2.0);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    const double starts[] = {0, 0.18, 0.36, 0.6};
    const double lengths[] = {0.16, 0.16, 0.22, 1.3};
    for (int n = 0; n < 4; ++n)
        mix(s, starts[n], lengths[n], [&, n](double t) {
            const double f = notes[n];
            const double v = std::sin(2 * kPi * f * t) + 0.5 * std::sin(4 * kPi * f * t) +
                             0.25 * std::sin(6 * kPi * f * t);
            return envelope(t, lengths[n], 0.01, n == 3 ? 0.8 : 0.04) * v;
        });
    return s;
}

Signal birdFly() {  // two caws and beating wings
    Signal s = silence(1.6);
    Noise rasp(9, 0.6);
    for (double start : {0.0, 0.45}) {
        Oscillator o;
        mix(s, start, 0.35, [&](double t) {
            // Each caw falls from 900 Hz to 725 Hz over 0.35 s, is mixed with rasping noise, and
            // is modulated at 35 Hz.
            const double f = 900 - 500 * t;
            return envelope(t, 0.35, 0.02, 0.15) * (0.6 * o.next(f) + 0.6 * rasp.next()) *
                   (0.6 + 0.4 * std::sin(2 * kPi * 35 * t));
        });
    }
    Noise wing(13, 0.08);
    mix(s, 0.8, 0.8, [&](double t) {
        // The fourth power of the positive half of a 6 Hz sine gives six sharp beats a second,
        // which gate the noise from 0.8 s to the 1.6 s end.
        return 6 * std::pow(std::max(0.0, std::sin(2 * kPi * 6 * t)), 4) * wing.next() *
               envelope(t, 0.8, 0.05, 0.3);
    });
    return s;
}

Signal cold() {  // a chilly wind
    Signal s = silence(1.5);
    Noise wind(17, 0.02);
    Oscillator howl;
    mix(s, 0, 1.5, [&](double t) {
        // swell cycles between 0 and 1 at 0.9 Hz. It drives both the wind's loudness and the
        // howl's pitch, from 500 Hz to 650 Hz.
        const double swell = 0.5 + 0.5 * std::sin(2 * kPi * 0.9 * t);
        return envelope(t, 1.5, 0.3, 0.4) *
               (10 * wind.next() * swell + 0.2 * howl.next(500 + 150 * swell));
    });
    return s;
}

Signal horrible() {  // a low dissonant cluster with a tremolo
    Signal s = silence(2.2);
    mix(s, 0, 2.2, [](double t) {
        const double tremolo = 0.6 + 0.4 * std::sin(2 * kPi * 7 * t);
        // 110 Hz and 116.5 Hz beat against each other 6.5 times a second, on top of the 7 Hz
        // tremolo.
        const double v = std::sin(2 * kPi * 110 * t) + std::sin(2 * kPi * 116.5 * t) +
                         0.7 * std::sin(2 * kPi * 155.6 * t) + 0.5 * std::sin(2 * kPi * 233 * t);
        return envelope(t, 2.2, 0.4, 0.6) * tremolo * v;
    });
    return s;
}

Signal boxEars() {  // a slap
    Signal s = silence(0.8);
    Noise crack(19, 0.95);
    // Both parts start 20 ms in: the fast-decaying noise gives the crack, and the 140 Hz sine
    // gives the body.
    mix(s, 0.02, 0.25, [&](double t) { return std::exp(-40 * t) * crack.next(); });
    mix(s, 0.02, 0.3,
        [](double t) { return 0.8 * std::exp(-18 * t) * std::sin(2 * kPi * 140 * t); });
    return s;
}

Signal dead() {  // a falling slide that dies away
    Signal s = silence(1.8);
    Oscillator o;
    mix(s, 0, 1.8, [&](double t) {
        // Exponential glide from 800 Hz down to 800 × 0.12 = 96 Hz at 1.8 s.
        const double f = 800 * std::pow(0.12, t / 1.8);
        return envelope(t, 1.8, 0.02, 0.5) * (o.next(f) + 0.3 * std::sin(3 * o.phase));
    });
    return s;
}

Signal thunderbolt() {  // a crack and a long rumble
    Signal s = silence(2.0);
    Noise crack(23, 0.9);
    mix(s, 0, 0.3, [&](double t) { return std::exp(-12 * t) * crack.next(); });
    Noise rumble(29, 0.01);
    // Noise with smoothing 0.01 is tiny, hence the gain of 25. The rumble decays as e^(−1.6t) and
    // pulses at 3 Hz.
    mix(s, 0.05, 1.95, [&](double t) {
        return 25 * rumble.next() * std::exp(-1.6 * t) * (0.7 + 0.3 * std::sin(2 * kPi * 3 * t));
    });
    return s;
}

Signal ding() {  // the bulb's light coming on
    Signal s = silence(1.0);
    // Starts 50 ms in: a tone plus its second harmonic, decaying as e^(−4t).
    mix(s, 0.05, 0.95, [](double t) {
        return std::exp(-4 * t) *
               (std::sin(2 * kPi * 1318.5 * t) + 0.4 * std::sin(2 * kPi * 2637 * t));
    });
    return s;
}

Signal ringTone() {  // the call screen's ring: two bright double chimes
    Signal s = silence(1.6);
    // Four strikes in two pairs, 0.18 s apart within a pair and 0.8 s between pairs. Each decays
    // as e^(−9t), to about 1% by its 0.5 s end.
    for (double start : {0.0, 0.18, 0.8, 0.98})
        mix(s, start, 0.5, [](double t) {
            return std::exp(-9 * t) *
                   (std::sin(2 * kPi * 1046.5 * t) + 0.5 * std::sin(2 * kPi * 1568 * t) +
                    0.2 * std::sin(2 * kPi * 2093 * t));
        });
    return s;
}

// ---- Stickers

bool drawSheet(const fs::path& path, int frameWidth, int frameHeight, int columns, int rows,
               const std::function<void(cairo_t*, int frame, int count)>& drawFrame) {
    // Frames are laid out row by row: frame i sits at column i % columns and row i / columns. In
    // the 4 × 2 bulb sheet, frame 5 has its origin at (120, 120).
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frameWidth * columns, frameHeight * rows);
    cairo_t* cr = cairo_create(surface);
    const int count = columns * rows;
    for (int i = 0; i < count; ++i) {
        // Translate and clip give each frame its own origin and keep its drawing inside its cell.
        // The restore undoes both before the next frame.
        cairo_save(cr);
        cairo_translate(cr, (i % columns) * frameWidth, (i / columns) * frameHeight);
        cairo_rectangle(cr, 0, 0, frameWidth, frameHeight);
        cairo_clip(cr);
        drawFrame(cr, i, count);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // Only the PNG write is checked, and its result is returned after the surface is freed.
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// A light bulb that lights up and glows, 120 × 120 per frame.
void bulbFrame(cairo_t* cr, int frame, int count) {
    // lit goes 0, 1/3, 2/3, then stays at 1 from frame 3 on. Frame 0 is the unlit bulb, with no
    // glow and no rays.
    const double lit = std::min(1.0, frame / 3.0);
    // pulse runs one sine cycle over the sheet, so the last frame leads back into the first. With
    // 8 frames, frame 2 is at 1.0.
    const double pulse = 0.75 + 0.25 * std::sin(2 * kPi * frame / count);
    const double cx = 60, cy = 50;
    if (lit > 0) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 10, cx, cy, 58);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.4, 0.6 * lit * pulse);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.95, 0.4, 0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
        cairo_set_source_rgba(cr, 1, 0.8, 0.1, lit);
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int ray = 0; ray < 8; ++ray) {
            // Eight rays fanned across the half circle above the bulb, π/7 apart and symmetric
            // about straight up.
            const double a = -kPi / 2 + (ray - 3.5) * kPi / 7;
            const double inner = 38, outer = 38 + 14 * pulse;
            cairo_move_to(cr, cx + inner * std::cos(a), cy + inner * std::sin(a));
            cairo_line_to(cr, cx + outer * std::cos(a), cy + outer * std::sin(a));
        }
        cairo_stroke(cr);
    }
    // Glass.
    cairo_arc(cr, cx, cy, 26, kPi * 0.8, kPi * 2.2);
    // The arc spans 0.8π to 2.2π, over the top of the glass. These lines close it into a
    // 24-point-wide neck 34 points below the centre.
    cairo_line_to(cr, cx + 12, cy + 34);
    cairo_line_to(cr, cx - 12, cy + 34);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.86 + 0.14 * lit, 0.88 + 0.07 * lit, 0.9 - 0.45 * lit);
    // fill_preserve keeps the path, so the same outline is stroked next.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.35, 0.3, 0.2);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Shine.
    cairo_arc(cr, cx - 10, cy - 8, 8, kPi, kPi * 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_stroke(cr);
    // Base.
    cairo_set_source_rgb(cr, 0.55, 0.57, 0.6);
    for (int band = 0; band < 3; ++band) {
        // Three 4-point bands, 6 points apart, below the neck.
        cairo_rectangle(cr, cx - 12, cy + 36 + band * 6, 24, 4);
        cairo_fill(cr);
    }
}

// The app's mark for the corner of every video, 96 × 32.
void watermarkFrame(cairo_t* cr, int, int) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    const double r = 8;
    // A rounded rectangle with 8-point corners that fills the 96 × 32 frame, traced corner by
    // corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 96 - r, r, r, -kPi / 2, 0);
    cairo_arc(cr, 96 - r, 32 - r, r, 0, kPi / 2);
    cairo_arc(cr, r, 32 - r, r, kPi / 2, kPi);
    cairo_arc(cr, r, r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 18);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "Zorvel", &extents);
    // Centres the text's ink box: subtracting the bearings moves from the glyph origin to the
    // top-left of the box.
    cairo_move_to(cr, (96 - extents.width) / 2 - extents.x_bearing,
                  (32 - extents.height) / 2 - extents.y_bearing);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_show_text(cr, "Zorvel");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <remix.bundle>\n", argv[0]);
        return 2;
    }
    const fs::path bundle = argv[1];
    struct Effect {
        const char* id;
        Signal (*make)();
    };
    // Each id names the folder under bundle/1 that receives that effect's sound.mp3.
    const Effect effects[] = {
        {"laugh", laugh},
        {"spring", spring},
        {"applaud", applaud},
        {"no_choice", noChoice},
        {"bee", bee},
        {"jeer", jeer},
        {"victory", victory},
        {"bird_fly", birdFly},
        {"cold", cold},
        {"horrible", horrible},
        {"box_ears", boxEars},
        {"dead", dead},
        {"thunderbolt", thunderbolt},
    };
    bool ok = true;
    // Every effect is normalised to a 0.8 peak before encoding. A failure is recorded, and the
    // remaining files are still attempted.
    for (const Effect& e : effects) {
        Signal s = e.make();
        normalise(s);
        ok &= writeMp3(bundle / "1" / e.id / "sound.mp3", s);
    }
    // Left unnormalised; normalise would leave an all-zero signal as it is anyway.
    ok &= writeMp3(bundle / "1" / "silence" / "sound.mp3", silence(1.0));
    Signal chime = ding();
    normalise(chime);
    ok &= writeMp3(bundle / "4" / "bulb" / "sound.mp3", chime);
    Signal ring = ringTone();
    normalise(ring);
    // The ring tone goes in the bundle's parent folder, beside the bundle rather than inside it.
    ok &= writeMp3(bundle.parent_path() / "ding.mp3", ring);
    ok &= drawSheet(bundle / "4" / "bulb" / "image.png", 120, 120, 4, 2, bulbFrame);
    ok &= drawSheet(bundle / "4" / "watermark" / "image.png", 96, 32, 1, 1, watermarkFrame);
    if (!ok) std::fprintf(stderr, "some files could not be written\n");
    // Exit code 0 when every file was written, 1 when any write failed, 2 for wrong usage.
    return ok ? 0 : 1;
}
