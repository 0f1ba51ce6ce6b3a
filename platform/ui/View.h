#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

namespace gfx {
class Context;
}

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

// How a view follows its superview's size changes, as bits.
struct Autoresizing {
    enum : unsigned {
        None = 0,
        FlexibleLeftMargin = 1 << 0,
        FlexibleWidth = 1 << 1,
        FlexibleRightMargin = 1 << 2,
        FlexibleTopMargin = 1 << 3,
        FlexibleHeight = 1 << 4,
        FlexibleBottomMargin = 1 << 5,
    };
};

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Options of view animations and transitions, as bits; the curve and the
// transition kind are small numbers in their own fields.
struct AnimationOptions {
    enum : unsigned {
        LayoutSubviews = 1 << 0,
        AllowUserInteraction = 1 << 1,
        BeginFromCurrentState = 1 << 2,
        Repeat = 1 << 3,
        Autoreverse = 1 << 4,
        OverrideInheritedDuration = 1 << 5,
        OverrideInheritedCurve = 1 << 6,
        AllowAnimatedContent = 1 << 7,
        ShowHideTransitionViews = 1 << 8,

        CurveEaseInOut = 0 << 16,
        CurveEaseIn = 1 << 16,
        CurveEaseOut = 2 << 16,
        CurveLinear = 3 << 16,
        CurveMask = 0xF << 16,

        TransitionNone = 0 << 20,
        TransitionFlipFromLeft = 1 << 20,
        TransitionFlipFromRight = 2 << 20,
        TransitionCurlUp = 3 << 20,
        TransitionCurlDown = 4 << 20,
        TransitionCrossDissolve = 5 << 20,
        TransitionFlipFromTop = 6 << 20,
        TransitionFlipFromBottom = 7 << 20,
        TransitionMask = 0xF << 20,
    };
};

// A rectangle on screen with a layer, subviews, touches and gestures.
// Views are shared; a view keeps its subviews, and its superview weakly.
class View : public Responder, public std::enable_shared_from_this<View> {
  public:
    View();
    explicit View(const gfx::Rect& frame);
    // For views backed by a special layer (a gradient or shape layer).
    View(const gfx::Rect& frame, std::shared_ptr<Layer> layer);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const std::shared_ptr<Layer>& layer() const { return layer_; }
    template <class L>
    L* layerAs() const {
        return dynamic_cast<L*>(layer_.get());
    }

    // ---- Geometry (kept in the layer)
    gfx::Rect frame() const { return layer_->frame(); }
    void setFrame(const gfx::Rect& frame);
    // The origin is the scroll offset of the content.
    gfx::Rect bounds() const { return layer_->bounds(); }
    void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const { return layer_->position(); }
    void setCenter(gfx::Point center);
    const gfx::AffineTransform& transform() const { return layer_->transform(); }
    void setTransform(const gfx::AffineTransform& t);

