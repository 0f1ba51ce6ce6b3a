#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"

namespace kits {

// Where a loaded image came from.
enum class ImageCacheType {
    None = 0,  // downloaded (or read from a file URL)
    Disk = 1,
    Memory = 2,
};

// Decoded images in memory (least recently used go first past a cost limit)
// over their encoded bytes on disk, under $ZORVEL_HOME/Library/Caches. Keys
// are URLs. Disk work runs on the cache's own serial queue, in order.
class ImageCache {
  public:
    static ImageCache& sharedImageCache();

    explicit ImageCache(std::string name = "default");
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The directory of this cache in the current app home.
    std::filesystem::path diskCachePath() const;
    std::filesystem::path cachePathForKey(const std::string& key) const;

    gfx::ImagePtr imageFromMemoryCache(const std::string& key) const;
    // Keeps the image in memory and, when bytes are given, writes them to disk.
    void storeImage(gfx::ImagePtr image, std::string bytes, const std::string& key);
    // Reads and decodes the key's file on the disk queue, keeps the image in
    // memory, and calls done there (none when absent or undecodable).
    void queryDiskCache(const std::string& key, std::function<void(gfx::ImagePtr)> done);

    // Bytes of the files on disk, once the writes queued so far are done.
    std::uint64_t diskSize();
    // Removes every file; completion on the main queue.
    void clearDisk(std::function<void()> completion = nullptr);
    void clearMemory();
    void removeImage(const std::string& key);

    // Memory limit in bytes of decoded pixels.
    void setMaxMemoryCost(std::size_t bytes);
    std::size_t memoryCost() const;

  private:
    struct Entry {
        gfx::ImagePtr image;
        std::size_t cost;
        std::list<std::string>::iterator order;
    };
    void storeInMemory(gfx::ImagePtr image, const std::string& key);
    void eraseLocked(const std::string& key);
    void trimLocked();

    const std::string name_;
    mutable std::mutex mutex_;
    mutable std::list<std::string> recent_;  // most recent first
    std::unordered_map<std::string, Entry> memory_;
    std::size_t cost_ = 0;
    std::size_t maxCost_ = 100u << 20;
    // Declared last: destroyed first, finishing queued writes.
    foundation::DispatchQueue io_;
};

}  // namespace kits
