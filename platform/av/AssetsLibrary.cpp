/*
 * Presents a folder of photos and videos as an asset library: the root folder is the saved-photos
 * album, and each visible subfolder one level down is another album. readFolder lists a folder's
 * photo and video files oldest first and probes each through a shared cache keyed by path,
 * modification time and size. It makes square thumbnails for every file or only for each album's
 * newest photo and video. enumerateGroups and enumerateAssets read on a global queue and answer on
 * the main queue. The write methods copy or write into the root under new names, and a Watcher
 * thread posts the changed albums' URLs.
 */
#include "platform/av/AssetsLibrary.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "platform/av/Asset.h"
#include "platform/av/ImageGenerator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UUID.h"

namespace av {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSavedPhotosName = "Camera Roll";

// Keeps the dot: "IMG.JPG" gives ".jpg"; a name with no extension gives an empty string.
std::string lowerExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// An empty file name also counts as hidden.
bool isHidden(const fs::path& path) {
    const auto name = path.filename().string();
    return name.empty() || name[0] == '.';
}

// A UUID-shaped id from a text (two FNV-1a hashes): the same text gives the
// same id in every run.
std::string stableId(const std::string& text) {
    // FNV-1a over the text's bytes: each byte is xored into the hash, then the hash is multiplied
    // by the 64-bit FNV prime.
    auto fnv = [&](std::uint64_t hash) {
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 0x100000001b3ULL;
        }
        return hash;
    };
    // The second seed is the first with its 32-bit halves swapped, giving a second hash of the
    // same text.
    const std::uint64_t a = fnv(0xcbf29ce484222325ULL), b = fnv(0x84222325cbf29ce4ULL);
    char out[40];
    // Laid out 8-4-4-4-12 in hex: a's top 32 bits, its next 16, its low 16, then b's top 16 and
    // b's low 48.
    std::snprintf(out, sizeof out,
                  "%08" PRIX64 "-%04" PRIX64 "-%04" PRIX64 "-%04" PRIX64 "-%012" PRIX64, a >> 32,
                  (a >> 16) & 0xFFFF, a & 0xFFFF, b >> 48, b & std::uint64_t{0xFFFFFFFFFFFF});
    return out;
}

// ---- What a file holds, kept per (path, change time, size)

struct FileInfo {
    std::string path;
    // Nanoseconds, so a rewrite within the same second still changes the key.
    std::int64_t mtimeNs = 0;
    std::int64_t size = 0;
    // All three fields form the key, so a changed file gets a new entry and its old one ages out.
    auto key() const { return std::tie(path, mtimeNs, size); }
    bool operator<(const FileInfo& o) const { return key() < o.key(); }
};

struct Probe {
    bool isVideo = false;  // a video file with a video track
    double duration = 0;
    // Tells a thumbnail that was tried and came out null from one never asked for.
    bool hasThumbnail = false;
    gfx::ImagePtr thumbnail;
};

// Thumbnails are what is slow to make: kept for the last few hundred files.
class ProbeCache {
  public:
    // One cache for the process, shared by every thread that reads folders.
    static ProbeCache& shared() {
        static ProbeCache cache;
        return cache;
    }
    std::optional<Probe> find(const FileInfo& file) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(file);
        if (it == entries_.end()) return std::nullopt;
        // A hit moves the entry to the front of order_, which is most-recently-used first; the
        // Probe is returned as a copy.
        order_.splice(order_.begin(), order_, it->second.second);
        return it->second.first;
    }
    void store(const FileInfo& file, const Probe& probe) {
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(file); it != entries_.end()) {
            it->second.first = probe;
            return;
        }
        // New entries go to the front; past 400 entries the least recently used are evicted from
        // the back.
        order_.push_front(file);
        entries_.emplace(file, std::make_pair(probe, order_.begin()));
        while (entries_.size() > kCapacity) {
            entries_.erase(order_.back());
            order_.pop_back();
        }
    }

  private:
    static constexpr std::size_t kCapacity = 400;
    std::mutex mutex_;
    std::list<FileInfo> order_;
    // Each entry keeps its list position, so a hit can splice it to the front without a search.
    std::map<FileInfo, std::pair<Probe, std::list<FileInfo>::iterator>> entries_;
};

