/*
 * Checks a batch update of a table or collection view against the per-section counts before and
 * after. It builds a ListUpdateMap that says where each surviving old row lands. make validates
 * sections and then rows, stopping at the first problem and reporting it as text. It then fills
 * the section and row index maps with mapIndexes, and newPath, isReloaded and isInserted answer
 * per path. Two small helpers print list misuse to stderr and set highlighting on labels and image
 * views throughout a subtree.
 */
#include "platform/ui/detail/Lists.h"

#include <cstdio>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui::detail {

void reportListError(const std::string& text) {
    // Only prints, with a "ui: " prefix; the caller decides what to do next.
    std::fprintf(stderr, "ui: %s\n", text.c_str());
}

// Walks every depth below `root` but leaves `root` itself alone. Other view types are descended
// into but not changed.
void setHighlightedInTree(View& root, bool highlighted) {
    for (auto& s : root.subviews()) {
        if (auto* l = dynamic_cast<Label*>(s.get()))
            l->setHighlighted(highlighted);
        else if (auto* i = dynamic_cast<ImageView*>(s.get()))
            i->setHighlighted(highlighted);
        setHighlightedInTree(*s, highlighted);
    }
}

namespace {

// Pluralises by appending "s", so "row" becomes "rows" and "item" becomes "items".
std::string plural(const char* word) {
    return std::string(word) + "s";
}

// Fills `map` (old index → new index) for `oldCount` elements of which
// `gone` disappear, into `newCount` slots of which `added` are new. The
// survivors keep their order in the remaining slots.
void mapIndexes(long oldCount, long newCount, const std::set<long>& gone,
                const std::set<long>& added, std::vector<long>& map) {
    // Example: 4 old elements, 4 new slots, gone {1}, added {0}. Element 0 skips added slot 0 and
    // lands in slot 1, element 1 is gone, and elements 2 and 3 land in slots 2 and 3. The result
    // is [1, -1, 2, 3].
    map.assign(static_cast<std::size_t>(oldCount), -1);
    long slot = 0;
    for (long o = 0; o < oldCount; ++o) {
        if (gone.count(o)) continue;
        while (added.count(slot)) ++slot;
        // Survivors that run past newCount stay at -1 instead of pointing outside the new list.
        if (slot < newCount) map[static_cast<std::size_t>(o)] = slot;
        ++slot;
    }
}

}  // namespace

