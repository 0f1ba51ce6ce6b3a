/*
 * Checks that ui::Label measures text the same way a gfx::TextLayout built directly with matching
 * options does. sizeThatFits must return that layout's size rounded up, and laying out in the
 * fitted frame must reproduce the same lines and truncation. Other tests cover line limits, empty
 * text, the preferred maximum width, font fallback for attributed text, the overridable
 * textRectForBounds hook, shrinking the font to fit, and hit testing.
 */
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/TestEnvironment.h"

using gfx::Rect;
using gfx::Size;
using ui::Label;

namespace {

class LabelTest : public zvtest::PlatformTest {};

// Builds the layout the label is expected to match: tail truncation, left alignment, black text,
// and the given width and line limit. A width of 0 is passed for the one-line cases.
gfx::TextLayout reference(const std::string& text, const gfx::Font& font, double width, int lines) {
    gfx::TextLayout::Options o;
    o.width = width;
    o.numberOfLines = lines;
    o.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    o.alignment = gfx::TextAlignment::Left;
    gfx::TextAttributes a;
    a.font = font;
    a.foregroundColor = gfx::Color::black();
    return gfx::TextLayout(gfx::AttributedString(text, a), o);
}

TEST_F(LabelTest, SizeThatFitsAgreesWithTheTextLayout) {
    struct Case {
        const char* name;
        std::string text;
        double width;
        int lines;
    };
    const std::string chinese = "网络有点问题，请稍后再试。我们会尽快处理您的请求";
    const std::string latin = "The quick brown fox jumps over the lazy dog again and again";
    const Case cases[] = {
        {"latin, one line", "Hello, world", 0, 1},
        {"chinese, one line", "录视频", 0, 1},
        {"latin, wrapped", latin, 120, 0},
        {"chinese, wrapped", chinese, 120, 0},
        {"latin, two lines at most", latin, 120, 2},
        {"chinese, two lines at most", chinese, 120, 2},
        {"mixed, wrapped", "分享到 WeChat Moments 和 QZone", 90, 0},
    };
    const gfx::Font font = gfx::Font::systemFont(15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = std::make_shared<Label>();
        label->setText(c.text);
        label->setFont(font);
        label->setNumberOfLines(c.lines);
        // A height of 0 leaves height unconstrained; the width is either 0 (single line) or the
        // wrap width.
        const Size fits = label->sizeThatFits({c.width, 0});
        const auto measured = reference(c.text, font, c.width, c.lines);
        // Each dimension is rounded up separately, so a measured 100.2 × 17.9 would fit as 101 ×
        // 18.
        EXPECT_EQ(fits,
                  (Size{std::ceil(measured.size().width), std::ceil(measured.size().height)}));
        // Drawn in that size, the text is laid out the same way.
        label->setFrame({0, 0, fits.width, fits.height});
        const auto drawn = label->layoutInRect(label->bounds());
        EXPECT_EQ(drawn.lineCount(), measured.lineCount());
        EXPECT_EQ(drawn.isTruncated(), measured.isTruncated());
        EXPECT_LE(drawn.size().width, fits.width);
        EXPECT_LE(drawn.size().height, fits.height);
    }
}

TEST_F(LabelTest, LineLimitsCutTheHeight) {
    auto label = std::make_shared<Label>();
    label->setFont(gfx::Font::systemFont(15));
    // Thirty CJK characters with no spaces at width 60 force many breaks, so each lower line limit
    // must cut the height.
    label->setText("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    label->setNumberOfLines(0);
    const double all = label->sizeThatFits({60, 0}).height;
    label->setNumberOfLines(2);
    const double two = label->sizeThatFits({60, 0}).height;
    label->setNumberOfLines(1);
    const Size one = label->sizeThatFits({60, 0});
    EXPECT_GT(all, two);
    EXPECT_GT(two, one.height);
    // One line does not wrap: the width given is not a limit.
    EXPECT_GT(one.width, 60);
}

TEST_F(LabelTest, EmptyTextFitsInNothing) {
    Label label;
    // A default label and one with an empty attributed string both measure as zero.
    EXPECT_EQ(label.sizeThatFits({100, 100}), (Size{0, 0}));
    label.setAttributedText(gfx::AttributedString(""));
    EXPECT_EQ(label.sizeThatFits({100, 100}), (Size{0, 0}));
}

TEST_F(LabelTest, MultiLineLabelsUsePreferredWidthWithoutOne) {
    Label label;
    label.setNumberOfLines(0);
    label.setText("alpha beta gamma delta epsilon zeta eta theta");
    label.setPreferredMaxLayoutWidth(80);
    // With a zero width passed in, a multi-line label wraps at its preferred maximum layout width
    // instead, so the result matches passing 80 directly.
    EXPECT_LE(label.sizeThatFits({0, 0}).width, 80);
    EXPECT_EQ(label.sizeThatFits({0, 0}), label.sizeThatFits({80, 0}));
}

TEST_F(LabelTest, AttributedTextTakesTheLabelsFontWhereItHasNone) {
    auto plain = std::make_shared<Label>();
    plain->setFont(gfx::Font::systemFont(20));
    plain->setText("Attributed");
    auto attributed = std::make_shared<Label>();
    attributed->setFont(gfx::Font::systemFont(20));
    gfx::TextAttributes red;
    red.foregroundColor = gfx::Color::red();
    attributed->setAttributedText(gfx::AttributedString("Attributed", red));
    EXPECT_EQ(attributed->text(), "Attributed");
    // The red attributes carry no font, so the label's 20-point font applies and the size matches
    // the plain label.
    EXPECT_EQ(attributed->sizeThatFits({}), plain->sizeThatFits({}));
    // Its own font wins.
    gfx::TextAttributes big;
    big.font = gfx::Font::systemFont(30);
    attributed->setAttributedText(gfx::AttributedString("Attributed", big));
    EXPECT_GT(attributed->sizeThatFits({}).height, plain->sizeThatFits({}).height);
    // Plain text replaces it.
    attributed->setText("x");
    // Setting plain text drops the attributed text entirely.
    EXPECT_FALSE(attributed->attributedText());
}

// A label with insets, the way screens make one.
class InsetLabel : public Label {
  public:
    // Measures text in bounds shrunk by the insets, then grows the result back out by 10 on each
    // side horizontally and 5 vertically, so it is 20 wider and 10 taller than the plain text
    // rect.
    Rect textRectForBounds(const Rect& bounds, int lines) const override {
        Rect r = Label::textRectForBounds(bounds.inset({5, 10, 5, 10}), lines);
        return {r.x() - 10, r.y() - 5, r.width() + 20, r.height() + 10};
    }
};

TEST_F(LabelTest, SizeThatFitsGoesThroughTheOverridableTextRect) {
    InsetLabel inset;
    Label plain;
    for (Label* l : {static_cast<Label*>(&inset), &plain}) l->setText("Inset");
    const Size a = inset.sizeThatFits({}), b = plain.sizeThatFits({});
    // These equalities hold only if sizeThatFits measures through the virtual textRectForBounds
    // rather than a fixed rect.
    EXPECT_DOUBLE_EQ(a.width, b.width + 20);
    EXPECT_DOUBLE_EQ(a.height, b.height + 10);
}

TEST_F(LabelTest, ShrinksToFitTheWidthDownToTheMinimumScale) {
    Label label;
    label.setFont(gfx::Font::systemFont(20));
    label.setText("A fairly long single line of text");
    const double natural = label.sizeThatFits({}).width;
    // The frame is 80% of the natural one-line width, so full-size text does not fit.
    label.setFrame({0, 0, natural * 0.8, 30});
    // The scale stays 1 until both the shrink flag and a minimum scale factor below 1 are set.
    EXPECT_DOUBLE_EQ(label.fontScaleForWidth(label.bounds().width()), 1);  // not asked to
    label.setAdjustsFontSizeToFitWidth(true);
    EXPECT_DOUBLE_EQ(label.fontScaleForWidth(label.bounds().width()), 1);  // no minimum scale
    label.setMinimumScaleFactor(0.5);
    const double scale = label.fontScaleForWidth(label.bounds().width());
    EXPECT_LT(scale, 1);
    EXPECT_GE(scale, 0.5);
    // At the computed scale, the laid-out text fits inside the narrowed bounds.
    EXPECT_LE(label.layoutInRect(label.bounds()).size().width, label.bounds().width());
    // Far too narrow: stops at the minimum.
    EXPECT_DOUBLE_EQ(label.fontScaleForWidth(natural * 0.1), 0.5);
}

TEST_F(LabelTest, TakesNoTouchesByDefault) {
    auto parent = std::make_shared<ui::View>(Rect{0, 0, 100, 100});
    auto label = std::make_shared<Label>(Rect{0, 0, 100, 100});
    parent->addSubview(label);
    // The label covers the point but has interaction off, so the hit test falls through to the
    // parent.
    EXPECT_EQ(parent->hitTest({50, 50}, nullptr), parent);
    label->setUserInteractionEnabled(true);
    EXPECT_EQ(parent->hitTest({50, 50}, nullptr), label);
}

}  // namespace
