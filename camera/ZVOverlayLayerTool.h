#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/VideoCompositionLayerTool.h"
#include "platform/ui/View.h"

// The export's layer tool, keeping alive the views whose layers it draws:
// a layer draws its view's content (a label's text) only while the view lives.
class ZVOverlayLayerTool : public ui::VideoCompositionLayerTool {
  public:
    ZVOverlayLayerTool(std::shared_ptr<ui::Layer> videoLayer,
                       std::shared_ptr<ui::Layer> parentLayer,
                       std::vector<std::shared_ptr<ui::View>> views)
        : ui::VideoCompositionLayerTool(std::move(videoLayer), std::move(parentLayer)),
          views_(std::move(views)) {}

  private:
    std::vector<std::shared_ptr<ui::View>> views_;
};
