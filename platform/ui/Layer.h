#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/AnimationValue.h"

namespace ui {

class Animation;
class View;

// What a view shows: geometry, look and animations. Every view has one; plain
// layers can be added as sublayers for lines, gradients and shapes. Geometry
// is the platform's: a position of the anchor point in the superlayer, bounds
// whose origin is the scroll offset, and a transform about the anchor.
class Layer : public std::enable_shared_from_this<Layer> {
  public:
    static std::shared_ptr<Layer> layer() { return std::make_shared<Layer>(); }
    Layer() = default;
    virtual ~Layer();
    Layer& operator=(const Layer&) = delete;

    // Geometry.
    gfx::Rect bounds() const { return bounds_; }
    void setBounds(const gfx::Rect& b);
    gfx::Point position() const { return position_; }
    void setPosition(gfx::Point p) { position_ = p; }
    gfx::Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(gfx::Point p) { anchorPoint_ = p; }
    // Bounding box in the superlayer's coordinates.
    gfx::Rect frame() const;
    void setFrame(const gfx::Rect& f);
    const gfx::AffineTransform& transform() const { return transform_; }
    void setTransform(const gfx::AffineTransform& t) { transform_ = t; }
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);
    // From this layer's bounds coordinates to the superlayer's.
    gfx::AffineTransform toSuperlayerTransform() const;

    // Look.
    double opacity() const { return opacity_; }
    void setOpacity(double o) { opacity_ = o; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }
    // The sublayers' geometry turned upside down within the bounds (y grows
    // the other way for them); this layer's own content is not affected.
    bool isGeometryFlipped() const { return geometryFlipped_; }
    void setGeometryFlipped(bool flipped) { geometryFlipped_ = flipped; }
    std::optional<gfx::Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<gfx::Color> c) { backgroundColor_ = c; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    gfx::Color borderColor() const { return borderColor_; }
    void setBorderColor(gfx::Color c) { borderColor_ = c; }
    gfx::Color shadowColor() const { return shadowColor_; }
    void setShadowColor(gfx::Color c) { shadowColor_ = c; }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { shadowOpacity_ = o; }
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size s) { shadowOffset_ = s; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; }
    const std::optional<gfx::Path>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<gfx::Path> p) { shadowPath_ = std::move(p); }
    // An image shown over the background, scaled to the bounds.
    const gfx::ImagePtr& contents() const { return contents_; }
    void setContents(gfx::ImagePtr image);
    // A layer whose alpha masks this one (for example a shape layer).
    const std::shared_ptr<Layer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> m) { mask_ = std::move(m); }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Content a kind of layer makes itself (video pictures): the renderer
    // calls this on the layer as presented, after the contents and before
    // the sublayers, in bounds coordinates.
    struct ContentDrawing {
        gfx::Rect bounds;
        double time = 0;  // the moment drawn
        // Headless and in screenshots the exact content of the moment; a
        // window never waits and takes what is ready.
        bool mayWait = true;
    };
    virtual void drawContent(gfx::Context& context, const ContentDrawing& drawing) const {
        (void)context;
        (void)drawing;
    }
    // Whether that content changes with time alone (a playing video).
    virtual bool contentChangesWithTime() const { return false; }

    // Redrawing: views that draw themselves are asked again after this.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    void clearNeedsDisplay() { needsDisplay_ = false; }
    std::uint64_t displayVersion() const { return displayVersion_; }

    // Tree. A view's layer holds its subviews' layers among its sublayers.
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void removeFromSuperlayer();
    // Sublayers in drawing order: by z-position, then by order in the list.
    std::vector<std::shared_ptr<Layer>> sublayersInDrawingOrder() const;
    // The view this layer belongs to, if it is a view's own layer.
    View* ownerView() const { return owner_; }

    // Animations, kept in the order they were added. Adding copies the
    // animation; a begin time of 0 becomes the current time; an animation
    // with a key already in use replaces it (which stops with finished false).
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key = {});
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const { return !animations_.empty(); }

    // Property values by key path, as animations name them. Unknown paths
    // read as no value and are not set.
    virtual AnimationValue valueForKeyPath(const std::string& keyPath) const;
    virtual bool setValueForKeyPath(const std::string& keyPath, const AnimationValue& value);

    // A detached copy of this layer's properties as shown at `time` (the
    // current time by default), with every animation applied.
    std::shared_ptr<Layer> presentationLayer() const;
    // On a media timeline (a synchronized layer, an export's layer tool) the
    // time is media time and an animation added with begin time 0 starts at
    // the media's start, not when it was added.
    std::shared_ptr<Layer> presentationLayerAt(double time, bool mediaTimeline = false) const;
    AnimationValue presentationValue(const std::string& keyPath) const;
    AnimationValue presentationValueAt(const std::string& keyPath, double time) const;

  protected:
    Layer(const Layer& other);
    virtual std::shared_ptr<Layer> cloneProperties() const;
    // A change of bounds, passed on to the owning view.
    virtual void boundsDidChange(const gfx::Rect& old);

  private:
    friend class View;
    struct Running;
    void finishAnimation(const Animation* animation, bool finished, bool postCallback);
    void startAnimation(const Animation* animation);
    void insertAt(const std::shared_ptr<Layer>& layer, std::size_t index);

    gfx::Rect bounds_;
    gfx::Point position_;
    gfx::Point anchorPoint_{0.5, 0.5};
    gfx::AffineTransform transform_;
    double zPosition_ = 0;
    double opacity_ = 1;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    bool geometryFlipped_ = false;
    std::optional<gfx::Color> backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    gfx::Color borderColor_ = gfx::Color::black();
    gfx::Color shadowColor_ = gfx::Color::black();
    double shadowOpacity_ = 0;
    gfx::Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::optional<gfx::Path> shadowPath_;
    gfx::ImagePtr contents_;
    std::shared_ptr<Layer> mask_;
    std::string name_;
    bool needsDisplay_ = false;
    std::uint64_t displayVersion_ = 0;

    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    View* owner_ = nullptr;
    std::vector<std::shared_ptr<Running>> animations_;
};

