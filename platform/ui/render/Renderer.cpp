#include "platform/ui/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/EmitterLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SynchronizedLayer.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/Blur.h"
#include "platform/ui/render/ContentGeometry.h"
#include "platform/ui/render/PathTrim.h"
#include "platform/ui/render/StatusBarDrawing.h"

namespace ui {

using gfx::AffineTransform;
using gfx::Color;
using gfx::Path;
using gfx::Rect;
using gfx::Size;

namespace {

Path boundsShape(const Rect& b, double radius) {
    return radius > 0 ? Path::roundedRect(b, radius) : Path::rect(b);
}

// Pixels per point of a user-to-device transform.
double deviceScale(const AffineTransform& t) {
    const double s = std::sqrt(std::abs(t.a * t.d - t.b * t.c));
    return std::isfinite(s) && s > 0 ? s : 1;
}

bool visibleColor(const std::optional<Color>& c) {
    return c && c->a > 0;
}

// The frame of an animated image shown at the time.
const gfx::Image& frameAt(const gfx::Image& image, double time) {
    const auto& frames = image.images();
    if (frames.size() < 2 || !(image.duration() > 0) || !std::isfinite(time)) return image;
    const double phase = std::fmod(time, image.duration()) / image.duration();
    const auto index =
        std::min(frames.size() - 1, static_cast<std::size_t>(std::max(0.0, phase) * frames.size()));
    return frames[index] ? *frames[index] : image;
}

// A blurred shape, as a layer's shadow draws it.
struct ShadowKey {
    Path shape;  // moved to the image's margin
    Size size;
    Color color;
    double sigma = 0;
    double scale = 1;
    bool operator==(const ShadowKey&) const = default;
};

}  // namespace

struct Renderer::Caches {
    static constexpr std::size_t kShadowLimit = 48;
    std::deque<std::pair<ShadowKey, gfx::ImagePtr>> shadows;

    gfx::ImagePtr shadow(const ShadowKey& key) {
        for (auto& [k, image] : shadows)
            if (k == key) return image;
        gfx::ImagePtr drawn = gfx::Image::render(key.size, key.scale, false, [&](gfx::Context& c) {
            c.setFillColor(key.color);
            c.fill(key.shape);
        });
        if (!drawn) return nullptr;
        gfx::PixelBuffer pixels = drawn->pixels();
        gaussianBlur(pixels, key.sigma * key.scale);
        auto image = gfx::Image::fromPixels(std::move(pixels), key.scale);
        shadows.emplace_front(key, image);
        if (shadows.size() > kShadowLimit) shadows.pop_back();
        return image;
    }
};

namespace {

// What one frame shows: the windows bottom to top and how points map to the
// frame's pixels.
struct Scene {
    std::vector<std::shared_ptr<Window>> windows;
    const Window* root = nullptr;
    gfx::Point origin;  // the root window's frame origin
    double scale = 1;
    int pixelWidth = 0, pixelHeight = 0;
    Color background;
    double time = 0;
    bool waitsForVideo = true;
    // Drawing one layer tree into an export's picture (see LayerRenderOptions).
    bool mediaTimeline = false;
    bool yUp = false;
    bool mirroredText = false;
    const Layer* videoLayer = nullptr;
    gfx::ImagePtr videoPicture;
};

// One drawing of a scene into a context. A backdrop pass stops at a blur
// view, leaving exactly what lies below it.
class Pass {
  public:
    Pass(Renderer::Caches& caches, gfx::Context& context, const Scene& scene,
         const View* stopAt = nullptr, AffineTransform frameFromDevice = {})
        : caches_(caches),
          c_(context),
          scene_(scene),
          stopAt_(stopAt),
          frameFromDevice_(frameFromDevice),
          time_(scene.time),
          media_(scene.mediaTimeline),
          yUp_(scene.yUp) {}

    void drawTree(const Layer& root) { drawLayer(root); }

    void drawWindows() {
        for (const auto& window : scene_.windows) {
            c_.save();
            c_.translate(-scene_.origin.x, -scene_.origin.y);
            drawLayer(*window->layer(), window.get() == scene_.root);
            c_.restore();
            if (stopped_) return;
        }
    }

