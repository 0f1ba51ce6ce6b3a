/*
 * Tests for TextLayout covering measurement, CJK fallback, line limits, truncation, paragraph
 * styles, alignment, bounding rects, drawing and layout reuse. The helpers in the anonymous
 * namespace build layouts from options and read line start offsets. pangoLineStarts builds a
 * reference layout straight from Pango with PANGO_WRAP_WORD_CHAR, apart from TextLayout. The reuse
 * tests hook observePangoLayouts to count the Pango layouts made, then put back the previous
 * observer they were given. The cache test reads the per-thread TextLayoutCache directly.
 */
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/internal/TextEngine.h"
#include "platform/graphics/internal/TextLayoutCache.h"

using namespace gfx;

namespace {

// Mixed Latin and CJK text that wraps to more than two lines at width 150. Several tests use it as
// their long sample.
const std::string kLong =
    "The quick brown fox jumps over the lazy dog, 敏捷的棕色狐狸跳过了那只懒狗，然后又跑回来了。";

// The tests treat the default of 0 lines as no limit: a layout built that way is expected not to
// be truncated.
TextLayout layout(const std::string& text, const Font& font, double width, int lines = 0,
                  LineBreakMode mode = LineBreakMode::WordWrap) {
    TextLayout::Options o;
    o.width = width;
    o.numberOfLines = lines;
    o.lineBreakMode = mode;
    return TextLayout(text, font, o);
}

// Appends whole copies until the size reaches bytes. The result can overshoot by up to one piece
// less a byte, and a multibyte character is never split.
std::string repeatedTo(const std::string& piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += piece;
    return out;
}

// Where the lines start in one Pango layout of the whole text with the font and
// width, as Pango alone wraps it.
std::vector<std::size_t> pangoLineStarts(const std::string& text, const Font& font, double width) {
    PangoLayout* pango = pango_layout_new(internal::textContext());
    pango_layout_set_text(pango, text.data(), static_cast<int>(text.size()));
    auto desc = internal::fontDescription(font);
    pango_layout_set_font_description(pango, desc.get());
    // pango_layout_set_width takes Pango units, not points, so the width is converted first.
    pango_layout_set_width(pango, internal::toPango(width));
    pango_layout_set_wrap(pango, PANGO_WRAP_WORD_CHAR);
    std::vector<std::size_t> starts;
    // start_index is a byte offset into the UTF-8 text. The tests compare these offsets directly
    // with TextLayout line starts.
    for (GSList* l = pango_layout_get_lines_readonly(pango); l; l = l->next)
        starts.push_back(
            static_cast<std::size_t>(static_cast<PangoLayoutLine*>(l->data)->start_index));
    // The layout is released here after its line starts are copied out.
    g_object_unref(pango);
    return starts;
}

std::vector<std::size_t> lineStarts(const TextLayout& layout) {
    std::vector<std::size_t> starts;
    for (const auto& line : layout.lines()) starts.push_back(line.start);
    return starts;
}

}  // namespace

// The same text and font are measured three more times, and each result must equal the first
// exactly, not just nearly.
TEST(TextLayoutTest, SameTextMeasuresTheSameEveryTime) {
    for (const std::string& text :
         std::vector<std::string>{"Hello world", "你好，世界", "Zorvel 频道 42", kLong}) {
        SCOPED_TRACE(text);
        Size first = TextLayout::measure(text, Font::systemFont(15), 200);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(TextLayout::measure(text, Font::systemFont(15), 200), first);
        EXPECT_GT(first.width, 0);
        EXPECT_GT(first.height, 0);
    }
}

TEST(TextLayoutTest, LongerTextIsWider) {
    struct Case {
        std::string shorter, longer;
    };
    for (const Case& c : {Case{"Hello", "Hello world"}, Case{"你好", "你好世界"},
                          Case{"ab", "ab中文"}, Case{"iii", "WWW"}}) {
        SCOPED_TRACE(c.longer);
        EXPECT_LT(TextLayout::measure(c.shorter, Font::systemFont(17)).width,
                  TextLayout::measure(c.longer, Font::systemFont(17)).width);
    }
}

