/*
 * Checks that a queued SQLite store that finds its file damaged, whether on open or during a later
 * statement, moves the file aside byte for byte, writes one stderr report that names only the
 * label, and carries on with a new store built by the schema callback. The helpers open a queue
 * with createNotes as that callback, read bodies back in id order through inDatabase, and build
 * the damaged files. Each case captures stderr around the open, the work and the close, so the
 * report can be checked for the label, the private text and the path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/kits/sql/DatabaseQueue.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using kits::sql::Database;
using kits::sql::DatabaseQueue;
using kits::sql::ResultSet;

namespace {

constexpr const char* kLabel = "com.zorvel.testDatabase";
// Text that stands for user data: it must never reach the damage report.
constexpr const char* kPrivate = "private-note-4711";

// Schema callback given to every queue. The tableExists guard makes it do nothing on a store that
// already has the table, so it can run on every open.
void createNotes(Database& db) {
    if (!db.tableExists("t_note")) db.executeUpdate("CREATE TABLE t_note (id INTEGER, body TEXT)");
}

// Each call builds a new queue on the same path, which is how these tests model reopening the
// store.
std::unique_ptr<DatabaseQueue> openNotes(const fs::path& path) {
    return std::make_unique<DatabaseQueue>(path.string(), kLabel, createNotes);
}

// Collects whatever rows the query yields in one inDatabase call, with a null body read as an
// empty string. The later-damage test relies on this being empty when the query meets the damage.
std::vector<std::string> bodies(DatabaseQueue& queue) {
    std::vector<std::string> out;
    queue.inDatabase([&](Database& db) {
        ResultSet rows = db.executeQuery("SELECT body FROM t_note ORDER BY id");
        while (rows.next()) out.push_back(rows.stringForColumn(0).value_or(""));
    });
    return out;
}

// Binary mode keeps the bytes exact, so the result can be compared with the set-aside copy.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Truncates first, so the file holds exactly these bytes and nothing from before.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A real store of many pages holding the private text, closed cleanly.
void makeFullStore(const fs::path& path) {
    // The queue is destroyed when this function returns, so the store is closed before the caller
    // damages the file.
    auto queue = openNotes(path);
    queue->inDatabase([](Database& db) {
        // All 400 rows go in one transaction. Each body is the 17-character private text plus 200
        // 'x', about 217 bytes, so the rows take roughly 87 KB spread over many pages.
        db.beginTransaction();
        for (int i = 0; i < 400; ++i)
            db.executeUpdate("INSERT INTO t_note (id, body) VALUES (?, ?)",
                             {i, std::string(kPrivate) + std::string(200, 'x')});
        db.commit();
    });
}

// Each search restarts one character after the last hit, so overlapping matches count too: "aa" in
// "aaa" counts 2.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

class DatabaseQueueTest : public zvtest::PlatformTest {
  protected:
    // The store lives inside the test home, and aside is the name the damaged file is expected to
    // be moved to.
    fs::path path = home.path() / "notes.db";
    fs::path aside = home.path() / "notes.db.unreadable";
};

// A damaged file met on open is set aside untouched, said once without its
// content, and a working store with the schema takes its place.
TEST_F(DatabaseQueueTest, DamagedFileOnOpenIsSetAsideAndANewStoreStarts) {
    // Each case pairs a name for the trace with a way to damage the file before it is opened.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"garbage",
         [](const fs::path& p) {
             // At least 8192 bytes of the private text repeated, so the file is not a database at
             // all and the open itself meets the damage.
             std::string garbage;
             while (garbage.size() < 8192) garbage += kPrivate;
             writeAll(p, garbage);
         }},
        {"truncated store",
         [](const fs::path& p) {
             makeFullStore(p);
             // The halving below is meant to damage the main file alone. This stops the case if a
             // non-empty write-ahead log is left beside it.
             ASSERT_FALSE(fs::exists(p.string() + "-wal") &&
                          fs::file_size(p.string() + "-wal") > 0);
             // Cutting the file to half its size drops the later pages of a store that spans many
             // pages.
             fs::resize_file(p, fs::file_size(p) / 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing, because the previous case left both a working store and
        // an aside copy.
        fs::remove(path);
        fs::remove(aside);
        c.damage(path);
        // The snapshot is taken before the open, so it can be compared byte for byte with what is
        // set aside.
        const std::string damaged = readAll(path);

        // The capture spans the open, the use and the queue's destruction, so a report written at
        // any of those steps is counted.
        testing::internal::CaptureStderr();
        auto queue = openNotes(path);
        EXPECT_TRUE(bodies(*queue).empty());
        bool inserted = false;
        queue->inDatabase([&](Database& db) {
            inserted = db.executeUpdate("INSERT INTO t_note (id, body) VALUES (?, ?)", {1, "new"});
        });
        EXPECT_TRUE(inserted);
        EXPECT_EQ(bodies(*queue), std::vector<std::string>{"new"});
        // Destroys the queue so that closing happens inside the capture.
        queue.reset();
        const std::string report = testing::internal::GetCapturedStderr();

        EXPECT_EQ(readAll(aside), damaged) << "the damaged file is kept as it was";
        // Exactly one report per damage, and it identifies the store by the label alone.
        EXPECT_EQ(occurrences(report, kLabel), 1u) << report;
        EXPECT_EQ(report.find(kPrivate), std::string::npos) << report;
        EXPECT_EQ(report.find(path.string()), std::string::npos) << "the path names the user";

        // The new store opens again without a word.
        testing::internal::CaptureStderr();
        // A new queue on the same path must find the rebuilt store with its one row and write
        // nothing to stderr.
        EXPECT_EQ(bodies(*openNotes(path)), std::vector<std::string>{"new"});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// Damage that only a later statement meets (here a table whose pages point
// past the end of the file) is handled the same way once that work ends.
TEST_F(DatabaseQueueTest, DamageFoundByALaterStatementStartsANewStore) {
    auto queue = openNotes(path);
    queue->inDatabase([](Database& db) {
        db.executeUpdate("INSERT INTO t_note (id, body) VALUES (1, ?)", {kPrivate});
        long long version = 0;
        {
            ResultSet rows = db.executeQuery("PRAGMA schema_version");
            if (rows.next()) version = rows.longLongForColumn(0);
        }
        // With writable_schema on, the table's root page is pointed at a page the file does not
        // have. Bumping schema_version makes the connection reload the altered schema.
        db.executeUpdate("PRAGMA writable_schema = ON");
        db.executeUpdate("UPDATE sqlite_master SET rootpage = 9999 WHERE name = 't_note'");
        db.executeUpdate("PRAGMA schema_version = " + std::to_string(version + 1));
        db.executeUpdate("PRAGMA writable_schema = OFF");
    });
    // So far the damage is only in the schema, and nothing has been set aside yet.
    ASSERT_FALSE(fs::exists(aside));

    testing::internal::CaptureStderr();
    // This read is the first statement to reach the bad root page, so it meets the damage and
    // returns no rows.
    EXPECT_TRUE(bodies(*queue).empty()) << "the work that met the damage reads nothing";
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(report, kLabel), 1u) << report;
    EXPECT_TRUE(fs::exists(aside));

    // Later work on the same queue object goes to the new store, so the row inserted before the
    // damage is gone.
    bool inserted = false;
    queue->inDatabase([&](Database& db) {
        inserted = db.executeUpdate("INSERT INTO t_note (id, body) VALUES (?, ?)", {2, "after"});
    });
    EXPECT_TRUE(inserted);
    EXPECT_EQ(bodies(*queue), std::vector<std::string>{"after"});
}
