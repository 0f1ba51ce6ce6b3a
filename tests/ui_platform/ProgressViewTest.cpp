/*
 * Checks how ProgressView cuts the progress it is given and the colours and height each style
 * uses.
 */
#include "platform/ui/ProgressView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/TestEnvironment.h"

using ui::ProgressView;

namespace {

class ProgressViewTest : public zvtest::PlatformTest {};

TEST_F(ProgressViewTest, ProgressIsCutToTheBarAndNaNShowsEmpty) {
    ProgressView bar(gfx::Rect{0, 0, 200, 2});
    struct Case {
        double given, shown;
    };
    // Values are cut to 0 to 1; NaN shows as empty and infinity as full.
    const Case cases[] = {{0.25, 0.25},
                          {1.5, 1},
                          {-1, 0},
                          {std::nan(""), 0},
                          {std::numeric_limits<double>::infinity(), 1}};
    for (const auto& c : cases) {
        bar.setProgress(c.given);
        EXPECT_DOUBLE_EQ(bar.progress(), c.shown) << c.given;
        // The filled part scales with the 200-wide bar: 0.25 gives 50.
        EXPECT_DOUBLE_EQ(bar.progressRect().width(), 200 * c.shown);
    }
}

TEST_F(ProgressViewTest, BarStyleHasAClearTrack) {
    ProgressView plain;
    ProgressView bar(ProgressView::Style::Bar);
    // The default style has a visible track; the Bar style's track is clear.
    EXPECT_FALSE(plain.trackTintColor().isClear());
    EXPECT_TRUE(bar.trackTintColor().isClear());
    // With no tint set, progress uses the view's tint.
    EXPECT_EQ(plain.progressTintColor(), plain.tintColor());
    // The height stays kHeight even when the size offered has height 0.
    EXPECT_DOUBLE_EQ(plain.sizeThatFits({150, 0}).height, ProgressView::kHeight);
}

}  // namespace
