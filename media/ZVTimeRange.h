#pragma once

#include <cstdint>

// A span [start, end): milliseconds for speech, bytes for parts of a file.
class ZVTimeRange {
  public:
    ZVTimeRange() = default;
    ZVTimeRange(std::uint64_t start, std::uint64_t end) : start_(start), end_(end) {}

    std::uint64_t start() const { return start_; }
    void setStart(std::uint64_t start) { start_ = start; }
    std::uint64_t end() const { return end_; }
    void setEnd(std::uint64_t end) { end_ = end; }
    std::uint64_t getLength() const { return end_ - start_; }

    bool operator==(const ZVTimeRange&) const = default;

  private:
    std::uint64_t start_ = 0;
    std::uint64_t end_ = 0;
};