TEST(TextLayoutTest, ChineseGlyphsComeFromACjkFace) {
    // CJK faces draw ideographs one em wide; a missing-glyph box would not be.
    for (double size : {12.0, 17.0, 30.0}) {
        Size s = TextLayout::measure("中文字体", Font::systemFont(size));
        // Four ideographs at one em each give 4 × size. At size 17 that is 68, with a tolerance of
        // 0.85.
        EXPECT_NEAR(s.width, 4 * size, 0.05 * size) << size;
        // A CJK line is taller than a Latin one of the same size.
        EXPECT_GT(s.height, Font::systemFont(size).lineHeight());
    }
    auto pingfang = Font::withName("PingFangSC-Regular", 16);
    ASSERT_TRUE(pingfang);
    // Two ideographs at 16 points should measure about 32.
    EXPECT_NEAR(TextLayout::measure("中文", *pingfang).width, 32, 0.8);
}

TEST(TextLayoutTest, LineLimitAndTruncation) {
    const Font font = Font::systemFont(15);
    TextLayout all = layout(kLong, font, 150);
    ASSERT_GT(all.lineCount(), 2);
    EXPECT_FALSE(all.isTruncated());

    struct Case {
        LineBreakMode mode;
        int lines;
    };
    for (const Case& c :
         {Case{LineBreakMode::WordWrap, 2}, Case{LineBreakMode::CharWrap, 2},
          Case{LineBreakMode::Clip, 2}, Case{LineBreakMode::TruncateTail, 2},
          Case{LineBreakMode::TruncateHead, 1}, Case{LineBreakMode::TruncateMiddle, 1},
          Case{LineBreakMode::TruncateTail, 1}}) {
        // Mode and line count are folded into one number so a failure names its case.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.lines);
        TextLayout l = layout(kLong, font, 150, c.lines, c.mode);
        EXPECT_EQ(l.lineCount(), c.lines);
        EXPECT_TRUE(l.isTruncated());
        EXPECT_LE(l.size().width, 150 + 1e-6);
        EXPECT_LT(l.size().height, all.size().height);
        // Every line frame must also end inside the 150 width, not just the overall size.
        for (const auto& line : l.lines()) EXPECT_LE(line.frame.maxX(), 150 + 1e-6);
    }
    // A text that fits is not cut whatever the mode.
    TextLayout shortText = layout("Hi", font, 150, 1, LineBreakMode::TruncateTail);
    EXPECT_FALSE(shortText.isTruncated());
    // A text that fits gives the same size under a one-line tail truncation as an unlimited
    // measure.
    EXPECT_EQ(shortText.size(), TextLayout::measure("Hi", font));
}

TEST(TextLayoutTest, HeightLimitDropsLinesThatDoNotFit) {
    const Font font = Font::systemFont(15);
    TextLayout one = layout("line", font, 0);
    TextLayout::Options o;
    o.width = 150;
    // A height of 2.5 lines has room for two whole lines. The third would only partly fit, so it
    // is dropped and the layout reports truncation.
    o.height = one.size().height * 2.5;
    TextLayout l(kLong, font, o);
    EXPECT_EQ(l.lineCount(), 2);
    EXPECT_TRUE(l.isTruncated());
    EXPECT_LE(l.size().height, o.height);
}

