#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

// The bookkeeping of one story delivery across its uploads, whose callbacks
// arrive on several threads at once: the fraction done per file, completions
// and their errors, and the throttling of progress reports.
class StoryDeliveryProgress {
  public:
    // Reports at most this often, however fast the uploads report.
    static constexpr unsigned long long kReportIntervalMs = 10;

    explicit StoryDeliveryProgress(const std::vector<std::string>& keys);

    // Notes a file's fraction; the mean over all files when a report is due
    // at nowMs (more than the interval after the last one).
    std::optional<float> record(const std::string& key, float fraction, unsigned long long nowMs);
    // Notes a finished upload; true once, for the completion that finishes
    // the last file.
    bool finish(const std::string& key, std::optional<foundation::Error> error);
    // The first failure to complete.
    std::optional<foundation::Error> firstError() const;
    std::size_t total() const { return total_; }

  private:
    mutable std::recursive_mutex lock_;
    std::map<std::string, float> fractions_;
    const std::size_t total_;
    std::size_t finished_ = 0;
    std::vector<foundation::Error> errors_;
    unsigned long long lastReport_ = 0;
};
