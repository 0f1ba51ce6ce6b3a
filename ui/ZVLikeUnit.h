#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

namespace ui {
class EmitterCell;
class EmitterLayer;
class View;
}  // namespace ui

// Turns a tap into a short burst of small pictures rising from the tapped
// point, drawn by a particle emitter on the like view's layer. A tap during
// a burst is ignored.
class ZVLikeUnit {
  public:
    // Burst length: how long new particles are born.
    static constexpr double kBurstDuration = 0.12;

    explicit ZVLikeUnit(const std::shared_ptr<ui::View>& view);
    ZVLikeUnit(const ZVLikeUnit&) = delete;
    ZVLikeUnit& operator=(const ZVLikeUnit&) = delete;

    void likeAtPoint(gfx::Point point);

    const std::shared_ptr<ui::EmitterLayer>& likeEmitter() const { return state_->likeEmitter; }
    std::shared_ptr<ui::View> likeView() const { return state_->likeView.lock(); }
    bool isEmitting() const { return state_->isEmitting; }

  private:
    // Held weakly by the scheduled end of a burst, which may outlive the unit.
    struct State {
        std::shared_ptr<ui::EmitterLayer> likeEmitter;
        std::weak_ptr<ui::View> likeView;
        bool isEmitting = false;
    };
    static void setupLikeEmitter(State& state);
    static std::shared_ptr<ui::EmitterCell> customEmitterCell(const std::string& imageName);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};