  private:
    void drawLayer(const Layer& model, bool forceVisible = false);
    void drawShadow(const Layer& p, const Rect& b);
    void drawBackdrop(const View& view, double radius, const Layer& p, const Rect& b);
    void drawKind(const Layer& p, const Rect& b);
    void drawParticles(const EmitterLayer& emitter);
    void drawContents(const Layer& p, const View* view, const Rect& b);
    void drawBorder(const Layer& p, const Rect& b);
    void applyMask(const Layer& mask);

    // Pictures and contents show upright whichever way y grows here.
    template <class Draw>
    void upright(const Rect& b, Draw draw) {
        if (!yUp_) return draw();
        c_.save();
        c_.translate(0, 2 * b.y() + b.height());
        c_.scale(1, -1);
        draw();
        c_.restore();
    }

    void clipTo(const Path& shape) {
        c_.beginPath();
        c_.addPath(shape);
        c_.clip();
    }

    Renderer::Caches& caches_;
    gfx::Context& c_;
    const Scene& scene_;
    const View* stopAt_;
    // From this pass's pixels to the frame's (a backdrop is drawn offset and smaller).
    AffineTransform frameFromDevice_;
    bool stopped_ = false;
    // The moment, and its kind, for the layers being drawn: a synchronized
    // layer's sublayers run on its item's media time.
    double time_;
    bool media_;
    // y grows upward in the current space (an export's layer tree, a
    // geometry-flipped layer's sublayers).
    bool yUp_;
};

void Pass::drawLayer(const Layer& model, bool forceVisible) {
    if (stopped_) return;
    View* view = model.ownerView();
    if (view && view == stopAt_) {
        stopped_ = true;
        return;
    }
    std::shared_ptr<Layer> presented;
    if (model.hasAnimations()) presented = model.presentationLayerAt(time_, media_);
    const Layer& p = presented ? *presented : model;
    const double opacity = std::clamp(p.opacity(), 0.0, 1.0);
    if (!forceVisible && (p.isHidden() || !(opacity > 0))) return;

    const Rect b = p.bounds();
    // What the view draws may reach past its bounds unless the layer clips.
    const Rect drawn = view && !p.masksToBounds() ? b.inset(-view->drawingOutsets()) : b;
    c_.save();
    c_.concat(p.toSuperlayerTransform());
    const auto sublayers = model.sublayersInDrawingOrder();
    // Nothing of a layer that keeps within its bounds can show outside the clip.
    const bool keepsInside = p.masksToBounds() || (sublayers.empty() && !model.mask());
    const bool hasShadow = p.shadowOpacity() > 0 && p.shadowColor().a > 0;
    // Particles fly outside their emitter's bounds.
    if (keepsInside && !hasShadow && !dynamic_cast<const ShapeLayer*>(&p) &&
        !dynamic_cast<const EmitterLayer*>(&p) && !drawn.intersects(c_.clipBoundingBox())) {
        c_.restore();
        return;
    }

    const bool group = opacity < 1 || model.mask();
    if (group) c_.beginGroup();
    if (hasShadow) drawShadow(p, b);
    if (auto* blur = dynamic_cast<const VisualEffectView*>(view); blur && blur->effect())
        drawBackdrop(*view, blur->effect()->radius(), p, b);
    if (visibleColor(p.backgroundColor())) {
        c_.setFillColor(*p.backgroundColor());
        c_.fill(boundsShape(b, p.cornerRadius()));
    }
    drawKind(p, b);
    if (p.masksToBounds()) clipTo(boundsShape(b, p.cornerRadius()));
    upright(b, [&] {
        drawContents(p, view, b);
        if (!b.isEmpty()) p.drawContent(c_, {b, time_, scene_.waitsForVideo});
        if (&model == scene_.videoLayer && scene_.videoPicture && !b.isEmpty())
            c_.drawImage(*scene_.videoPicture, b);
    });
    if (view && !b.isEmpty()) {
        // A view draws into a store of its bounds' size (and the outsets it
        // asks for); an export's layer tree shows that drawing mirrored top
        // to bottom.
        c_.save();
        c_.clipToRect(drawn);
        if (scene_.mirroredText != yUp_) {
            c_.translate(0, 2 * b.y() + b.height());
            c_.scale(1, -1);
        }
        view->drawRect(c_, b);
        c_.restore();
        view->layer()->clearNeedsDisplay();
    }
    const double time = time_;
    const bool media = media_, yUp = yUp_;
    if (auto* sync = dynamic_cast<const SynchronizedLayer*>(&model)) {
        time_ = sync->mediaTime();
        media_ = true;
    }
    if (p.isGeometryFlipped()) {
        c_.save();
        c_.translate(0, 2 * b.y() + b.height());
        c_.scale(1, -1);
        yUp_ = !yUp_;
    }
    for (const auto& sub : sublayers) {
        drawLayer(*sub);
        if (stopped_) break;
    }
    if (p.isGeometryFlipped()) c_.restore();
    time_ = time;
    media_ = media;
    yUp_ = yUp;
    if (!stopped_) drawBorder(p, b);
    if (model.mask()) applyMask(*model.mask());
    if (group) c_.endGroup(opacity);
    c_.restore();
}

void Pass::drawShadow(const Layer& p, const Rect& b) {
    Path shape;
    if (p.shadowPath())
        shape = *p.shadowPath();
    else if (visibleColor(p.backgroundColor()) || p.contents() || p.borderWidth() > 0)
        shape = boundsShape(b, p.cornerRadius());
    else
        return;  // a shadow of drawn content alone is left out
    const Rect sb = shape.bounds();
    if (sb.isEmpty()) return;
    const double sigma = std::max(0.0, p.shadowRadius()) / 2;
    const double margin = std::ceil(3 * sigma) + 1;
    const double scale = deviceScale(c_.transform());
    ShadowKey key{
        shape.transformed(AffineTransform::makeTranslation(margin - sb.x(), margin - sb.y())),
        {sb.width() + 2 * margin, sb.height() + 2 * margin},
        p.shadowColor().withAlpha(p.shadowColor().a * std::clamp(p.shadowOpacity(), 0.0, 1.0)),
        sigma,
        std::round(scale * 4) / 4};
    // Enormous shadows are not worth a bitmap.
    if (key.size.width * key.scale * key.size.height * key.scale > 16e6) return;
    if (auto image = caches_.shadow(key)) {
        const Size off = p.shadowOffset();
        c_.drawImage(*image, {sb.x() - margin + off.width, sb.y() - margin + off.height,
                              key.size.width, key.size.height});
    }
}

// What lies below the view, blurred, within its shape; the view's own tint
// and subviews draw over it. A wide blur is worked out at a fraction of the
// resolution, which it would smooth away anyway.
void Pass::drawBackdrop(const View& view, double radius, const Layer& p, const Rect& b) {
    if (b.isEmpty()) return;
    const AffineTransform toDevice = c_.transform();
    const AffineTransform toFrame = toDevice.concat(frameFromDevice_);
    // A blur radius reaches about two standard deviations.
    const double sigma = std::max(0.0, radius) / 2 * deviceScale(toFrame);
    const double margin = std::ceil(3 * sigma);
    // The area under the view in the frame's pixels, with room for the blur
    // to pull in what lies around it.
    Rect area = toFrame.apply(b).insetBy(-margin, -margin);
    area = area.intersection(
        {0, 0, static_cast<double>(scene_.pixelWidth), static_cast<double>(scene_.pixelHeight)});
    const double x0 = std::floor(area.minX()), y0 = std::floor(area.minY());
    const int reduce = std::clamp(static_cast<int>(sigma / 3), 1, 8);
    const int w = static_cast<int>(std::ceil((std::ceil(area.maxX()) - x0) / reduce));
    const int h = static_cast<int>(std::ceil((std::ceil(area.maxY()) - y0) / reduce));
    if (w <= 0 || h <= 0) return;

    gfx::BitmapSurface below(w, h, 1);
    below.clear(scene_.background);
    gfx::Context& bc = below.context();
    bc.scale(1.0 / reduce, 1.0 / reduce);
    bc.translate(-x0, -y0);
    bc.scale(scene_.scale, scene_.scale);
    const AffineTransform belowToFrame =
        AffineTransform::makeScale(reduce, reduce).concat(AffineTransform::makeTranslation(x0, y0));
    Pass(caches_, bc, scene_, &view, belowToFrame).drawWindows();

    gfx::PixelBuffer pixels(w, h);
    const std::uint8_t* data = below.data();
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.pixels.data() + static_cast<std::size_t>(y) * w,
                    data + static_cast<std::ptrdiff_t>(y) * below.stride(),
                    static_cast<std::size_t>(w) * 4);
    gaussianBlur(pixels, sigma / reduce);
    auto image = gfx::Image::fromPixels(std::move(pixels), 1);

