#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kits::sql {
class DatabaseQueue;
}
class ZVImageItem;
class ZVRemix;
class ZVRemixItem;

// One user's remix draft store: the SQLite file Data/Remix/<uid>/remix.data
// with the draft rows, their timeline items and the catalogue table,
// upgraded at every opening.
//
// Every operation runs its statements in one exclusive use of the database
// and calls its callback (when given) on the caller's thread before it
// returns; the callback runs after the database is released, so it may use
// the store again. Nothing reports failures: a failed statement changes
// nothing, a failed query gives an empty answer. A database whose file could
// not be opened does nothing and calls no callback.
class ZVRemixDatabase {
  public:
    using RemixPtr = std::shared_ptr<ZVRemix>;

    // The signed-in user's store.
    ZVRemixDatabase();
    // The store in that file.
    explicit ZVRemixDatabase(std::string databasePath);
    ~ZVRemixDatabase();
    ZVRemixDatabase(const ZVRemixDatabase&) = delete;
    ZVRemixDatabase& operator=(const ZVRemixDatabase&) = delete;

    const std::string& databasePath() const { return databasePath_; }
    // True when the signed-in user's store is another file.
    bool isUserChanged() const;
    void createDatabase();
    void closeDatabase();
    // Moves what the write-ahead log holds into the database file, which then
    // holds every row by itself (on exit and in the background).
    void checkpoint();

    // Inserts or replaces the draft row; a new draft gets its id, and the
    // remix is marked as belonging to this store.
    void replaceRemixDraft(const RemixPtr& remix);
    // Its item rows, then its row.
    void deleteRemixDraft(const RemixPtr& remix);
    // Inserts or replaces the item's row under the remix's draft id; a new
    // item gets its id.
    void replaceRemixDraftItem(const std::shared_ptr<ZVRemixItem>& item, const RemixPtr& remix);
    void deleteRemixDraftItem(const std::shared_ptr<ZVRemixItem>& item);
    // Newest first, at most count; draft rows only.
    void queryRemixDraftwithCount(long long count,
                                  const std::function<void(std::vector<RemixPtr>)>& finish);
    // Appends the stored items that the remix does not hold yet, in row order.
    void queryRemixDraftItemforRemix(const RemixPtr& remix, const std::function<void()>& finish);
    void queryRemixDraftTotalCount(const std::function<void(long long)>& finish);
    // The draft's row as a remix without items, or none.
    void queryRemixById(long long draftId, const std::function<void(RemixPtr)>& finish);
    // Catalogue records (each written as row 1).
    void replaceRemixImageItems(const std::vector<std::shared_ptr<ZVImageItem>>& items);

  private:
    bool isOpen() const;

    std::string databasePath_;
    std::unique_ptr<kits::sql::DatabaseQueue> queue_;
};
