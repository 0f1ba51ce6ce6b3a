// Storing 10,000 unsent posts in the post database and reading them back a
// channel (20 posts) at a time, side by side with the same statements run
// through the sqlite3 C API directly (prepared once, same journal settings).
// Both sides do the same record work: each row written from a ZVPostModel
// (resource info and photos as JSON, paths with the documents placeholder),
// each row read into a new ZVPostModel. The difference is the database layer:
// its serial queue, statement cache, binding and column lookup by name.
// Aim: within 1.5x of raw.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVDirectoryManager.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVPostModel.h"

namespace {

// Post i goes to channel 1000 + i % kChannels, so with 10,000 posts and 500 channels each channel
// gets exactly 20 posts; for example channel 1003 holds posts 3, 503, 1003 and so on up to 9503.
constexpr int kPosts = 10000;
constexpr int kPerChannel = 20;
constexpr int kChannels = kPosts / kPerChannel;

// A per-process folder under the temporary directory, named from the process id; constructing it
// sets ZORVEL_HOME and destroying it removes the folder, ignoring errors.
struct BenchHome {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zorvel-bench-feed-" + std::to_string(::getpid()));
    BenchHome() {
        std::filesystem::create_directories(dir);
        setenv("ZORVEL_HOME", dir.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Built on the first call and kept until exit; every helper calls this before asking
// ZVDirectoryManager for a path, so ZORVEL_HOME is already set when the directory manager first
// runs.
const std::filesystem::path& benchHome() {
    static const BenchHome home;
    return home.dir;
}

std::string documents() {
    benchHome();
    return ZVDirectoryManager::sharedDirectoryManager().getAppDocumentDirectory();
}

// Even i gives an album of photo-set type and odd i gives a picture of image type; price is 600
// when i is a multiple of 3 and -1 otherwise. Local paths and the three photo paths all start with
// the documents directory, so both sides store them in placeholder form.
std::vector<std::shared_ptr<ZVPostModel>> makePosts() {
    std::vector<std::shared_ptr<ZVPostModel>> list;
    const std::string docs = documents();
    for (int i = 0; i < kPosts; ++i) {
        auto p = ZVPostModel::init();
        p->channelId = 1000 + i % kChannels;
        p->type = i % 2 ? ZVPostModel::Picture : ZVPostModel::Album;
        p->resourceType = i % 2 ? ZVPostModel::Image : ZVPostModel::PhotoSet;
        p->content = "第" + std::to_string(i) + "条动态，今天天气很好";
        p->createTime = 1800000000000LL + i * 1000LL;
        p->userInfoSimple->uid = 42;
        p->userInfoSimple->nickName = "我";
        p->userInfoSimple->avatarUrl = "http://image.zorvel.invalid/me.jpg";
        p->localResourcePath = docs + "/Temp/picture" + std::to_string(i) + ".jpg";
        p->localCoverPath = docs + "/Temp/cover" + std::to_string(i) + ".jpg";
        p->price = i % 3 ? -1 : 600;
        (*p->resourceInfoDict)["resourceWidth"] = 640.0;
        (*p->resourceInfoDict)["resourceHeight"] = 480.0;
        for (int k = 0; k < 3; ++k) {
            auto photo = std::make_shared<ZVPostPhotoModel>();
            photo->photoPath =
                docs + "/Temp/photo" + std::to_string(i) + "_" + std::to_string(k) + ".jpg";
            p->photosArray->push_back(photo);
        }
        list.push_back(p);
    }
    return list;
}

// Made once and shared by all four benchmarks; the store benchmarks first call it before their
// timed loops, so building the 10,000 models is never timed.
const std::vector<std::shared_ptr<ZVPostModel>>& posts() {
    static const auto list = makePosts();
    return list;
}

// Deletes the database file and its -wal and -shm companions, so each run starts empty;
// std::filesystem::remove returns false rather than throwing when a file is missing. "bench" and
// "raw" give the two sides separate files.
std::string freshFile(const std::string& user) {
    benchHome();
    const std::string path =
        *ZVDirectoryManager::sharedDirectoryManager().getPostChannelDatabase(user);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    return path;
}

// ---- The post database

void BM_StorePosts_Database(benchmark::State& state) {
    const auto& list = posts();
    for (auto _ : state) {
        // Opening before the inserts and closing after them are both paused, so each timed span
        // covers only the 10,000 addLocalPost calls.
        state.PauseTiming();
        freshFile("bench");
        auto db = std::make_unique<ZVPostChannelDatabase>(std::string("bench"));
        state.ResumeTiming();
        for (const auto& p : list) db->addLocalPost(p);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    // Items are posts, so the report gives posts per second to compare with the raw side.
    state.SetItemsProcessed(state.iterations() * kPosts);
}
// Exactly three iterations, each building a full 10,000-row file from empty.
BENCHMARK(BM_StorePosts_Database)->Unit(benchmark::kMillisecond)->Iterations(3);

// The file is filled once outside the loop; each iteration reads the next channel in turn,
// wrapping after channel 1499, so every read returns 20 posts.
void BM_PageChannels_Database(benchmark::State& state) {
    freshFile("bench");
    ZVPostChannelDatabase db{std::string("bench")};
    for (const auto& p : posts()) db.addLocalPost(p);
    long long channel = 0;
    for (auto _ : state) {
        ZVPostChannelDatabase::PostList page;
        // The list handed to the callback is moved into page.
        db.loadPostForChannel(1000 + channel, [&](auto found) { page = std::move(found); });
        channel = (channel + 1) % kChannels;
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kPerChannel);
}
// Real time is wall-clock time, so work done on the database's own queue counts, not only the
// calling thread's CPU time.
BENCHMARK(BM_PageChannels_Database)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- The same statements through the C API

struct Raw {
    // Owned by Raw: both statements are finalized before the connection is closed in the
    // destructor.
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;

    explicit Raw(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        // WAL journal with synchronous NORMAL, the same journal settings as the database side.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE t_post_local(post_id INTEGER, index_id INTEGER, channel_id "
                     "INTEGER, user_id INTEGER, nick_name TEXT, avatar_url TEXT, type INTEGER, "
                     "resource_url TEXT, resource_duration INTEGER, resource_type INTEGER, "
                     "resource_info TEXT, cover_url TEXT, content TEXT, create_time INTEGER, "
                     "status INTEGER, local_id TEXT, local_resource_path TEXT, local_cover_path "
                     "TEXT, local_draftId INTEGER, comment_id INTEGER, comment_uid INTEGER, "
                     "comment_avatar_url TEXT, comment_nick_name TEXT, comment_content TEXT, "
                     "outsidelink TEXT, outsidelinkdesc TEXT, photos TEXT, price INTEGER, "
                     "reward_id INTEGER)",
                     nullptr, nullptr, nullptr);
        // Binds 24 of the table's 29 columns; the five comment_ columns are left out and stay
        // NULL.
        sqlite3_prepare_v2(
            db,
            "INSERT INTO t_post_local (post_id, index_id, channel_id, user_id, nick_name, "
            "avatar_url, type, resource_url, resource_duration, resource_type, resource_info, "
            "cover_url, content, create_time, status, local_id, local_resource_path, "
            "local_cover_path, local_draftId, outsidelink, outsidelinkdesc, photos, price, "
            "reward_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)",
            -1, &insert, nullptr);
        // SELECT * returns columns in table order, which page relies on when it reads by index: 0
        // is post_id, 14 is status, 26 is photos.
        sqlite3_prepare_v2(db, "SELECT * FROM t_post_local WHERE channel_id = ?", -1, &select,
                           nullptr);
    }
    ~Raw() {
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }

    // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary string may die right after
    // the bind; an empty optional binds NULL.
    void text(int i, const std::optional<std::string>& v) {
        if (v)
            sqlite3_bind_text(insert, i, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(insert, i);
    }
    void number(int i, const std::optional<long long>& v) {
        if (v)
            sqlite3_bind_int64(insert, i, *v);
        else
            sqlite3_bind_null(insert, i);
    }

    // Parameter numbers start at 1 and follow the order of the INSERT column list. With no BEGIN
    // around the loop, each step commits its row on its own under autocommit.
    void add(ZVPostModel& p) {
        number(1, p.postId);
        number(2, p.indexIdInChannel);
        number(3, p.channelId);
        number(4, p.userInfoSimple->uid);
        text(5, p.userInfoSimple->nickName);
        text(6, p.userInfoSimple->avatarUrl);
        number(7, p.type);
        text(8, p.resourceUrl);
        number(9, p.resourceDuration);
        number(10, p.resourceType);
        text(11, p.getResourceInfo());
        text(12, p.coverUrl);
        text(13, p.content);
        number(14, p.createTime);
        number(15, p.status);
        text(16, p.localId);
        text(17, ZVDirectoryManager::relatedPath(p.localResourcePath));
        text(18, ZVDirectoryManager::relatedPath(p.localCoverPath));
        number(19, p.localDraftId);
        text(20, p.outsideLink);
        text(21, p.outsideLinkDesc);
        text(22, p.getPhotos());
        number(23, p.price);
        number(24, p.rewardId);
        // Reset and cleared bindings let the next add reuse the prepared statement without values
        // left over from this row.
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }

    // A NULL column yields a null pointer and so an empty optional; the byte count is read after
    // the text call so it measures the text form.
    std::optional<std::string> columnText(int i) {
        const auto* t = sqlite3_column_text(select, i);
        if (!t) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(t),
                           static_cast<std::size_t>(sqlite3_column_bytes(select, i)));
    }
    // Checks the type first so that NULL and 0 remain different.
    std::optional<long long> columnNumber(int i) {
        if (sqlite3_column_type(select, i) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_int64(select, i);
    }

    // Column indexes here start at 0, unlike bind numbers. post_id, index_id, status and the
    // comment columns are not read. Values read straight with sqlite3_column_int64 turn NULL into
    // 0, while the guarded optional fields keep whatever ZVPostModel::init set when their column
    // is NULL.
    ZVPostChannelDatabase::PostList page(long long channelId) {
        sqlite3_bind_int64(select, 1, channelId);
        ZVPostChannelDatabase::PostList list;
        while (sqlite3_step(select) == SQLITE_ROW) {
            auto p = ZVPostModel::init();
            p->userInfoSimple = std::make_shared<ZVUserInfoSimpleModel>();
            p->channelId = sqlite3_column_int64(select, 2);
            p->userInfoSimple->uid = sqlite3_column_int64(select, 3);
            p->userInfoSimple->nickName = columnText(4);
            p->userInfoSimple->avatarUrl = columnText(5);
            p->type = sqlite3_column_int64(select, 6);
            p->resourceUrl = columnText(7);
            p->resourceDuration = sqlite3_column_int64(select, 8);
            p->resourceType = sqlite3_column_int64(select, 9);
            if (auto info = columnText(10)) p->setResourceInfo(info);
            p->coverUrl = columnText(11);
            p->content = columnText(12);
            p->createTime = sqlite3_column_int64(select, 13);
            p->localId = columnText(15);
            p->localResourcePath = ZVDirectoryManager::fullPath(columnText(16));
            p->localCoverPath = ZVDirectoryManager::fullPath(columnText(17));
            if (auto v = columnNumber(18)) p->localDraftId = v;
            if (auto v = columnText(24)) p->outsideLink = v;
            if (auto v = columnText(25)) p->outsideLinkDesc = v;
            if (auto v = columnText(26)) p->setPhotos(v);
            if (auto v = columnNumber(27)) p->price = v;
            if (auto v = columnNumber(28)) p->rewardId = v;
            list.push_back(std::move(p));
        }
        // Resetting after the last row lets the next call bind a new channel to the same
        // statement.
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
        return list;
    }
};

void BM_StorePosts_RawSqlite(benchmark::State& state) {
    const auto& list = posts();
    for (auto _ : state) {
        state.PauseTiming();
        // Like the database side, opening (which creates the table and prepares both statements)
        // and closing are left out of the timing.
        auto raw = std::make_unique<Raw>(freshFile("raw"));
        state.ResumeTiming();
        for (const auto& p : list) raw->add(*p);
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_StorePosts_RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageChannels_RawSqlite(benchmark::State& state) {
    Raw raw(freshFile("raw"));
    for (const auto& p : posts()) raw.add(*p);
    long long channel = 0;
    for (auto _ : state) {
        // Channels cycle 1000 to 1499, matching the order the database side reads them in.
        auto page = raw.page(1000 + channel);
        channel = (channel + 1) % kChannels;
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kPerChannel);
}
BENCHMARK(BM_PageChannels_RawSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
