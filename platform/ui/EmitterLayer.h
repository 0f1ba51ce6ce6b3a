#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Layer.h"

namespace ui {

// One kind of particle an emitter sends out. Angles in radians, speeds in
// points per second, times in seconds.
class EmitterCell {
  public:
    static std::shared_ptr<EmitterCell> emitterCell() { return std::make_shared<EmitterCell>(); }

    double birthRate = 0;
    double lifetime = 0;
    double lifetimeRange = 0;
    double scale = 1;
    double velocity = 0;
    double velocityRange = 0;
    double xAcceleration = 0;
    double yAcceleration = 0;
    double emissionLongitude = 0;
    double emissionRange = 0;
    double spin = 0;
    double spinRange = 0;
    gfx::ImagePtr contents;
    std::string name;
};

inline constexpr const char* kEmitterLayerPoint = "point";
inline constexpr const char* kEmitterLayerLine = "line";
inline constexpr const char* kEmitterLayerRectangle = "rectangle";
inline constexpr const char* kEmitterLayerOutline = "outline";
inline constexpr const char* kEmitterLayerPoints = "points";

// A particle emitter. Particles are born while the lifetime multiplier is
// above 0, at the cells' birth rates, along the emitter's shape; each then
// moves by its own velocity, acceleration and spin. Everything follows from
// the main run loop's clock and the layer's seed, so a frame at a given
// moment always shows the same particles.
class EmitterLayer : public Layer {
  public:
    static std::shared_ptr<EmitterLayer> layer() { return std::make_shared<EmitterLayer>(); }
    EmitterLayer();

    gfx::Point emitterPosition() const { return position_; }
    void setEmitterPosition(gfx::Point p);
    gfx::Size emitterSize() const { return size_; }
    void setEmitterSize(gfx::Size s) { size_ = s; }
    const std::string& emitterShape() const { return shape_; }
    void setEmitterShape(std::string s) { shape_ = std::move(s); }
    const std::string& emitterMode() const { return mode_; }
    void setEmitterMode(std::string m) { mode_ = std::move(m); }
    // Multiplies the cells' birth rates and lifetimes; 0 stops new births.
    double lifetime() const { return lifetime_; }
    void setLifetime(double multiplier);
    const std::vector<std::shared_ptr<EmitterCell>>& emitterCells() const { return cells_; }
    void setEmitterCells(std::vector<std::shared_ptr<EmitterCell>> cells) {
        cells_ = std::move(cells);
    }
    std::uint32_t seed() const { return seed_; }
    void setSeed(std::uint32_t seed) { seed_ = seed; }

    struct Particle {
        gfx::Point position;  // in the layer's coordinates
        double scale = 1;
        double angle = 0;
        gfx::ImagePtr contents;
    };
    // The particles alive at `time` (main run loop seconds).
    std::vector<Particle> particlesAt(double time) const;
    // Particles born so far: a burst's size, whatever is still alive.
    std::size_t birthsUntil(double time) const;

  protected:
    EmitterLayer(const EmitterLayer&) = default;
    std::shared_ptr<Layer> cloneProperties() const override;

  private:
    // A stretch of time with one multiplier and one emitter position.
    struct Span {
        double start = 0;
        double multiplier = 0;
        gfx::Point position;
    };
    template <class Visit>
    void forEachBirth(double until, Visit visit) const;

    gfx::Point position_;
    gfx::Size size_;
    std::string shape_ = kEmitterLayerPoint;
    std::string mode_ = "volume";
    double lifetime_ = 1;
    std::vector<std::shared_ptr<EmitterCell>> cells_;
    std::uint32_t seed_ = 0;
    std::vector<Span> spans_;
};

}  // namespace ui
