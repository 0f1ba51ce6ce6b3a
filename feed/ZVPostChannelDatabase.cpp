/*
 * Stores local posts and followed channels in two SQLite tables behind a serial DatabaseQueue. The
 * constructor resolves the user's file path, and createDatabase opens the queue, whose setup
 * callback creates or upgrades both tables. Writes bind model fields to SQL parameters column by
 * column; insert and update share a helper so both keep the same leading order. Reads turn each
 * row back into a model, restore full file paths, and rebuild the nested comment or post summary
 * only when its key column is not NULL.
 */
#include "feed/ZVPostChannelDatabase.h"

#include <string>
#include <vector>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVDirectoryManager.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/Value.h"
#include "platform/kits/sql/DatabaseQueue.h"

namespace sql = kits::sql;

using Text = ZVPostChannelDatabase::Text;
using Number = ZVPostChannelDatabase::Number;

namespace {

constexpr const char* kQueueLabel = "com.zorvel.postChannelDatabase";

// The full current post table, used only when the table does not exist yet; it already has every
// column in kPostUpgrades, so a new file needs no ALTER.
constexpr const char* kCreatePostTable =
    "CREATE TABLE t_post_local(post_id INTEGER, index_id INTEGER, channel_id INTEGER, user_id "
    "INTEGER, nick_name TEXT, avatar_url TEXT, type INTEGER, resource_url TEXT, resource_duration "
    "INTEGER, resource_type INTEGER, resource_info TEXT, cover_url TEXT, content TEXT, "
    "create_time INTEGER, status INTEGER, local_id TEXT, local_resource_path TEXT, "
    "local_cover_path TEXT, local_draftId INTEGER, comment_id INTEGER, comment_uid INTEGER, "
    "comment_avatar_url TEXT, comment_nick_name TEXT, comment_content TEXT, outsidelink TEXT, "
    "outsidelinkdesc TEXT, photos TEXT, price INTEGER, reward_id INTEGER)";

// Likewise the full channel table, which already includes channel_owner_nickname.
constexpr const char* kCreateChannelTable =
    "CREATE TABLE t_channel(channel_id INTEGER, channel_owner_id INTEGER, channel_owner_nickname "
    "TEXT, channel_icon_url TEXT, channel_title TEXT, channel_description TEXT, create_time "
    "INTEGER, last_update_time INTEGER, last_post_id INTEGER, last_index_id INTEGER, last_type "
    "INTEGER, last_uid INTEGER, last_avatar_url TEXT, last_nickname TEXT, last_content TEXT, "
    "has_new INTEGER)";

// Columns added since the first schema, in the order they were added.
struct Upgrade {
    const char* column;
    const char* statement;
};
// Each entry runs only if its column is missing, so a partly upgraded file gets just the absent
// columns and the list can run on every open. A new column belongs both here and in
// kCreatePostTable.
constexpr Upgrade kPostUpgrades[] = {
    {"local_draftId", "ALTER TABLE t_post_local ADD local_draftId INTEGER"},
    {"outsidelink", "ALTER TABLE t_post_local ADD outsidelink TEXT"},
    {"outsidelinkdesc", "ALTER TABLE t_post_local ADD outsidelinkdesc TEXT"},
    {"resource_info", "ALTER TABLE t_post_local ADD resource_info TEXT"},
    {"price", "ALTER TABLE t_post_local ADD price INTEGER"},
    {"photos", "ALTER TABLE t_post_local ADD photos TEXT"},
    {"reward_id", "ALTER TABLE t_post_local ADD reward_id INTEGER"},
};

// A missing table is created whole, and an existing one gets each absent column added. For
// example, a file whose t_post_local already has photos but no reward_id gets only reward_id.
void upgradeSchema(sql::Database& db) {
    if (db.tableExists("t_post_local")) {
        for (const Upgrade& u : kPostUpgrades)
            if (!db.columnExists(u.column, "t_post_local")) db.executeUpdate(u.statement);
    } else {
        db.executeUpdate(kCreatePostTable);
    }
    if (db.tableExists("t_channel")) {
        if (!db.columnExists("channel_owner_nickname", "t_channel"))
            db.executeUpdate("ALTER TABLE t_channel ADD channel_owner_nickname TEXT");
    } else {
        db.executeUpdate(kCreateChannelTable);
    }
    // user_version is rewritten on every open; the checks above go by columns, not by this number.
    db.executeUpdate("PRAGMA user_version = " +
                     std::to_string(ZVPostChannelDatabase::kSchemaVersion));
}

// Converts a local path to the form written to the file; readPostRow turns it back with
// ZVDirectoryManager::fullPath.
Text storedPath(const Text& path) {
    return ZVDirectoryManager::relatedPath(path);
}

// Author fields of a post, empty when it has no author record.
struct Author {
    Number uid;
    Text nickName;
    Text avatarUrl;
};
// A null user gives all three fields empty.
Author authorOf(const ZVUserInfoSimpleModel* user) {
    if (!user) return {};
    return {user->uid, user->nickName, user->avatarUrl};
}

// The values the insert and the update of a local post both bind first, from
// post_id to status.
std::vector<sql::Value> leadingPostValues(ZVPostModel& p) {
    // Changing the order or count here shifts every later parameter in both the insert and the
    // update statements.
    const Author a = authorOf(p.userInfoSimple.get());
    return {p.postId,       p.indexIdInChannel,  p.channelId,
            a.uid,          a.nickName,          a.avatarUrl,
            p.type,         p.resourceUrl,       p.resourceDuration,
            p.resourceType, p.getResourceInfo(), p.coverUrl,
            p.content,      p.createTime,        p.status};
}

// Always attaches a fresh author record, so a post read back never has a null userInfoSimple.
std::shared_ptr<ZVPostModel> readPostRow(const sql::ResultSet& rows) {
    auto post = ZVPostModel::init();
    post->userInfoSimple = std::make_shared<ZVUserInfoSimpleModel>();
    post->channelId = rows.longLongForColumn("channel_id");
    post->userInfoSimple->uid = rows.longLongForColumn("user_id");
    post->userInfoSimple->nickName = rows.stringForColumn("nick_name");
    post->userInfoSimple->avatarUrl = rows.stringForColumn("avatar_url");
    post->type = rows.longLongForColumn("type");
    post->resourceUrl = rows.stringForColumn("resource_url");
    post->resourceDuration = rows.longLongForColumn("resource_duration");
    post->resourceType = rows.longLongForColumn("resource_type");
    post->coverUrl = rows.stringForColumn("cover_url");
    post->content = rows.stringForColumn("content");
    post->createTime = rows.longLongForColumn("create_time");
    post->localId = rows.stringForColumn("local_id");

    // Upgrade columns are copied only when the row holds a value, so rows written before a column
    // existed keep the defaults from ZVPostModel::init.
    if (auto info = rows.stringForColumn("resource_info")) post->setResourceInfo(info);
    if (auto draft = rows.optionalLongLongForColumn("local_draftId")) post->localDraftId = draft;
    if (auto link = rows.stringForColumn("outsidelink")) post->outsideLink = link;
    if (auto desc = rows.stringForColumn("outsidelinkdesc")) post->outsideLinkDesc = desc;
    if (auto price = rows.optionalLongLongForColumn("price")) post->price = price;
    if (auto photos = rows.stringForColumn("photos")) post->setPhotos(photos);
    if (auto reward = rows.optionalLongLongForColumn("reward_id")) post->rewardId = reward;

    // Stored paths are expanded back to full ones here, the reverse of storedPath.
    post->localResourcePath =
        ZVDirectoryManager::fullPath(rows.stringForColumn("local_resource_path"));
    post->localCoverPath = ZVDirectoryManager::fullPath(rows.stringForColumn("local_cover_path"));

    // A reply's comment is rebuilt only when comment_id is not NULL; ZVChannelCommentModel::init
    // supplies the author record written into below.
    if (auto commentId = rows.optionalLongLongForColumn("comment_id")) {
        auto comment = ZVChannelCommentModel::init();
        comment->commentId = commentId;
        comment->userInfoSimple->uid = rows.optionalLongLongForColumn("comment_uid");
        comment->userInfoSimple->avatarUrl = rows.stringForColumn("comment_avatar_url");
        comment->userInfoSimple->nickName = rows.stringForColumn("comment_nick_name");
        comment->content = rows.stringForColumn("comment_content");
        post->respondCommentModel = comment;
    }
    return post;
}

// The table has no column for the owner's avatar, so ownerAvatarUrl stays empty on a channel read
// back.
std::shared_ptr<ZVChannelModel> readChannelRow(const sql::ResultSet& rows) {
    auto channel = std::make_shared<ZVChannelModel>();
    channel->channelId = rows.longLongForColumn("channel_id");
    channel->channelOwnerId = rows.longLongForColumn("channel_owner_id");
    channel->channelCreateTime = rows.longLongForColumn("create_time");
    channel->channelLastUpdateTime = rows.longLongForColumn("last_update_time");
    channel->hasNew = rows.longLongForColumn("has_new");
    channel->ownerNickName = rows.stringForColumn("channel_owner_nickname");
    channel->channelIconUrl = rows.stringForColumn("channel_icon_url");
    channel->channelTitle = rows.stringForColumn("channel_title");
    channel->channelDescription = rows.stringForColumn("channel_description");
    // A NULL last_post_id means the channel was stored without a summary. The summary takes the
    // channel's id, since the row stores only one.
    if (!rows.columnIsNull("last_post_id")) {
        auto summary = std::make_shared<ZVChannelPostSummaryModel>();
        summary->channelId = channel->channelId;
        summary->postId = rows.longLongForColumn("last_post_id");
        summary->postIndexIdInChannel = rows.longLongForColumn("last_index_id");
        summary->type = rows.longLongForColumn("last_type");
        summary->uid = rows.longLongForColumn("last_uid");
        summary->avatarUrl = rows.stringForColumn("last_avatar_url");
        summary->nickName = rows.stringForColumn("last_nickname");
        summary->content = rows.stringForColumn("last_content");
        channel->postSummaryModel = summary;
    }
    return channel;
}

}  // namespace