    c_.save();
    clipTo(boundsShape(b, p.cornerRadius()));
    // Draw in the frame's pixels.
    c_.concat(toFrame.inverted());
    c_.drawImage(*image,
                 {x0, y0, static_cast<double>(w) * reduce, static_cast<double>(h) * reduce});
    c_.restore();
}

void Pass::drawKind(const Layer& p, const Rect& b) {
    if (auto* e = dynamic_cast<const EmitterLayer*>(&p)) {
        drawParticles(*e);
        return;
    }
    if (auto* g = dynamic_cast<const GradientLayer*>(&p)) {
        const auto& colors = g->colors();
        if (colors.empty() || b.isEmpty()) return;
        std::vector<gfx::GradientStop> stops;
        const auto& locations = g->locations();
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const double at = locations.size() == colors.size()
                                  ? locations[i]
                                  : (colors.size() == 1 ? 0.0 : double(i) / (colors.size() - 1));
            stops.push_back({at, colors[i]});
        }
        auto unit = [&](gfx::Point u) {
            return gfx::Point{b.x() + u.x * b.width(), b.y() + u.y * b.height()};
        };
        c_.save();
        clipTo(boundsShape(b, p.cornerRadius()));
        c_.drawLinearGradient(stops, unit(g->startPoint()), unit(g->endPoint()), true, true);
        c_.restore();
        return;
    }
    auto* s = dynamic_cast<const ShapeLayer*>(&p);
    if (!s || !s->path() || s->path()->empty()) return;
    const Path& path = *s->path();
    const auto rule = s->evenOddFillRule() ? gfx::FillRule::EvenOdd : gfx::FillRule::Winding;
    if (visibleColor(s->fillColor())) {
        c_.setFillColor(*s->fillColor());
        c_.fill(path, rule);
    }
    if (!visibleColor(s->strokeColor()) || !(s->lineWidth() > 0)) return;
    const bool whole = s->strokeStart() <= 0 && s->strokeEnd() >= 1;
    if (!whole && !(s->strokeStart() < s->strokeEnd())) return;
    c_.save();
    c_.setStrokeColor(*s->strokeColor());
    c_.setLineWidth(s->lineWidth());
    c_.setLineCap(s->lineCap());
    c_.setLineJoin(s->lineJoin());
    c_.setLineDash(s->lineDashPhase(), s->lineDashPattern());
    c_.stroke(whole ? path : trimPath(path, s->strokeStart(), s->strokeEnd()));
    c_.restore();
}

