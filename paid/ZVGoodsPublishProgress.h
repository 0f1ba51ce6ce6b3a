#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// The progress rules of goods publishing. Reports arrive on upload threads;
// at most one in 101 ms is passed on for a broadcast. Times are whole
// milliseconds of the run loop's clock.
inline constexpr std::uint64_t kZVGoodsProgressInterval = 101;

// A single photo: the highest value reported so far.
class ZVPhotoPublishProgress {
  public:
    // Whether a broadcast is due; the value to send is highest() when it runs.
    bool report(float value, std::uint64_t now);
    float highest() const;

  private:
    mutable std::mutex mutex_;
    std::uint64_t lastReport_ = 0;
    float highest_ = 0;
};

// A photo set: the mean over every photo being uploaded, those not reporting
// yet counting 0.
class ZVAlbumPublishProgress {
  public:
    void addPath(const std::string& path);
    // Every report is kept; the mean to broadcast when one is due.
    std::optional<float> report(const std::string& path, float value, std::uint64_t now);

  private:
    std::mutex mutex_;
    std::map<std::string, float> progress_;
    std::uint64_t lastReport_ = 0;
};
