/*
 * Implements forward-only reading of one prepared statement. next steps the statement, and the
 * first step that yields no row, whether done or failed, closes the set, passing the statement and
 * that step's code to the release callback. Moves hand over the statement and callback, so only
 * one set can release them. Column readers first check that a row is current and the index is in
 * range, and otherwise return 0 or none.
 */
#include "platform/kits/sql/ResultSet.h"

#include <sqlite3.h>

#include <utility>

namespace kits::sql {

ResultSet::ResultSet(sqlite3_stmt* statement, Release release)
    : statement_(statement), release_(std::move(release)) {}

// The moved-from set is left empty, so its destructor releases nothing.
ResultSet::ResultSet(ResultSet&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      release_(std::move(other.release_)),
      hasRow_(std::exchange(other.hasRow_, false)),
      lastStep_(std::exchange(other.lastStep_, SQLITE_OK)) {}

ResultSet& ResultSet::operator=(ResultSet&& other) noexcept {
    if (this != &other) {
        // The statement this set already holds is released before it takes the other's.
        close();
        statement_ = std::exchange(other.statement_, nullptr);
        release_ = std::move(other.release_);
        hasRow_ = std::exchange(other.hasRow_, false);
        lastStep_ = std::exchange(other.lastStep_, SQLITE_OK);
    }
    return *this;
}

ResultSet::~ResultSet() {
    close();
}

bool ResultSet::next() {
    if (!statement_) return false;
    lastStep_ = sqlite3_step(statement_);
    hasRow_ = lastStep_ == SQLITE_ROW;
    // Closing on SQLITE_DONE or on an error gives the statement back as soon as the rows run out,
    // not only at destruction.
    if (!hasRow_) close();
    return hasRow_;
}

void ResultSet::close() {
    hasRow_ = false;
    if (!statement_) return;
    if (release_) release_(statement_, lastStep_);
    // Clearing the statement makes later calls, the destructor's included, stop at the check
    // above, so the callback runs once.
    statement_ = nullptr;
    release_ = nullptr;
}

int ResultSet::columnIndex(std::string_view name) const {
    if (!statement_) return -1;
    const int count = sqlite3_column_count(statement_);
    for (int i = 0; i < count; ++i) {
        const char* column = sqlite3_column_name(statement_, i);
        // Names compare without regard to case, and when two columns share a name the first wins;
        // the copy supplies the NUL terminator the C call needs.
        if (column && sqlite3_stricmp(column, std::string(name).c_str()) == 0) return i;
    }
    return -1;
}

bool ResultSet::validColumn(int column) const {
    // Before the first next and after the last row, every column counts as invalid.
    return hasRow_ && column >= 0 && column < sqlite3_column_count(statement_);
}

bool ResultSet::columnIsNull(int column) const {
    return !validColumn(column) || sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

long long ResultSet::longLongForColumn(int column) const {
    return validColumn(column) ? sqlite3_column_int64(statement_, column) : 0;
}

int ResultSet::intForColumn(int column) const {
    return validColumn(column) ? sqlite3_column_int(statement_, column) : 0;
}

double ResultSet::doubleForColumn(int column) const {
    return validColumn(column) ? sqlite3_column_double(statement_, column) : 0;
}

bool ResultSet::boolForColumn(int column) const {
    return longLongForColumn(column) != 0;
}

std::optional<long long> ResultSet::optionalLongLongForColumn(int column) const {
    if (columnIsNull(column)) return std::nullopt;
    // The NULL check above has already proved the row and column valid.
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::string> ResultSet::stringForColumn(int column) const {
    if (columnIsNull(column)) return std::nullopt;
    const auto* text = sqlite3_column_text(statement_, column);
    if (!text) return std::nullopt;
    // Text is copied by its byte length, so embedded NUL bytes survive.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

}  // namespace kits::sql