// Crops the centered square of the upright picture in pixels (scale 1): 1920×1080 gives a 1080
// side at x 420, y 0. Halving kThumbnailPixels and drawing at scale 2 makes it kThumbnailPixels
// pixels on a side.
gfx::ImagePtr squareThumbnail(const gfx::ImagePtr& picture) {
    if (!picture) return nullptr;
    const auto upright = picture->upright();
    const double w = upright->pixelWidth(), h = upright->pixelHeight();
    const double side = std::min(w, h);
    if (side < 1) return nullptr;
    auto square = upright->withScale(1)->cropped(
        {std::floor((w - side) / 2), std::floor((h - side) / 2), side, side});
    if (!square) return nullptr;
    const double points = LibraryAsset::kThumbnailPixels / 2.0;
    return square->resized({points, points}, 2);
}

gfx::ImagePtr photoThumbnail(const fs::path& path) {
    auto bytes = foundation::FileManager::readFile(path);
    if (!bytes) return nullptr;
    const int want = LibraryAsset::kThumbnailPixels;
    // The callback accepts any reduced size whose shorter side still reaches kThumbnailPixels.
    return squareThumbnail(gfx::Image::fromDataReduced(
        reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(),
        [want](int width, int height) { return std::min(width, height) >= want; }));
}

gfx::ImagePtr videoThumbnail(const std::shared_ptr<Asset>& asset) {
    ImageGenerator generator(asset);
    generator.setAppliesPreferredTrackTransform(true);
    // The frame at time zero, turned upright by the track's transform and capped at 640 pixels.
    generator.setMaximumSize({640, 640});
    return squareThumbnail(generator.copyImage(MediaTime::zero()));
}

// What a file is, with its thumbnail when asked; none when it is no asset.
std::optional<Probe> probe(const FileInfo& file, bool withThumbnail) {
    auto cached = ProbeCache::shared().find(file);
    // A video file without a video track is no asset.
    if (cached && isVideoFile(file.path) && !cached->isVideo) return std::nullopt;
    // A cached entry answers alone when its thumbnail was already tried or none is wanted.
    if (cached && (cached->hasThumbnail || !withThumbnail)) return cached;
    // Starting from the cached entry keeps isVideo and duration, so a cached video is not probed
    // again for them.
    Probe result = cached.value_or(Probe{});
    const fs::path path(file.path);
    std::shared_ptr<Asset> video;
    if (isVideoFile(path)) {
        // A cached video file reaches this point only with isVideo true, so only uncached files
        // are opened to check.
        if (!cached) {
            video = Asset::open(file.path);
            result.isVideo = video && video->firstTrack(MediaType::Video);
            if (result.isVideo) result.duration = video->duration().seconds();
        }
        // A video file without a video track is cached too, so later lookups refuse it without
        // opening it.
        if (!result.isVideo) {
            ProbeCache::shared().store(file, result);
            return std::nullopt;
        }
    }
    if (withThumbnail) {
        if (result.isVideo) {
            // The asset opened above is reused when there is one.
            if (!video) video = Asset::open(file.path);
            result.thumbnail = video ? videoThumbnail(video) : nullptr;
        } else {
            result.thumbnail = photoThumbnail(path);
        }
        // Marked tried even when the thumbnail is null, so the same key is not tried again.
        result.hasThumbnail = true;
    }
    ProbeCache::shared().store(file, result);
    return result;
}

// ---- Reading a folder

enum class Thumbnails { All, PostersOnly };

