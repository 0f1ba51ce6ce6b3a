#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"

namespace ui {

class Layer;
class View;
class Window;

// How a frame is drawn.
struct RenderOptions {
    // Pixels per point; 0 takes the screen's.
    double scale = 0;
    // The moment shown (animation clock seconds); now when unset.
    std::optional<double> time;
    bool drawsStatusBar = true;
    // Where no view draws, as on the device.
    gfx::Color background = gfx::Color::black();
    // Video layers show exactly the picture of the moment, decoding it if
    // need be (headless, screenshots); off, they show what is ready and the
    // drawing never waits (the window).
    bool waitsForVideo = true;
};

// How one layer tree is drawn on its own (an export's overlays).
struct LayerRenderOptions {
    // The moment shown; on a media timeline, animations added with begin
    // time 0 start at 0.
    double time = 0;
    bool mediaTimeline = false;
    // The context's y grows upward (geometry-flipped layers turn it back);
    // pictures and layer contents still show upright.
    bool yUp = false;
    // What views draw themselves (a label's text) shows mirrored top to bottom.
    bool mirroredText = false;
    // This layer shows the picture in its bounds, under its sublayers.
    const Layer* videoLayer = nullptr;
    gfx::ImagePtr videoPicture;
};

// Draws a window's view tree as it shows at a moment: every layer with its
// animations' presented values (geometry about the anchor point, scroll
// offsets, opacity, clipping, corners, borders, shadows, gradients, shapes,
// contents by the view's content mode), views that draw themselves, blur
// views over what lies below them, the visible windows opened after this one
// (alerts) on top, then the status bar. Pending layout runs first.
class Renderer {
  public:
    using Options = RenderOptions;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A new surface of the window's size at the options' scale. The window
    // itself is drawn even while hidden; views in it honour their flags.
    gfx::BitmapSurface render(Window& window, const Options& options = {});
    // Into an existing surface (the host reuses one per frame), at the
    // surface's own scale; the options' scale is not used.
    void render(Window& window, gfx::BitmapSurface& surface, const Options& options = {});

    // One layer tree, placed by its position and transform in the
    // context's current space; no layout runs. Any thread, as long as
    // nothing changes the tree meanwhile.
    void renderLayer(const Layer& layer, gfx::Context& context, const LayerRenderOptions& options);

    // Whether the tree looks different with time alone: animations in
    // flight, animated images or playing video layers.
    static bool isAnimating(const View& root);

    struct Caches;

  private:
    std::unique_ptr<Caches> caches_;
};

}  // namespace ui
