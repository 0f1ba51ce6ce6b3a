/*
 * Keeps one idle emitter on the like view's layer. likeAtPoint moves it to the tap and turns
 * births on. After kBurstDuration, a main-queue block turns that emitter off and builds the next
 * idle one. The shared State lets that block tell whether the unit is still alive.
 */
#include "ui/ZVLikeUnit.h"

#include <numbers>
#include <random>

#include "app/ZVHelp.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/EmitterLayer.h"
#include "platform/ui/View.h"

namespace {

// Uniform in [0, n-1], so n must be at least 1. Each thread keeps its own engine.
int randomBelow(int n) {
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, n - 1)(engine);
}

}  // namespace

ZVLikeUnit::ZVLikeUnit(const std::shared_ptr<ui::View>& view) {
    state_->likeView = view;
    setupLikeEmitter(*state_);
}

std::shared_ptr<ui::EmitterCell> ZVLikeUnit::customEmitterCell(const std::string& imageName) {
    const int r10 = randomBelow(10), r15 = randomBelow(15), r100 = randomBelow(100);
    auto cell = ui::EmitterCell::emitterCell();
    cell->birthRate = 8;
    cell->lifetime = 10;
    cell->scale = 0.6;
    cell->velocity = r10 - 50;
    cell->velocityRange = 30;
    cell->yAcceleration = -30;
    cell->emissionRange = (r15 + 1) * std::numbers::pi / 100;
    cell->emissionLongitude = std::numbers::pi;
    // Folds r100 into -49..50, e.g. 80 gives -20 and a spin of -0.04, so particles turn either
    // way.
    const int s = r100 > 50 ? r100 - 100 : r100;
    cell->spin = s / 500.0;
    cell->contents = gfx::Image::named(imageName);
    cell->name = imageName;
    return cell;
}

void ZVLikeUnit::setupLikeEmitter(State& state) {
    auto emitter = ui::EmitterLayer::layer();
    emitter->setEmitterSize({10, 0});
    emitter->setEmitterMode(ui::kEmitterLayerOutline);
    emitter->setEmitterShape(ui::kEmitterLayerLine);
    // Lifetime 0 keeps the new emitter idle until a tap sets it to 1.
    emitter->setLifetime(0);
    emitter->setSeed(static_cast<std::uint32_t>(randomBelow(1 << 30)));
    emitter->setEmitterCells({customEmitterCell(ZVHelp::imageNameForLike())});
    state.likeEmitter = emitter;
    // Without a live view, the emitter is kept but not shown.
    if (auto view = state.likeView.lock()) view->layer()->addSublayer(emitter);
}

void ZVLikeUnit::likeAtPoint(gfx::Point point) {
    if (state_->isEmitting) return;
    state_->isEmitting = true;
    state_->likeEmitter->setEmitterPosition(point);
    state_->likeEmitter->setLifetime(1.0);
    std::weak_ptr<ui::EmitterLayer> spent = state_->likeEmitter;
    std::weak_ptr<State> weak = state_;
    foundation::dispatchAfter(kBurstDuration, foundation::DispatchQueue::main(), [spent, weak] {
        // The spent emitter stays on the layer; its particles live on.
        if (auto e = spent.lock()) e->setLifetime(0);
        auto state = weak.lock();
        if (!state) return;
        state->isEmitting = false;
        // A fresh idle emitter takes the spent one's place for the next tap.
        setupLikeEmitter(*state);
    });
}
