#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Measures and deletes the cached media: the files directly inside the
// clearable directories plus the image downloader's disk cache, sparing the
// files of unsent stories. Work runs on the global queue; flags change on the
// main thread and callbacks run on the main queue. A request that arrives
// while the same kind of work runs on this cleaner is dropped, its callback
// never called. The cleaner lives until its queued work is done.
class ZVCacheClear : public std::enable_shared_from_this<ZVCacheClear> {
  public:
    static std::shared_ptr<ZVCacheClear> create() { return std::make_shared<ZVCacheClear>(); }
    virtual ~ZVCacheClear() = default;

    void caclulateCacheSize(std::function<void(std::uint64_t bytes)> callback);
    // Deletes, calculating first when this cleaner has not calculated yet.
    void clear(std::function<void()> callback);
    void clearCache(std::function<void()> callback);
    // Paths never counted or deleted: the local files of unsent stories.
    virtual std::vector<std::string> getFilterList() const;
    // Empties the image downloader's memory cache at once.
    static void clearMemoryCache();

    bool hasCalc() const { return hasCalc_; }
    bool isCalcing() const { return isCalcing_; }
    bool isDeleting() const { return isDeleting_; }
    // The files found by the last calculation (still listed after deleting).
    std::vector<std::string> fileArray() const;

  private:
    // Runs the cleaner's background steps one after another, in call order,
    // so a calculation and a deletion never touch fileArray at the same time.
    void enqueue(std::function<void()> step);
    void drainSteps();

    mutable std::mutex mutex_;
    std::vector<std::string> fileArray_;
    std::deque<std::function<void()>> steps_;
    bool stepRunning_ = false;
    bool hasCalc_ = false;
    bool isCalcing_ = false;
    bool isDeleting_ = false;
};
