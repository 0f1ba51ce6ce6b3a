#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVDirectoryManager.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVPostModel.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The file name comes from this id: postchannel_dbuser1.data under Documents/Data/Message.
constexpr const char* kUser = "dbuser1";

class PostChannelDatabaseTest : public zvtest::PlatformTest {
  protected:
    std::string path() const {
        // Dereferences the returned path, so this helper is only usable for a user id that yields
        // one.
        return *ZVDirectoryManager::sharedDirectoryManager().getPostChannelDatabase(
            std::string(kUser));
    }
    std::string documents() const {
        return ZVDirectoryManager::sharedDirectoryManager().getAppDocumentDirectory();
    }

    // Runs statements on the file directly, outside the store.
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        // sqlite3_open creates a missing file but not its directory, so callers make the directory
        // first.
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // sqlite3_exec runs each ;-separated statement in turn. On failure, its error text is
        // shown with the assertion.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        // sqlite3_free accepts null, so this runs whether or not an error was set.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    std::set<std::string> columns(const char* table) {
        std::set<std::string> names;
        sqlite3* db = nullptr;
        sqlite3_open(path().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, (std::string("PRAGMA table_info(") + table + ")").c_str(), -1, &s,
                           nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            names.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return names;
    }
    long long userVersion() {
        sqlite3* db = nullptr;
        sqlite3_open(path().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
        // -1 marks a failed step; a file that never set user_version reads 0.
        long long v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return v;
    }

    ZVPostChannelDatabase::PostList posts(ZVPostChannelDatabase& db, long long channelId) {
        ZVPostChannelDatabase::PostList list;
        // The list is filled only if the callback runs before loadPostForChannel returns;
        // otherwise an empty list comes back.
        db.loadPostForChannel(channelId, [&](auto found) { list = std::move(found); });
        return list;
    }
    ZVPostChannelDatabase::ChannelList channels(ZVPostChannelDatabase& db) {
        ZVPostChannelDatabase::ChannelList list;
        db.queryChannelList([&](auto found) { list = std::move(found); });
        return list;
    }

    // A reply in channel 11 with an audio file under Documents/Temp and a quoted comment. The
    // round-trip, path and user-id tests use it.
    std::shared_ptr<ZVPostModel> replyPost() {
        auto post = ZVPostModel::init();
        post->channelId = 11;
        post->type = ZVPostModel::Reply;
        post->resourceType = ZVPostModel::Audio;
        post->resourceDuration = 3000;
        post->content = "回复";
        post->userInfoSimple->uid = 42;
        post->userInfoSimple->nickName = "我";
        post->localResourcePath = documents() + "/Temp/voice.m4a";
        post->createTime = 1'800'000'000'000LL;
        auto comment = ZVChannelCommentModel::init();
        comment->commentId = 77;
        comment->content = "评论内容";
        comment->userInfoSimple->uid = 9;
        comment->userInfoSimple->nickName = "评论者";
        comment->userInfoSimple->avatarUrl = "http://image.zorvel.invalid/9.jpg";
        post->respondCommentModel = comment;
        return post;
    }
};

TEST_F(PostChannelDatabaseTest, NewFileGetsBothTablesAndTheSchemaVersion) {
    ZVPostChannelDatabase db{std::string(kUser)};
    EXPECT_EQ(db.databasePath(), path());
    const auto post = columns("t_post_local");
    // reward_id is missing from the oldest schema below, so finding it shows the full current
    // column set.
    EXPECT_EQ(post.size(), 29u);
    EXPECT_TRUE(post.count("reward_id") && post.count("comment_nick_name"));
    EXPECT_EQ(columns("t_channel").size(), 16u);
    EXPECT_EQ(userVersion(), ZVPostChannelDatabase::kSchemaVersion);
}

TEST_F(PostChannelDatabaseTest, OldestSchemaGainsTheMissingColumnsAndKeepsItsRows) {
    // Creates Documents/Data/Message so exec can create the database file there.
    ZVDirectoryManager::sharedDirectoryManager().getDataMessageDirectory();
    // The oldest schema has 22 post and 15 channel columns, with user_version left at 0 and one
    // row in each table.
    exec(
        "CREATE TABLE t_post_local(post_id INTEGER, index_id INTEGER, channel_id INTEGER, user_id "
        "INTEGER, nick_name TEXT, avatar_url TEXT, type INTEGER, resource_url TEXT, "
        "resource_duration INTEGER, resource_type INTEGER, cover_url TEXT, content TEXT, "
        "create_time INTEGER, status INTEGER, local_id TEXT, local_resource_path TEXT, "
        "local_cover_path TEXT, comment_id INTEGER, comment_uid INTEGER, comment_avatar_url TEXT, "
        "comment_nick_name TEXT, comment_content TEXT);"
        "CREATE TABLE t_channel(channel_id INTEGER, channel_owner_id INTEGER, channel_icon_url "
        "TEXT, channel_title TEXT, channel_description TEXT, create_time INTEGER, "
        "last_update_time INTEGER, last_post_id INTEGER, last_index_id INTEGER, last_type "
        "INTEGER, last_uid INTEGER, last_avatar_url TEXT, last_nickname TEXT, last_content TEXT, "
        "has_new INTEGER);"
        "INSERT INTO t_post_local (channel_id, type, content, local_id) VALUES (5, 5, '旧', "
        "'OLD-1');"
        "INSERT INTO t_channel (channel_id, channel_title, has_new) VALUES (5, '旧频道', 1);");

    ZVPostChannelDatabase db{std::string(kUser)};
    // 22 + 7 added columns give 29. t_channel gains channel_owner_nickname, so 15 + 1 give 16.
    EXPECT_EQ(columns("t_post_local").size(), 29u);
    EXPECT_TRUE(columns("t_channel").count("channel_owner_nickname"));
    EXPECT_EQ(userVersion(), ZVPostChannelDatabase::kSchemaVersion);

    auto list = posts(db, 5);
    ASSERT_EQ(list.size(), 1u);
    const auto& old = list[0];
    EXPECT_EQ(old->localId, "OLD-1");
    EXPECT_EQ(old->content, "旧");
    // Added columns read back as absent and the containers as empty, while the old row's own
    // values survive.
    EXPECT_FALSE(old->price);
    EXPECT_FALSE(old->rewardId);
    EXPECT_FALSE(old->localDraftId);
    EXPECT_FALSE(old->outsideLink);
    EXPECT_TRUE(old->photosArray->empty());
    EXPECT_TRUE(old->resourceInfoDict->empty());
    EXPECT_FALSE(old->respondCommentModel);

    auto stored = channels(db);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->channelTitle, "旧频道");
    EXPECT_EQ(stored[0]->hasNew, 1);
    EXPECT_FALSE(stored[0]->ownerNickName);

