/*
 * Tests gfx::Font. Face names map to an installed family list with a parsed weight and italic
 * flag, and unknown names give no font. Metrics scale with point size, with the ascender positive
 * and the descender negative. Weights change measured width, and metrics computed on several
 * threads at once match the main thread's.
 */
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

using namespace gfx;

TEST(FontTest, NamedFacesMapToInstalledFamilies) {
    // A face name, the family expected first in installedFamilies, and the weight and italic flag
    // parsed from the name.
    struct Case {
        std::string name;
        std::string primary;  // first installed family
        FontWeight weight;
        bool italic;
    };
    for (const Case& c :
         {Case{"HelveticaNeue-Light", "DejaVu Sans", FontWeight::Light, false},
          Case{"HelveticaNeue", "DejaVu Sans", FontWeight::Regular, false},
          Case{"HelveticaNeue-Bold", "DejaVu Sans", FontWeight::Bold, false},
          Case{"Helvetica Bold", "DejaVu Sans", FontWeight::Bold, false},
          Case{"HelveticaNeue-MediumItalic", "DejaVu Sans", FontWeight::Medium, true},
          Case{"PingFangSC-Regular", "Noto Sans CJK SC", FontWeight::Regular, false},
          Case{"PingFangSC-Semibold", "Noto Sans CJK SC", FontWeight::Semibold, false},
          Case{"Courier", "DejaVu Sans Mono", FontWeight::Regular, false}}) {
        SCOPED_TRACE(c.name);
        auto font = Font::withName(c.name, 15);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->fontName(), c.name);
        // Only the first family is checked, by comparing the list up to the expected name's
        // length.
        EXPECT_EQ(font->installedFamilies().substr(0, c.primary.size()), c.primary);
        EXPECT_EQ(font->weight(), c.weight);
        EXPECT_EQ(font->isItalic(), c.italic);
        EXPECT_EQ(font->pointSize(), 15);
    }
    // An empty name, a known weight with an unknown family and an unmapped family all give no
    // font.
    for (const std::string unknown : {"", "NoSuchFace-Bold", "Zapfino"})
        EXPECT_FALSE(Font::withName(unknown, 15)) << unknown;
}

TEST(FontTest, MetricsScaleWithSizeAndKeepTheirSigns) {
    Font small = Font::systemFont(10), large = Font::systemFont(20);
    EXPECT_GT(small.ascender(), 0);
    EXPECT_LT(small.descender(), 0);
    // The descender is negative, so subtracting it adds the depth below the baseline to the line
    // height.
    EXPECT_NEAR(small.lineHeight(), small.ascender() - small.descender() + small.leading(), 1e-9);
    EXPECT_NEAR(large.lineHeight(), 2 * small.lineHeight(), 0.05);
    // A default Font is 17 points.
    EXPECT_NEAR(Font().pointSize(), 17, 0);
    EXPECT_EQ(small.withSize(20), large);
    // A line of Latin text is as tall as the font's line.
    EXPECT_NEAR(TextLayout::measure("Hxg", large).height, large.lineHeight(), 1e-6);
}

TEST(FontTest, WeightsChangeTheFace) {
    double regular = TextLayout::measure("Weight", Font::systemFont(20)).width;
    double bold = TextLayout::measure("Weight", Font::boldSystemFont(20)).width;
    double light = TextLayout::measure("Weight", *Font::withName("HelveticaNeue-Light", 20)).width;
    EXPECT_GT(bold, regular);
    // Light is only required to differ from regular, not to be narrower.
    EXPECT_NE(light, regular);
}

TEST(FontTest, MeasuredOnSeveralThreadsAtOnceGivesTheMainThreadsAnswer) {
    // A size no other test uses, so the threads race to compute the metrics first.
    const std::vector<Font> fonts = {Font::systemFont(23.5), Font::boldSystemFont(23.5),
                                     *Font::withName("PingFangSC-Regular", 23.5)};
    auto measureAll = [&] {
        std::vector<double> values;
        for (const Font& f : fonts) {
            values.push_back(f.lineHeight());
            values.push_back(f.descender());
            values.push_back(TextLayout::measure("Hxg 中文", f).width);
        }
        return values;
    };
    constexpr int kThreads = 4;
    // Every thread waits at the latch until all four arrive, so they start measuring together.
    std::latch start(kThreads);
    std::vector<std::vector<double>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = measureAll();
        });
    for (auto& thread : threads) thread.join();
    const std::vector<double> onMain = measureAll();
    // The doubles are compared exactly, so each thread must get the very same values as the main
    // thread.
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], onMain) << "thread " << t;
}