// databasePath_ is initialised from messageUserId_ after the move. This works only because
// messageUserId_ is declared first; swapping the two members would read a moved-from value.
ZVPostChannelDatabase::ZVPostChannelDatabase(Text messageUserId)
    : messageUserId_(std::move(messageUserId)),
      databasePath_(
          ZVDirectoryManager::sharedDirectoryManager().getPostChannelDatabase(messageUserId_)) {
    createDatabase();
}

ZVPostChannelDatabase::~ZVPostChannelDatabase() = default;

// Calling this again replaces queue_, destroying the previous queue.
void ZVPostChannelDatabase::createDatabase() {
    queue_ = std::make_unique<sql::DatabaseQueue>(databasePath_.value_or(""), kQueueLabel,
                                                  [](sql::Database& db) {
                                                      // Table creation and column additions are committed
                                                      // together at the end of setup.
                                                      db.beginTransaction();
                                                      upgradeSchema(db);
                                                      db.commit();
                                                  });
}

// checkpoint and closeDatabase tolerate a missing queue. The other operations use queue_ directly
// and rely on the constructor having called createDatabase.
void ZVPostChannelDatabase::checkpoint() {
    if (queue_) queue_->checkpoint();
}

void ZVPostChannelDatabase::closeDatabase() {
    if (queue_) queue_->close();
}

