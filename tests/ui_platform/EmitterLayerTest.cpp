/*
 * Tests an emitter layer whose particles are worked out for any moment asked for, not stepped
 * frame by frame. The fixture has one cell emitting 10 a second, each living 2 seconds and moving
 * at 100 points a second along +x. The layer's lifetime multiplier starts at 0, so nothing is born
 * until a test turns it on. The tests check that births follow the rate only while the multiplier
 * is on, that positions repeat for one seed and moment, and that the presentation copy gives the
 * same particles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ui/EmitterLayer.h"
#include "tests/support/TestEnvironment.h"

namespace {

class EmitterLayerTest : public zvtest::PlatformTest {
  protected:
    std::shared_ptr<ui::EmitterLayer> emitter = ui::EmitterLayer::layer();
    std::shared_ptr<ui::EmitterCell> cell = ui::EmitterCell::emitterCell();

    EmitterLayerTest() {
        cell->birthRate = 10;
        cell->lifetime = 2;
        cell->velocity = 100;
        cell->emissionLongitude = 0;  // along +x
        emitter->setEmitterCells({cell});
        emitter->setLifetime(0);
    }
};

TEST_F(EmitterLayerTest, BirthsFollowTheRateWhileTheMultiplierIsOn) {
    const double t0 = time.now();
    time.advance(1);
    // The multiplier was 0 for this whole second, so nothing was born.
    EXPECT_EQ(emitter->birthsUntil(time.now()), 0u);
    emitter->setEmitterPosition({50, 50});
    emitter->setLifetime(1);
    time.advance(0.5);
    emitter->setLifetime(0);
    time.advance(5);
    // Born at 0, 0.1, … 0.4 after the start: five, each alive for 2 seconds.
    EXPECT_EQ(emitter->birthsUntil(time.now()), 5u);
    EXPECT_TRUE(emitter->particlesAt(time.now()).empty());
    // At t0 + 2, the particles born from t0 + 1 to t0 + 1.4 are all under 2 seconds old, so all
    // five are alive. By now, t0 + 6.5, every one has died.
    const auto alive = emitter->particlesAt(t0 + 1 + 1.0);
    ASSERT_EQ(alive.size(), 5u);
    // The first, one second old, 100 points along x from its birth point.
    EXPECT_NEAR(alive[0].position.x, 150, 1e-9);
    EXPECT_NEAR(alive[0].position.y, 50, 1e-9);
}

TEST_F(EmitterLayerTest, ParticlesAreTheSameAtTheSameMomentAndFollowAcceleration) {
    // Thirty points a second upward, against up to 100 + 30 along the spread.
    cell->yAcceleration = -30;
    cell->velocityRange = 30;
    cell->emissionRange = std::numbers::pi / 4;
    emitter->setSeed(42);
    emitter->setLifetime(1);
    // At 10 a second, 0.35 seconds gives births at 0, 0.1, 0.2 and 0.3 after the start: four
    // particles.
    time.advance(0.35);
    emitter->setLifetime(0);
    const double at = time.now() + 1;
    // Asking twice for one moment must give the same positions, so the random spread comes from
    // the seed and the particle, not from how often the layer is asked.
    const auto a = emitter->particlesAt(at), b = emitter->particlesAt(at);
    ASSERT_EQ(a.size(), 4u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        // Rising: the y acceleration pulls up more than any speed pushes down.
        EXPECT_LT(a[i].position.y, 0);
    }
    // The presentation copy must still be an EmitterLayer and give the same four particles.
    auto copy = emitter->presentationLayer();
    auto* shown = dynamic_cast<ui::EmitterLayer*>(copy.get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->particlesAt(at).size(), 4u);
}

}  // namespace