struct FolderListing {
    // False only when the folder cannot be opened; an error partway leaves what was read.
    bool readable = false;
    std::vector<LibraryAssetPtr> assets;  // oldest first
};

std::string relativeName(const std::string& folder, const std::string& file) {
    // "Trips" and "a.jpg" give "Trips/a.jpg"; for the root the name stands alone.
    return folder.empty() ? file : folder + "/" + file;
}

FolderListing readFolder(const fs::path& dir, const std::string& folder, Thumbnails thumbnails) {
    FolderListing out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return out;
    out.readable = true;
    std::vector<std::pair<FileInfo, std::string>> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path path = it->path();
        if (isHidden(path) || !(isPhotoFile(path) || isVideoFile(path))) continue;
        struct stat st {};
        // stat follows links; only regular files are listed.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back({FileInfo{path.string(),
                                  static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                                      st.st_mtim.tv_nsec,
                                  static_cast<std::int64_t>(st.st_size)},
                         path.filename().string()});
    }
    // Oldest first by modification time, with the name breaking ties.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.mtimeNs, a.second) < std::tie(b.first.mtimeNs, b.second);
    });
    // Posters are the newest photo and the newest video.
    std::set<std::size_t> posters;
    if (thumbnails == Thumbnails::PostersOnly) {
        bool photo = false, video = false;
        // Walks from the newest until both kinds are found. A video file without a video track is
        // skipped, so the next older video becomes the poster.
        for (std::size_t i = files.size(); i-- > 0 && !(photo && video);) {
            const bool isVideo = isVideoFile(files[i].first.path);
            if (isVideo ? video : photo) continue;
            if (isVideo && !probe(files[i].first, false)) continue;  // no video track
            posters.insert(i);
            (isVideo ? video : photo) = true;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [file, name] = files[i];
        // Decides both whether a thumbnail is made and whether it is handed over; a cached
        // thumbnail of a non-poster is not passed on.
        const bool thumbnail = thumbnails == Thumbnails::All || posters.count(i);
        auto info = probe(file, thumbnail);
        if (!info) continue;
        // The modification time is given in seconds.
        out.assets.push_back(std::make_shared<LibraryAsset>(
            fs::path(file.path), relativeName(folder, name),
            info->isVideo ? kAssetTypeVideo : kAssetTypePhoto, info->duration,
            static_cast<double>(file.mtimeNs) / 1e9, thumbnail ? info->thumbnail : nullptr));
    }
    return out;
}

bool matches(const LibraryAsset& asset, AssetsFilter filter) {
    switch (filter) {
        case AssetsFilter::AllPhotos:
            return !asset.isVideo();
        case AssetsFilter::AllVideos:
            return asset.isVideo();
        case AssetsFilter::AllAssets:
            break;
    }
    return true;
}

bool accessDenied() {
    // Only the exact value "denied" blocks access.
    return foundation::Settings::shared().string("photo_library_access").value_or("") == "denied";
}

std::string groupUrl(const std::string& id) {
    return "assets-library://group/?id=" + id;
}

std::string groupIdFor(const std::string& folder) {
    // The id depends only on the folder name, so an album keeps its id across runs, and the
    // Watcher's URLs match the groups' own.
    return stableId("group:" + folder);
}

// A new name in the saved-photos album.
fs::path newFilePath(const std::string& extension) {
    // A fresh UUID per call, so new files never take an existing name.
    return AssetsLibrary::directory() / ("Zorvel-" + foundation::UUID::create() + extension);
}

// The URL the new file has as an asset of the saved photos.
std::string urlOfNewFile(const fs::path& path) {
    const std::string name = path.filename().string();
    return LibraryAsset(path, name, kAssetTypePhoto, 0, 0, nullptr).url();
}

using WriteCompletion =
    std::function<void(std::optional<std::string>, std::optional<foundation::Error>)>;

