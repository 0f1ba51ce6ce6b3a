/*
 * Keeps one delivery's per-file fractions, completions and errors behind a single lock, so upload
 * callbacks on several threads can share it. record stores a fraction and returns the mean when
 * throttling allows; finish counts completions and keeps failures for firstError.
 */
#include "story/StoryDeliveryProgress.h"

StoryDeliveryProgress::StoryDeliveryProgress(const std::vector<std::string>& keys)
    : total_(keys.size()) {
    // Every key starts at 0, so the mean includes files that have not reported yet. Duplicate keys
    // share one entry, while total_ still counts each one.
    for (const auto& key : keys) fractions_[key] = 0;
}

std::optional<float> StoryDeliveryProgress::record(const std::string& key, float fraction,
                                                   unsigned long long nowMs) {
    std::vector<float> values;
    {
        std::lock_guard guard(lock_);
        fractions_[key] = fraction;
        // The subtraction is unsigned. For example, with the last report at 1000, a call at 1008
        // gives 8 ≤ 10 and reports nothing, while a call at 1011 reports.
        if (nowMs - lastReport_ <= kReportIntervalMs) return std::nullopt;
        lastReport_ = nowMs;
        // Fractions are copied out so the averaging runs after the lock is released. With
        // fractions 0.5 and 1, the mean is 0.75.
        for (const auto& [k, v] : fractions_) values.push_back(v);
    }
    float sum = 0;
    for (float v : values) sum += v;
    return values.empty() ? 0.0f : sum / static_cast<float>(values.size());
}

bool StoryDeliveryProgress::finish(const std::string& key, std::optional<foundation::Error> error) {
    std::lock_guard guard(lock_);
    ++finished_;
    // A failed file keeps its last reported fraction instead of counting as fully done.
    if (error)
        errors_.push_back(std::move(*error));
    else
        fractions_[key] = 1;
    // True when finished_ reaches total_; any later call goes past total_ and returns false.
    return finished_ == total_;
}

std::optional<foundation::Error> StoryDeliveryProgress::firstError() const {
    std::lock_guard guard(lock_);
    if (errors_.empty()) return std::nullopt;
    return errors_.front();
}
