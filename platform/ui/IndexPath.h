#pragma once

#include <compare>
#include <string>

namespace ui {

// A row (table) or item (collection) in a section. Ordered by section, then
// row, as lists walk them.
struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath forRow(long row, long section) { return {section, row}; }
    static IndexPath forItem(long item, long section) { return {section, item}; }
    long item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;
};

inline std::string toString(const IndexPath& p) {
    return "[" + std::to_string(p.section) + ", " + std::to_string(p.row) + "]";
}

}  // namespace ui