// Takes the completion, so the worker keeps no copy to release off the main thread.
void answerOnMain(WriteCompletion completion, std::optional<std::string> url,
                  std::optional<foundation::Error> error) {
    // The completion is moved into the main-queue task, so it runs and is destroyed there.
    foundation::DispatchQueue::main().async([completion = std::move(completion), url, error] {
        if (completion) completion(url, error);
    });
}

}  // namespace

bool isPhotoFile(const fs::path& path) {
    const auto ext = lowerExtension(path);
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

bool isVideoFile(const fs::path& path) {
    const auto ext = lowerExtension(path);
    return ext == ".mp4" || ext == ".mov" || ext == ".m4v";
}

// ---- LibraryAsset

LibraryAsset::LibraryAsset(fs::path path, std::string relativePath, std::string type,
                           double duration, double modificationDate, gfx::ImagePtr thumbnail)
    : path_(std::move(path)),
      relativePath_(std::move(relativePath)),
      type_(std::move(type)),
      duration_(duration),
      modificationDate_(modificationDate),
      persistentId_(stableId("asset:" + relativePath_)),
      thumbnail_(std::move(thumbnail)) {}

// The extension is upper case without its dot: "a.jpg" gives asset.JPG and ext=JPG; a file with no
// extension leaves both empty.
std::string LibraryAsset::url() const {
    std::string ext = lowerExtension(path_);
    ext = ext.empty() ? "" : ext.substr(1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "assets-library://asset/asset." + ext + "?id=" + persistentId_ + "&ext=" + ext;
}

// ---- AssetsGroup

AssetsGroup::AssetsGroup(std::string name, int type, fs::path directory, std::string relativePath)
    : name_(std::move(name)),
      type_(type),
      directory_(std::move(directory)),
      persistentId_(groupIdFor(relativePath)) {}

std::string AssetsGroup::url() const {
    return groupUrl(persistentId_);
}

// Counted afresh through the current filter on every call.
long AssetsGroup::numberOfAssets() const {
    return static_cast<long>(std::count_if(assets_.begin(), assets_.end(),
                                           [&](const auto& a) { return matches(*a, filter_); }));
}

// Walks from the back, which for contents from readFolder is the newest matching asset; that
// thumbnail may be null for a non-poster.
gfx::ImagePtr AssetsGroup::posterImage() const {
    for (auto it = assets_.rbegin(); it != assets_.rend(); ++it)
        if (matches(**it, filter_)) return (*it)->thumbnail();
    return nullptr;
}

void AssetsGroup::enumerateAssets(bool newestFirst,
                                  std::function<void(std::vector<LibraryAssetPtr>)> done) {
    // Holds the group only weakly, so a discarded group is not kept alive and its contents are not
    // refreshed.
    std::weak_ptr<AssetsGroup> weak = weak_from_this();
    const fs::path dir = directory_;
    // The saved photos use "" so relative names, and so ids, match the ones readFolder gives root
    // files.
    const std::string folder = type_ == kTypeSavedPhotos ? "" : dir.filename().string();
    // The filter is taken now; changing it later does not affect this call.
    const AssetsFilter filter = filter_;
    foundation::DispatchQueue::global().async([weak, dir, folder, filter, newestFirst,
                                               done = std::move(done)]() mutable {
        // Reads again with thumbnails for every file.
        auto listing = readFolder(dir, folder, Thumbnails::All);
        foundation::DispatchQueue::main().async(
            [weak, listing = std::move(listing), filter, newestFirst,
             done = std::move(done)]() mutable {
                // The group gets every asset, while the callback gets only the filtered ones.
                if (auto group = weak.lock()) group->setContents(listing.assets);
                std::vector<LibraryAssetPtr> out;
                for (const auto& asset : listing.assets)
                    if (matches(*asset, filter)) out.push_back(asset);
                // readFolder's order is oldest first, so reversing gives newest first.
                if (newestFirst) std::reverse(out.begin(), out.end());
                if (done) done(std::move(out));
            });
    });
}

// ---- Watching the folders

// Reads inotify events on its own thread and posts the changed albums on
// the main queue, a burst of events as one notification.
class AssetsLibrary::Watcher {
  public:
    explicit Watcher(fs::path root) : root_(std::move(root)) {
        // Non-blocking, so the read loop in run stops once the queue is empty instead of waiting.
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // When either setup step fails no thread starts, and the destructor skips the join.
        if (fd_ < 0 || ::pipe(stop_) != 0) return;
        // The root maps to "" and each visible subfolder to its name.
        watch(root_, "");
        std::error_code ec;
        for (fs::directory_iterator it(root_, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            if (it->is_directory(ec) && !isHidden(it->path()))
                watch(it->path(), it->path().filename().string());
        // The thread starts after folders_ is filled; from then on only it touches the map.
        thread_ = std::thread([this] { run(); });
    }
    const fs::path& root() const { return root_; }

    ~Watcher() {
        if (thread_.joinable()) {
            const char byte = 0;
            // One byte on the pipe wakes poll, and run returns.
            [[maybe_unused]] auto n = ::write(stop_[1], &byte, 1);
            thread_.join();
        }
        for (int fd : {fd_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
    }

  private:
    static constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                                   IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                                   IN_DELETE_SELF | IN_MOVE_SELF;

    void watch(const fs::path& dir, const std::string& folder) {
        const int wd = inotify_add_watch(fd_, dir.c_str(), kFolderEvents);
        // Maps the watch descriptor to its folder name.
        if (wd >= 0) folders_[wd] = folder;
    }

    struct Changes {
        std::set<std::string> updated, inserted, deleted;  // folders ("" the saved photos)
        bool empty() const { return updated.empty() && inserted.empty() && deleted.empty(); }
    };

    void run() {
        Changes changes;
        for (;;) {
            // Waits without end while nothing is pending, else briefly so that
            // a burst (a copy, a rename into place) becomes one notification.
            std::array<pollfd, 2> fds{pollfd{fd_, POLLIN, 0}, pollfd{stop_[0], POLLIN, 0}};
            // Waits with no limit while nothing is pending, else 60 ms; 60 quiet ms post the
            // gathered changes.
            const int ready = ::poll(fds.data(), fds.size(), changes.empty() ? -1 : 60);
            // A failed poll, such as one cut short by a signal, is simply retried.
            if (ready < 0) continue;
            // Stopping takes priority; changes still pending are dropped.
            if (fds[1].revents) return;
            if (ready == 0) {
                post(changes);
                changes = {};
                continue;
            }
            alignas(inotify_event) char buffer[8192];
            for (;;) {
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                // Zero or an error (the queue empty) ends the draining.
                if (n <= 0) break;
                for (char* p = buffer; p < buffer + n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(p);
                    handle(*event, changes);
                    // Each record is the fixed header followed by len bytes of name.
                    p += sizeof(inotify_event) + event->len;
                }
            }
        }
    }

    void handle(const inotify_event& event, Changes& changes) {
        auto it = folders_.find(event.wd);
        if (it == folders_.end()) return;
        const std::string folder = it->second;
        const std::string name = event.len ? std::string(event.name) : std::string();
        // An album folder removing or moving itself is reported deleted; the root's own removal is
        // not.
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            if (!folder.empty()) changes.deleted.insert(folder);
            return;
        }
        // Comes after the self events, since the watch ends once they are handled.
        if (event.mask & IN_IGNORED) {
            folders_.erase(it);
            return;
        }
        if (name.empty() || name[0] == '.') return;  // hidden: a temporary file being written
        if (event.mask & IN_ISDIR) {
            if (!folder.empty()) return;  // albums are one level deep
            // Creation and deletion within one burst cancel: a folder made then removed ends up
            // only in deleted.
            if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
                watch(root_ / name, name);
                changes.inserted.insert(name);
                changes.deleted.erase(name);
            } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
                changes.deleted.insert(name);
                changes.inserted.erase(name);
            }
            return;
        }
        // A file change marks its album updated, the root as "".
        if (isPhotoFile(name) || isVideoFile(name)) changes.updated.insert(folder);
    }

    void post(const Changes& changes) const {
        // Folder names become group URLs through groupIdFor, the same ids AssetsGroup uses.
        auto urls = [](const std::set<std::string>& folders) {
            std::vector<std::string> out;
            for (const auto& folder : folders) out.push_back(groupUrl(groupIdFor(folder)));
            return out;
        };
        foundation::UserInfo info;
        if (!changes.updated.empty())
            info.set(kAssetLibraryUpdatedAssetGroupsKey, urls(changes.updated));
        if (!changes.inserted.empty())
            info.set(kAssetLibraryInsertedAssetGroupsKey, urls(changes.inserted));
        if (!changes.deleted.empty())
            info.set(kAssetLibraryDeletedAssetGroupsKey, urls(changes.deleted));
        // The changes are copied to the main queue and posted from there with no sender.
        foundation::DispatchQueue::main().async([info] {
            foundation::NotificationCenter::defaultCenter().post(kAssetsLibraryChangedNotification,
                                                                 {}, info);
        });
    }

    fs::path root_;
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::map<int, std::string> folders_;  // watch → folder ("" the root); watcher thread only
    std::thread thread_;
};

// ---- AssetsLibrary

AssetsLibrary::AssetsLibrary() {
    watchDirectory();
}

void AssetsLibrary::watchDirectory() {
    const auto dir = directory();
    // The watcher is kept while the folder is unchanged; a new pictures_dir setting replaces it,
    // and the old one is stopped and joined first.
    if (watcher_ && watcher_->root() == dir) return;
    watcher_.reset();
    // Created first so the new watcher has a folder to follow.
    foundation::FileManager::createDirectory(dir);
    watcher_ = std::make_unique<Watcher>(dir);
}

AssetsLibrary::~AssetsLibrary() = default;

fs::path AssetsLibrary::directory() {
    // A non-empty pictures_dir setting wins over the default folder.
    if (auto dir = foundation::Settings::shared().string("pictures_dir"); dir && !dir->empty())
        return *dir;
    return foundation::FileManager::homeDirectory() / "Library" / "Photos";
}

foundation::Error AssetsLibrary::accessDeniedError() {
    return foundation::Error("没有访问照片的权限", kAssetsLibraryAccessUserDeniedError);
}

void AssetsLibrary::enumerateGroups(std::function<void(std::vector<AssetsGroupPtr>)> done,
                                    std::function<void(const foundation::Error&)> failure) {
    watchDirectory();
    // The access setting is read on the calling thread, before the work is queued.
    const bool denied = accessDenied();
    // The callbacks move along to the main queue, which alone releases them.
    foundation::DispatchQueue::global().async([denied, done = std::move(done),
                                               failure = std::move(failure)]() mutable {
        // The folder is looked up again on the worker, so a setting changed meanwhile is honoured.
        const fs::path root = directory();
        foundation::FileManager::createDirectory(root);
        struct Album {
            std::string name, folder;
            int type;
            fs::path dir;
            std::vector<LibraryAssetPtr> assets;
        };
        std::vector<Album> albums;
        bool readable = !denied;
        if (readable) {
            // The root's readability decides the whole answer; unreadable albums are simply left
            // out.
            auto saved = readFolder(root, "", Thumbnails::PostersOnly);
            readable = saved.readable;
            albums.push_back({kSavedPhotosName, "", AssetsGroup::kTypeSavedPhotos, root,
                              std::move(saved.assets)});
            std::vector<fs::path> folders;
            std::error_code ec;
            for (fs::directory_iterator it(root, ec); !ec && it != fs::directory_iterator();
                 it.increment(ec))
                if (it->is_directory(ec) && !isHidden(it->path())) folders.push_back(it->path());
            // Albums come in path order after the saved photos, which always come first.
            std::sort(folders.begin(), folders.end());
            for (const auto& dir : folders) {
                const std::string name = dir.filename().string();
                auto listing = readFolder(dir, name, Thumbnails::PostersOnly);
                if (listing.readable)
                    albums.push_back(
                        {name, name, AssetsGroup::kTypeAlbum, dir, std::move(listing.assets)});
            }
        }
        foundation::DispatchQueue::main().async([readable, albums = std::move(albums),
                                                 done = std::move(done),
                                                 failure = std::move(failure)]() mutable {
            // Denied access and an unreadable root both answer with the access-denied error.
            if (!readable) {
                if (failure) failure(accessDeniedError());
                return;
            }
            std::vector<AssetsGroupPtr> groups;
            for (auto& album : albums) {
                auto group =
                    std::make_shared<AssetsGroup>(album.name, album.type, album.dir, album.folder);
                group->setContents(std::move(album.assets));
                groups.push_back(std::move(group));
            }
            if (done) done(std::move(groups));
        });
    });
}

bool AssetsLibrary::videoAtPathIsCompatibleWithSavedPhotosAlbum(const std::string& path) {
    auto asset = Asset::open(path);
    // Only a local asset that opens and has a video track is accepted.
    return asset && asset->isLocal() && asset->firstTrack(MediaType::Video);
}

void AssetsLibrary::writeVideoAtPathToSavedPhotosAlbum(const std::string& path,
                                                       WriteCompletion completion) {
    foundation::DispatchQueue::global().async([path, completion = std::move(completion)]() mutable {
        if (!videoAtPathIsCompatibleWithSavedPhotosAlbum(path)) {
            answerOnMain(std::move(completion), std::nullopt,
                         foundation::Error("视频格式不能存入相册",
                                           kAssetsLibraryWriteIncompatibleDataError));
            return;
        }
        std::string ext = lowerExtension(path);
        // A file whose extension is not a video one is stored as .mp4 so the library lists it.
        if (!isVideoFile(path)) ext = ".mp4";
        const fs::path target = newFilePath(ext);
        const fs::path temporary = foundation::FileManager::temporaryPathBeside(target);
        // Makes the folder again in case it was removed since the library started.
        foundation::FileManager::createDirectory(target.parent_path());
        // Copied beside the target and renamed, so the album never shows half a file.
        if (!foundation::FileManager::copyItem(path, temporary) ||
            !foundation::FileManager::moveItem(temporary, target)) {
            // The temporary file is removed after either step fails.
            foundation::FileManager::removeItem(temporary);
            answerOnMain(std::move(completion), std::nullopt,
                         foundation::Error("保存视频失败", kAssetsLibraryWriteFailedError));
            return;
        }
        answerOnMain(std::move(completion), urlOfNewFile(target), std::nullopt);
    });
}

void AssetsLibrary::writeImageDataToSavedPhotosAlbum(std::vector<std::uint8_t> data,
                                                     std::string extension,
                                                     WriteCompletion completion) {
    foundation::DispatchQueue::global().async([data = std::move(data), extension,
                                               completion = std::move(completion)]() mutable {
        // The extension is appended as given, so it needs its dot for isPhotoFile to list the
        // file.
        const fs::path target = newFilePath(extension);
        foundation::FileManager::createDirectory(target.parent_path());
        // Empty data is refused; otherwise it is written atomically straight to the target.
        if (data.empty() || !foundation::FileManager::writeAtomically(
                                target, std::string_view(reinterpret_cast<const char*>(data.data()),
                                                         data.size()))) {
            answerOnMain(std::move(completion), std::nullopt,
                         foundation::Error("保存图片失败", kAssetsLibraryWriteFailedError));
            return;
        }
        answerOnMain(std::move(completion), urlOfNewFile(target), std::nullopt);
    });
}

}  // namespace av