// ---- Local posts

void ZVPostChannelDatabase::addLocalPost(const std::shared_ptr<ZVPostModel>& p) {
    // A null post writes nothing.
    if (!p) return;
    // The columns both rows share; a reply to a comment adds the comment's five
    // before reward_id.
    std::string columns =
        "post_id, index_id, channel_id, user_id, nick_name, avatar_url, type, resource_url, "
        "resource_duration, resource_type, resource_info, cover_url, content, create_time, "
        "status, local_id, local_resource_path, local_cover_path, local_draftId, outsidelink, "
        "outsidelinkdesc, photos, price, ";
    // Values are appended in exactly the order of the columns; a reply's five comment values go
    // after price and before reward_id in both lists.
    std::vector<sql::Value> values = leadingPostValues(*p);
    values.insert(values.end(),
                  {p->localId, storedPath(p->localResourcePath), storedPath(p->localCoverPath),
                   p->localDraftId, p->outsideLink, p->outsideLinkDesc, p->getPhotos(), p->price});
    // Comment columns are listed only for replies, so a plain post keeps them NULL, which
    // readPostRow reads as no comment.
    if (const auto& c = p->respondCommentModel) {
        const Author ca = authorOf(c->userInfoSimple.get());
        columns +=
            "comment_id, comment_uid, comment_avatar_url, comment_content, comment_nick_name, ";
        values.insert(values.end(), {c->commentId, ca.uid, ca.avatarUrl, c->content, ca.nickName});
    }
    // reward_id always comes last, which is why the shared column list ends with a comma.
    columns += "reward_id";
    values.emplace_back(p->rewardId);
    // One placeholder per value: 23 shared values plus reward_id give 24, and a reply adds five
    // for 29.
    std::string placeholders = "?";
    for (std::size_t i = 1; i < values.size(); ++i) placeholders += ", ?";
    const std::string statement =
        "INSERT INTO t_post_local (" + columns + ") VALUES (" + placeholders + ")";
    // The reference capture relies on inDatabase running the block before it returns.
    queue_->inDatabase([&](sql::Database& db) { db.executeUpdate(statement, values); });
}

