/*
 * Tests the view hierarchy: geometry, subview order kept in step with the backing layer's
 * sublayers, and move callbacks for superviews and windows in order. It also covers hit testing,
 * coordinate conversion, autoresizing, the deferred layout pass, sizeToFit and tint inheritance.
 * LoggingView writes each callback into a shared log. EnlargedView widens the area that takes
 * touches. LoggedTree builds a visible window and two logging views for the callback and layout
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;
using gfx::Size;
using ui::View;

namespace {

class ViewTest : public zvtest::PlatformTest {};

std::shared_ptr<View> makeView(Rect frame) {
    return std::make_shared<View>(frame);
}

// Records the hierarchy callbacks it gets.
class LoggingView : public View {
  public:
    // log_ is a non-owning pointer, so the vector must outlive the view. LoggedTree declares log
    // first, so it is destroyed after both views.
    LoggingView(std::string name, std::vector<std::string>* log)
        : name_(std::move(name)), log_(log) {}
    void willMoveToSuperview(View* s) override {
        // s is null when the view is being removed from its superview.
        log_->push_back(name_ + (s ? ".willMoveTo" : ".willMoveToNone"));
    }
    void didMoveToSuperview() override { log_->push_back(name_ + ".didMoveToSuperview"); }
    void willMoveToWindow(ui::Window* w) override {
        log_->push_back(name_ + (w ? ".willEnterWindow" : ".willLeaveWindow"));
    }
    void didMoveToWindow() override {
        // This runs after the move, so a null window() means the view has just left one.
        log_->push_back(name_ + (window() ? ".didEnterWindow" : ".didLeaveWindow"));
    }
    void layoutSubviews() override { log_->push_back(name_ + ".layout"); }

  private:
    std::string name_;
    std::vector<std::string>* log_;
};

// A small button that takes touches in a margin around itself.
class EnlargedView : public View {
  public:
    EnlargedView(Rect frame, double margin) : View(frame), margin_(margin) {}
    bool pointInside(Point p, const ui::Event*) const override {
        // A negative inset grows the rectangle: with a 20 × 20 bounds and margin 10, the touch
        // area spans -10 to 30 on each axis.
        return bounds().insetBy(-margin_, -margin_).contains(p);
    }

  private:
    double margin_;
};

TEST_F(ViewTest, FrameBoundsAndCenterStayConsistent) {
    auto v = makeView({10, 20, 100, 50});
    // The centre is the origin plus half the size: (10 + 50, 20 + 25).
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 50}));
    v->setCenter({100, 100});
    EXPECT_EQ(v->frame(), (Rect{50, 75, 100, 50}));
    // The centre stays at (100, 100), so a 40 × 10 frame starts at (80, 95).
    v->setBounds({0, 0, 40, 10});  // keeps the centre
    EXPECT_EQ(v->frame(), (Rect{80, 95, 40, 10}));
    // A transform changes the frame, not the bounds.
    v->setTransform(AffineTransform::makeScale(2, 2));
    EXPECT_EQ(v->bounds().size, (Size{40, 10}));
    // A scale of 2 about the centre (100, 100) gives an 80 × 20 frame at (60, 90).
    EXPECT_EQ(v->frame(), (Rect{60, 90, 80, 20}));
}

TEST_F(ViewTest, SubviewOrderOperations) {
    auto parent = makeView({0, 0, 100, 100});
    auto a = makeView({}), b = makeView({}), c = makeView({});
    a->setTag(1), b->setTag(2), c->setTag(3);
    auto tags = [&] {
        std::string s;
        for (auto& v : parent->subviews()) s += std::to_string(v->tag());
        // The layers follow the same order.
        std::string l;
        for (auto& layer : parent->layer()->sublayers())
            l += std::to_string(layer->ownerView()->tag());
        EXPECT_EQ(s, l);
        return s;
    };
    parent->addSubview(a);
    parent->addSubview(b);
    // Index 0 is the back, so c goes behind a and b.
    parent->insertSubview(c, 0);
    EXPECT_EQ(tags(), "312");
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(tags(), "123");
    parent->sendSubviewToBack(b.get());
    EXPECT_EQ(tags(), "213");
    // Each step moves a view to a new place in the current order. Here "213" with b above c
    // becomes "132", then c below a gives "312", and swapping indices 0 and 2 gives "213".
    parent->insertSubviewAbove(b, c.get());
    EXPECT_EQ(tags(), "132");
    parent->insertSubviewBelow(c, a.get());
    EXPECT_EQ(tags(), "312");
    parent->exchangeSubview(0, 2);
    EXPECT_EQ(tags(), "213");
    // a is already a subview, so adding it again only moves it to the front.
    parent->addSubview(a);  // adding again moves to the front
    EXPECT_EQ(tags(), "231");
    b->removeFromSuperview();
    EXPECT_EQ(tags(), "31");
    EXPECT_EQ(b->superview(), nullptr);
    // A view cannot take its own ancestor.
    a->addSubview(parent);
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(parent->viewWithTag(1), a);
    EXPECT_EQ(parent->viewWithTag(9), nullptr);
}

TEST_F(ViewTest, PlainSublayersKeepTheirPlaceBetweenSubviewLayers) {
    auto parent = makeView({0, 0, 100, 100});
    auto a = makeView({}), b = makeView({});
    parent->addSubview(a);
    auto line = ui::Layer::layer();
    parent->layer()->addSublayer(line);
    parent->addSubview(b);
    const auto& subs = parent->layer()->sublayers();
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[0], a->layer());
    EXPECT_EQ(subs[1], line);
    EXPECT_EQ(subs[2], b->layer());
    // Only the two view layers trade places. The plain sublayer stays at index 1, and subs is a
    // reference, so it shows the order after the swap.
    parent->exchangeSubview(0, 1);
    EXPECT_EQ(subs[0], b->layer());
    EXPECT_EQ(subs[1], line);
    EXPECT_EQ(subs[2], a->layer());
}

// A visible window and two logging views, inner inside outer.
struct LoggedTree {
    std::vector<std::string> log;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect{0, 0, 100, 100});
    std::shared_ptr<LoggingView> outer = std::make_shared<LoggingView>("outer", &log);
    std::shared_ptr<LoggingView> inner = std::make_shared<LoggingView>("inner", &log);
    // The window has to be key and visible before window moves send their callbacks.
    LoggedTree() { window->makeKeyAndVisible(); }
};

TEST_F(ViewTest, HierarchyCallbacksAndWindowMoves) {
    LoggedTree tree;
    auto& [log, window, outer, inner] = tree;
    outer->addSubview(inner);
    EXPECT_EQ(log, (std::vector<std::string>{"inner.willMoveTo", "inner.didMoveToSuperview"}));
    log.clear();
    window->addSubview(outer);
    // Going into the window, the will callbacks run outer first and then inner, then the did
    // callbacks in the same order. The superview callback comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"outer.willMoveTo", "outer.willEnterWindow",
                                             "inner.willEnterWindow", "outer.didEnterWindow",
                                             "inner.didEnterWindow", "outer.didMoveToSuperview"}));
    EXPECT_EQ(inner->window(), window);
    log.clear();
    outer->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"outer.willMoveToNone", "outer.willLeaveWindow",
                                             "inner.willLeaveWindow", "outer.didLeaveWindow",
                                             "inner.didLeaveWindow", "outer.didMoveToSuperview"}));
    EXPECT_EQ(inner->window(), nullptr);
}

TEST_F(ViewTest, HitTestingSkipsWhatCannotTakeTouches) {
    struct Case {
        const char* name;
        std::function<void(View&)> change;
        bool reachesChild;
    };
    // Between the two alpha cases lies the cut-off: 0.005 is treated as invisible and 0.05 is not.
    const Case cases[] = {
        {"plain", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"transparent", [](View& v) { v.setAlpha(0); }, false},
        {"almost transparent", [](View& v) { v.setAlpha(0.005); }, false},
        {"faint but visible", [](View& v) { v.setAlpha(0.05); }, true},
        {"not interactive", [](View& v) { v.setUserInteractionEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        auto root = makeView({0, 0, 200, 200});
        auto child = makeView({50, 50, 20, 20});
        root->addSubview(child);
        c.change(*child);
        auto hit = root->hitTest({60, 60}, nullptr);
        EXPECT_EQ(hit == child, c.reachesChild) << c.name;
        // The point is still inside root's bounds, so a child that is skipped leaves root as the
        // hit.
        EXPECT_EQ(hit, c.reachesChild ? child : root) << c.name;
    }
}

TEST_F(ViewTest, HitTestingPrefersTheFrontAndRespectsEnlargedAreas) {
    auto root = makeView({0, 0, 200, 200});
    auto back = makeView({0, 0, 100, 100});
    auto front = makeView({50, 50, 100, 100});
    root->addSubview(back);
    root->addSubview(front);
    EXPECT_EQ(root->hitTest({75, 75}, nullptr), front);
    // A raised z-position puts the back view on top for touches as for drawing.
    back->layer()->setZPosition(10);
    EXPECT_EQ(root->hitTest({75, 75}, nullptr), back);

    // 20 × 20 with 10 points around: (-8, 25) in its own coordinates is in,
    // (-11, 5) is out.
    auto button = std::make_shared<EnlargedView>(Rect{100, 100, 20, 20}, 10);
    auto host = makeView({0, 0, 300, 300});
    host->addSubview(button);
    EXPECT_EQ(host->hitTest({100 - 8, 100 + 25}, nullptr), button);
    EXPECT_EQ(host->hitTest({100 - 11, 100 + 5}, nullptr), host);
    // The superview's own bounds still limit where a touch can land.
    auto small = makeView({0, 0, 110, 110});
    small->addSubview(button);
    // addSubview moved button from host into small. (105, 115) lies inside the button's wider area
    // but outside small's 110 × 110 bounds, so nothing is hit.
    EXPECT_EQ(small->hitTest({105, 115}, nullptr), nullptr);
}

TEST_F(ViewTest, HitTestingFollowsTransformsAndScrollOffsets) {
    auto root = makeView({0, 0, 300, 300});
    auto child = makeView({100, 100, 100, 20});
    root->addSubview(child);
    // Turned a quarter about its centre (150, 110): now 20 wide, 100 tall.
    child->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    EXPECT_EQ(root->hitTest({150, 150}, nullptr), child);
    EXPECT_EQ(root->hitTest({110, 110}, nullptr), root);
    // Scrolling the root by 50 moves its content up.
    root->setBounds({0, 50, 300, 300});
    EXPECT_EQ(root->hitTest({150, 150}, nullptr), child);  // (150, 150) in root bounds coords
    // The child's own (50, 10) is its centre, which is (150, 110) in root before the scroll. With
    // a bounds origin of 50 it converts to (150, 60).
    EXPECT_EQ(child->convertPointToView({50, 10}, nullptr), (Point{150, 60}));
}

TEST_F(ViewTest, CoordinateConversionBetweenViews) {
    auto root = makeView({0, 0, 400, 400});
    auto a = makeView({10, 20, 200, 200});
    auto b = makeView({30, 40, 50, 50});
    auto c = makeView({100, 100, 50, 50});
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(c);
    // b's origin in root is a's (10, 20) plus b's (30, 40), which is (40, 60), so (1, 2) becomes
    // (41, 62). Relative to c at (100, 100) the same point is (-59, -38).
    EXPECT_EQ(b->convertPointToView({1, 2}, nullptr), (Point{41, 62}));
    EXPECT_EQ(b->convertPointToView({1, 2}, c.get()), (Point{-59, -38}));
    EXPECT_EQ(c->convertPointFromView({1, 2}, b.get()), (Point{-59, -38}));
    EXPECT_EQ(b->convertRectToView({0, 0, 10, 10}, root.get()), (Rect{40, 60, 10, 10}));
    EXPECT_EQ(root->convertRectFromView({0, 0, 10, 10}, b.get()), (Rect{40, 60, 10, 10}));
    // A scaled ancestor scales what its subviews convert.
    a->setTransform(AffineTransform::makeScale(2, 2));  // about its centre (110, 120)
    Point p = b->convertPointToView({0, 0}, nullptr);
    // In a's own coordinates b's origin is (30, 40), which is (-70, -60) from a's centre (100,
    // 100). That offset is doubled around (110, 120).
    EXPECT_DOUBLE_EQ(p.x, 110 + 2 * (30 - 100));
    EXPECT_DOUBLE_EQ(p.y, 120 + 2 * (40 - 100));
    Point back = b->convertPointFromView(p, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST_F(ViewTest, AutoresizingFollowsTheSuperviewSize) {
    using A = ui::Autoresizing;
    struct Case {
        unsigned mask;
        Rect expected;
    };
    // Child (10, 20, 100, 50) in a 200 × 100 parent that grows to 300 × 160.
    const Case cases[] = {
        {A::None, {10, 20, 100, 50}},
        {A::FlexibleWidth, {10, 20, 200, 50}},
        {A::FlexibleHeight, {10, 20, 100, 110}},
        {A::FlexibleLeftMargin, {110, 20, 100, 50}},
        {A::FlexibleTopMargin, {10, 80, 100, 50}},
        {A::FlexibleWidth | A::FlexibleHeight, {10, 20, 200, 110}},
        // Both margins share the change by their sizes: 10 and 90 of 100.
        {A::FlexibleLeftMargin | A::FlexibleRightMargin, {20, 20, 100, 50}},
        // Bottom margin 30 of (50 + 30) takes 3/8 of 60.
        {A::FlexibleHeight | A::FlexibleBottomMargin, {10, 20, 100, 87.5}},
    };
    // Each case starts from fresh views. The parent grows by 100 in width and 60 in height. A
    // single flexible part takes the whole change, so the left margin goes from 10 to 110 and the
    // top margin from 20 to 80.
    for (const auto& c : cases) {
        auto parent = makeView({0, 0, 200, 100});
        auto child = makeView({10, 20, 100, 50});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({0, 0, 300, 160});
        EXPECT_EQ(child->frame(), c.expected) << "mask " << c.mask;
    }
    // Nothing follows when the parent does not resize its subviews.
    auto parent = makeView({0, 0, 200, 100});
    auto child = makeView({10, 20, 100, 50});
    child->setAutoresizingMask(A::FlexibleWidth);
    parent->setAutoresizesSubviews(false);
    parent->addSubview(child);
    parent->setFrame({0, 0, 300, 100});
    // With autoresizesSubviews off, even a flexible-width child keeps its width of 100.
    EXPECT_EQ(child->frame().width(), 100);
}

TEST_F(ViewTest, LayoutRunsInAPassBeforeDrawingAndOnce) {
    LoggedTree tree;
    auto& [log, window, outer, inner] = tree;
    outer->addSubview(inner);
    window->addSubview(outer);
    log.clear();
    time.runUntilIdle();  // the scheduled pass on a later turn
    // In the scheduled pass the superview is laid out before its subview.
    EXPECT_EQ(log, (std::vector<std::string>{"outer.layout", "inner.layout"}));

    log.clear();
    inner->setNeedsLayout();
    inner->setNeedsLayout();
    // The two requests merge into one. layoutIfNeeded runs it now and clears the flag, so the
    // later pass has nothing left to do.
    inner->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"inner.layout"}));
    time.runUntilIdle();
    EXPECT_EQ(log.size(), 1u);  // nothing left for the scheduled pass

    // A size change asks for layout; a move does not.
    log.clear();
    outer->setFrame({5, 5, 10, 10});
    time.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"outer.layout"}));
    log.clear();
    outer->setFrame({50, 50, 10, 10});
    time.runUntilIdle();
    EXPECT_TRUE(log.empty());
}

TEST_F(ViewTest, SizeToFitUsesSizeThatFits) {
    class Fitting : public View {
      public:
        using View::View;
        // The size asked for is ignored. sizeToFit keeps the origin and applies this size.
        Size sizeThatFits(Size) const override { return {42, 17}; }
    };
    auto v = std::make_shared<Fitting>(Rect{5, 6, 1, 1});
    v->sizeToFit();
    EXPECT_EQ(v->frame(), (Rect{5, 6, 42, 17}));
    auto plain = makeView({1, 2, 3, 4});
    // The base view's fitting size is its current size, so the frame stays as it was.
    plain->sizeToFit();
    EXPECT_EQ(plain->frame(), (Rect{1, 2, 3, 4}));
}

TEST_F(ViewTest, TintColorIsInheritedUntilSet) {
    auto parent = makeView({});
    auto child = makeView({});
    parent->addSubview(child);
    parent->setTintColor(gfx::Color::red());
    // The child has no tint of its own, so it reports the nearest ancestor's.
    EXPECT_EQ(child->tintColor(), gfx::Color::red());
    child->setTintColor(gfx::Color::green());
    EXPECT_EQ(child->tintColor(), gfx::Color::green());
}

}  // namespace

namespace {

// Builds its subviews in its constructor, as views usually do.
class Composite : public View {
  public:
    explicit Composite(Rect frame) : View(frame), badge(std::make_shared<View>(Rect{0, 0, 5, 5})) {
        addSubview(badge);
    }
    std::shared_ptr<View> badge;
};

TEST_F(ViewTest, ViewsCanAddSubviewsWhileBeingMade) {
    auto c = std::make_shared<Composite>(Rect{0, 0, 50, 50});
    EXPECT_EQ(c->badge->superview(), c);
    auto window = std::make_shared<ui::Window>(Rect{0, 0, 100, 100});
    window->addSubview(c);
    EXPECT_EQ(c->badge->window(), window);
    // A subview outliving its superview is left without one.
    auto badge = c->badge;
    window->subviews().front()->removeFromSuperview();
    c.reset();
    EXPECT_EQ(badge->superview(), nullptr);
}

}  // namespace
