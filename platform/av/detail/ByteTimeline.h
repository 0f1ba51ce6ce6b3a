#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace av::detail {

// Which stretch of a progressively downloaded item can play from the bytes
// that have arrived, read from the container's sample index: up to the
// earliest start of any sample (sound or picture) not wholly received.
// Immutable once read; any thread.
class ByteTimeline {
  public:
    // None when the container keeps no index up front (then only the whole
    // download plays).
    static std::shared_ptr<ByteTimeline> read(const std::string& url);

    // Seconds from the item's start; infinity once every sample is in.
    double playableUntil(std::int64_t bytes) const;

    // (end byte of a sample, earliest start of it and every sample ending
    // later), by end byte.
    explicit ByteTimeline(std::vector<std::pair<std::int64_t, double>> ends)
        : ends_(std::move(ends)) {}

  private:
    std::vector<std::pair<std::int64_t, double>> ends_;
};

}  // namespace av::detail