// Matches on local_id, which is bound last; a localId that matches no row changes nothing.
void ZVPostChannelDatabase::updateLocalPost(const std::shared_ptr<ZVPostModel>& p) {
    if (!p) return;
    std::vector<sql::Value> values = leadingPostValues(*p);
    // These seven follow the leading fifteen in SET order, with price before photos here, the
    // reverse of the insert.
    values.insert(values.end(),
                  {storedPath(p->localResourcePath), storedPath(p->localCoverPath), p->localDraftId,
                   p->outsideLink, p->outsideLinkDesc, p->price, p->getPhotos()});
    const char* statement =
        "UPDATE t_post_local SET post_id = ?, index_id = ?, channel_id = ?,  user_id = ?, "
        "nick_name = ?, avatar_url = ?, type = ?, resource_url = ?, resource_duration = ?, "
        "resource_type = ?, resource_info = ?, cover_url = ?, content = ?, create_time = "
        "?, status = ?, local_resource_path = ?, local_cover_path = ?, local_draftId = ?, "
        "outsidelink = ?, outsidelinkdesc = ?, price = ?, photos = ?, reward_id = ? WHERE "
        "local_id = ?";
    // Without a reply comment, the update leaves the row's comment columns as they were.
    if (const auto& c = p->respondCommentModel) {
        // The comment's five come before reward_id.
        const Author ca = authorOf(c->userInfoSimple.get());
        statement =
            "UPDATE t_post_local SET post_id = ?, index_id = ?, channel_id = ?,  user_id = ?, "
            "nick_name = ?, avatar_url = ?, type = ?, resource_url = ?, resource_duration = ?, "
            "resource_type = ?, resource_info = ?, cover_url = ?, content = ?, create_time = "
            "?, status = ?, local_resource_path = ?, local_cover_path = ?, local_draftId = ?, "
            "outsidelink = ?, outsidelinkdesc = ?, price = ?, photos = ?,  comment_id = ?, "
            "comment_uid = ?, comment_avatar_url = ?, comment_nick_name = ?, comment_content "
            "= ?, reward_id = ? WHERE local_id = ?";
        values.insert(values.end(), {c->commentId, ca.uid, ca.avatarUrl, ca.nickName, c->content});
    }
    // Both statements end with reward_id and then local_id, so 22 + 2 = 24 values for a plain post
    // and 29 for a reply.
    values.insert(values.end(), {p->rewardId, p->localId});
    queue_->inDatabase([&](sql::Database& db) { db.executeUpdate(statement, values); });
}

void ZVPostChannelDatabase::deleteLocalPost(const Text& localId) {
    // A null or empty local id deletes nothing.
    if (foundation::isNullOrEmpty(localId)) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate("DELETE FROM t_post_local WHERE local_id = ?", {localId});
    });
}

void ZVPostChannelDatabase::loadPostForChannel(Number channelId,
                                               const std::function<void(PostList)>& finish) {
    PostList list;
    queue_->inDatabase([&](sql::Database& db) {
        sql::ResultSet rows =
            db.executeQuery("SELECT * FROM t_post_local WHERE channel_id = ?", {channelId});
        while (rows.next()) list.push_back(readPostRow(rows));
        rows.close();
        // The list is handed over after the result set is closed, and is empty when no row
        // matches.
        if (finish) finish(std::move(list));
    });
}

