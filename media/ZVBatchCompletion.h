#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Error.h"

// The completions of a batch of jobs, from any threads: after the last one,
// failure(the first error that arrived) or success(), exactly once.
class ZVBatchCompletion {
  public:
    static std::shared_ptr<ZVBatchCompletion> make(
        std::size_t total, std::function<void()> success,
        std::function<void(const foundation::Error&)> failure) {
        return std::make_shared<ZVBatchCompletion>(total, std::move(success), std::move(failure));
    }

    ZVBatchCompletion(std::size_t total, std::function<void()> success,
                      std::function<void(const foundation::Error&)> failure)
        : total_(total), success_(std::move(success)), failure_(std::move(failure)) {}

    // One job ended; error is none for a success.
    void complete(const foundation::Error* error) {
        std::optional<foundation::Error> first;
        {
            std::lock_guard lock(mutex_);
            if (error && !firstError_) firstError_ = *error;
            if (++completed_ != total_) return;
            first = firstError_;
        }
        if (first) {
            if (failure_) failure_(*first);
        } else if (success_) {
            success_();
        }
    }

  private:
    std::mutex mutex_;
    const std::size_t total_;
    std::size_t completed_ = 0;
    std::optional<foundation::Error> firstError_;
    std::function<void()> success_;
    std::function<void(const foundation::Error&)> failure_;
};
