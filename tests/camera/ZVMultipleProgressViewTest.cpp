/*
 * Checks the segmented recording bar's model and drawing on a 100-by-8 bar through a table of
 * cases. Each case sets the colour list, runs a sequence of add, set, stop, select and delete
 * calls, and then compares the stored segment end fractions, the current index, the selection flag
 * and the blocks the bar lays out. Blocks are compared as x, width and colour, so the expected
 * geometry reads in points. A fraction f ends at f × 100, and every block after the first starts 2
 * points after the previous end.
 */
#include "camera/ZVMultipleProgressView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const gfx::Color kRed = gfx::Color::fromRGB(0xff0000);
const gfx::Color kGreen = gfx::Color::fromRGB(0x00ff00);
const gfx::Color kBlue = gfx::Color::fromRGB(0x0000ff);
const gfx::Color kMarked = gfx::Color::fromRGB(0xaba42b);

// A block as drawn on a 100-point bar: x, width and its colour.
struct Drawn {
    // Positions are in points of the 100-wide bar that every case uses.
    double x, width;
    gfx::Color color;
    // A tolerance of a thousandth of a point absorbs float rounding from fractions such as 0.315;
    // colours compare on red, green and blue only.
    bool operator==(const Drawn& o) const {
        return std::abs(x - o.x) < 1e-3 && std::abs(width - o.width) < 1e-3 &&
               color.r == o.color.r && color.g == o.color.g && color.b == o.color.b;
    }
};
// Lets gtest print the blocks when two vectors differ.
std::ostream& operator<<(std::ostream& os, const Drawn& d) {
    return os << "{" << d.x << ", " << d.width << ", #" << d.color.r << "," << d.color.g << ","
              << d.color.b << "}";
}

// Finished segments ending at the given fractions.
void finished(ZVMultipleProgressView& bar, std::initializer_list<float> ends) {
    // Each end is set and then stopped at the same value, which leaves a finished segment with
    // nothing live.
    for (float end : ends) {
        bar.addProgress();
        bar.setProgress(end);
        bar.stopProgress(end);
    }
}

