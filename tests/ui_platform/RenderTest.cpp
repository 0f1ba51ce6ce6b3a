/*
 * Checks the renderer pixel by pixel: each test builds views or layers in a fixture window,
 * renders it to a bitmap and compares chosen points with expected colours within a small
 * tolerance. The fixture's render() turns the status bar off and sets the scale, and at() maps a
 * point in window coordinates to a pixel, so the same point checks hold at scale 1 and 2. The
 * cases cover hiding and group opacity, clipping, corners and borders, transforms, bounds
 * scrolling, animations at the test clock time, gradient and shape layers, contents modes and
 * masks, custom drawing, label placement, shadows, blur, window order and the status bar. A second
 * fixture checks that a navigation bar's background reaches under the status bar.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/Renderer.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

using gfx::AffineTransform;
using gfx::Color;
using gfx::Point;
using gfx::Rect;
using ui::View;

namespace render_test {

const Color kWhite = Color::whiteColor();
const Color kRed = Color::red();
const Color kBlue = Color::blue();

::testing::AssertionResult near(const Color& actual, const Color& expected,
                                double tolerance = 0.03) {
    // A channel matches when it differs by at most the tolerance; all four channels must match,
    // alpha included, so the right tint at the wrong opacity still fails.
    auto close = [&](double a, double b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a))
        return ::testing::AssertionSuccess();
    // The failure message prints both colours as r, g, b, a, so a mismatch shows which channel is
    // off.
    return ::testing::AssertionFailure()
           << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
           << ") is not (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
           << expected.a << ")";
}

std::shared_ptr<View> box(Rect frame, Color color) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(color);
    return v;
}

// A 100 × 100 window with a white root view; views go into `root`, frames
// read as pixels at scale 1.
class RenderTest : public zvtest::PlatformTest {
  protected:
    // The window is 100 × 100 points; root is its root controller's view, painted white so any
    // spot no test view covers reads white.
    RenderTest() : screen(std::make_shared<ui::ViewController>(), {100, 100}) {
        root = screen.rootViewController()->view();
        root->setBackgroundColor(kWhite);
    }

    // Status bar drawing is switched off so the top rows show only the views under test; the scale
    // sets how many pixels each point covers.
    gfx::BitmapSurface render(double scale = 1) {
        ui::RenderOptions options;
        options.scale = scale;
        options.drawsStatusBar = false;
        return renderer.render(*screen.window(), options);
    }
    // Points become pixels by multiplying by the surface's scale and truncating: at scale 2 the
    // point (10, 10) reads pixel (20, 20).
    Color at(const gfx::BitmapSurface& s, double x, double y) {
        return s.colorAt(static_cast<int>(x * s.scale()), static_cast<int>(y * s.scale()));
    }

    ui::testing::TestWindow screen;
    std::shared_ptr<View> root;
    ui::Renderer renderer;
};

TEST_F(RenderTest, HiddenAlphaAndNestedViewsAtBothScales) {
    root->addSubview(box({0, 0, 20, 20}, kRed));
    auto hidden = box({20, 0, 20, 20}, kRed);
    hidden->setHidden(true);
    root->addSubview(hidden);
    auto half = box({40, 0, 20, 20}, kBlue);
    half->setAlpha(0.5);
    root->addSubview(half);
    // Opacity applies to a subtree as a whole: the overlap is not darker.
    auto group = box({60, 0, 20, 20}, kBlue);
    group->setAlpha(0.5);
    group->addSubview(box({0, 0, 10, 20}, kBlue));
    root->addSubview(group);
    // A child of a hidden view stays hidden; one inside a visible view moves with it.
    auto parent = box({0, 40, 40, 40}, kBlue);
    parent->addSubview(box({10, 10, 10, 10}, kRed));
    hidden->addSubview(box({0, 0, 5, 5}, kBlue));
    root->addSubview(parent);

    // Every check runs at scale 1 and 2, and the scale goes into the trace so a failure names
    // which one.
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto s = render(scale);
        EXPECT_EQ(s.pixelWidth(), static_cast<int>(100 * scale));
        EXPECT_TRUE(near(at(s, 10, 10), kRed));
        EXPECT_TRUE(near(at(s, 30, 10), kWhite));
        // The hidden view's blue child would cover root x 20..25, y 0..5; white here shows it is
        // hidden along with its parent.
        EXPECT_TRUE(near(at(s, 22, 2), kWhite));
        // Half-opaque blue over white blends to (0.5, 0.5, 1).
        EXPECT_TRUE(near(at(s, 50, 10), Color::rgba(0.5, 0.5, 1)));
        // The group's child covers x 60..70 over the group's own blue; both points read (0.5, 0.5,
        // 1), where fading each view on its own would darken 65 to about (0.25, 0.25, 1).
        EXPECT_TRUE(near(at(s, 65, 10), Color::rgba(0.5, 0.5, 1)));
        EXPECT_TRUE(near(at(s, 75, 10), Color::rgba(0.5, 0.5, 1)));
        // The red child at (10, 10) inside the parent at (0, 40) lands at root x 10..20, y 50..60.
        EXPECT_TRUE(near(at(s, 15, 55), kRed));
        EXPECT_TRUE(near(at(s, 5, 45), kBlue));
    }
}

TEST_F(RenderTest, ClippingCornersAndBorders) {
    // A child larger than its parent shows only inside a clipping parent.
    auto clipping = box({10, 10, 20, 20}, kBlue);
    clipping->setClipsToBounds(true);
    clipping->addSubview(box({-10, -10, 60, 60}, kRed));
    root->addSubview(clipping);
    auto open = box({60, 10, 20, 20}, kBlue);
    open->addSubview(box({0, 0, 30, 10}, kRed));
    root->addSubview(open);
    // Round corners cut the background; with masking they also cut subviews.
    auto round = box({10, 50, 40, 40}, kBlue);
    round->layer()->setCornerRadius(20);
    round->setClipsToBounds(true);
    round->addSubview(box({0, 0, 40, 40}, kRed));
    root->addSubview(round);
    auto bordered = box({60, 50, 30, 30}, kWhite);
    bordered->layer()->setBorderWidth(4);
    bordered->layer()->setBorderColor(kBlue);
    root->addSubview(bordered);

    auto s = render();
    // The red child spans root 0..60, but the clipping parent keeps only 10..30, so x 20 is red
    // while x 35 and the point (5, 5) stay white.
    EXPECT_TRUE(near(at(s, 20, 20), kRed));
    EXPECT_TRUE(near(at(s, 35, 20), kWhite));
    EXPECT_TRUE(near(at(s, 5, 5), kWhite));
    EXPECT_TRUE(near(at(s, 85, 12), kRed));  // outside its unclipped parent
    // A radius of 20 on a 40 × 40 view makes a circle; (11, 51) lies in a cut corner, where even
    // the red subview is removed because the view clips.
    EXPECT_TRUE(near(at(s, 11, 51), kWhite));
    EXPECT_TRUE(near(at(s, 30, 70), kRed));
    // The 4-point border covers x 60..64 of the bordered view; x 75 lies in its white inside.
    EXPECT_TRUE(near(at(s, 61, 65), kBlue));
    EXPECT_TRUE(near(at(s, 75, 65), kWhite));
}

TEST_F(RenderTest, TransformsTurnAboutTheAnchorPoint) {
    auto scaled = box({40, 40, 20, 20}, kRed);  // centre (50, 50)
    scaled->setTransform(AffineTransform::makeScale(2, 2));
    root->addSubview(scaled);
    auto s = render();
    // Scaling by 2 about the centre (50, 50) turns the 20-point box into 40 points spanning 30..70
    // each way, so 32 and 68 are red and 28 is white.
    EXPECT_TRUE(near(at(s, 32, 50), kRed));
    EXPECT_TRUE(near(at(s, 68, 68), kRed));
    EXPECT_TRUE(near(at(s, 28, 50), kWhite));

    // With the anchor at the top left the view grows right and down from its position.
    scaled->layer()->setAnchorPoint({0, 0});
    // With anchor (0, 0) the position is the top-left corner; scaled by 2 the box covers 10..50,
    // so 48 is red and 52 white.
    scaled->layer()->setPosition({10, 10});
    auto moved = render();
    EXPECT_TRUE(near(at(moved, 12, 12), kRed));
    EXPECT_TRUE(near(at(moved, 48, 48), kRed));
    EXPECT_TRUE(near(at(moved, 52, 52), kWhite));

    // A quarter turn of a wide bar stands it upright.
    scaled->layer()->setAnchorPoint({0.5, 0.5});
    // The transform is cleared before the frame is set, so the new frame is taken on the unscaled
    // view; the turn is then applied about its centre (50, 50).
    scaled->setTransform({});
    scaled->setFrame({20, 45, 60, 10});
    scaled->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    auto turned = render();
    // The bar covers x 20..80, y 45..55; a quarter turn about (50, 50) makes it x 45..55, y
    // 20..80, so (50, 25) is red and (25, 50) white.
    EXPECT_TRUE(near(at(turned, 50, 25), kRed));
    EXPECT_TRUE(near(at(turned, 25, 50), kWhite));
}

TEST_F(RenderTest, BoundsOriginScrollsTheContent) {
    auto scroller = box({0, 0, 100, 50}, kWhite);
    scroller->setClipsToBounds(true);
    scroller->addSubview(box({0, 60, 100, 20}, kRed));
    root->addSubview(scroller);
    // Before scrolling, the red child sits at y 60..80, below the clipped 50-point scroller, so no
    // red shows.
    EXPECT_TRUE(near(at(render(), 50, 15), kWhite));
    // A bounds origin of y 50 shifts the content up by 50: the red child now shows at y 10..30, so
    // 15 is red and 35 white.
    scroller->setBounds({0, 50, 100, 50});
    auto s = render();
    EXPECT_TRUE(near(at(s, 50, 15), kRed));
    EXPECT_TRUE(near(at(s, 50, 35), kWhite));
}

TEST_F(RenderTest, LayersShowTheirAnimationsPresentedValuesAtTheClockTime) {
    auto moving = box({0, 0, 20, 20}, kRed);
    root->addSubview(moving);
    // The slide moves the position, the centre of the 20-point box, from (10, 10) to (90, 10) over
    // one second.
    auto slide = ui::BasicAnimation::animationWithKeyPath("position");
    slide->setFromValue(Point{10, 10});
    slide->setToValue(Point{90, 10});
    slide->setDuration(1);
    moving->layer()->addAnimation(slide, "slide");
    // From and to are both 0, so the blue view is invisible for all ten seconds and shows again
    // only once the animation is over.
    auto fade = ui::BasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(0.0);
    fade->setToValue(0.0);
    fade->setDuration(10);
    auto faded = box({0, 60, 20, 20}, kBlue);
    root->addSubview(faded);
    faded->layer()->addAnimation(fade, "fade");

    // Both animations are added and neither has ended, so the renderer reports animation.
    EXPECT_TRUE(ui::Renderer::isAnimating(*screen.window()));
    // Halfway through, the position is 10 + 0.5 × 80 = 50 and the box covers x 40..60, so (50, 10)
    // is red and its model spot (10, 10) is white.
    time.advance(0.5);
    auto s = render();
    EXPECT_TRUE(near(at(s, 50, 10), kRed));
    EXPECT_TRUE(near(at(s, 10, 10), kWhite));
    EXPECT_TRUE(near(at(s, 10, 70), kWhite));
    // Twenty seconds is past the end of both animations, so neither affects the frame any more.
    time.advance(20);
    EXPECT_FALSE(ui::Renderer::isAnimating(*screen.window()));
    auto after = render();
    EXPECT_TRUE(near(at(after, 10, 10), kRed));  // back to the model value
    EXPECT_TRUE(near(at(after, 10, 70), kBlue));
}

TEST_F(RenderTest, GradientAndShapeLayers) {
    // Two colours give a run from red at the top to blue at the bottom; the checks use loose
    // bounds rather than exact colours.
    auto gradient = ui::GradientLayer::layer();
    gradient->setFrame({0, 0, 20, 100});
    gradient->setColors({kRed, kBlue});
    root->layer()->addSublayer(gradient);

    // A horizontal line stroked over its first half only.
    auto half = ui::ShapeLayer::layer();
    half->setFrame({0, 0, 100, 100});
    gfx::Path line;
    line.moveTo({30, 20});
    line.lineTo({90, 20});
    half->setPath(line);
    half->setFillColor(std::nullopt);
    half->setStrokeColor(kRed);
    half->setLineWidth(6);
    // Stroke end 0.5 draws the 60-point line only from x 30 to 60, so 40 is red and 80 white.
    half->setStrokeEnd(0.5);
    root->layer()->addSublayer(half);
    // The same line dashed 10 on, 10 off.
    auto dashed = ui::ShapeLayer::layer();
    // The layer sits 40 points down, so the line at y 20 in its own coordinates lands at window y
    // 60.
    dashed->setFrame({0, 40, 100, 20});
    dashed->setPath(line);
    dashed->setFillColor(std::nullopt);
    dashed->setStrokeColor(kBlue);
    dashed->setLineWidth(6);
    dashed->setLineDashPattern({10, 10});
    root->layer()->addSublayer(dashed);
    // A filled circle.
    auto dot = ui::ShapeLayer::layer();
    dot->setFrame({40, 70, 20, 20});
    dot->setPath(gfx::Path::ellipse({0, 0, 20, 20}));
    dot->setFillColor(kRed);
    root->layer()->addSublayer(dot);

    auto s = render();
    const Color top = at(s, 10, 2), bottom = at(s, 10, 98);
    EXPECT_GT(top.r, 0.9);
    EXPECT_LT(top.b, 0.1);
    EXPECT_GT(bottom.b, 0.9);
    EXPECT_LT(bottom.r, 0.1);
    EXPECT_TRUE(near(at(s, 40, 20), kRed));
    EXPECT_TRUE(near(at(s, 80, 20), kWhite));
    // Dashes start at x 30: 30..40 on, 40..50 off, so 35 is blue and 45 white.
    EXPECT_TRUE(near(at(s, 35, 60), kBlue));
    EXPECT_TRUE(near(at(s, 45, 60), kWhite));
    // The circle fills x 40..60, y 70..90; (41, 71) lies in the corner outside it.
    EXPECT_TRUE(near(at(s, 50, 80), kRed));
    EXPECT_TRUE(near(at(s, 41, 71), kWhite));
}

TEST_F(RenderTest, ContentsFollowTheContentModeAndMasksCut) {
    auto picture = std::make_shared<View>(Rect{0, 0, 60, 20});
    picture->layer()->setContents(gfx::Image::withColor(kRed, {10, 10}));
    // Aspect fit scales the 10 × 10 image to 20 × 20 to fit the 20-point height and centres it in
    // the 60-point width at x 20..40, so 30 is red and 10 white.
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    root->addSubview(picture);

    auto masked = box({0, 40, 40, 40}, kBlue);
    auto circle = ui::ShapeLayer::layer();
    circle->setFrame({0, 0, 40, 40});
    circle->setPath(gfx::Path::ellipse({0, 0, 40, 40}));
    // The circular mask keeps only the inside of the circle: the centre stays blue and the corner
    // (1, 41) turns white.
    masked->layer()->setMask(circle);
    root->addSubview(masked);

    auto s = render();
    EXPECT_TRUE(near(at(s, 30, 10), kRed));
    EXPECT_TRUE(near(at(s, 10, 10), kWhite));
    EXPECT_TRUE(near(at(s, 20, 60), kBlue));
    EXPECT_TRUE(near(at(s, 1, 41), kWhite));

    // Scale to fill stretches the image over the whole 60 × 20 view, so x 5 turns red.
    picture->setContentMode(ui::ContentMode::ScaleToFill);
    EXPECT_TRUE(near(at(render(), 5, 10), kRed));
}

// Draws a cross through its bounds, past them on purpose.
class CrossView : public View {
  public:
    using View::View;
    // Records the rect it is given and fills a 4-point column through its middle, from 50 above
    // the view to 50 below it.
    void drawRect(gfx::Context& c, const Rect& rect) override {
        seen = rect;
        c.setFillColor(kRed);
        c.fillRect({rect.midX() - 2, -50, 4, rect.height() + 100});
    }
    // The rect passed to the latest drawRect call, kept for the test to check.
    Rect seen;
};

TEST_F(RenderTest, ViewsDrawThemselvesWithinTheirBounds) {
    auto cross = std::make_shared<CrossView>(Rect{20, 20, 40, 40});
    root->addSubview(cross);
    auto s = render();
    // Drawing gets the view's own bounds, starting at zero, not its frame in the root; the column
    // shows inside the view at y 30 but not at y 10 above it, so drawing is cut at the bounds.
    EXPECT_EQ(cross->seen, (Rect{0, 0, 40, 40}));
    EXPECT_TRUE(near(at(s, 40, 30), kRed));
    EXPECT_TRUE(near(at(s, 40, 10), kWhite));
}

// A label shorter than its line shows the line as a label with room does:
// the same ink, centred on it, not cut at its edges; a multi-line label
// still shows only the lines that fit.
TEST_F(RenderTest, ALabelShorterThanItsLineShowsItWholeAndCentred) {
    // Rendering at scale 2 measures ink to half a point.
    constexpr double kScale = 2;
    // The rows of ink in a band of the window, in points.
    struct Ink {
        double top = 0, bottom = 0;
        double mid() const { return (top + bottom) / 2; }
        double height() const { return bottom - top; }
    };
    // Adds the label, renders, then removes it so the next case starts from an empty root, and
    // scans rows top to bottom for the first and last row holding a pixel whose red is below 0.6,
    // as black text over white gives.
    auto inkOf = [&](const std::shared_ptr<ui::Label>& label) {
        root->addSubview(label);
        const auto s = render(kScale);
        label->removeFromSuperview();
        int first = -1, last = -1;
        for (int y = 0; y < s.pixelHeight(); ++y)
            for (int x = 0; x < s.pixelWidth(); ++x)
                if (s.colorAt(x, y).r < 0.6) {
                    if (first < 0) first = y;
                    last = y;
                    // One dark pixel is enough to mark a row, so the scan moves on to the next
                    // row.
                    break;
                }
        // Rows convert back to points, the bottom one past the last ink row: rows 96..103 give
        // 48..52. With no ink the result is -0.5..0, which the height check below rejects.
        return Ink{first / kScale, (last + 1) / kScale};
    };
    auto label = [](const std::string& text, double size, double height, int lines) {
        // Each label is 92 points wide and centred on y 50, whatever its height.
        auto l = std::make_shared<ui::Label>(Rect{4, 50 - height / 2, 92, height});
        l->setFont(gfx::Font::systemFont(size));
        l->setTextColor(Color::black());
        l->setNumberOfLines(lines);
        l->setText(text);
        return l;
    };
    // The height two lines of this font take, so the last case's label has room for only its first
    // two lines.
    const double twoLines = gfx::TextLayout::measure("Ag\nyg", gfx::Font::systemFont(14)).height;
    // Each case gives the text, font size, label height and line limit, with 0 meaning no limit.
    struct Case {
        const char* text;
        double size, height;
        int lines;
        const char* withRoom;  // the same lines in a label with room
    } const cases[] = {
        {"今天 11:31", 13, 13, 1, "今天 11:31"},
        {"小红Xiaohong", 16, 16, 1, "小红Xiaohong"},
        {"gyp 12", 12, 12, 1, "gyp 12"},
        {"Ag\nyg\npq", 14, twoLines, 0, "Ag\nyg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // tight uses a label only as tall as its lines; roomy shows the expected lines in an
        // 80-point label.
        const Ink tight = inkOf(label(c.text, c.size, c.height, c.lines));
        const Ink roomy = inkOf(label(c.withRoom, c.size, 80, c.lines));
        // Guards against comparing two empty results: the roomy label must show ink at least half
        // the font size tall.
        ASSERT_GT(roomy.height(), c.size / 2);
        EXPECT_NEAR(tight.height(), roomy.height(), 0.5);
        EXPECT_NEAR(tight.mid(), roomy.mid(), 0.5);
    }
}

TEST_F(RenderTest, ShadowsDarkenBesideTheView) {
    auto card = box({30, 30, 40, 40}, kWhite);
    card->layer()->setShadowOpacity(1);
    card->layer()->setShadowOffset({0, 6});
    card->layer()->setShadowRadius(2);
    root->addSubview(card);
    auto s = render();
    // The card ends at y 70; its shadow, moved down 6 and blurred by 2, darkens y 73, while y 90
    // lies beyond it and the card's own inside stays white.
    EXPECT_LT(at(s, 50, 73).r, 0.6);
    EXPECT_TRUE(near(at(s, 50, 50), kWhite));
    EXPECT_TRUE(near(at(s, 50, 90), kWhite));
}

TEST_F(RenderTest, BlurViewsBlurWhatLiesBelowThem) {
    // Black and white halves under a light blur over their edge.
    root->addSubview(box({0, 0, 50, 100}, Color::black()));
    using Style = ui::BlurEffect::Style;
    // The blur covers the top half of the window across the black and white edge at x 50.
    auto light = std::make_shared<ui::VisualEffectView>(
        ui::BlurEffect::effectWithStyle(Style::Light), Rect{0, 0, 100, 50});
    light->contentView()->addSubview(box({0, 0, 10, 10}, kRed));  // its content stays sharp
    root->addSubview(light);
    root->addSubview(box({90, 0, 10, 10}, kBlue));  // above it: not blurred in

    auto s = render();
    // The light tint (white, 0.3) lies over the blur.
    const Color edge = at(s, 50, 25);
    // At the edge the blur mixes black and white and the tint lightens it, so red falls between
    // 0.55 and 0.8 rather than jumping from 0 to 1.
    EXPECT_GT(edge.r, 0.55);
    EXPECT_LT(edge.r, 0.8);
    // Deep in the black half the blur sees only black, and the white tint at 0.3 gives (0.3, 0.3,
    // 0.3).
    EXPECT_TRUE(near(at(s, 2, 25), Color::rgba(0.3, 0.3, 0.3), 0.05));
    EXPECT_TRUE(near(at(s, 98, 25), kWhite, 0.02));
    EXPECT_GT(at(s, 85, 25).r, 0.97);  // nothing blue was under it
    EXPECT_TRUE(near(at(s, 5, 5), kRed));
    EXPECT_TRUE(near(at(s, 95, 5), kBlue));
    EXPECT_TRUE(near(at(s, 49, 75), Color::black()));  // beside it: sharp
    EXPECT_TRUE(near(at(s, 51, 75), kWhite));

    // A dark blur over white turns it dark grey.
    auto dark = std::make_shared<ui::VisualEffectView>(ui::BlurEffect::effectWithStyle(Style::Dark),
                                                       Rect{60, 60, 40, 40});
    root->addSubview(dark);
    // Over plain white the dark style leaves red between 0.2 and 0.45.
    const Color shade = at(render(), 90, 90);
    EXPECT_GT(shade.r, 0.2);
    EXPECT_LT(shade.r, 0.45);
}

TEST_F(RenderTest, LaterWindowsAndTheStatusBarLieOnTop) {
    // A white cover over the whole root, so red at the centre can only come from the second
    // window.
    root->addSubview(box({0, 0, 100, 100}, kWhite));
    auto alert = std::make_shared<ui::Window>(Rect{0, 0, 100, 100});
    alert->addSubview(box({40, 40, 20, 20}, kRed));
    // The alert window is made key and visible after the screen's window, and the checks below
    // show it drawn on top in the screen's render.
    alert->makeKeyAndVisible();
    // drawsStatusBar is left at its default here; the dark pixels found in the top 20 rows show
    // the status bar is drawn.
    ui::Renderer::Options options;
    options.scale = 1;
    auto s = renderer.render(*screen.window(), options);
    EXPECT_TRUE(near(at(s, 50, 50), kRed));
    EXPECT_TRUE(near(at(s, 10, 50), kWhite));
    // Dark status bar text and glyphs over the white top.
    bool dark = false;
    for (int x = 0; x < 100 && !dark; ++x)
        for (int y = 0; y < 20 && !dark; ++y) dark = s.colorAt(x, y).r < 0.3;
    EXPECT_TRUE(dark);

    // With the alert hidden and the status bar off, both the centre and the whole row at y 10 read
    // white.
    alert->setHidden(true);
    ui::Application::shared().setStatusBarHidden(true);
    auto plain = renderer.render(*screen.window(), options);
    EXPECT_TRUE(near(at(plain, 50, 50), kWhite));
    for (int x = 0; x < 100; ++x) ASSERT_TRUE(near(plain.colorAt(x, 10), kWhite)) << x;

    // A full-screen controller on top hides it too, while the application shows it.
    class FullScreen : public ui::ViewController {
        bool prefersStatusBarHidden() const override { return true; }
    };
    // The application shows the status bar again, yet a presented full-screen controller that
    // prefers it hidden keeps row 10 white.
    ui::Application::shared().setStatusBarHidden(false);
    auto cover = std::make_shared<FullScreen>();
    cover->view()->setBackgroundColor(kWhite);
    screen.rootViewController()->presentViewController(cover, false);
    auto covered = renderer.render(*screen.window(), options);
    for (int x = 0; x < 100; ++x) ASSERT_TRUE(near(covered.colorAt(x, 10), kWhite)) << x;
}

}  // namespace render_test

namespace render_test {

// A bar placed under the status bar carries its colour (or its background
// picture) up under it; a bar further down the screen does not.
class NavigationBarBackdropTest : public zvtest::PlatformTest {};

TEST_F(NavigationBarBackdropTest, TheBarsBackgroundReachesUnderTheStatusBar) {
    // Runs once with a bar tint and once with a background image; both must reach under the status
    // bar.
    for (const bool picture : {false, true}) {
        auto nav =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        ui::testing::TestWindow screen(nav, {100, 100});
        if (picture)
            nav->navigationBar()->setBackgroundImage(gfx::Image::withColor(kBlue, {10, 44}));
        else
            nav->navigationBar()->setBarTintColor(kRed);
        // Moves the window's clock on a tenth of a second before the render.
        screen.advance(0.1);
        ui::Renderer renderer;
        ui::RenderOptions options;
        options.scale = 1;
        options.drawsStatusBar = false;
        auto s = renderer.render(*screen.window(), options);
        const Color expected = picture ? kBlue : kRed;
        // Both y 5 at the very top and y 40 further down must show the bar's colour.
        EXPECT_TRUE(near(s.colorAt(50, 5), expected)) << picture;
        EXPECT_TRUE(near(s.colorAt(50, 40), expected)) << picture;
        // The backdrop behind the status bar must not take touches.
        EXPECT_FALSE(nav->navigationBar()->statusBackdropView()->isUserInteractionEnabled());
    }
}

}  // namespace render_test