    // ---- Look
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden);
    std::optional<gfx::Color> backgroundColor() const { return layer_->backgroundColor(); }
    void setBackgroundColor(std::optional<gfx::Color> color);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m);
    // Inherited from the superview unless set; the platform's blue at the top.
    gfx::Color tintColor() const;
    void setTintColor(std::optional<gfx::Color> c);
    virtual void tintColorDidChange() {}

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool on) { userInteractionEnabled_ = on; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool on) { multipleTouchEnabled_ = on; }

    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string l) { accessibilityLabel_ = std::move(l); }
    // The text a person reads on the view: labels and buttons give theirs;
    // by default the accessibility label.
    virtual std::string accessibilityText() const { return accessibilityLabel_; }

    // ---- Hierarchy
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const {
        return superview_ ? superview_->weak_from_this().lock() : nullptr;
    }
    virtual std::shared_ptr<Window> window() const { return window_.lock(); }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubview(std::size_t index1, std::size_t index2);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;
    // Subviews in front-to-back order for touches and drawing: by the
    // layers' z-position, then by their order.
    std::vector<std::shared_ptr<View>> subviewsInDrawingOrder() const;

    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // ---- Layout
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    // Marks the view; the layout pass runs before drawing and on a later run
    // loop turn.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out now whatever is marked in this view's tree (and above it).
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    // The size the view would like within `size`; the current size by default.
    virtual gfx::Size sizeThatFits(gfx::Size size) const;
    void sizeToFit();

    // ---- Safe area
    // How far in from each edge this view lies under what the screens
    // holding it keep clear (their controllers' additional safe-area insets,
    // a bar drawn over them): the overlap of its frame with its superview's
    // unsafe edges, plus its own controller's insets. Computed on demand.
    gfx::EdgeInsets safeAreaInsets() const;

    // ---- Drawing
    // Views that draw themselves override this; the renderer calls it with
    // a context in the view's bounds coordinates.
    virtual void drawRect(gfx::Context& context, const gfx::Rect& rect) {}
    // How far past each edge of the bounds drawRect may draw and still be
    // seen (a label's line taller than the label); nothing by default.
    virtual gfx::EdgeInsets drawingOutsets() const { return {}; }
    void setNeedsDisplay() { layer_->setNeedsDisplay(); }
    void setNeedsDisplayInRect(const gfx::Rect&) { layer_->setNeedsDisplay(); }

    // ---- Touches
    // The deepest visible, interactive view under the point (in this view's
    // bounds coordinates), front first; none when the point is outside.
    virtual std::shared_ptr<View> hitTest(gfx::Point point, const Event* event);
    // Override to enlarge (or shrink) the area that takes touches.
    virtual bool pointInside(gfx::Point point, const Event* event) const;
    // Whether this view, under a touch, keeps a recognizer on one of its
    // ancestors from starting (controls keep single taps for themselves).
    virtual bool preventsGestureRecognizer(const GestureRecognizer& recognizer) const {
        return false;
    }
    // Asked of the recognizer's view before it begins.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return recognizers_;
    }

    // ---- Coordinates (none = the window, or the root of a detached tree)
    gfx::Point convertPointToView(gfx::Point point, const View* view) const;
    gfx::Point convertPointFromView(gfx::Point point, const View* view) const;
    gfx::Rect convertRectToView(const gfx::Rect& rect, const View* view) const;
    gfx::Rect convertRectFromView(const gfx::Rect& rect, const View* view) const;

    // ---- Responder
    Responder* nextResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // Told once the window no longer has this view as first responder:
    // it resigned, was made to (endEditing with force) or left the window.
    virtual void didResignFirstResponder() {}
    // Makes the first responder in this view's tree resign; with force even
    // when it would refuse. Returns whether none is left.
    bool endEditing(bool force);
    // The controller whose root view this is.
    std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }

    // ---- Animations
    using Changes = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    // Changes inside `changes` take their final values at once; their layers
    // get animations from the old presented values, and `completion` runs
    // when the clock passes delay + duration (finished false when any of the
    // animations was removed before).
    static void animate(double duration, const Changes& changes, Completion completion = {});
    static void animate(double duration, double delay, unsigned options, const Changes& changes,
                        Completion completion = {});
    static void animate(double duration, double delay, double dampingRatio, double velocity,
                        unsigned options, const Changes& changes, Completion completion = {});
    static void transition(const std::shared_ptr<View>& view, double duration, unsigned options,
                           const Changes& changes, Completion completion = {});
    // Replaces `from` with `to` in from's superview (or hides/shows with
    // ShowHideTransitionViews).
    static void transitionFromView(const std::shared_ptr<View>& from,
                                   const std::shared_ptr<View>& to, double duration,
                                   unsigned options, Completion completion = {});
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static void performWithoutAnimation(const Changes& changes);

    // The transform from this view's bounds coordinates to its root's.
    gfx::AffineTransform transformToRoot() const;

  protected:
    // The safe area this view hands its subviews; a scroll view keeps what
    // its content already scrolls clear of.
    virtual gfx::EdgeInsets safeAreaInsetsForSubviews() const { return safeAreaInsets(); }

  private:
    friend class Layer;
    friend class ViewController;
    friend class Window;

    void layerBoundsDidChange(const gfx::Rect& old);
    void resizeSubviews(gfx::Size oldSize);
    void insertSubviewAt(const std::shared_ptr<View>& view, std::size_t index);
    void placeSubview(const std::shared_ptr<View>& view, std::size_t index);
    void moveToWindow(const std::shared_ptr<Window>& window);
    void layoutTree();
    View* rootView() const;

    std::shared_ptr<Layer> layer_;
    std::vector<std::shared_ptr<View>> subviews_;
    // The superview owns this view and clears the pointer when it goes, so
    // views can add subviews from their constructors.
    View* superview_ = nullptr;
    std::weak_ptr<Window> window_;
    std::weak_ptr<ViewController> viewController_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool needsLayout_ = true;
    bool autoresizesSubviews_ = true;
    unsigned autoresizingMask_ = Autoresizing::None;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::optional<gfx::Color> tintColor_;
    std::string accessibilityIdentifier_;
    std::string accessibilityLabel_;
};

}  // namespace ui
