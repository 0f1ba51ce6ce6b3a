#pragma once

#include <limits>

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// A drag: begins once the fingers have moved a few points, then reports the
// translation from the start and the velocity.
class PanGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;

    std::size_t minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(std::size_t n) { minTouches_ = n < 1 ? 1 : n; }
    std::size_t maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(std::size_t n) { maxTouches_ = n; }

    // Movement since the start, in the given view's coordinate directions.
    gfx::Point translationInView(const View* view) const;
    void setTranslation(gfx::Point translation, const View* view);
    // Points per second, in the given view's coordinate directions.
    gfx::Point velocityInView(const View* view) const;

    // How far the fingers move before the pan begins.
    static constexpr double kHysteresis = 10;

  protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;
    // Subclasses may refuse to begin from where the touch started.
    virtual bool canBeginAt(gfx::Point startInWindow) const { return true; }

  private:
    gfx::Point windowToView(gfx::Point delta, const View* view) const;

    std::size_t minTouches_ = 1;
    std::size_t maxTouches_ = std::numeric_limits<std::size_t>::max();
    gfx::Point start_;  // window coordinates, shifted by setTranslation
    gfx::Point last_;
    double lastTime_ = 0;
    gfx::Point velocity_;  // window coordinates
    bool tracking_ = false;
};

// Screen edges, as bits.
struct RectEdgeMask {
    enum : unsigned { None = 0, Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15 };
};

// A pan that starts at an edge of the window.
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
  public:
    using PanGestureRecognizer::PanGestureRecognizer;
    unsigned edges() const { return edges_; }
    void setEdges(unsigned edges) { edges_ = edges; }
    // Width of the band along an edge where the pan may start.
    static constexpr double kEdgeBand = 20;

  protected:
    bool canBeginAt(gfx::Point startInWindow) const override;

  private:
    unsigned edges_ = RectEdgeMask::None;
};

}  // namespace ui
