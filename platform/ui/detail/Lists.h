#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"

namespace ui {
class View;
}

// What the table and collection views share.
namespace ui::detail {

// The changes of one batch update of a list. Deletions and reloads name
// rows and sections as they were before; insertions as they are after.
struct ListUpdate {
    std::set<long> deletedSections, insertedSections, reloadedSections;
    std::set<IndexPath> deletedRows, insertedRows, reloadedRows;

    bool empty() const {
        return deletedSections.empty() && insertedSections.empty() && reloadedSections.empty() &&
               deletedRows.empty() && insertedRows.empty() && reloadedRows.empty();
    }
};

// Where the rows of a list went in a batch update, checked against the
// counts before and after as the platform checks them.
class ListUpdateMap {
  public:
    // The map, or the reason the update does not fit the counts. `rowWord`
    // names the elements ("row", "item") in the reason.
    static std::optional<ListUpdateMap> make(const std::vector<long>& before,
                                             const std::vector<long>& after,
                                             const ListUpdate& update, const char* rowWord,
                                             std::string* error);

    // The new place of a row that was at `old`; none when it was deleted.
    std::optional<IndexPath> newPath(const IndexPath& old) const;
    // Rows that get a new cell: reloaded ones and those of reloaded sections.
    bool isReloaded(const IndexPath& old) const;
    // Rows new in this update (inserted, or in inserted or reloaded sections).
    bool isInserted(const IndexPath& now) const;

  private:
    std::vector<long> sectionMap_;           // old section → new, -1 deleted
    std::vector<std::vector<long>> rowMap_;  // per old section: old row → new, -1 deleted
    std::set<long> reloadedSections_;        // old numbers
    std::set<long> newSections_;             // new numbers: inserted or reloaded
    std::set<IndexPath> reloadedRows_;       // old paths
    std::set<IndexPath> insertedRows_;       // new paths
};

// Tells the developer about a misuse of a list (a data source that breaks
// the list's rules); the list then does the safe thing instead.
void reportListError(const std::string& text);

// Labels and image views under `root` take their highlighted look, as
// they do in a selected or highlighted cell.
void setHighlightedInTree(View& root, bool highlighted);

// Sets a flag for the lifetime of the scope.
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
};

// Views set aside for reuse, by reuse identifier.
template <class V>
class ReusePool {
  public:
    void put(const std::string& identifier, std::shared_ptr<V> view) {
        if (!identifier.empty() && view) free_[identifier].push_back(std::move(view));
    }
    std::shared_ptr<V> take(const std::string& identifier) {
        auto it = free_.find(identifier);
        if (it == free_.end() || it->second.empty()) return nullptr;
        auto v = std::move(it->second.back());
        it->second.pop_back();
        return v;
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& [id, views] : free_) n += views.size();
        return n;
    }

  private:
    std::map<std::string, std::vector<std::shared_ptr<V>>> free_;
};

}  // namespace ui::detail
