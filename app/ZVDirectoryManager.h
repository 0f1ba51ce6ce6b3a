#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every directory and data file the app keeps under the documents directory
// (D below, without a trailing "/"). Directory getters create their directory
// on every call; paths follow the documents directory of the current home.
class ZVDirectoryManager {
  public:
    // Stored paths replace D by a placeholder: records of every store but the
    // media registry use the first, the media registry its own.
    static constexpr std::string_view kDocumentPlaceholder = "%@document/";
    static constexpr std::string_view kResourcePlaceholder = "%@docment/";

    // The signed-in user id for the remix drafts: 0 while nobody is signed
    // in, none when there is no account at all. The account manager installs
    // the provider; until then it answers 0.
    using CurrentUserIdProvider = std::function<std::optional<std::int64_t>()>;

    static ZVDirectoryManager& sharedDirectoryManager();

    void setCurrentUserIdProvider(CurrentUserIdProvider provider);

    std::string getAppDocumentDirectory() const;
    std::string getUserDirectory() const;
    std::string getDefaultUserInfoPath() const;
    std::string getAppTempDirectory() const;
    std::string getDataDirectory() const;
    std::string getUserDataDirectory() const { return getDataDirectory(); }
    std::string getConfigFile() const;
    std::string getZorResourceCacheFile() const;
    std::string getDraftArchivePath() const;
    std::string getDelieveredArchivePath() const;
    std::string getRecommendArchivePath() const;

    // Per-user databases of a message user id. None for an id that could name
    // a file outside the message directory (empty, "/", "..", unprintable).
    std::string getDataMessageDirectory() const;
    std::optional<std::string> getMessageDatabase(const std::optional<std::string>& userId) const;
    std::optional<std::string> getPostChannelDatabase(
        const std::optional<std::string>& userId) const;
    std::optional<std::string> getMediaTaskListData(const std::optional<std::string>& userId) const;
    static bool isSafeFileNamePart(std::string_view part);

    // Remix drafts of the signed-in user.
    std::string getDataRemixDirectory() const;
    std::string getRemixDatabase() const;
    std::string getUserDataRemixDirectoryForDraftId(
        const std::optional<std::int64_t>& draftId) const;

    std::string getDataGoodsDirectory() const;
    std::optional<std::string> getGoodsDatabase(const std::optional<std::int64_t>& userId) const;
    std::string getDataGoodsResourceDirectory() const;
    std::string getDataGoodsResourceTempDirectory() const;
    std::optional<std::string> getResourceDirForGoods(
        const std::optional<std::int64_t>& goodsId) const;

    // Media cache.
    std::string getZorCacheDirectory() const;
    std::string imageCacheDirectory() const;
    std::string videoCacheDirectory() const;
    std::string audioCacheDirectory() const;
    // "serverRes/" for media from the servers, "localRes/" for media made here.
    std::string imageCacheDirectory(bool server) const;
    std::string videoCacheDirectory(bool server) const;
    std::string audioCacheDirectory(bool server) const;
    std::string tmpCacheDirectory() const;

    // New unique file names (the directory is made, the file is not).
    std::string imageCacheNewFile(bool server) const;
    std::string videoCacheNewFile(bool server) const;
    std::string audioCacheNewFile(bool server) const;
    std::string imageCacheNewFile(bool server, const std::string& extension) const;
    std::string videoCacheNewFile(bool server, const std::string& extension) const;
    std::string audioCacheNewFile(bool server, const std::string& extension) const;
    std::string tmpNewFile() const;
    std::string tmpNewFileWithName(const std::string& name) const;

    // Creates the directory with its parents when nothing is there.
    void makeDir(const std::string& path) const;
    // Deletes a file or a directory with its content; errors are ignored.
    static void removeDirAndFile(const std::string& path);

    // Absolute path ↔ stored path. None for an empty or missing path.
    static std::optional<std::string> relatedPath(
        const std::optional<std::string>& path,
        std::string_view placeholder = kDocumentPlaceholder);
    static std::optional<std::string> fullPath(const std::optional<std::string>& path,
                                               std::string_view placeholder = kDocumentPlaceholder);

    // The directories whose files the user may clear, in the cleaner's order.
    std::vector<std::string> getDirectoryListCanClearNeedFilter() const;

  private:
    std::string directory(const std::string& path) const;
    std::optional<std::string> messageFile(const std::optional<std::string>& userId,
                                           const char* prefix) const;

    mutable std::mutex mutex_;
    CurrentUserIdProvider currentUserId_;
};
