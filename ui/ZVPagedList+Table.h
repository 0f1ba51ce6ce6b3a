#pragma once

#include <cstddef>
#include <functional>

namespace ui {
class TableView;
}

// Shows the rows a page added to the first section of a table, from row
// first on, as one update without animation so that the rows on screen stay
// where they are. For rows added above, heightOfRow gives each new row's
// height and the content moves down by their sum, keeping the rows in view.
void insertPageRows(ui::TableView& table, std::size_t first, std::size_t count,
                    const std::function<double(std::size_t row)>& heightOfRow = {});
