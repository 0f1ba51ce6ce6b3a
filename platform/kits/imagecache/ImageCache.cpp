/*
 * Caches decoded images in memory, in least-recently-used order under a cost limit, and keeps
 * their encoded bytes on disk as one file per key in a folder named after the cache. The memory
 * map, recency list and total cost are guarded by one mutex. Disk reads, writes, removals and size
 * queries all go through the io_ queue. A disk hit is decoded and put back into memory before its
 * callback runs.
 */
#include "platform/kits/imagecache/ImageCache.h"

#include <cctype>

#include "platform/crypto/Digest.h"
#include "platform/foundation/FileManager.h"

namespace kits {

using foundation::FileManager;

namespace {

// The URL path's extension, when it looks like one (".jpg"), kept so the files
// say what they are.
std::string extensionOf(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    // The extension includes its dot, so 2 to 6 characters means 1 to 5 letters or digits.
    if (ext.size() < 2 || ext.size() > 6) return {};
    for (std::size_t i = 1; i < ext.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(ext[i]))) return {};
    return ext;
}

std::size_t costOf(const gfx::Image& image) {
    // Each pixel is costed at 4 bytes, plus 1 so that even an empty image counts; for example,
    // 100x50 costs 20001.
    std::size_t pixels = static_cast<std::size_t>(image.pixelWidth()) *
                         static_cast<std::size_t>(image.pixelHeight());
    return pixels * 4 + 1;
}

}  // namespace

ImageCache& ImageCache::sharedImageCache() {
    static auto* cache = new ImageCache();  // queued writes may outlive static destruction
    return *cache;
}

ImageCache::ImageCache(std::string name)
    : name_(std::move(name)), io_("com.zorvel.imagecache.io." + name_) {}

ImageCache::~ImageCache() = default;

std::filesystem::path ImageCache::diskCachePath() const {
    return FileManager::cachesDirectory() / ("com.zorvel.ImageCache." + name_);
}

std::filesystem::path ImageCache::cachePathForKey(const std::string& key) const {
    // The same key always maps to the same file: its md5 plus any extension kept from the key.
    return diskCachePath() / (crypto::md5Hex(key) + extensionOf(key));
}

gfx::ImagePtr ImageCache::imageFromMemoryCache(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = memory_.find(key);
    if (it == memory_.end()) return nullptr;
    // A hit moves the key to the front, making it newest; splice keeps the stored iterator valid.
    recent_.splice(recent_.begin(), recent_, it->second.order);
    return it->second.image;
}

// The caller holds mutex_; a key that is not cached is left alone.
void ImageCache::eraseLocked(const std::string& key) {
    auto it = memory_.find(key);
    if (it == memory_.end()) return;
    cost_ -= it->second.cost;
    recent_.erase(it->second.order);
    memory_.erase(it);
}

void ImageCache::trimLocked() {
    // The newest stays even when it alone is over the limit.
    while (cost_ > maxCost_ && recent_.size() > 1) {
        // The key is copied because eraseLocked frees the list node that a reference would point
        // into.
        std::string victim = recent_.back();
        eraseLocked(victim);
    }
}

void ImageCache::storeInMemory(gfx::ImagePtr image, const std::string& key) {
    if (!image) return;
    std::lock_guard lock(mutex_);
    // An existing entry is dropped first, so a key's cost and list node are never counted twice.
    eraseLocked(key);
    std::size_t cost = costOf(*image);
    recent_.push_front(key);
    // order keeps the front node's iterator, which eraseLocked uses to unlink the node in constant
    // time.
    memory_[key] = {std::move(image), cost, recent_.begin()};
    cost_ += cost;
    trimLocked();
}

void ImageCache::storeImage(gfx::ImagePtr image, std::string bytes, const std::string& key) {
    storeInMemory(std::move(image), key);
    // Empty bytes mean a memory-only store; nothing is written to disk.
    if (bytes.empty()) return;
    io_.async([path = cachePathForKey(key), bytes = std::move(bytes)] {
        FileManager::writeAtomically(path, bytes);
    });
}

void ImageCache::queryDiskCache(const std::string& key, std::function<void(gfx::ImagePtr)> done) {
    // A failed read or decode leaves the image null; done still runs, on the io queue.
    io_.async([this, key, path = cachePathForKey(key), done = std::move(done)] {
        gfx::ImagePtr image;
        if (auto bytes = FileManager::readFile(path)) {
            image = gfx::Image::fromData(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                         bytes->size());
            // storeInMemory ignores a null image from a failed decode.
            storeInMemory(image, key);
        }
        done(image);
    });
}

std::uint64_t ImageCache::diskSize() {
    std::uint64_t size = 0;
    // Because it runs on io_, the size takes into account the writes queued before it.
    io_.sync([&] { size = FileManager::totalSize(diskCachePath()); });
    return size;
}

void ImageCache::clearDisk(std::function<void()> completion) {
    io_.async([path = diskCachePath(), completion = std::move(completion)] {
        FileManager::removeItem(path);
        // The completion goes to the main queue, unlike queryDiskCache's done, which runs on io_.
        if (completion) foundation::DispatchQueue::main().async(completion);
    });
}

void ImageCache::clearMemory() {
    std::lock_guard lock(mutex_);
    // Only memory is cleared; the files on disk stay.
    memory_.clear();
    recent_.clear();
    cost_ = 0;
}

void ImageCache::removeImage(const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        eraseLocked(key);
    }
    io_.async([path = cachePathForKey(key)] { FileManager::removeItem(path); });
}

void ImageCache::setMaxMemoryCost(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    maxCost_ = bytes;
    // Lowering the limit evicts the oldest entries at once, down to the newest one.
    trimLocked();
}

std::size_t ImageCache::memoryCost() const {
    std::lock_guard lock(mutex_);
    return cost_;
}

}  // namespace kits
