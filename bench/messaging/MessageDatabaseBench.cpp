// Storing 50,000 messages in the message database, paging one conversation 20
// at a time, looking one message up by its server id and checking which ids
// of a 20-element delivery are stored, side by side with the same statements
// run through the sqlite3 C API directly (prepared once, same journal
// settings). Both sides do the same record work: the stored text is the
// message's toJson, and each page or lookup row becomes a ZVMessageModel. The
// difference is the database layer: its serial queue, statement cache and
// binding. Aim: within 1.5x of raw. The table has no index (the stored
// schema has none), so a lookup is a scan either way.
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
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageModel.h"

namespace {

constexpr int kMessages = 50000;
constexpr int kDelivery = 20;
constexpr int kPageSize = 20;
constexpr long long kConversation = 7001;

// A fresh home for the databases, made once per process and removed at exit.
struct BenchHome {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zorvel-bench-messaging-" + std::to_string(::getpid()));
    BenchHome() {
        std::filesystem::create_directories(dir);
        setenv("ZORVEL_HOME", dir.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const std::filesystem::path& benchHome() {
    static const BenchHome home;
    return home.dir;
}

std::vector<std::shared_ptr<ZVMessageModel>> makeMessages() {
    std::vector<std::shared_ptr<ZVMessageModel>> list;
    for (int i = 0; i < kMessages; ++i) {
        auto m = ZVMessageModel::initWithStoredDictionary(
            {{"msgId", "srv-" + std::to_string(i)},
             {"conversationId", kConversation},
             {"senderUid", 10000 + i % 7},
             {"senderNickname", "用户" + std::to_string(i % 7)},
             {"senderAvatarUrl", "http://image.test/avatar/" + std::to_string(i % 7) + ".jpg"},
             {"msgType", 5},
             {"content", "第" + std::to_string(i) + "条消息，你好"},
             {"createTime", 1800000000000LL + i * 1000LL},
             {"localMessageId", "LOCAL-" + std::to_string(i)},
             {"isSendFromMe", i % 2}});
        list.push_back(m);
    }
    return list;
}

const std::vector<std::shared_ptr<ZVMessageModel>>& messages() {
    static const auto list = makeMessages();
    return list;
}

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
        state.PauseTiming();
        freshFile("message_bench.data");
        ZVMessageDatabase db(std::string("bench"));
        state.ResumeTiming();
        for (const auto& m : list) db.addMessage(m, std::nullopt, std::nullopt);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_StoreMessages_Database)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageConversation_Database(benchmark::State& state) {
    freshFile("message_bench.data");
    ZVMessageDatabase db(std::string("bench"));
    for (const auto& m : messages()) db.addMessage(m, std::nullopt, std::nullopt);
    std::optional<long long> before;
    for (auto _ : state) {
        std::vector<ZVMessageDatabase::ModelPtr> page;
        db.queryMessageByConversationId(kConversation, kPageSize, before,
                                        [&](auto found) { page = std::move(found); });
        before = page.size() == kPageSize ? page.back()->createTime : std::nullopt;
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kPageSize);
}
BENCHMARK(BM_PageConversation_Database)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The ids of a delivery: half stored (the newest), half new.
std::vector<std::string> deliveryIds() {
    std::vector<std::string> ids;
    for (int i = 0; i < kDelivery / 2; ++i)
        ids.push_back("srv-" + std::to_string(kMessages - 1 - i));
    for (int i = 0; i < kDelivery / 2; ++i) ids.push_back("new-" + std::to_string(i));
    return ids;
}

ZVMessageDatabase& filledDatabase() {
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
        if (stored.size() != kDelivery / 2) state.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(stored);
    }
}
BENCHMARK(BM_DeliveryCheck_Database)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- The same statements through the C API

struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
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
                     "can_repeat_read INTEGER)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO t_message (message_id, conversation_id, event_id, "
                           "msg_content, msg_type, msg_sub_type, resource_type, resource_url, "
                           "expire_time, has_respond, has_read, create_time, local_message_id, "
                           "can_repeat_read) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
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
        sqlite3_prepare_v2(db,
                           "SELECT DISTINCT message_id FROM t_message WHERE message_id IN "
                           "(SELECT value FROM json_each(?))",
                           -1, &storedIds, nullptr);
    }
    ~Raw() {
        for (auto* s : {insert, firstPage, nextPage, byId, storedIds}) sqlite3_finalize(s);
        sqlite3_close(db);
    }

    void add(const ZVMessageModel& m) {
        const std::string text = m.toJson();
        auto bindText = [&](int i, const std::optional<std::string>& v) {
            if (v)
                sqlite3_bind_text(insert, i, v->data(), static_cast<int>(v->size()),
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(insert, i);
        };
        auto bindNumber = [&](int i, const std::optional<long long>& v) {
            if (v)
                sqlite3_bind_int64(insert, i, *v);
            else
                sqlite3_bind_null(insert, i);
        };
        auto bindFlag = [&](int i, const ZVMessageModel::Flag& v) {
            if (v)
                sqlite3_bind_int(insert, i, v->value() ? 1 : 0);
            else
                sqlite3_bind_null(insert, i);
        };
        bindText(1, m.messageId);
        bindNumber(2, m.conversationId);
        sqlite3_bind_null(insert, 3);
        bindText(4, text);
        bindNumber(5, m.msgType);
        bindNumber(6, m.subType);
        bindNumber(7, m.resourceType);
        bindText(8, m.resourceUrl);
        bindNumber(9, m.expireTime);
        bindFlag(10, m.hasRespond);
        bindFlag(11, m.hasRead);
        bindNumber(12, m.createTime);
        bindText(13, m.localMessageId);
        bindFlag(14, m.canRepeatRead);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }

    static std::shared_ptr<ZVMessageModel> rowModel(sqlite3_stmt* s) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!text) return nullptr;
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (!parsed.is_object()) return nullptr;
        auto m = ZVMessageModel::initWithStoredDictionary(parsed);
        m->hasRespond = ZVMessageFlag::boolean(sqlite3_column_int(s, 1) != 0);
        m->hasRead = ZVMessageFlag::boolean(sqlite3_column_int(s, 2) != 0);
        m->canRepeatRead = ZVMessageFlag::boolean(sqlite3_column_int(s, 3) != 0);
        return m;
    }

    std::shared_ptr<ZVMessageModel> lookUp(const std::string& id) {
        sqlite3_bind_text(byId, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        std::shared_ptr<ZVMessageModel> found;
        if (sqlite3_step(byId) == SQLITE_ROW) found = rowModel(byId);
        sqlite3_reset(byId);
        sqlite3_clear_bindings(byId);
        return found;
    }

    std::set<std::string> stored(const std::vector<std::string>& ids) {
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

    std::vector<std::shared_ptr<ZVMessageModel>> page(std::optional<long long> before) {
        sqlite3_stmt* s = before ? nextPage : firstPage;
        sqlite3_bind_int64(s, 1, kConversation);
        if (before) sqlite3_bind_int64(s, 2, *before);
        std::vector<std::shared_ptr<ZVMessageModel>> list;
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

}  // namespace
