/*
 * Inserts the new rows of section 0 as one batch with animations off. When heights are given, it
 * then moves the content offset by their sum.
 */
#include "ui/ZVPagedList+Table.h"

#include <vector>

#include "platform/ui/TableView.h"

void insertPageRows(ui::TableView& table, std::size_t first, std::size_t count,
                    const std::function<double(std::size_t row)>& heightOfRow) {
    if (count == 0) return;
    gfx::Point offset = table.contentOffset();
    std::vector<ui::IndexPath> rows;
    for (std::size_t row = first; row < first + count; ++row) {
        rows.push_back(ui::IndexPath::forRow(static_cast<long>(row), 0));
        // E.g. three rows of 44 added with an offset y of 100 give 232.
        if (heightOfRow) offset.y += heightOfRow(row);
    }
    ui::View::setAnimationsEnabled(false);
    table.beginUpdates();
    table.insertRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
    table.endUpdates();
    ui::View::setAnimationsEnabled(true);
    if (heightOfRow) table.setContentOffset(offset, false);
}