// A layer filled with a linear gradient.
class GradientLayer : public Layer {
  public:
    static std::shared_ptr<GradientLayer> layer() { return std::make_shared<GradientLayer>(); }
    GradientLayer() = default;

    const std::vector<gfx::Color>& colors() const { return colors_; }
    void setColors(std::vector<gfx::Color> c) {
        colors_ = std::move(c);
        setNeedsDisplay();
    }
    // Stops 0…1, one per colour; evenly spread when empty.
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> l) {
        locations_ = std::move(l);
        setNeedsDisplay();
    }
    // In the unit square of the bounds; top centre to bottom centre by default.
    gfx::Point startPoint() const { return start_; }
    void setStartPoint(gfx::Point p) { start_ = p; }
    gfx::Point endPoint() const { return end_; }
    void setEndPoint(gfx::Point p) { end_ = p; }

    // The colour at a fraction 0…1 along the gradient axis.
    gfx::Color colorAt(double fraction) const;

    AnimationValue valueForKeyPath(const std::string& keyPath) const override;
    bool setValueForKeyPath(const std::string& keyPath, const AnimationValue& value) override;

  protected:
    GradientLayer(const GradientLayer&) = default;
    std::shared_ptr<Layer> cloneProperties() const override;

  private:
    std::vector<gfx::Color> colors_;
    std::vector<double> locations_;
    gfx::Point start_{0.5, 0};
    gfx::Point end_{0.5, 1};
};

// A layer that draws a path: filled, stroked, dashed, and stroked only
// between strokeStart and strokeEnd (fractions of the path's length).
class ShapeLayer : public Layer {
  public:
    static std::shared_ptr<ShapeLayer> layer() { return std::make_shared<ShapeLayer>(); }
    ShapeLayer() = default;

    const std::optional<gfx::Path>& path() const { return path_; }
    void setPath(std::optional<gfx::Path> p) {
        path_ = std::move(p);
        setNeedsDisplay();
    }
    // None means no fill; black by default as on the platform.
    std::optional<gfx::Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<gfx::Color> c) { fillColor_ = c; }
    std::optional<gfx::Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<gfx::Color> c) { strokeColor_ = c; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }
    gfx::LineCap lineCap() const { return lineCap_; }
    void setLineCap(gfx::LineCap c) { lineCap_ = c; }
    gfx::LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(gfx::LineJoin j) { lineJoin_ = j; }
    const std::vector<double>& lineDashPattern() const { return dash_; }
    void setLineDashPattern(std::vector<double> d) { dash_ = std::move(d); }
    double lineDashPhase() const { return dashPhase_; }
    void setLineDashPhase(double p) { dashPhase_ = p; }
    double strokeStart() const { return strokeStart_; }
    void setStrokeStart(double s) { strokeStart_ = s; }
    double strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(double e) { strokeEnd_ = e; }
    bool evenOddFillRule() const { return evenOdd_; }
    void setEvenOddFillRule(bool on) { evenOdd_ = on; }

    AnimationValue valueForKeyPath(const std::string& keyPath) const override;
    bool setValueForKeyPath(const std::string& keyPath, const AnimationValue& value) override;

  protected:
    ShapeLayer(const ShapeLayer&) = default;
    std::shared_ptr<Layer> cloneProperties() const override;

  private:
    std::optional<gfx::Path> path_;
    std::optional<gfx::Color> fillColor_ = gfx::Color::black();
    std::optional<gfx::Color> strokeColor_;
    double lineWidth_ = 1;
    gfx::LineCap lineCap_ = gfx::LineCap::Butt;
    gfx::LineJoin lineJoin_ = gfx::LineJoin::Miter;
    std::vector<double> dash_;
    double dashPhase_ = 0;
    double strokeStart_ = 0;
    double strokeEnd_ = 1;
    bool evenOdd_ = false;
};

}  // namespace ui
