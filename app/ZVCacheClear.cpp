/*
 * Measures and deletes cached files as steps on one serial chain over the global queue. enqueue
 * appends a step and starts a drain only when none is running, and drainSteps runs the steps in
 * order. The calculation step fills fileArray_ and the deletion step reads it, so clear calculates
 * first when nothing has been calculated yet. isCalcing_ and isDeleting_ drop repeat requests and
 * are reset on the main queue.
 */
#include "app/ZVCacheClear.h"

#include <algorithm>

#include "app/ZVDirectoryManager.h"
#include "media/ZorResourceManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/kits/imagecache/ImageCache.h"
#include "story/StoryManager.h"

using foundation::DispatchQueue;
using foundation::FileManager;

std::vector<std::string> ZVCacheClear::getFilterList() const {
    return StoryManager::sharedStoryManager().getLocalUndelieveredStoryResourcesPath();
}

void ZVCacheClear::clearMemoryCache() {
    kits::ImageCache::sharedImageCache().clearMemory();
}

std::vector<std::string> ZVCacheClear::fileArray() const {
    std::lock_guard guard(mutex_);
    return fileArray_;
}

void ZVCacheClear::enqueue(std::function<void()> step) {
    std::lock_guard guard(mutex_);
    steps_.push_back(std::move(step));
    // A drain that is already running will pick this step up, so steps never run side by side.
    if (stepRunning_) return;
    stepRunning_ = true;
    // The captured pointer keeps the cleaner alive until the queue is empty.
    DispatchQueue::global().async([self = shared_from_this()] { self->drainSteps(); });
}

void ZVCacheClear::drainSteps() {
    for (;;) {
        std::function<void()> step;
        {
            std::lock_guard guard(mutex_);
            if (steps_.empty()) {
                // Cleared under the same lock as the empty check, so a racing enqueue either lands
                // before this check and is drained, or sees the flag cleared and starts a new
                // drain.
                stepRunning_ = false;
                return;
            }
            step = std::move(steps_.front());
            steps_.pop_front();
        }
        // Runs without the lock, since a step calls fileArray(), which takes the same
        // non-recursive mutex.
        step();
    }
}

void ZVCacheClear::caclulateCacheSize(std::function<void(std::uint64_t)> callback) {
    if (isCalcing_) return;
    isCalcing_ = true;
    // The list is replaced when the walk is done, in step order, so a
    // deletion queued earlier still deletes what it was given.
    enqueue([self = shared_from_this(), callback = std::move(callback)] {
        const std::vector<std::string> spared = self->getFilterList();
        std::vector<std::string> files;
        std::uint64_t total = 0;
        for (const auto& dir :
             ZVDirectoryManager::sharedDirectoryManager().getDirectoryListCanClearNeedFilter()) {
            // One level only: what lies in subdirectories is not cache.
            for (const auto& name : FileManager::contentsOfDirectory(dir)) {
                const std::string path = dir + name;
                if (!FileManager::fileExists(path) || FileManager::isDirectory(path)) continue;
                if (std::find(spared.begin(), spared.end(), path) != spared.end()) continue;
                files.push_back(path);
                // A file whose size cannot be read counts as zero bytes but is still listed for
                // deletion.
                total += FileManager::fileSize(path).value_or(0);
            }
        }
        // The image cache's disk size is added to the total, but its files are not listed; the
        // deletion step clears them separately.
        total += kits::ImageCache::sharedImageCache().diskSize();
        {
            std::lock_guard guard(self->mutex_);
            self->fileArray_ = std::move(files);
        }
        DispatchQueue::main().async([self, callback, total] {
            self->isCalcing_ = false;
            self->hasCalc_ = true;
            if (callback) callback(total);
        });
    });
}

void ZVCacheClear::clear(std::function<void()> callback) {
    // hasCalc_ is also set by a deletion, so this may delete from the list of an earlier
    // calculation.
    if (hasCalc_) return clearCache(std::move(callback));
    std::weak_ptr<ZVCacheClear> weak = weak_from_this();
    caclulateCacheSize([weak, callback = std::move(callback)](std::uint64_t) {
        if (auto self = weak.lock()) self->clearCache(callback);
    });
}

void ZVCacheClear::clearCache(std::function<void()> callback) {
    if (isDeleting_) return;
    isDeleting_ = true;
    enqueue([self = shared_from_this(), callback = std::move(callback)] {
        for (const auto& path : self->fileArray()) FileManager::removeItem(path);
        ZorResourceManager::sharedInstance().checkCacheResource();
        // The flags reset only once the image cache reports its disk is cleared, so isDeleting_
        // also covers that asynchronous part.
        kits::ImageCache::sharedImageCache().clearDisk([self, callback] {
            DispatchQueue::main().async([self, callback] {
                self->isDeleting_ = false;
                self->hasCalc_ = true;
                if (callback) callback();
            });
        });
    });
}