TEST(TextLayoutTest, ParagraphStyleSpacingAndIndents) {
    const Font font = Font::systemFont(14);
    AttributedString plain("first line\nsecond line", {.font = font});
    TextLayout base(plain, {});
    ASSERT_EQ(base.lineCount(), 2);

    ParagraphStyle spaced;
    spaced.lineSpacing = 4;
    spaced.paragraphSpacing = 11;
    AttributedString styled = plain;
    styled.addAttributes({.paragraphStyle = spaced});
    // Two paragraphs: paragraph spacing between them, no line spacing after the last.
    EXPECT_NEAR(TextLayout(styled, {}).size().height, base.size().height + 11, 1e-6);

    AttributedString wrapped(kLong, {.font = font, .paragraphStyle = spaced});
    TextLayout::Options narrow;
    narrow.width = 150;
    TextLayout w(wrapped, narrow);
    TextLayout wPlain(AttributedString(kLong, {.font = font}), narrow);
    ASSERT_EQ(w.lineCount(), wPlain.lineCount());
    // One wrapped paragraph gains lineSpacing between each pair of lines, and no paragraphSpacing.
    // With 5 lines the height grows by 4 × 4 = 16.
    EXPECT_NEAR(w.size().height, wPlain.size().height + 4 * (w.lineCount() - 1), 1e-6);

    ParagraphStyle indented;
    indented.firstLineHeadIndent = 20;
    AttributedString one("indent", {.font = font, .paragraphStyle = indented});
    // firstLineHeadIndent adds 20 to the unbounded width and moves the first line's frame to x =
    // 20.
    EXPECT_NEAR(TextLayout(one, {}).size().width, TextLayout::measure("indent", font).width + 20,
                1e-6);
    EXPECT_NEAR(TextLayout(one, {}).lines().front().frame.x(), 20, 1e-6);
}

TEST(TextLayoutTest, AlignmentPlacesLinesInTheWidth) {
    const Font font = Font::systemFont(14);
    double w = TextLayout::measure("centre", font).width;
    struct Case {
        TextAlignment alignment;
        double x;
    };
    // With w the text width in a 200-wide box, centring puts the line at (200 − w) / 2 and right
    // alignment at 200 − w.
    for (const Case& c : {Case{TextAlignment::Left, 0}, Case{TextAlignment::Center, (200 - w) / 2},
                          Case{TextAlignment::Right, 200 - w}}) {
        TextLayout::Options o;
        o.width = 200;
        o.alignment = c.alignment;
        TextLayout l("centre", font, o);
        EXPECT_NEAR(l.lines().front().frame.x(), c.x, 0.01);
        EXPECT_NEAR(l.size().width, w, 1e-6);  // the fitting width ignores the alignment
    }
}

TEST(TextLayoutTest, BoundingRectFollowsTheOptions) {
    AttributedString text(kLong, {.font = Font::systemFont(16)});
    Rect free =
        TextLayout::boundingRect(text, {150, 1e9}, UsesLineFragmentOrigin | UsesFontLeading);
    EXPECT_LE(free.width(), 150);
    EXPECT_EQ(free.size, TextLayout(text, {.width = 150}).size());

    double line = Font::systemFont(16).lineHeight();
    // The options are passed as a plain number here. A height of three lines must give a shorter
    // rect than the unbounded one.
    Rect boxed = TextLayout::boundingRect(text, {150, line * 3}, 35);
    EXPECT_LT(boxed.height(), free.height());

    Rect oneLine = TextLayout::boundingRect(text, {150, 1e9}, 0);
    // With no options the text is not wrapped to the width and comes out wider than 150.
    EXPECT_GT(oneLine.width(), 150);
}

TEST(TextLayoutTest, OddTextIsHandled) {
    EXPECT_EQ(TextLayout::measure("", Font::systemFont(15)), Size{});
    // An empty string gives zero lines.
    EXPECT_EQ(TextLayout("", Font(), {}).lineCount(), 0);
    // Bytes that are not UTF-8 and embedded NULs measure as some text, never crash.
    Size bad = TextLayout::measure(std::string("ab\xff\xfe"
                                               "c\0d",
                                               7),
                                   Font::systemFont(15));
    EXPECT_GT(bad.width, 0);
    // Newlines only.
    EXPECT_EQ(layout("\n\n", Font::systemFont(15), 100).lineCount(), 3);
}

