// Storing 50,000 messages in the message database, paging one conversation 20
// at a time, looking one message up by its server id and checking which ids
// of a 20-element delivery are stored, side by side with the same statements
// run through the sqlite3 C API directly (prepared once, same journal
// settings). Both sides do the same record work: the stored text is the
// message's toJson, and each page or lookup row becomes a ZVMessageModel. The
// difference is the database layer: its serial queue, statement cache and
// binding. Aim: within 1.5x of raw. The table has no index (the stored
// schema has none), so a lookup is a scan either way.
//
// Also: filing a history page of 100,000 published events into a fresh
// database (each event's message row and event row, in one transaction,
// after reading what the store holds for the page), against the same rows
// inserted through the C API in one transaction. Aim: within 1.5x of raw, so
// filing grows with the page and not with the page times the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/ZVDirectoryManager.h"
#include "messaging/ZVMessageContainerModel.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageModel.h"

namespace {

// The number of messages in the store, paging and lookup tables; the lookup id srv-25000 is its
// half.
constexpr int kMessages = 50000;
// The number of ids in one delivery check; the delivery benches expect exactly half of them to be
// stored.
constexpr int kDelivery = 20;
// The number of rows in a page; a page with fewer rows ends the paging and sends it back to the
// newest messages.
constexpr int kPageSize = 20;
constexpr long long kConversation = 7001;
// The number of events in the history page, with ids from 1 to 100000.
constexpr int kHistoryEvents = 100000;

// A fresh home for the databases, made once per process and removed at exit.
struct BenchHome {
    // The directory name includes the process id, so two runs at the same time do not share files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zorvel-bench-messaging-" + std::to_string(::getpid()));
    BenchHome() {
        std::filesystem::create_directories(dir);
        // ZORVEL_HOME is set when this is first constructed, and freshFile calls benchHome()
        // before it asks ZVDirectoryManager for the message directory.
        setenv("ZORVEL_HOME", dir.c_str(), 1);
    }
    ~BenchHome() {
        // The error_code overload keeps a failed removal at exit from throwing out of a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const std::filesystem::path& benchHome() {
    // A function-local static, so it is built on the first call and destroyed at program exit,
    // which removes the directory.
    static const BenchHome home;
    return home.dir;
}

// Every message belongs to kConversation and the 7 senders take turns. createTime rises by 1000 ms
// per index, so the highest index is the newest. The msgId "srv-i" is the form that deliveryIds
// and the lookup benches ask for.
std::vector<std::shared_ptr<ZVMessageModel>> makeMessages() {
    std::vector<std::shared_ptr<ZVMessageModel>> list;
    for (int i = 0; i < kMessages; ++i) {
        auto m = ZVMessageModel::initWithStoredDictionary(
            {{"msgId", "srv-" + std::to_string(i)},
             {"conversationId", kConversation},
             {"senderUid", 10000 + i % 7},
             {"senderNickname", "用户" + std::to_string(i % 7)},
             {"senderAvatarUrl",
              "http://image.zorvel.invalid/avatar/" + std::to_string(i % 7) + ".jpg"},
             {"msgType", 5},
             {"content", "第" + std::to_string(i) + "条消息，你好"},
             {"createTime", 1800000000000LL + i * 1000LL},
             {"localMessageId", "LOCAL-" + std::to_string(i)},
             {"isSendFromMe", i % 2}});
        list.push_back(m);
    }
    return list;
}

// Built once and shared by every benchmark, so the 50,000 models are never part of any timing.
const std::vector<std::shared_ptr<ZVMessageModel>>& messages() {
    static const auto list = makeMessages();
    return list;
}

// Removes the main file together with its -wal and -shm companions, so no state from an earlier
// run survives. Removing a file that does not exist just returns false.
std::string freshFile(const char* name) {
    benchHome();
    const std::string path =
        ZVDirectoryManager::sharedDirectoryManager().getDataMessageDirectory() + name;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    return path;
}

// ---- The message database

void BM_StoreMessages_Database(benchmark::State& state) {
    const auto& list = messages();
    for (auto _ : state) {
        // Deleting the file and opening the database are left out of the timing; only the
        // addMessage loop is measured.
        state.PauseTiming();
        freshFile("message_bench.data");
        ZVMessageDatabase db(std::string("bench"));
        state.ResumeTiming();
        for (const auto& m : list) db.addMessage(m, std::nullopt, std::nullopt);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_StoreMessages_Database)->Unit(benchmark::kMillisecond)->Iterations(3);

// The table is filled once before the loop, so only the paging queries are timed.
void BM_PageConversation_Database(benchmark::State& state) {
    freshFile("message_bench.data");
    ZVMessageDatabase db(std::string("bench"));
    for (const auto& m : messages()) db.addMessage(m, std::nullopt, std::nullopt);
    std::optional<long long> before;
    for (auto _ : state) {
        std::vector<ZVMessageDatabase::ModelPtr> page;
        db.queryMessageByConversationId(kConversation, kPageSize, before,
                                        [&](auto found) { page = std::move(found); });
        // The cursor moves to the createTime of the oldest row on a full page. A short page resets
        // it, so paging starts again from the newest. With 50,000 rows, 2,500 pages are full; the
        // query after the last of them returns 0 rows and the cursor resets.
        before = page.size() == kPageSize ? page.back()->createTime : std::nullopt;
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kPageSize);
}
BENCHMARK(BM_PageConversation_Database)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The ids of a delivery: half stored (the newest), half new.
std::vector<std::string> deliveryIds() {
    // The first half is srv-49999 down to srv-49990, the newest stored ids; the second half is
    // new-0 to new-9, which are never stored.
    std::vector<std::string> ids;
    for (int i = 0; i < kDelivery / 2; ++i)
        ids.push_back("srv-" + std::to_string(kMessages - 1 - i));
    for (int i = 0; i < kDelivery / 2; ++i) ids.push_back("new-" + std::to_string(i));
    return ids;
}

ZVMessageDatabase& filledDatabase() {
    // A deliberately leaked pointer, built and filled on first use. The lookup and delivery
    // benchmarks share it, and it is never destroyed.
    static ZVMessageDatabase* db = [] {
        freshFile("message_lookup.data");
        auto* made = new ZVMessageDatabase(std::string("lookup"));
        for (const auto& m : messages()) made->addMessage(m, std::nullopt, std::nullopt);
        return made;
    }();
    return *db;
}

void BM_LookUpById_Database(benchmark::State& state) {
    auto& db = filledDatabase();
    // srv-25000 sits in the middle of the table.
    const std::string id = "srv-" + std::to_string(kMessages / 2);
    for (auto _ : state) {
        ZVMessageDatabase::ModelPtr found;
        db.getMessageById(id, [&](auto m) { found = std::move(m); });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LookUpById_Database)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DeliveryCheck_Database(benchmark::State& state) {
    auto& db = filledDatabase();
    const auto ids = deliveryIds();
    for (auto _ : state) {
        auto stored = db.storedMessageIds(ids);
        // A wrong count marks the run as an error, so the speed figure only stands when the answer
        // is correct.
        if (stored.size() != kDelivery / 2) state.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(stored);
    }
}
BENCHMARK(BM_DeliveryCheck_Database)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A history page as the server lists it, newest first.
std::vector<ZVMessageDatabase::HistoryEvent> makeHistoryPage() {
    std::vector<ZVMessageDatabase::HistoryEvent> page;
    // Ids run from 100000 down to 1, newest first. createTime grows with id, so the id order and
    // the time order agree.
    for (long long id = kHistoryEvents; id >= 1; --id) {
        auto m = ZVMessageModel::initWithStoredDictionary(
            {{"msgId", "ev-" + std::to_string(id)},
             {"msgType", 1},
             {"subType", 1},
             {"relatiedId", id},
             {"senderUid", 42},
             {"senderNickname", "阿明"},
             {"title", "第" + std::to_string(id) + "个故事"},
             {"resourceUrl", "http://image.zorvel.invalid/story/" + std::to_string(id) + ".jpg"},
             {"createTime", 1800000000000LL + id * 1000LL}});
        auto e = std::make_shared<ZVMessageContainerEventModel>();
        e->eventId = id;
        // The event points at its message by messageId and takes that message's createTime as its
        // last update time.
        e->eventMessageId = m->messageId;
        e->lastUpdateTime = m->createTime;
        e->messageCountNew = e->likeCountNew = e->replysCount = e->likeCount = 0;
        page.emplace_back(std::move(m), std::move(e));
    }
    return page;
}

const std::vector<ZVMessageDatabase::HistoryEvent>& historyPage() {
    static const auto page = makeHistoryPage();
    return page;
}

void BM_FileHistory_Database(benchmark::State& state) {
    const auto& page = historyPage();
    for (auto _ : state) {
        // Only fileHistoryEvents is timed. Deleting and opening the file beforehand, and closing
        // the database afterwards with db.reset(), are both paused.
        state.PauseTiming();
        freshFile("message_history.data");
        auto db = std::make_unique<ZVMessageDatabase>(std::string("history"));
        state.ResumeTiming();
        db->fileHistoryEvents(page);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kHistoryEvents);
}
BENCHMARK(BM_FileHistory_Database)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- The same statements through the C API

void bindText(sqlite3_stmt* s, int i, const std::optional<std::string>& v) {
    // An empty optional is bound as NULL. SQLITE_TRANSIENT makes SQLite copy the bytes, so the
    // caller's string may go away before the step.
    if (v)
        sqlite3_bind_text(s, i, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(s, i);
}
void bindNumber(sqlite3_stmt* s, int i, const std::optional<long long>& v) {
    if (v)
        sqlite3_bind_int64(s, i, *v);
    else
        sqlite3_bind_null(s, i);
}
// An unset flag is bound as NULL; a set one is bound as 1 or 0 from value().
void bindFlag(sqlite3_stmt* s, int i, const ZVMessageModel::Flag& v) {
    if (v)
        sqlite3_bind_int(s, i, v->value() ? 1 : 0);
    else
        sqlite3_bind_null(s, i);
}
// The step result is not checked. Reset and clear_bindings make the statement reusable, and every
// parameter starts the next row as NULL.
void stepAndReset(sqlite3_stmt* s) {
    sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

// The direct-API side. It opens one connection, creates both tables, prepares every statement once
// in the constructor and reuses them all until the destructor finalizes them.
struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* insertEvent = nullptr;
    sqlite3_stmt* firstPage = nullptr;
    sqlite3_stmt* nextPage = nullptr;
    sqlite3_stmt* byId = nullptr;
    sqlite3_stmt* storedIds = nullptr;

    explicit Raw(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE t_message(message_id TEXT, conversation_id INTEGER, event_id "
                     "INTEGER, msg_content TEXT, msg_type INTEGER, msg_sub_type INTEGER, "
                     "resource_type INTEGER, resource_url TEXT, expire_time INTEGER, has_respond "
                     "INTEGER, has_read INTEGER, create_time INTEGER, local_message_id TEXT, "
                     "can_repeat_read INTEGER); CREATE TABLE t_event(event_id INTEGER, "
                     "new_message_count INTEGER, new_like_count INTEGER, total_replys INTEGER, "
                     "total_liked INTEGER, event_message_id TEXT, last_update_time INTEGER, "
                     "local_id TEXT, local_message_id TEXT)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO t_message (message_id, conversation_id, event_id, "
                           "msg_content, msg_type, msg_sub_type, resource_type, resource_url, "
                           "expire_time, has_respond, has_read, create_time, local_message_id, "
                           "can_repeat_read) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO t_event (event_id, new_message_count, new_like_count, "
                           "total_replys, total_liked, event_message_id, last_update_time, "
                           "local_id, local_message_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insertEvent, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT msg_content, has_respond, has_read, can_repeat_read FROM "
                           "t_message WHERE conversation_id = ? ORDER BY create_time DESC",
                           -1, &firstPage, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT msg_content, has_respond, has_read, can_repeat_read FROM "
                           "t_message WHERE conversation_id = ? AND create_time < ? ORDER BY "
                           "create_time DESC",
                           -1, &nextPage, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT msg_content, has_respond, has_read, can_repeat_read FROM "
                           "t_message WHERE message_id = ?",
                           -1, &byId, nullptr);
        // The ids come in as one JSON array text, and json_each turns it into rows. DISTINCT makes
        // an id that is stored more than once come back only once.
        sqlite3_prepare_v2(db,
                           "SELECT DISTINCT message_id FROM t_message WHERE message_id IN "
                           "(SELECT value FROM json_each(?))",
                           -1, &storedIds, nullptr);
    }
    // sqlite3_finalize accepts a null statement and does nothing, so a statement that failed to
    // prepare is harmless here.
    ~Raw() {
        for (auto* s : {insert, insertEvent, firstPage, nextPage, byId, storedIds})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }

    // The text column holds m.toJson(), the same record work as on the database side. The 14
    // parameters are bound in column order, and event_id stays NULL unless a history row passes
    // one.
    void add(const ZVMessageModel& m, std::optional<long long> eventId = std::nullopt) {
        const std::string text = m.toJson();
        bindText(insert, 1, m.messageId);
        bindNumber(insert, 2, m.conversationId);
        bindNumber(insert, 3, eventId);
        bindText(insert, 4, text);
        bindNumber(insert, 5, m.msgType);
        bindNumber(insert, 6, m.subType);
        bindNumber(insert, 7, m.resourceType);
        bindText(insert, 8, m.resourceUrl);
        bindNumber(insert, 9, m.expireTime);
        bindFlag(insert, 10, m.hasRespond);
        bindFlag(insert, 11, m.hasRead);
        bindNumber(insert, 12, m.createTime);
        bindText(insert, 13, m.localMessageId);
        bindFlag(insert, 14, m.canRepeatRead);
        stepAndReset(insert);
    }

    void add(const ZVMessageContainerEventModel& e) {
        bindNumber(insertEvent, 1, e.eventId);
        bindNumber(insertEvent, 2, e.messageCountNew);
        bindNumber(insertEvent, 3, e.likeCountNew);
        bindNumber(insertEvent, 4, e.replysCount);
        bindNumber(insertEvent, 5, e.likeCount);
        bindText(insertEvent, 6, e.eventMessageId);
        bindNumber(insertEvent, 7, e.lastUpdateTime);
        bindText(insertEvent, 8, e.localId);
        bindText(insertEvent, 9, e.localMessageId);
        stepAndReset(insertEvent);
    }

    // The JSON in column 0 is rebuilt into a model, and the three flag columns then overwrite its
    // flags. A NULL text or JSON that is not an object returns nullptr.
    static std::shared_ptr<ZVMessageModel> rowModel(sqlite3_stmt* s) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!text) return nullptr;
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (!parsed.is_object()) return nullptr;
        auto m = ZVMessageModel::initWithStoredDictionary(parsed);
        // sqlite3_column_int reads NULL as 0, so an unset flag comes back as false.
        m->hasRespond = ZVMessageFlag::boolean(sqlite3_column_int(s, 1) != 0);
        m->hasRead = ZVMessageFlag::boolean(sqlite3_column_int(s, 2) != 0);
        m->canRepeatRead = ZVMessageFlag::boolean(sqlite3_column_int(s, 3) != 0);
        return m;
    }

    std::shared_ptr<ZVMessageModel> lookUp(const std::string& id) {
        sqlite3_bind_text(byId, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        std::shared_ptr<ZVMessageModel> found;
        // Only the first matching row is turned into a model.
        if (sqlite3_step(byId) == SQLITE_ROW) found = rowModel(byId);
        sqlite3_reset(byId);
        sqlite3_clear_bindings(byId);
        return found;
    }

    std::set<std::string> stored(const std::vector<std::string>& ids) {
        // Any number of ids is bound as a single JSON text parameter, so one prepared statement
        // serves every delivery.
        const std::string list = nlohmann::json(ids).dump();
        sqlite3_bind_text(storedIds, 1, list.data(), static_cast<int>(list.size()),
                          SQLITE_TRANSIENT);
        std::set<std::string> found;
        while (sqlite3_step(storedIds) == SQLITE_ROW)
            if (const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(storedIds, 0)))
                found.insert(id);
        sqlite3_reset(storedIds);
        sqlite3_clear_bindings(storedIds);
        return found;
    }

    // Chooses the first-page or the next-page statement depending on the cursor. The page is cut
    // at kPageSize in C++ rather than with LIMIT. Rows that rowModel rejects are skipped, which
    // can shorten a page.
    std::vector<std::shared_ptr<ZVMessageModel>> page(std::optional<long long> before) {
        sqlite3_stmt* s = before ? nextPage : firstPage;
        sqlite3_bind_int64(s, 1, kConversation);
        if (before) sqlite3_bind_int64(s, 2, *before);
        std::vector<std::shared_ptr<ZVMessageModel>> list;
        // The size test comes first, so the statement is never stepped past the 20th row.
        while (static_cast<int>(list.size()) < kPageSize && sqlite3_step(s) == SQLITE_ROW)
            if (auto m = rowModel(s)) list.push_back(std::move(m));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return list;
    }
};

void BM_StoreMessages_RawSqlite(benchmark::State& state) {
    const auto& list = messages();
    for (auto _ : state) {
        state.PauseTiming();
        // Opening and later closing the connection are paused. With no BEGIN, each insert commits
        // on its own.
        auto raw = std::make_unique<Raw>(freshFile("raw_bench.data"));
        state.ResumeTiming();
        for (const auto& m : list) raw->add(*m);
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_StoreMessages_RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageConversation_RawSqlite(benchmark::State& state) {
    Raw raw(freshFile("raw_bench.data"));
    for (const auto& m : messages()) raw.add(*m);
    std::optional<long long> before;
    for (auto _ : state) {
        auto page = raw.page(before);
        before = page.size() == kPageSize ? page.back()->createTime : std::nullopt;
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kPageSize);
}
BENCHMARK(BM_PageConversation_RawSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

Raw& filledRaw() {
    static Raw* raw = [] {
        auto* made = new Raw(freshFile("raw_lookup.data"));
        // The lookup table is filled inside one transaction; this only makes the setup faster.
        sqlite3_exec(made->db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& m : messages()) made->add(*m);
        sqlite3_exec(made->db, "COMMIT", nullptr, nullptr, nullptr);
        return made;
    }();
    return *raw;
}

void BM_LookUpById_RawSqlite(benchmark::State& state) {
    auto& raw = filledRaw();
    const std::string id = "srv-" + std::to_string(kMessages / 2);
    for (auto _ : state) benchmark::DoNotOptimize(raw.lookUp(id));
}
BENCHMARK(BM_LookUpById_RawSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DeliveryCheck_RawSqlite(benchmark::State& state) {
    auto& raw = filledRaw();
    const auto ids = deliveryIds();
    for (auto _ : state) {
        auto stored = raw.stored(ids);
        if (stored.size() != kDelivery / 2) state.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(stored);
    }
}
BENCHMARK(BM_DeliveryCheck_RawSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FileHistory_RawSqlite(benchmark::State& state) {
    const auto& page = historyPage();
    for (auto _ : state) {
        state.PauseTiming();
        auto raw = std::make_unique<Raw>(freshFile("raw_history.data"));
        state.ResumeTiming();
        // One exclusive transaction around the whole page. Each entry writes its message row,
        // tagged with the event id, and then its event row, the same pair the database side files.
        sqlite3_exec(raw->db, "BEGIN EXCLUSIVE TRANSACTION", nullptr, nullptr, nullptr);
        for (const auto& [m, e] : page) {
            raw->add(*m, e->eventId);
            raw->add(*e);
        }
        sqlite3_exec(raw->db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kHistoryEvents);
}
BENCHMARK(BM_FileHistory_RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
