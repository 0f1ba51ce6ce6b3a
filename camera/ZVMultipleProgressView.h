#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

// The record screen's segmented bar: one block per finished segment, 2 points
// apart, plus the live block of the segment being recorded. Positions are
// fractions (0…1) of the width; the owner turns seconds into them. The last
// finished block can be selected (recoloured) before it is deleted.
// Invariant: `currentIndex` is the finished count - 1 while idle and the
// finished count while a segment is live. Main thread only.
class ZVMultipleProgressView : public ui::View {
  public:
    static constexpr double kGap = 2;

    explicit ZVMultipleProgressView(const gfx::Rect& frame = {});

    float progress() const { return progress_; }
    // The live end; redraws.
    void setProgress(float progress);
    const gfx::Color& bgColor() const { return bgColor_; }
    void setBgColor(gfx::Color color) { bgColor_ = color; }
    // Block i takes entry i modulo the count.
    std::vector<gfx::Color>& innerColorArray() { return innerColorArray_; }
    long long currentIndex() const { return currentIndex_; }
    // Right ends of the finished segments, ascending.
    const std::vector<float>& progressArray() const { return progressArray_; }
    const std::optional<gfx::Color>& lastProgressColor() const { return lastProgressColor_; }

    // A segment starts (clears the selection).
    void addProgress();
    // The live segment ends at the fraction.
    void stopProgress(float progress);
    long long getCurrentProgressIndex() const { return currentIndex_; }
    void clearProgress();
    // Nothing without a finished segment.
    void setSelectLastProgressWithColor(gfx::Color color);
    bool isLastProgressSelected() const { return lastProgressColor_.has_value(); }
    void deleteLastProgress();
    // Removes finished segment `index` and moves the later ones left to close the hole.
    void deleteProgressForIndex(long long index);
    float getLastProgressEnd() const;

    // What drawRect fills over the track, in order, for a bar of `width` and `height`.
    struct Block {
        gfx::Rect rect;
        gfx::Color color;
    };
    std::vector<Block> blocks(double width, double height) const;

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    float progress_ = 0;
    gfx::Color bgColor_ = gfx::Color::clear();
    std::vector<gfx::Color> innerColorArray_;
    long long currentIndex_ = -1;
    std::vector<float> progressArray_;
    std::optional<gfx::Color> lastProgressColor_;
};