TEST(TextLayoutTest, DrawnInkStaysInTheMeasuredBox) {
    for (const std::string& text : std::vector<std::string>{"Measure 测量 Draw", kLong}) {
        TextLayout l = layout(text, Font::systemFont(15), 160, 3, LineBreakMode::TruncateTail);
        // The surface has scale 2, so pixel coordinates are halved below to compare them with
        // points.
        BitmapSurface surface = BitmapSurface::forSize({200, 100}, 2);
        Point origin{10, 10};
        l.draw(surface.context(), origin);
        // These are sentinels: maxX stays -1 when no pixel passes the alpha threshold, and the
        // ASSERT below catches that.
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
        for (int y = 0; y < surface.pixelHeight(); ++y)
            for (int x = 0; x < surface.pixelWidth(); ++x)
                if (surface.colorAt(x, y).a > 0.2) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        ASSERT_GE(maxX, 0) << "nothing drawn";
        Size s = l.size();
        EXPECT_GE(minX / 2.0, origin.x - 1);
        EXPECT_LE(maxX / 2.0, origin.x + s.width + 1);
        EXPECT_GE(minY / 2.0, origin.y - 1);
        EXPECT_LE(maxY / 2.0, origin.y + s.height + 1);
        // The ink spans most of the measured width: measure and draw use one layout.
        EXPECT_GT((maxX - minX) / 2.0, s.width * 0.9);
    }
}

TEST(TextLayoutTest, EqualTextsWithOtherAttributesAreLaidOutApart) {
    // Recent layouts are reused; one that differs only in colour or weight must not be.
    AttributedString red("Same", {.font = Font::systemFont(20), .foregroundColor = Color::red()});
    AttributedString blue("Same", {.font = Font::systemFont(20), .foregroundColor = Color::blue()});
    AttributedString bold("Same",
                          {.font = Font::boldSystemFont(20), .foregroundColor = Color::blue()});
    // Bold and regular give different sizes, so the bold text must not take the regular layout.
    EXPECT_NE(TextLayout(blue, {}).size(), TextLayout(bold, {}).size());
    for (const auto& [text, colour] :
         {std::pair{red, Color::red()}, std::pair{blue, Color::blue()}}) {
        BitmapSurface surface(80, 30);
        TextLayout(text, {}).draw(surface.context(), {0, 0});
        bool found = false;
        for (int y = 0; y < 30 && !found; ++y)
            for (int x = 0; x < 80 && !found; ++x)
                found =
                    surface.colorAt(x, y).a > 0.9 && surface.colorAt(x, y).withAlpha(1) == colour;
        EXPECT_TRUE(found);
    }
}