    // Opening again changes nothing more.
    ZVPostChannelDatabase again{std::string(kUser)};
    // A second open finds the version current and adds nothing, keeping 29 columns and the one
    // row.
    EXPECT_EQ(columns("t_post_local").size(), 29u);
    EXPECT_EQ(posts(again, 5).size(), 1u);
}

TEST_F(PostChannelDatabaseTest, ReplyPostRoundTripsWithItsComment) {
    ZVPostChannelDatabase db{std::string(kUser)};
    auto post = replyPost();
    post->postId = 123;  // never read back
    post->rewardId = 8;
    // A negative price must round-trip as well.
    post->price = -1;
    db.addLocalPost(post);

    auto list = posts(db, 11);
    ASSERT_EQ(list.size(), 1u);
    const auto& back = list[0];
    EXPECT_EQ(back->localId, post->localId);
    EXPECT_FALSE(back->postId);
    EXPECT_EQ(back->localStatus, 0);
    EXPECT_EQ(back->localResourcePath, post->localResourcePath);
    // A cover path never set reads back unset.
    EXPECT_FALSE(back->localCoverPath);
    EXPECT_EQ(back->price, -1);
    EXPECT_EQ(back->rewardId, 8);
    EXPECT_EQ(back->userInfoSimple->nickName, "我");
    ASSERT_TRUE(back->respondCommentModel);
    EXPECT_EQ(back->respondCommentModel->commentId, 77);
    EXPECT_EQ(back->respondCommentModel->content, "评论内容");
    EXPECT_EQ(back->respondCommentModel->userInfoSimple->nickName, "评论者");
    EXPECT_EQ(back->respondCommentModel->userInfoSimple->avatarUrl,
              "http://image.zorvel.invalid/9.jpg");

    post->rewardId = 9;
    post->coverUrl = "http://image.zorvel.invalid/c.jpg";
    // Updating rewrites the existing row rather than adding one, so the count stays 1.
    db.updateLocalPost(post);
    list = posts(db, 11);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->rewardId, 9);
    EXPECT_EQ(list[0]->coverUrl, "http://image.zorvel.invalid/c.jpg");

    db.deleteLocalPost(std::string());  // empty id: nothing
    EXPECT_EQ(posts(db, 11).size(), 1u);
    // Deleting by the post's localId removes its row.
    db.deleteLocalPost(post->localId);
    EXPECT_TRUE(posts(db, 11).empty());
}

