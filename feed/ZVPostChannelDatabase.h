#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZVChannelModel;
namespace kits::sql {
class DatabaseQueue;
}
class ZVPostModel;

// The per-user SQLite store of post and channel data,
// Data/Message/postchannel_<message user id>.data: the posts made here that
// the server has not accepted yet (t_post_local) and the followed channels
// with their newest post (t_channel). Records are stored column by column;
// local paths are stored with the documents placeholder.
//
// Every operation is synchronous through the database's one serial queue and
// calls its callback inside that work. Nothing reports an error: a failed
// statement is ignored, a failed query gives an empty list. Callbacks must
// not call the same database again.
class ZVPostChannelDatabase {
  public:
    using Text = std::optional<std::string>;
    using Number = std::optional<long long>;
    using PostList = std::vector<std::shared_ptr<ZVPostModel>>;
    using ChannelList = std::vector<std::shared_ptr<ZVChannelModel>>;

    // The schema this code writes, kept in the file's user_version.
    static constexpr int kSchemaVersion = 1;

    // Opens (creating or upgrading) the user's database. An id that names no
    // safe file gives a database without a file, which stores nothing.
    explicit ZVPostChannelDatabase(Text messageUserId);
    ~ZVPostChannelDatabase();
    ZVPostChannelDatabase(const ZVPostChannelDatabase&) = delete;
    ZVPostChannelDatabase& operator=(const ZVPostChannelDatabase&) = delete;

    void createDatabase();
    void closeDatabase();
    // Moves what the write-ahead log holds into the database file, which then
    // holds every row by itself (on exit and in the background).
    void checkpoint();

    const Text& databasePath() const { return databasePath_; }
    const Text& messageUserId() const { return messageUserId_; }

    void addLocalPost(const std::shared_ptr<ZVPostModel>& post);
    // Rewrites the row of the post's localId.
    void updateLocalPost(const std::shared_ptr<ZVPostModel>& post);
    void deleteLocalPost(const Text& localId);
    // The channel's unsent posts in table order; localStatus 0, no postId.
    void loadPostForChannel(Number channelId, const std::function<void(PostList)>& finish);

    void addChannel(const std::shared_ptr<ZVChannelModel>& channel);
    void updateChannel(const std::shared_ptr<ZVChannelModel>& channel);
    void deleteChannel(Number channelId);
    void queryChannelList(const std::function<void(ChannelList)>& finish);

  private:
    Text messageUserId_;
    Text databasePath_;
    std::unique_ptr<kits::sql::DatabaseQueue> queue_;
};
