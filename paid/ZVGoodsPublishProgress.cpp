/*
 * Throttles upload progress reports that arrive from several threads, so that at most one per
 * interval is broadcast. Each class guards its own state with its own mutex. A report passes only
 * when now is at least kZVGoodsProgressInterval past the last report that passed.
 */
#include "paid/ZVGoodsPublishProgress.h"

bool ZVPhotoPublishProgress::report(float value, std::uint64_t now) {
    std::lock_guard lock(mutex_);
    // Unsigned: a clock that went back lets the report through.
    if (now - lastReport_ < kZVGoodsProgressInterval) return false;
    lastReport_ = now;
    // highest_ only rises, so a lower value from a passing report never moves the photo backwards.
    if (value > highest_) highest_ = value;
    return true;
}

float ZVPhotoPublishProgress::highest() const {
    std::lock_guard lock(mutex_);
    return highest_;
}

void ZVAlbumPublishProgress::addPath(const std::string& path) {
    std::lock_guard lock(mutex_);
    progress_[path] = 0.f;
}

std::optional<float> ZVAlbumPublishProgress::report(const std::string& path, float value,
                                                    std::uint64_t now) {
    std::lock_guard lock(mutex_);
    // Stored before the throttle check, so a throttled value still counts in the next mean.
    progress_[path] = value;
    if (now - lastReport_ < kZVGoodsProgressInterval) return std::nullopt;
    lastReport_ = now;
    float sum = 0;
    for (const auto& [_, v] : progress_) sum += v;
    // The map holds at least this path, so the size is never zero; for example, values 0.5, 1 and
    // 0 give 1.5 / 3 = 0.5.
    return sum / static_cast<float>(progress_.size());
}
