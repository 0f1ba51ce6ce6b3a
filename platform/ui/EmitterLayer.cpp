/*
 * Computes an emitter's particles from a timeline of spans instead of stepping a simulation frame
 * by frame. Each change of position or lifetime multiplier appends a span that starts at the
 * current run-loop time. forEachBirth walks the spans and cells to list every birth time. For each
 * birth, particlesAt draws life, origin, direction, speed and spin from a hash of the seed, span
 * start, cell index and birth number, then places the particle by closed-form motion.
 */
#include "platform/ui/EmitterLayer.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace ui {

namespace {

// A uniform number in [0, 1) from a few integers: the same particle always
// draws the same values.
double unitRandom(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
    std::uint64_t x =
        a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xBF58476D1CE4E5B9ull;
    x ^= (c + 1) * 0x94D049BB133111EBull;
    x ^= (d + 7) * 0xD6E8FEB86659FD93ull;
    x ^= x >> 31;
    x *= 0x7FB5D329728EA185ull;
    x ^= x >> 27;
    x *= 0x81DADEF4BC2DD44Dull;
    x ^= x >> 33;
    // Mixes the four inputs with multiplies, xors and shifts; the top 53 bits divided by 2^53 give
    // a double in [0, 1).
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 53);
}

double now() {
    return foundation::RunLoop::main().now();
}

}  // namespace

EmitterLayer::EmitterLayer() {
    spans_.push_back({now(), lifetime_, position_});
}

std::shared_ptr<Layer> EmitterLayer::cloneProperties() const {
    return std::shared_ptr<Layer>(new EmitterLayer(*this));
}

void EmitterLayer::setEmitterPosition(gfx::Point p) {
    position_ = p;
    const double t = now();
    // Two changes at the same instant replace the last span rather than leave a zero-length one
    // behind.
    if (!spans_.empty() && spans_.back().start == t) spans_.pop_back();
    spans_.push_back({t, lifetime_, position_});
}

void EmitterLayer::setLifetime(double multiplier) {
    lifetime_ = multiplier;
    const double t = now();
    if (!spans_.empty() && spans_.back().start == t) spans_.pop_back();
    spans_.push_back({t, lifetime_, position_});
}

template <class Visit>
void EmitterLayer::forEachBirth(double until, Visit visit) const {
    for (std::size_t s = 0; s < spans_.size(); ++s) {
        const Span& span = spans_[s];
        // A multiplier of 0, or NaN, gives no births during that span.
        if (!(span.multiplier > 0)) continue;
        // A span ends where the next one begins; the last one runs up to `until`.
        const double end = std::min(until, s + 1 < spans_.size() ? spans_[s + 1].start : until);
        for (std::size_t c = 0; c < cells_.size(); ++c) {
            const EmitterCell& cell = *cells_[c];
            const double rate = cell.birthRate * span.multiplier;
            if (!(rate > 0)) continue;
            for (std::uint64_t k = 0;; ++k) {
                // Births fall at span.start + k/rate: at 4 per second, k = 0, 1, 2, 3 land 0,
                // 0.25, 0.5 and 0.75 seconds in.
                const double born = span.start + static_cast<double>(k) / rate;
                if (born >= end) break;
                visit(span, c, cell, k, born);
            }
        }
    }
}

std::size_t EmitterLayer::birthsUntil(double time) const {
    std::size_t n = 0;
    forEachBirth(time,
                 [&](const Span&, std::size_t, const EmitterCell&, std::uint64_t, double) { ++n; });
    return n;
}

std::vector<EmitterLayer::Particle> EmitterLayer::particlesAt(double time) const {
    std::vector<Particle> out;
    forEachBirth(time, [&](const Span& span, std::size_t c, const EmitterCell& cell,
                           std::uint64_t k, double born) {
        const auto r = [&](int which) {
            // Keying on span start, cell and birth index keeps each draw the same across calls;
            // `which` keeps a particle's six draws apart.
            return unitRandom(seed_, static_cast<std::uint64_t>(span.start * 1000003),
                              c * 1000003 + k, static_cast<std::uint64_t>(which));
        };
        // Lifetime varies by up to lifetimeRange either way and scales with the multiplier:
        // lifetime 2, range 0.5, r(0) = 0.75 and multiplier 1 give 2 + 0.5 × 0.5 = 2.25 seconds.
        const double life = (cell.lifetime + cell.lifetimeRange * (2 * r(0) - 1)) * span.multiplier;
        const double age = time - born;
        if (age < 0 || age > life) return;
        gfx::Point origin = span.position;
        // A line spreads births along x across the emitter width, centred on the position; a
        // rectangle also spreads them along y; every other shape emits from the position itself.
        if (shape_ == kEmitterLayerLine)
            origin.x += (r(1) - 0.5) * size_.width;
        else if (shape_ == kEmitterLayerRectangle) {
            origin.x += (r(1) - 0.5) * size_.width;
            origin.y += (r(2) - 0.5) * size_.height;
        }
        const double angle = cell.emissionLongitude + cell.emissionRange * (r(3) - 0.5);
        const double speed = cell.velocity + cell.velocityRange * (2 * r(4) - 1);
        Particle p;
        // Motion under constant acceleration on each axis: origin + v·t + a·t²/2.
        p.position = {
            origin.x + speed * std::cos(angle) * age + cell.xAcceleration * age * age / 2,
            origin.y + speed * std::sin(angle) * age + cell.yAcceleration * age * age / 2};
        p.scale = cell.scale;
        p.angle = (cell.spin + cell.spinRange * (2 * r(5) - 1)) * age;
        p.contents = cell.contents;
        out.push_back(std::move(p));
    });
    return out;
}

}  // namespace ui
