#pragma once

#include <memory>

#include "platform/ui/SynchronizedLayer.h"
#include "platform/ui/View.h"

// A view backed by a synchronized layer: once bound to a player item, the
// animations of its subviews' layers follow the item's play, pause and seeks.
class ZVAVSynchronizedView : public ui::View {
  public:
    explicit ZVAVSynchronizedView(const gfx::Rect& frame)
        : ui::View(frame, std::make_shared<ui::SynchronizedLayer>()) {}

    ui::SynchronizedLayer& syncLayer() const { return *layerAs<ui::SynchronizedLayer>(); }
};
