/*
 * Builds every path the app uses from the documents directory, creating each directory on demand,
 * and maps absolute paths to stored placeholder paths and back. Getters call one another in a
 * chain from D down to the leaf, so a file getter also creates all the parent directories of its
 * file. Per-user file names are checked or formatted from ids. The remix directory asks an
 * installed provider for the signed-in user id; the provider is read under the mutex but called
 * outside it.
 */
#include "app/ZVDirectoryManager.h"

#include "app/ZVUUID.h"
#include "platform/foundation/FileManager.h"

using foundation::FileManager;

namespace {

// Replaces every occurrence of from with to, scanning left to right. An empty from is returned
// unchanged, since searching for an empty string matches at every position and the loop would
// never end. The next search starts after the inserted text, so a to that contains from is not
// rescanned: replacing "a" with "aa" in "aa" gives "aaaa".
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    for (std::size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

}  // namespace

ZVDirectoryManager& ZVDirectoryManager::sharedDirectoryManager() {
    static ZVDirectoryManager manager;
    return manager;
}

void ZVDirectoryManager::setCurrentUserIdProvider(CurrentUserIdProvider provider) {
    std::lock_guard guard(mutex_);
    currentUserId_ = std::move(provider);
}

// Creates the directory as a side effect and returns the path unchanged, so getters can chain on
// it.
std::string ZVDirectoryManager::directory(const std::string& path) const {
    makeDir(path);
    return path;
}

void ZVDirectoryManager::makeDir(const std::string& path) const {
    // An empty path is skipped, and an existing entry, whether a file or a directory, is left as
    // it is.
    if (!path.empty() && !FileManager::fileExists(path)) FileManager::createDirectory(path);
}

void ZVDirectoryManager::removeDirAndFile(const std::string& path) {
    if (!path.empty() && FileManager::fileExists(path)) FileManager::removeItem(path);
}

std::string ZVDirectoryManager::getAppDocumentDirectory() const {
    // Trailing slashes are stripped, but a lone root "/" is kept: "/docs//" becomes "/docs". Every
    // other getter appends "/Name/" to this value.
    std::string d = FileManager::documentsDirectory().string();
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

std::string ZVDirectoryManager::getUserDirectory() const {
    return directory(getAppDocumentDirectory() + "/User/");
}

std::string ZVDirectoryManager::getDefaultUserInfoPath() const {
    return getUserDirectory() + "MyUserInfo.data";
}

std::string ZVDirectoryManager::getAppTempDirectory() const {
    return directory(getAppDocumentDirectory() + "/Temp/");
}

std::string ZVDirectoryManager::getDataDirectory() const {
    return directory(getAppDocumentDirectory() + "/Data/");
}

std::string ZVDirectoryManager::getConfigFile() const {
    return getDataDirectory() + "Config.data";
}

std::string ZVDirectoryManager::getZorResourceCacheFile() const {
    return getDataDirectory() + "ZorCache.data";
}

std::string ZVDirectoryManager::getDraftArchivePath() const {
    return getDataDirectory() + "DraftStories.data";
}

std::string ZVDirectoryManager::getDelieveredArchivePath() const {
    return getDataDirectory() + "DelieveredStories.data";
}

std::string ZVDirectoryManager::getRecommendArchivePath() const {
    return getDataDirectory() + "RecommendStories.data";
}

std::string ZVDirectoryManager::getDataMessageDirectory() const {
    return directory(getDataDirectory() + "Message/");
}

// Rejects an empty part, any '/', and any "..", even inside a name such as "a..b". It also rejects
// any byte below space or above '~', which excludes non-ASCII UTF-8 as well. For example, "../x"
// and "7\n" fail, and "user_7" passes.
bool ZVDirectoryManager::isSafeFileNamePart(std::string_view part) {
    if (part.empty() || part.find('/') != std::string_view::npos ||
        part.find("..") != std::string_view::npos)
        return false;
    for (unsigned char c : part)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::optional<std::string> ZVDirectoryManager::messageFile(const std::optional<std::string>& userId,
                                                           const char* prefix) const {
    // The id comes from the server: it must not lead out of Data/Message.
    if (!userId || !isSafeFileNamePart(*userId)) return std::nullopt;
    // For user id "7" and prefix "message_" this gives D/Data/Message/message_7.data; the message
    // directory is created, but the file is not.
    return getDataMessageDirectory() + prefix + *userId + ".data";
}

std::optional<std::string> ZVDirectoryManager::getMessageDatabase(
    const std::optional<std::string>& userId) const {
    return messageFile(userId, "message_");
}

std::optional<std::string> ZVDirectoryManager::getPostChannelDatabase(
    const std::optional<std::string>& userId) const {
    return messageFile(userId, "postchannel_");
}

std::optional<std::string> ZVDirectoryManager::getMediaTaskListData(
    const std::optional<std::string>& userId) const {
    return messageFile(userId, "mediatask_");
}

std::string ZVDirectoryManager::getDataRemixDirectory() const {
    // The provider runs unlocked: it reaches into the account manager, whose
    // first use installs a provider here.
    CurrentUserIdProvider provider;
    {
        std::lock_guard guard(mutex_);
        provider = currentUserId_;
    }
    // With no provider the path is D/Data/Remix/0/. A provider returning 42 gives
    // D/Data/Remix/42/, and one returning none gives D/Data/Remix/ with no user level.
    const std::optional<std::int64_t> uid = provider ? provider() : std::optional<std::int64_t>(0);
    std::string path = getDataDirectory() + "Remix/";
    if (uid) path += std::to_string(*uid) + "/";
    return directory(path);
}

std::string ZVDirectoryManager::getRemixDatabase() const {
    return getDataRemixDirectory() + "remix.data";
}

std::string ZVDirectoryManager::getUserDataRemixDirectoryForDraftId(
    const std::optional<std::int64_t>& draftId) const {
    // A missing draft id maps to draft directory "0/".
    return directory(getDataRemixDirectory() + std::to_string(draftId.value_or(0)) + "/");
}

std::string ZVDirectoryManager::getDataGoodsDirectory() const {
    return directory(getDataDirectory() + "Goods/");
}

std::optional<std::string> ZVDirectoryManager::getGoodsDatabase(
    const std::optional<std::int64_t>& userId) const {
    // With no user id, none is returned before the goods directory is touched.
    if (!userId) return std::nullopt;
    return getDataGoodsDirectory() + "goods_" + std::to_string(*userId) + ".data";
}

std::string ZVDirectoryManager::getDataGoodsResourceDirectory() const {
    return directory(getDataGoodsDirectory() + "Resource/");
}

std::string ZVDirectoryManager::getDataGoodsResourceTempDirectory() const {
    return directory(getDataGoodsResourceDirectory() + "Temp/");
}

std::optional<std::string> ZVDirectoryManager::getResourceDirForGoods(
    const std::optional<std::int64_t>& goodsId) const {
    if (!goodsId) return std::nullopt;
    // Only the Resource parent is created; the per-goods directory is returned as a path and is
    // not made.
    return getDataGoodsResourceDirectory() + std::to_string(*goodsId) + "/";
}

std::string ZVDirectoryManager::getZorCacheDirectory() const {
    return directory(getAppDocumentDirectory() + "/ZorCache/");
}

std::string ZVDirectoryManager::imageCacheDirectory() const {
    return directory(getZorCacheDirectory() + "image/");
}

std::string ZVDirectoryManager::videoCacheDirectory() const {
    return directory(getZorCacheDirectory() + "video/");
}

std::string ZVDirectoryManager::audioCacheDirectory() const {
    return directory(getZorCacheDirectory() + "audio/");
}

namespace {
const char* origin(bool server) {
    return server ? "serverRes/" : "localRes/";
}
}  // namespace

std::string ZVDirectoryManager::imageCacheDirectory(bool server) const {
    return directory(imageCacheDirectory() + origin(server));
}

std::string ZVDirectoryManager::videoCacheDirectory(bool server) const {
    return directory(videoCacheDirectory() + origin(server));
}

std::string ZVDirectoryManager::audioCacheDirectory(bool server) const {
    return directory(audioCacheDirectory() + origin(server));
}

std::string ZVDirectoryManager::tmpCacheDirectory() const {
    return directory(getZorCacheDirectory() + "tmp/");
}

std::string ZVDirectoryManager::imageCacheNewFile(bool server) const {
    return imageCacheNewFile(server, "jpg");
}

std::string ZVDirectoryManager::videoCacheNewFile(bool server) const {
    return videoCacheNewFile(server, "mp4");
}

std::string ZVDirectoryManager::audioCacheNewFile(bool server) const {
    return audioCacheNewFile(server, "m4a");
}

std::string ZVDirectoryManager::imageCacheNewFile(bool server, const std::string& extension) const {
    // The file name is ZVUUID::CreateUUID() plus the extension. The one-argument overloads above
    // pass jpg, mp4 and m4a.
    return imageCacheDirectory(server) + ZVUUID::CreateUUID() + "." + extension;
}

std::string ZVDirectoryManager::videoCacheNewFile(bool server, const std::string& extension) const {
    return videoCacheDirectory(server) + ZVUUID::CreateUUID() + "." + extension;
}

std::string ZVDirectoryManager::audioCacheNewFile(bool server, const std::string& extension) const {
    return audioCacheDirectory(server) + ZVUUID::CreateUUID() + "." + extension;
}

std::string ZVDirectoryManager::tmpNewFile() const {
    return tmpCacheDirectory() + ZVUUID::CreateUUID() + ".tmp";
}

std::string ZVDirectoryManager::tmpNewFileWithName(const std::string& name) const {
    return tmpCacheDirectory() + name;
}

std::optional<std::string> ZVDirectoryManager::relatedPath(const std::optional<std::string>& path,
                                                           std::string_view placeholder) {
    // Both directions use D of the shared manager. With D "/app/Docs", relatedPath turns
    // "/app/Docs/Data/x" into "%@document//Data/x". fullPath turns that back by replacing
    // "%@document/" with D, which gives "/app/Docs/Data/x" again.
    if (!path || path->empty()) return std::nullopt;
    return replaceAll(*path, sharedDirectoryManager().getAppDocumentDirectory(), placeholder);
}

std::optional<std::string> ZVDirectoryManager::fullPath(const std::optional<std::string>& path,
                                                        std::string_view placeholder) {
    if (!path || path->empty()) return std::nullopt;
    return replaceAll(*path, placeholder, sharedDirectoryManager().getAppDocumentDirectory());
}

std::vector<std::string> ZVDirectoryManager::getDirectoryListCanClearNeedFilter() const {
    // Each call creates all eight directories. The app Temp comes first and tmp last, with image,
    // audio and video in between, server before local.
    return {getAppTempDirectory(),      imageCacheDirectory(true),  audioCacheDirectory(true),
            videoCacheDirectory(true),  imageCacheDirectory(false), audioCacheDirectory(false),
            videoCacheDirectory(false), tmpCacheDirectory()};
}