TEST(MultipleProgressViewTest, SegmentsSelectionDeletionAndDrawing) {
    struct Case {
        const char* name;
        std::vector<gfx::Color> colors;
        std::function<void(ZVMultipleProgressView&)> steps;
        std::vector<float> ends;
        // Index of the last segment, counting a live one, or -1 when there is none.
        long long currentIndex;
        bool selected;
        std::vector<Drawn> drawn;
    };
    const std::vector<gfx::Color> rgb{kRed, kGreen, kBlue};
    const Case cases[] = {
        {"no colours: only the track",
         {},
         [](auto& b) {
             finished(b, {0.2f, 0.5f});
         },
         {0.2f, 0.5f},
         1,
         false,
         {}},
        {"colours in turn",
         rgb,
         [](auto& b) {
             // Worked example: ends 0.1 and 0.2 give the second block x = 10 + 2 = 12 and width 20
             // − 12 = 8; the colours repeat every three blocks.
             finished(b, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
         },
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f},
         4,
         false,
         {{0, 10, kRed}, {12, 8, kGreen}, {22, 8, kBlue}, {32, 8, kRed}, {42, 8, kGreen}}},
        {"a block of 2 points or less keeps only the gap",
         rgb,
         [](auto& b) {
             // The second block would start at 30 + 2 = 32 but ends at 31.5, so its width is held
             // at 0 rather than going negative.
             finished(b, {0.3f, 0.315f});
         },
         {0.3f, 0.315f},
         1,
         false,
         {{0, 30, kRed}, {32, 0, kGreen}}},
        {"before any segment: no live block",
         rgb,
         [](auto& b) { b.setProgress(0.4f); },
         {},
         -1,
         false,
         {}},
        {"the first live block starts at 0 without a gap",
         rgb,
         [](auto& b) {
             b.addProgress();
             b.setProgress(0.25f);
         },
         {},
         0,
         false,
         {{0, 25, kRed}}},
        {"a live block after finished ones, never in the mark colour",
         rgb,
         [](auto& b) {
             finished(b, {0.2f});
             // Adding a segment after this selection leaves the flag false and draws the new live
             // block in its cycle colour, green.
             b.setSelectLastProgressWithColor(kMarked);
             b.addProgress();
             b.setProgress(0.5f);
         },
         {0.2f},
         1,
         false,
         {{0, 20, kRed}, {22, 28, kGreen}}},
        {"selecting with nothing finished changes nothing",
         rgb,
         [](auto& b) { b.setSelectLastProgressWithColor(kMarked); },
         {},
         -1,
         false,
         {}},
        {"the selected last block takes the mark colour",
         rgb,
         [](auto& b) {
             finished(b, {0.2f, 0.5f});
             b.setSelectLastProgressWithColor(kMarked);
         },
         {0.2f, 0.5f},
         1,
         true,
         {{0, 20, kRed}, {22, 28, kMarked}}},
        {"deleting the last block clears the selection",
         rgb,
         [](auto& b) {
             finished(b, {0.2f, 0.5f});
             b.setSelectLastProgressWithColor(kMarked);
             // Deleting the selected last segment drops its end and the flag, and the index falls
             // from 1 to 0.
             b.deleteLastProgress();
         },
         {0.2f},
         0,
         false,
         {{0, 20, kRed}}},
        {"deleting with nothing finished keeps the index",
         rgb,
         [](auto& b) { b.deleteLastProgress(); },
         {},
         -1,
         false,
         {}},
        {"removing a middle segment closes the hole",
         rgb,
         [](auto& b) {
             finished(b, {0.2f, 0.5f, 0.7f});
             // The removed segment's length, 0.5 − 0.2 = 0.3, is taken off every later end, so 0.7
             // becomes 0.4.
             b.deleteProgressForIndex(1);
         },
         {0.2f, 0.4f},
         1,
         false,
         {{0, 20, kRed}, {22, 18, kGreen}}},
        {"removing the first segment moves the rest to 0",
         rgb,
         [](auto& b) {
             finished(b, {0.2f, 0.5f, 0.7f});
             b.setSelectLastProgressWithColor(kMarked);
             // Removing the 0.2-long first segment shifts 0.5 and 0.7 to 0.3 and 0.5; the
             // selection is cleared, and colours are given again by the new positions.
             b.deleteProgressForIndex(0);
         },
         {0.3f, 0.5f},
         1,
         false,
         {{0, 30, kRed}, {32, 18, kGreen}}},
        {"removing the last index is a last deletion",
         rgb,
         [](auto& b) {
             finished(b, {0.2f, 0.5f});
             // Gives the same result as deleting the last segment.
             b.deleteProgressForIndex(1);
         },
         {0.2f},
         0,
         false,
         {{0, 20, kRed}}},
        {"removing while a segment is live keeps it live",
         rgb,
         [](auto& b) {
             finished(b, {0.2f, 0.5f});
             b.addProgress();
             b.setProgress(0.6f);
             // The finished ends become 0.3 while the live segment stays at index 1; the next
             // progress of 0.4 is then drawn from 30 + 2 = 32 with width 8.
             b.deleteProgressForIndex(0);
             b.setProgress(0.4f);
         },
         {0.3f},
         1,
         false,
         {{0, 30, kRed}, {32, 8, kGreen}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bar for each case, so no state carries over between cases.
        ZVMultipleProgressView bar({0, 0, 100, 8});
        // innerColorArray gives a reference that is assigned in place; an empty list draws no
        // blocks.
        bar.innerColorArray() = c.colors;
        c.steps(bar);
        ASSERT_EQ(bar.progressArray().size(), c.ends.size());
        for (std::size_t i = 0; i < c.ends.size(); ++i)
            EXPECT_NEAR(bar.progressArray()[i], c.ends[i], 1e-6);
        EXPECT_EQ(bar.getCurrentProgressIndex(), c.currentIndex);
        EXPECT_EQ(bar.isLastProgressSelected(), c.selected);
        std::vector<Drawn> drawn;
        // blocks lays out for the given width and height, and every block fills the full 8-point
        // height.
        for (const auto& block : bar.blocks(100, 8)) {
            EXPECT_EQ(block.rect.size.height, 8);
            drawn.push_back({block.rect.origin.x, block.rect.size.width, block.color});
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

}  // namespace
