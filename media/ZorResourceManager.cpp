/*
 * Keeps the in-memory map from public URL to ZorResource record, restores it from the keyed
 * archive at construction and rewrites the whole archive after each change through saveLocked.
 * Local files enter through addResource, directly or after compression, go to the storage through
 * uploadResource, and come back from a URL through resource, which downloads into the media cache
 * and registers the result. Every access to the map takes mutex_; methods that already hold it
 * call saveLocked rather than save, and callbacks run after the lock is released or on a later
 * main-queue turn.
 */
#include "media/ZorResourceManager.h"

#include <filesystem>

#include "app/ZVDirectoryManager.h"
#include "media/ZVBatchCompletion.h"
#include "media/ZorResourceCompress.h"
#include "media/ZorResourceDownloader.h"
#include "media/ZorResourceUploader.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"

namespace {

// Root class name written into the archive; each record is encoded under its URL as the key.
constexpr const char* kArchiveClassName = "NSMutableDictionary";

// Registry errors carry code -1; the type error in resource uses -2.
foundation::Error registryError(const char* text) {
    return foundation::Error(text, -1);
}

// The extension as the platform reads it off a path or URL text, without the dot.
std::string pathExtension(const std::string& path) {
    // std::filesystem returns the extension with its dot, e.g. "clip.mp4" gives ".mp4" and then
    // "mp4"; a path without one gives "".
    const std::string extension = std::filesystem::path(path).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

}  // namespace

ZorResourceManager& ZorResourceManager::sharedInstance() {
    // Created on first use and never destroyed, so the callbacks below that capture this stay
    // valid for the life of the process.
    static ZorResourceManager* instance = new ZorResourceManager();
    return *instance;
}

ZorResourceManager::ZorResourceManager() {
    // Runs once from the private constructor, so the registry is loaded before sharedInstance
    // first returns.
    recovery();
}

void ZorResourceManager::recovery() {
    // The map is built outside the lock and swapped in whole, so decoding the archive never holds
    // mutex_.
    Resources restored;
    const std::string file = ZVDirectoryManager::sharedDirectoryManager().getZorResourceCacheFile();
    const auto archive = foundation::KeyedUnarchiver::unarchiveObjectWithFile(file);
    if (archive) {
        for (const auto& url : archive->allKeys()) {
            // Keys with no decodable object are skipped; decode itself may still yield a null
            // record, which is why other methods test it->second.
            if (auto record = archive->decodeObjectForKey(url))
                restored[url] = ZorResource::decode(*record);
        }
    } else {
        // A damaged registry starts empty, its file kept from the next save.
        foundation::FileManager::setAsideUnreadable(file);
    }
    {
        std::lock_guard lock(mutex_);
        zorResources_ = std::move(restored);
    }
    // Runs after the swap, so records whose files vanished since the last run are dropped before
    // anyone reads the map.
    checkCacheResource();
}

void ZorResourceManager::checkCacheResource() {
    std::lock_guard lock(mutex_);
    bool removed = false;
    for (auto it = zorResources_.begin(); it != zorResources_.end();) {
        // A null record counts as an empty path and is dropped as well.
        const std::string path = it->second ? it->second->path() : std::string();
        if (path.empty() || !foundation::FileManager::fileExists(path)) {
            // erase returns the next iterator, keeping the loop valid while entries are removed.
            it = zorResources_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // Writes only when an entry was dropped, sparing a save on every start with an intact cache.
    if (removed) saveLocked();
}

void ZorResourceManager::save() {
    std::lock_guard lock(mutex_);
    saveLocked();
}

// Caller must hold mutex_, since zorResources_ is read directly; null records are left out of the
// archive.
void ZorResourceManager::saveLocked() const {
    foundation::ArchiveObject root(kArchiveClassName);
    for (const auto& [url, record] : zorResources_)
        if (record) root.encodeObject(record->encode(), url);
    foundation::KeyedArchiver::archiveRootObject(
        root, ZVDirectoryManager::sharedDirectoryManager().getZorResourceCacheFile());
}

std::optional<std::string> ZorResourceManager::addResource(const std::string& path,
                                                           ZorResourceType type) {
    // Third argument false is the same flag uploadResource reads and sets to true after an upload.
    auto record = std::make_shared<ZorResource>(path, type, false);
    // Computed before locking because hashing reads the whole file; no URL means nothing is
    // registered and the map is untouched.
    auto url = ZorResourceUploader::sharedInstance().urlForLocalPath(record->path(), type);
    if (!url) return std::nullopt;
    std::lock_guard lock(mutex_);
    // Same content gives the same URL, so re-adding an identical file replaces the earlier record.
    zorResources_[*url] = std::move(record);
    saveLocked();
    return url;
}

std::shared_ptr<ZorResouceOperateCanceler> ZorResourceManager::uploadResource(
    const std::string& url, std::function<void()> success, Failure failure,
    std::function<void(float)> progressCallback) {
    auto record = resourceForUrl(url);
    // Both unknown and already-uploaded URLs report success synchronously on the calling thread
    // and return no handle.
    if (!record || record->serverResource()) {
        if (success) success();
        return nullptr;
    }
    return ZorResourceUploader::sharedInstance().upload(
        record->path(), record->type(),
        [this, record, success](const std::string&, const std::string&) {
            record->setServerResource(true);
            // save takes mutex_ itself, as this runs on the storage client's thread outside any
            // lock.
            save();
            if (success) success();
        },
        [failure](const foundation::Error& error) {
            if (failure) failure(error);
        },
        [progressCallback](const std::string&, float fraction) {
            if (progressCallback) progressCallback(fraction);
        });
}

std::shared_ptr<ZorResouceUploadsCanceler> ZorResourceManager::uploadResources(
    const std::vector<std::string>& urls, std::function<void()> success, Failure failure) {
    auto canceler = std::make_shared<ZorResouceUploadsCanceler>();
    if (urls.empty()) {
        // Nothing to wait for: a caller queued behind the batch must move on.
        if (success) success();
        return canceler;
    }
    // The batch waits for urls.size() completions, e.g. three URLs report only after the third
    // upload callback; a URL listed twice counts twice.
    auto batch = ZVBatchCompletion::make(urls.size(), std::move(success), std::move(failure));
    ZorResouceUploadsCanceler::Cancelers handles;
    for (const auto& url : urls) {
        // A URL needing no upload completes the batch synchronously inside this loop and yields no
        // handle, so handles can be shorter than urls and the batch may finish before setCancelers
        // runs.
        auto handle = uploadResource(
            url, [batch] { batch->complete(nullptr); },
            [batch](const foundation::Error& error) { batch->complete(&error); }, nullptr);
        if (handle) handles.push_back(std::move(handle));
    }
    canceler->setCancelers(std::move(handles));
    return canceler;
}

std::shared_ptr<ZorResouceOperateCanceler> ZorResourceManager::resource(
    const std::string& url, ZorResourceType type, std::function<void(std::string)> success,
    Failure failure) {
    // Empty URL fails synchronously, unlike the later failures which come on the main queue.
    if (url.empty()) {
        if (failure) failure(registryError("参数为空"));
        return nullptr;
    }
    std::optional<std::string> path;
    {
        std::lock_guard lock(mutex_);
        auto it = zorResources_.find(url);
        if (it != zorResources_.end() && it->second) {
            const std::string registered = it->second->path();
            // A registered file that is gone drops the entry, so the URL is downloaded again
            // below.
            if (!registered.empty() && foundation::FileManager::fileExists(registered))
                path = registered;
            else
                zorResources_.erase(it);  // saved with the next change
        }
    }
    if (path) {
        // Even a cache hit reports on a later main-queue turn, so success never runs inside this
        // call.
        foundation::DispatchQueue::main().async([success, path = *path] {
            if (success) success(path);
        });
        return nullptr;
    }
    // true selects the server cache directory; the URL's extension picks the file's, e.g.
    // ".../a.png" gives a new png path and an image URL without one gets jpg.
    const auto target = sanboxPath(type, true, pathExtension(url));
    // sanboxPath returns none only for a type outside picture, audio and video.
    if (!target) {
        foundation::DispatchQueue::main().async([failure] {
            if (failure) failure(foundation::Error("资源类型错误", -2));
        });
        return nullptr;
    }
    return ZorResourceDownloader::sharedInstance().downloadWithUrl(
        url, *target,
        [this, url, type, target = *target, success] {
            // Flagged as already on the storage, so a later uploadResource for this URL succeeds
            // without uploading.
            auto record = std::make_shared<ZorResource>(target, type, true);
            if (success) success(target);
            // Registered on a later turn: a lookup inside success does not find it yet.
            foundation::DispatchQueue::main().async([this, url, record] {
                // The lock is taken only here, after success returned, so success may itself call
                // into the manager.
                std::lock_guard lock(mutex_);
                zorResources_[url] = record;
                saveLocked();
            });
        },
        [failure](const foundation::Error& error) {
            if (failure) failure(error);
        });
}

void ZorResourceManager::imageFromUrl(const std::string& url,
                                      std::function<void(gfx::ImagePtr)> success, Failure failure) {
    if (url.empty()) {
        if (failure) failure(registryError("参数为空"));
        return;
    }
    // The image is decoded on the thread success arrives on, the main queue.
    resource(
        url, kZorResourceImage,
        [success](const std::string& path) {
            if (success) success(gfx::Image::fromFile(path));
        },
        failure);
}

std::optional<std::string> ZorResourceManager::getLocalPathFromUrl(
    const std::optional<std::string>& url) const {
    if (!url) return std::nullopt;
    auto record = resourceForUrl(*url);
    // The path is returned without checking that the file still exists.
    if (!record) return std::nullopt;
    return record->path();
}

ZorResourceManager::Resources ZorResourceManager::getZorResources() const {
    std::lock_guard lock(mutex_);
    // Returns a copy of the map; the records themselves are shared with the registry.
    return zorResources_;
}

std::shared_ptr<ZorResource> ZorResourceManager::resourceForUrl(const std::string& url) const {
    std::lock_guard lock(mutex_);
    auto it = zorResources_.find(url);
    // The found entry may hold a null record, returned as such.
    return it == zorResources_.end() ? nullptr : it->second;
}

void ZorResourceManager::deleteResouce(const std::string& url) {
    std::lock_guard lock(mutex_);
    auto it = zorResources_.find(url);
    if (it == zorResources_.end()) return;
    if (it->second) {
        // The error_code overload swallows failures, so a file already gone still lets the URL be
        // forgotten.
        std::error_code ignored;
        std::filesystem::remove(it->second->path(), ignored);
    }
    zorResources_.erase(it);
    saveLocked();
}

std::optional<std::string> ZorResourceManager::sanboxPath(
    ZorResourceType type, bool serverResource, const std::optional<std::string>& extension) const {
    auto& dirs = ZVDirectoryManager::sharedDirectoryManager();
    // An absent and an empty extension are treated alike.
    const std::string given = extension.value_or("");
    switch (type) {
        case kZorResourceImage:
            // Only pictures get a default; audio and video keep an empty extension.
            return dirs.imageCacheNewFile(serverResource, given.empty() ? "jpg" : given);
        case kZorResourceAudio:
            return dirs.audioCacheNewFile(serverResource, given);
        case kZorResourceVideo:
            return dirs.videoCacheNewFile(serverResource, given);
        default:
            return std::nullopt;
    }
}

std::optional<std::string> ZorResourceManager::copyFileToSanbox(const std::string& path,
                                                                ZorResourceType type,
                                                                bool serverResource) const {
    auto target = sanboxPath(type, serverResource, pathExtension(path));
    // Fails both for an unknown type and for a failed copy; the original file is left in place.
    if (!target || !foundation::FileManager::copyItem(path, *target)) return std::nullopt;
    return target;
}

void ZorResourceManager::compressResourceWithPath(const std::string& path, ZorResourceType type,
                                                  CompressSuccess success, Failure failure) {
    // The compressor's callbacks are re-posted to the main queue, so addResource and the caller's
    // handlers run there.
    ZorResourceCompress::compress(
        path, type,
        [this, type, success](const std::string& compressed) {
            // A null URL from addResource is passed on as is, with the compressed path still
            // reported.
            foundation::DispatchQueue::main().async([this, type, success, compressed] {
                auto url = addResource(compressed, type);
                if (success) success(url, compressed);
            });
        },
        [failure](const foundation::Error& error) {
            foundation::DispatchQueue::main().async([failure, error] {
                if (failure) failure(error);
            });
        });
}

void ZorResourceManager::compressResourceWithData(std::string data, ZorResourceType type,
                                                  CompressSuccess success, Failure failure) {
    if (type == kZorResourceImage) {
        // Pictures are compressed in memory; the callbacks go straight to compressWithNSData with
        // no DispatchQueue hop added here.
        ZorResourceCompress::compressWithNSData(
            std::move(data), type,
            [this, type, success](const std::string& compressed) {
                auto url = addResource(compressed, type);
                if (success) success(url, compressed);
            },
            failure);
        return;
    }
    // Non-picture data is written to a temporary file so it can go through the path-based
    // compressor.
    const std::string temporary = ZVDirectoryManager::sharedDirectoryManager().tmpNewFile();
    // A failed write is reported on the main queue, matching the compressor's failures.
    if (!foundation::FileManager::writeAtomically(temporary, data)) {
        foundation::DispatchQueue::main().async([failure] {
            if (failure) failure(foundation::Error("资源压缩出错", -1));
        });
        return;
    }
    compressResourceWithPath(
        temporary, type,
        [temporary, success](std::optional<std::string> url, std::string path) {
            // The temporary file is removed on both outcomes before the caller's handler runs.
            foundation::FileManager::removeItem(temporary);
            if (success) success(std::move(url), std::move(path));
        },
        [temporary, failure](const foundation::Error& error) {
            foundation::FileManager::removeItem(temporary);
            if (failure) failure(error);
        });
}