std::optional<ListUpdateMap> ListUpdateMap::make(const std::vector<long>& before,
                                                 const std::vector<long>& after,
                                                 const ListUpdate& u, const char* rowWord,
                                                 std::string* error) {
    // Writes the reason only when `error` is non-null, and always returns nullopt.
    auto fail = [&](std::string text) -> std::optional<ListUpdateMap> {
        if (error) *error = "Invalid update: " + std::move(text);
        return std::nullopt;
    };
    const long oldSections = static_cast<long>(before.size());
    const long newSections = static_cast<long>(after.size());

    for (long s : u.deletedSections)
        if (s < 0 || s >= oldSections)
            return fail("attempt to delete section " + std::to_string(s) + ", but there are only " +
                        std::to_string(oldSections) + " sections before the update");
    for (long s : u.reloadedSections) {
        if (s < 0 || s >= oldSections)
            return fail("attempt to reload section " + std::to_string(s) + ", but there are only " +
                        std::to_string(oldSections) + " sections before the update");
        if (u.deletedSections.count(s))
            return fail("attempt to delete and reload the same section (" + std::to_string(s) +
                        ")");
    }
    for (long s : u.insertedSections)
        if (s < 0 || s >= newSections)
            return fail("attempt to insert section " + std::to_string(s) + ", but there are only " +
                        std::to_string(newSections) + " sections after the update");
    // Example: 3 old sections, 1 deleted and 2 inserted, means there must be 4 new sections.
    const long expected = oldSections - static_cast<long>(u.deletedSections.size()) +
                          static_cast<long>(u.insertedSections.size());
    if (newSections != expected)
        return fail(
            "invalid number of sections. The number of sections contained in the list "
            "after the update (" +
            std::to_string(newSections) +
            ") must be equal to the number of sections contained in the list before the "
            "update (" +
            std::to_string(oldSections) +
            "), plus or minus the number of sections inserted or deleted (" +
            std::to_string(u.insertedSections.size()) + " inserted, " +
            std::to_string(u.deletedSections.size()) + " deleted).");

    ListUpdateMap m;
    mapIndexes(oldSections, newSections, u.deletedSections, u.insertedSections, m.sectionMap_);
    m.reloadedSections_ = u.reloadedSections;
    m.newSections_ = u.insertedSections;
    // A reloaded section counts as new at its new number, so isInserted is true for every row in
    // it.
    for (long s : u.reloadedSections)
        m.newSections_.insert(m.sectionMap_[static_cast<std::size_t>(s)]);

    // Rows, per section: deletions and reloads against the old counts,
    // insertions against the new ones.
    std::map<long, std::set<long>> gone, added;
    for (const auto& p : u.deletedRows) {
        if (p.section < 0 || p.section >= oldSections || p.row < 0 ||
            p.row >= before[static_cast<std::size_t>(p.section)])
            return fail("attempt to delete " + std::string(rowWord) + " " + toString(p) +
                        ", which does not exist before the update");
        gone[p.section].insert(p.row);
    }
    for (const auto& p : u.reloadedRows) {
        if (p.section < 0 || p.section >= oldSections || p.row < 0 ||
            p.row >= before[static_cast<std::size_t>(p.section)])
            return fail("attempt to reload " + std::string(rowWord) + " " + toString(p) +
                        ", which does not exist before the update");
        // A row may not be both deleted and reloaded. Lookup with [] just adds an empty set for an
        // untouched section.
        if (gone[p.section].count(p.row))
            return fail("attempt to delete and reload the same " + std::string(rowWord) + " " +
                        toString(p));
    }
    for (const auto& p : u.insertedRows) {
        if (p.section < 0 || p.section >= newSections || p.row < 0 ||
            p.row >= after[static_cast<std::size_t>(p.section)])
            return fail("attempt to insert " + std::string(rowWord) + " " + toString(p) +
                        ", which does not exist after the update");
        added[p.section].insert(p.row);
    }
    m.reloadedRows_ = u.reloadedRows;
    m.insertedRows_ = u.insertedRows;

    m.rowMap_.resize(static_cast<std::size_t>(oldSections));
    for (long o = 0; o < oldSections; ++o) {
        const long n = m.sectionMap_[static_cast<std::size_t>(o)];
        // Deleted and reloaded sections skip the row count check and keep an empty row map, so
        // newPath gives none for their rows.
        if (n < 0 || m.reloadedSections_.count(o)) continue;
        const long oldCount = before[static_cast<std::size_t>(o)];
        const long newCount = after[static_cast<std::size_t>(n)];
        const auto& g = gone[o];
        const auto& a = added[n];
        // Example: a section of 5 rows with 2 deleted and 1 inserted must have 4 rows after the
        // update.
        if (newCount != oldCount - static_cast<long>(g.size()) + static_cast<long>(a.size()))
            return fail("invalid number of " + plural(rowWord) + " in section " +
                        std::to_string(o) + ". The number of " + plural(rowWord) +
                        " contained in an existing section after the update (" +
                        std::to_string(newCount) + ") must be equal to the number of " +
                        plural(rowWord) + " contained in that section before the update (" +
                        std::to_string(oldCount) + "), plus or minus the number of " +
                        plural(rowWord) + " inserted or deleted from that section (" +
                        std::to_string(a.size()) + " inserted, " + std::to_string(g.size()) +
                        " deleted).");
        mapIndexes(oldCount, newCount, g, a, m.rowMap_[static_cast<std::size_t>(o)]);
    }
    return m;
}

// Gives none when the old section is out of range, deleted or reloaded, or when the row is out of
// range or deleted.
std::optional<IndexPath> ListUpdateMap::newPath(const IndexPath& old) const {
    if (old.section < 0 || old.section >= static_cast<long>(sectionMap_.size())) return {};
    const long s = sectionMap_[static_cast<std::size_t>(old.section)];
    if (s < 0 || reloadedSections_.count(old.section)) return {};
    const auto& rows = rowMap_[static_cast<std::size_t>(old.section)];
    if (old.row < 0 || old.row >= static_cast<long>(rows.size())) return {};
    const long r = rows[static_cast<std::size_t>(old.row)];
    if (r < 0) return {};
    return IndexPath{s, r};
}

bool ListUpdateMap::isReloaded(const IndexPath& old) const {
    return reloadedRows_.count(old) > 0 || reloadedSections_.count(old.section) > 0;
}

// Takes a path numbered after the update; isReloaded above takes one numbered before it.
bool ListUpdateMap::isInserted(const IndexPath& now) const {
    return insertedRows_.count(now) > 0 || newSections_.count(now.section) > 0;
}

}  // namespace ui::detail