TEST_F(PostChannelDatabaseTest, LocalPathsFollowTheDocumentsDirectory) {
    std::string storedAs;
    {
        ZVPostChannelDatabase db{std::string(kUser)};
        auto post = replyPost();
        post->respondCommentModel.reset();
        auto photo = std::make_shared<ZVPostPhotoModel>();
        photo->photoPath = documents() + "/Temp/p1.jpg";
        post->photosArray->push_back(photo);
        (*post->resourceInfoDict)["resourceWidth"] = 320.0;
        db.addLocalPost(post);
        // Closes the store before the file is opened directly below.
        db.closeDatabase();
    }
    sqlite3* raw = nullptr;
    sqlite3_open(path().c_str(), &raw);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "SELECT local_resource_path, local_cover_path FROM t_post_local", -1,
                       &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    storedAs = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    // An unset cover path is stored as SQL NULL, not as empty text.
    EXPECT_EQ(sqlite3_column_type(s, 1), SQLITE_NULL);
    sqlite3_finalize(s);
    sqlite3_close(raw);
    // Paths under the documents directory are stored with the %@document marker in place of the
    // absolute prefix.
    EXPECT_EQ(storedAs, "%@document//Temp/voice.m4a");

    // The same file read under another home (an app moved by an update).
    const auto oldHome = home.path();
    // From here on, path() and documents() resolve under movedHome, which the copy and the checks
    // below rely on.
    zvtest::TempHome movedHome;
    std::filesystem::create_directories(
        ZVDirectoryManager::sharedDirectoryManager().getDataMessageDirectory());
    // The source name is the file path() produced in the first home.
    std::filesystem::copy_file(oldHome / "Documents/Data/Message/postchannel_dbuser1.data", path());
    ZVPostChannelDatabase moved{std::string(kUser)};
    auto list = posts(moved, 11);
    ASSERT_EQ(list.size(), 1u);
    // The marker expands against the new documents directory, both for the resource path and for
    // photo paths inside the stored photos JSON.
    EXPECT_EQ(list[0]->localResourcePath, documents() + "/Temp/voice.m4a");
    ASSERT_EQ(list[0]->photosArray->size(), 1u);
    EXPECT_EQ((*list[0]->photosArray)[0]->photoPath, documents() + "/Temp/p1.jpg");
    // Resource info stored as JSON text survives the move too.
    EXPECT_DOUBLE_EQ((*list[0]->resourceInfoDict)["resourceWidth"].get<double>(), 320.0);
}

TEST_F(PostChannelDatabaseTest, ChannelsWithAndWithoutSummary) {
    ZVPostChannelDatabase db{std::string(kUser)};
    auto channel = std::make_shared<ZVChannelModel>();
    channel->channelId = 3;
    channel->ownerNickName = "主人";
    channel->channelTitle = "三";
    channel->channelLastUpdateTime = 500;
    channel->hasNew = 0;
    // Adding the same channel twice gives two rows under id 3.
    db.addChannel(channel);
    db.addChannel(channel);  // no key: a second row

    auto stored = channels(db);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored[0]->ownerNickName);  // not written without a summary
    EXPECT_FALSE(stored[0]->postSummaryModel);
    // channelLastUpdateTime is written even without a summary.
    EXPECT_EQ(stored[0]->channelLastUpdateTime, 500);

    auto summary = std::make_shared<ZVChannelPostSummaryModel>();
    summary->channelId = 3;
    summary->postId = 8;
    summary->content = "最新";
    summary->createTime = 900;
    // Sets the summary from which ownerNickName and the last-post fields are now written.
    channel->updateByPostSummary(summary);
    channel->hasNew = 1;
    // Both rows carry channelId 3, and both come back changed.
    db.updateChannel(channel);
    stored = channels(db);
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& c : stored) {
        EXPECT_EQ(c->ownerNickName, "主人");
        EXPECT_EQ(c->hasNew, 1);
        ASSERT_TRUE(c->postSummaryModel);
        EXPECT_EQ(c->postSummaryModel->postId, 8);
        EXPECT_EQ(c->postSummaryModel->content, "最新");
        // The summary's createTime is not read back.
        EXPECT_FALSE(c->postSummaryModel->createTime);
    }
    // Every row with id 3 goes.
    db.deleteChannel(3);
    EXPECT_TRUE(channels(db).empty());
}

TEST_F(PostChannelDatabaseTest, UnsafeUserIdStoresNothing) {
    // A user id with a parent-directory step yields no database path.
    ZVPostChannelDatabase db{std::string("../evil")};
    EXPECT_FALSE(db.databasePath());
    // With no path, the add writes nothing and the query below returns an empty list.
    db.addLocalPost(replyPost());
    EXPECT_TRUE(posts(db, 11).empty());
}

}  // namespace