// ---- Channels

void ZVPostChannelDatabase::addChannel(const std::shared_ptr<ZVChannelModel>& c) {
    if (!c) return;
    queue_->inDatabase([&](sql::Database& db) {
        // The two inserts differ only in whether the summary's columns are written; the table has
        // no column for the summary's createTime.
        if (const auto& s = c->postSummaryModel) {
            db.executeUpdate(
                "INSERT INTO t_channel (channel_id, channel_owner_id, channel_owner_nickname, "
                "channel_icon_url, channel_title, channel_description, create_time, "
                "last_update_time, last_post_id, last_index_id, last_type, last_uid, "
                "last_avatar_url, last_nickname, last_content, has_new) VALUES (?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {c->channelId, c->channelOwnerId, c->ownerNickName, c->channelIconUrl,
                 c->channelTitle, c->channelDescription, c->channelCreateTime,
                 c->channelLastUpdateTime, s->postId, s->postIndexIdInChannel, s->type, s->uid,
                 s->avatarUrl, s->nickName, s->content, c->hasNew});
        } else {
            // This insert leaves every last_* column NULL, which readChannelRow reads back as no
            // summary.
            db.executeUpdate(
                "INSERT INTO t_channel (channel_id, channel_owner_id, channel_icon_url, "
                "channel_title, channel_description, create_time, last_update_time, has_new) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {c->channelId, c->channelOwnerId, c->channelIconUrl, c->channelTitle,
                 c->channelDescription, c->channelCreateTime, c->channelLastUpdateTime, c->hasNew});
        }
    });
}

// Matches on channel_id, which is bound last.
void ZVPostChannelDatabase::updateChannel(const std::shared_ptr<ZVChannelModel>& c) {
    if (!c) return;
    queue_->inDatabase([&](sql::Database& db) {
        if (const auto& s = c->postSummaryModel) {
            db.executeUpdate(
                "UPDATE t_channel SET channel_owner_id = ?, channel_owner_nickname = ?, "
                "channel_icon_url = ?, channel_title = ?, channel_description = ?, create_time = "
                "?, last_update_time = ?, last_post_id = ?, last_index_id = ?, last_type = ?, "
                "last_uid = ?, last_avatar_url = ?, last_nickname = ?, last_content = ?, has_new = "
                "? WHERE channel_id = ?",
                {c->channelOwnerId, c->ownerNickName, c->channelIconUrl, c->channelTitle,
                 c->channelDescription, c->channelCreateTime, c->channelLastUpdateTime, s->postId,
                 s->postIndexIdInChannel, s->type, s->uid, s->avatarUrl, s->nickName, s->content,
                 c->hasNew, c->channelId});
        } else {
            // This update does not touch the last_* columns, so a summary stored earlier stays in
            // the row.
            db.executeUpdate(
                "UPDATE t_channel SET channel_owner_id = ?, channel_owner_nickname = ?, "
                "channel_icon_url = ?, channel_title = ?, channel_description = ?, create_time = "
                "?, last_update_time = ?, has_new = ? WHERE channel_id = ?",
                {c->channelOwnerId, c->ownerNickName, c->channelIconUrl, c->channelTitle,
                 c->channelDescription, c->channelCreateTime, c->channelLastUpdateTime, c->hasNew,
                 c->channelId});
        }
    });
}

void ZVPostChannelDatabase::deleteChannel(Number channelId) {
    // An empty id deletes nothing.
    if (!channelId) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate("DELETE FROM t_channel WHERE channel_id = ?", {channelId});
    });
}

// Every stored channel is returned, in whatever order the query yields, since no ORDER BY is
// given.
void ZVPostChannelDatabase::queryChannelList(const std::function<void(ChannelList)>& finish) {
    ChannelList list;
    queue_->inDatabase([&](sql::Database& db) {
        sql::ResultSet rows = db.executeQuery("SELECT * FROM t_channel");
        while (rows.next()) list.push_back(readChannelRow(rows));
        rows.close();
        if (finish) finish(std::move(list));
    });
}
