/*
 * Draws a segmented recording bar in which each finished segment is stored as the fraction (0…1)
 * of the width where it ends. blocks() turns those right ends, plus the live progress, into
 * coloured rectangles that drawRect fills over the background. Callers open a segment with
 * addProgress, move its end with setProgress and close it with stopProgress. Any change to the
 * segments drops the selection colour of the last block.
 */
#include "camera/ZVMultipleProgressView.h"

#include <algorithm>

#include "platform/graphics/Context.h"

ZVMultipleProgressView::ZVMultipleProgressView(const gfx::Rect& frame) : ui::View(frame) {}

void ZVMultipleProgressView::setProgress(float progress) {
    progress_ = progress;
    setNeedsDisplay();
}

void ZVMultipleProgressView::addProgress() {
    // Makes currentIndex_ equal the finished count, which is the condition blocks() uses to draw
    // the live block.
    ++currentIndex_;
    lastProgressColor_.reset();
}

void ZVMultipleProgressView::stopProgress(float progress) {
    // currentIndex_ stays as it is, so the finished count now exceeds it by one and the live block
    // is no longer drawn.
    progressArray_.push_back(progress);
}

void ZVMultipleProgressView::clearProgress() {
    progressArray_.clear();
    setNeedsDisplay();
}

void ZVMultipleProgressView::setSelectLastProgressWithColor(gfx::Color color) {
    if (progressArray_.empty()) return;
    lastProgressColor_ = color;
    setNeedsDisplay();
}

void ZVMultipleProgressView::deleteLastProgress() {
    if (progressArray_.empty()) return;
    progressArray_.pop_back();
    --currentIndex_;
    lastProgressColor_.reset();
    setNeedsDisplay();
}

void ZVMultipleProgressView::deleteProgressForIndex(long long index) {
    const auto count = static_cast<long long>(progressArray_.size());
    if (index < 0 || index >= count) return;
    // The last segment has nothing after it to shift, so a plain pop does the whole job.
    if (index == count - 1) {
        deleteLastProgress();
        return;
    }
    // Length of the removed segment. With ends {0.2, 0.5, 0.9} and index 1 it is 0.3, the later
    // end becomes 0.6, and the erase leaves {0.2, 0.6}.
    const float length =
        index == 0 ? progressArray_[0] : progressArray_[index] - progressArray_[index - 1];
    for (long long i = index + 1; i < count; ++i) progressArray_[i] -= length;
    progressArray_.erase(progressArray_.begin() + index);
    --currentIndex_;
    lastProgressColor_.reset();
    setNeedsDisplay();
}

float ZVMultipleProgressView::getLastProgressEnd() const {
    return progressArray_.empty() ? 0.0f : progressArray_.back();
}

std::vector<ZVMultipleProgressView::Block> ZVMultipleProgressView::blocks(double width,
                                                                          double height) const {
    std::vector<Block> out;
    if (innerColorArray_.empty()) return out;
    const auto colours = innerColorArray_.size();
    // A block after the first starts one gap after its predecessor's end.
    auto span = [&](float start, float end) {
        // The first block starts at the left edge with no gap. Width 300 and end 0.2 give x 0 and
        // width 60.
        if (start <= 0) return gfx::Rect{0, 0, width * end, height};
        // Later blocks start one gap in. Start 0.2, end 0.5 and width 300 give x 62 and width 88,
        // and max keeps a block narrower than the gap at width zero.
        return gfx::Rect{width * start + kGap, 0, std::max(0.0, width * (end - start) - kGap),
                         height};
    };
    const auto finished = progressArray_.size();
    for (std::size_t i = 0; i < finished; ++i) {
        const float start = i == 0 ? 0.0f : progressArray_[i - 1];
        const gfx::Rect rect = span(start, progressArray_[i]);
        // Only the newest finished block takes the selection colour; the others cycle through
        // innerColorArray_ by index.
        const bool selected = lastProgressColor_ && i + 1 == finished;
        out.push_back({rect, selected ? *lastProgressColor_ : innerColorArray_[i % colours]});
    }
    // The live block exists only while a segment is open, and it takes the next colour slot after
    // the finished ones.
    if (currentIndex_ == static_cast<long long>(finished)) {
        out.push_back({span(getLastProgressEnd(), progress_),
                       innerColorArray_[static_cast<std::size_t>(currentIndex_) % colours]});
    }
    return out;
}

void ZVMultipleProgressView::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    context.save();
    context.setShouldAntialias(true);
    context.setFillColor(bgColor_);
    context.fillRect(rect);
    for (const Block& block : blocks(rect.size.width, rect.size.height)) {
        context.setFillColor(block.color);
        // Only each block's x and width are used; every block spans the full height of rect and is
        // offset by rect's origin.
        context.fillRect({rect.origin.x + block.rect.origin.x, rect.origin.y, block.rect.size.width,
                          rect.size.height});
    }
    context.restore();
}