void Pass::drawParticles(const EmitterLayer& emitter) {
    for (const auto& particle : emitter.particlesAt(time_)) {
        if (!particle.contents) continue;
        const gfx::Image& image = frameAt(*particle.contents, time_);
        const Size size = image.size();
        c_.save();
        c_.translate(particle.position.x, particle.position.y);
        c_.rotate(particle.angle);
        c_.scale(particle.scale, particle.scale);
        c_.drawImage(image, {-size.width / 2, -size.height / 2, size.width, size.height});
        c_.restore();
    }
}

void Pass::drawContents(const Layer& p, const View* view, const Rect& b) {
    const auto& contents = p.contents();
    if (!contents || b.isEmpty()) return;
    const gfx::Image& image = frameAt(*contents, time_);
    // A view's own layer follows the view's content mode; others fill.
    const ContentMode mode = view ? view->contentMode() : ContentMode::ScaleToFill;
    c_.drawImage(image, contentRect(mode, image.size(), b));
}

void Pass::drawBorder(const Layer& p, const Rect& b) {
    const double w = p.borderWidth();
    if (!(w > 0) || p.borderColor().a <= 0 || b.isEmpty()) return;
    c_.save();
    c_.setStrokeColor(p.borderColor());
    c_.setLineWidth(w);
    c_.setLineDash(0, {});
    c_.stroke(boundsShape(b.insetBy(w / 2, w / 2), std::max(0.0, p.cornerRadius() - w / 2)));
    c_.restore();
}