// Server texts can be huge and unbroken. A limited layout lays out only what
// it keeps, line for line as the whole text would; a wide one is linear.
TEST(TextLayoutTest, HugeTextsKeepTheLinesTheWholeTextWouldHave) {
    // About 6 KB of words with ordinary break points, compared below against the same size of
    // ideographs.
    std::string words;
    while (words.size() < 6000) words += "lorem ipsum dolor sit amet ";
    std::string cjk;
    while (cjk.size() < 6000) cjk += "敏捷的棕色狐狸跳过了那只懒狗";
    struct Case {
        const char* name;
        std::string text;
        int lines;
        LineBreakMode mode;
    };
    const Case cases[] = {
        {"unbroken, 3 lines", std::string(6000, 'w'), 3, LineBreakMode::WordWrap},
        {"words, 4 lines cut", words, 4, LineBreakMode::TruncateTail},
        {"ideographs, 2 lines", cjk, 2, LineBreakMode::CharWrap},
        {"ideographs, 1 line cut", cjk, 1, LineBreakMode::TruncateTail},
    };
    const Font font = Font::systemFont(15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout whole = layout(c.text, font, 150, 0, c.mode);
        TextLayout kept = layout(c.text, font, 150, c.lines, c.mode);
        // The whole layout must have more lines than the limit, or there would be nothing to cut.
        ASSERT_GT(whole.lineCount(), c.lines);
        ASSERT_EQ(kept.lineCount(), c.lines);
        EXPECT_TRUE(kept.isTruncated());
        // The last kept line may be cut with an ellipsis; those above are the
        // whole text's own.
        for (int i = 0; i + 1 < c.lines; ++i)
            EXPECT_EQ(kept.lines()[i].frame, whole.lines()[i].frame);
        // The last kept line is checked only for its y, since an ellipsis may change its width.
        EXPECT_EQ(kept.lines().back().frame.y(), whole.lines()[c.lines - 1].frame.y());
        EXPECT_LE(kept.size().width, 150 + 1e-6);
    }

    // Millions of letters on one line: a nickname label, with and without a width.
    const std::string name(5'000'000, 'n');
    for (double width : {200.0, 0.0}) {
        SCOPED_TRACE(width);
        TextLayout line = layout(name, font, width, 1, LineBreakMode::TruncateTail);
        ASSERT_EQ(line.lineCount(), 1);
        EXPECT_TRUE(line.isTruncated());
        EXPECT_LT(line.size().height, 2 * font.lineHeight());
        if (width > 0) {
            EXPECT_LE(line.size().width, width + 1e-6);
        }
    }

    // A text thousands of lines tall draws the lines that fall in view.
    TextLayout tall = layout(std::string(60'000, 'w'), font, 150);
    ASSERT_GT(tall.lineCount(), 1000);
    BitmapSurface surface = BitmapSurface::forSize({160, 40}, 1);
    tall.draw(surface.context(), {0, -tall.lines()[800].frame.y()});
    bool ink = false;
    for (int y = 0; y < surface.pixelHeight() && !ink; ++y)
        for (int x = 0; x < surface.pixelWidth() && !ink; ++x) ink = surface.colorAt(x, y).a > 0.2;
    EXPECT_TRUE(ink);
}

// Whatever its size, a text gets the lines one Pango layout of the whole text
// has: measured in its box, drawn in the box it was fitted to (which reuses
// the measured layout) and kept to its first lines in a box that holds half.
TEST(TextLayoutTest, LongTextsWrapAsOnePangoLayoutOfTheWholeText) {
    // Widths at which giving Pango the text in pieces changes some lines.
    const std::string words = "lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
    // Kerning pairs such as AV and Yo change the advance between letters. Line breaks can then
    // differ when the text is shaped in pieces.
    const std::string kerning = "AVAST, Tom! Wave to the VAT office of Yoyo; LT AV Ty Wa. ";
    const std::string paragraph = repeatedTo(kerning, 1500);
    struct Case {
        const char* name;
        std::string text;
        double width;
    };
    const std::vector<Case> cases = {
        {"6 KB of Latin with kerning pairs", repeatedTo(kerning, 6000), 287},
        {"a 1,500-byte paragraph before more text", paragraph + "\n" + repeatedTo(words, 1000),
         221},
        {"the same paragraph after more text", repeatedTo(words, 1000) + "\n" + paragraph, 221},
        {"Arabic with lam-alef",
         repeatedTo("لا إله إلا الله، السلام عليكم ورحمة الله وبركاته. ", 3000), 224},
        {"CJK with emoji sequences and combining marks",
         repeatedTo("今天天气真好，我们一起去公园散步。👨‍👩‍👧‍👦🇨🇳🇯🇵❤️ cafe\u0301 "
                    "n\u0303\u0308 "
                    "한국어 A\u030C\u0327 春眠不觉晓。",
                    3000),
         240},
        {"an unbroken run", std::string(6000, 'w'), 280},
        {"an unbroken run with kerning pairs", repeatedTo("AVAWATaVoTy", 6000), 280},
        {"words around an unbroken run",
         repeatedTo(words, 300) + repeatedTo("AVAWATaVo", 3000) + " " + repeatedTo(words, 300),
         280},
    };
    const Font font = Font::systemFont(15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AttributedString text(c.text, {.font = font});
        const TextLayout measured(text, {.width = c.width});
        // This is the reference: one Pango layout of the whole text at the same width.
        const auto whole = pangoLineStarts(c.text, font, c.width);
        ASSERT_GT(whole.size(), 4u);
        EXPECT_EQ(lineStarts(measured), whole);

        // The fitted box is the measured size rounded up. The drawn layout must break as Pango
        // does at that fitted width.
        const double fitted = std::ceil(measured.size().width);
        const TextLayout drawn(text,
                               {.width = fitted, .height = std::ceil(measured.size().height)});
        EXPECT_EQ(lineStarts(drawn), pangoLineStarts(c.text, font, fitted));

        const int half = static_cast<int>(whole.size() / 2);
        const TextLayout kept(
            text,
            {.width = c.width, .numberOfLines = half, .lineBreakMode = LineBreakMode::WordWrap});
        // The kept layout, limited to half the reference lines, must start its lines exactly where
        // the first half of the reference does.
        EXPECT_EQ(lineStarts(kept), std::vector<std::size_t>(whole.begin(), whole.begin() + half));
    }
}

// A text is laid out once for its box; a box whose lines come out the same
// takes that layout, and only such a box does.
TEST(TextLayoutTest, ABoxWithTheSameLinesReusesTheLayout) {
    const std::string text = repeatedTo("The quick brown fox jumps over the lazy dog. ", 20000);
    int made = 0;
    auto previous =
        TextLayout::observePangoLayouts([&](std::string_view part) { made += part.size() > 100; });
    const Font font = Font::systemFont(15);
    const TextLayout measured = layout(text, font, 280);
    // A text of about 900 KB must go to Pango as exactly one large layout.
    ASSERT_EQ(made, 1);
    const Size fitted{std::ceil(measured.size().width), std::ceil(measured.size().height)};
    struct Case {
        const char* name;
        TextLayout::Options options;
        bool reused;
    };
    const Case cases[] = {
        {"the same box", {.width = 280}, true},
        {"the fitted box", {.width = fitted.width, .height = fitted.height}, true},
        {"a taller box", {.width = 280, .height = 1e6}, true},
        {"a box with room for every line", {.width = 280, .numberOfLines = 100000}, true},
        {"a narrower box", {.width = measured.size().width - 20}, false},
        {"a wider box", {.width = 300}, false},
        {"a box one line short", {.width = 280, .height = fitted.height - 20}, false},
        {"centred", {.width = fitted.width, .alignment = TextAlignment::Center}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made = 0;
        const TextLayout again(text, font, c.options);
        // Nothing made means the layout was reused, and then both TextLayouts must point at the
        // same implementation object.
        EXPECT_EQ(made == 0, c.reused);
        if (c.reused) {
            EXPECT_EQ(&again.impl(), &measured.impl());
        }
        // A shared implementation still reports the options this TextLayout was asked for.
        EXPECT_EQ(again.options().width, c.options.width);
    }
    TextLayout::observePangoLayouts(previous);
}

// Kept layouts hold no more text than their bound, and the newest stays.
TEST(TextLayoutTest, KeptLayoutsStayWithinTheirBound) {
    auto& cache = internal::TextLayoutCache::forThisThread();
    const Font font = Font::systemFont(15);
    std::string text;
    for (int i = 0; i < 40; ++i) {
        // The numeric prefix makes each text distinct, so none is reused. After each layout the
        // cache's byte total must stay within kMaxBytes.
        text = std::to_string(i) + std::string(30000, 'w');
        layout(text, font, 0);
        EXPECT_LE(cache.bytes(), internal::TextLayoutCache::kMaxBytes);
    }
    int made = 0;
    auto previous = TextLayout::observePangoLayouts([&](std::string_view) { ++made; });
    // The newest text, laid out again, must come from the cache without a new Pango layout.
    layout(text, font, 0);
    EXPECT_EQ(made, 0);
    TextLayout::observePangoLayouts(previous);
}