void Pass::applyMask(const Layer& mask) {
    // Keep what was drawn only where the mask layer (drawn as a whole) has alpha.
    const bool wasStopped = stopped_;
    stopped_ = false;
    c_.save();
    c_.setBlendMode(gfx::BlendMode::DestinationIn);
    c_.beginGroup();
    c_.setBlendMode(gfx::BlendMode::Normal);
    drawLayer(mask);
    c_.endGroup(1);
    c_.restore();
    stopped_ = wasStopped;
}

// The window and the visible windows opened after it, which lie above it.
std::vector<std::shared_ptr<Window>> windowsFrom(Window& root) {
    std::vector<std::shared_ptr<Window>> out;
    bool above = false;
    for (auto& w : Window::allWindows()) {
        if (w.get() == &root) {
            above = true;
            continue;
        }
        if (above && !w->isHidden()) out.push_back(w);
    }
    auto self = root.window();
    out.insert(out.begin(), self);
    return out;
}

bool animating(const Layer& layer) {
    if (layer.hasAnimations() || layer.contentChangesWithTime()) return true;
    if (layer.contents() && layer.contents()->images().size() > 1) return true;
    if (auto* e = dynamic_cast<const EmitterLayer*>(&layer);
        e && !e->particlesAt(foundation::RunLoop::main().now()).empty())
        return true;
    for (const auto& sub : layer.sublayers())
        if (animating(*sub)) return true;
    return false;
}

}  // namespace

Renderer::Renderer() : caches_(std::make_unique<Caches>()) {}
Renderer::~Renderer() = default;

gfx::BitmapSurface Renderer::render(Window& window, const Options& options) {
    double scale = options.scale > 0 ? options.scale : Screen::main().scale();
    auto surface = gfx::BitmapSurface::forSize(window.bounds().size, scale);
    render(window, surface, options);
    return surface;
}

void Renderer::render(Window& window, gfx::BitmapSurface& surface, const Options& options) {
    Scene scene;
    scene.windows = windowsFrom(window);
    scene.root = &window;
    scene.origin = window.frame().origin;
    scene.scale = surface.scale();
    scene.pixelWidth = surface.pixelWidth();
    scene.pixelHeight = surface.pixelHeight();
    scene.background = options.background;
    scene.waitsForVideo = options.waitsForVideo;
    for (auto& w : scene.windows) w->layoutForDisplay();
    // Layout may start animations; the moment is read after it.
    scene.time = options.time.value_or(currentMediaTime());

    surface.clear(options.background);
    gfx::Context& c = surface.context();
    c.save();
    Pass(*caches_, c, scene).drawWindows();
    auto& app = Application::shared();
    // Hidden by the application or by the controller on top, as a phone does.
    if (options.drawsStatusBar && !app.isStatusBarHidden() && !window.prefersStatusBarHidden()) {
        const Rect bar = app.statusBarFrame();
        drawStatusBar(c, {0, bar.y(), window.bounds().width(), bar.height()}, app.statusBarStyle(),
                      foundation::RunLoop::main().now());
    }
    c.restore();
}

void Renderer::renderLayer(const Layer& layer, gfx::Context& context,
                           const LayerRenderOptions& options) {
    Scene scene;
    scene.time = options.time;
    scene.mediaTimeline = options.mediaTimeline;
    scene.yUp = options.yUp;
    scene.mirroredText = options.mirroredText;
    scene.videoLayer = options.videoLayer;
    scene.videoPicture = options.videoPicture;
    context.save();
    Pass(*caches_, context, scene).drawTree(layer);
    context.restore();
}

bool Renderer::isAnimating(const View& root) {
    return animating(*root.layer());
}

}  // namespace ui
