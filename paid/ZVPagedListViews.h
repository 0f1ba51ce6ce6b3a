#pragma once

#include <memory>

#include "platform/ui/TableView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace ui {
class ImageView;
}

// What the paged membership lists share: the pull-down header and pull-up
// footer that call the screen's loadNewData and loadMoreData while it lives,
// the empty-list picture, and the footer after a first page.
struct ZVPagedListViews {
    template <class Screen>
    static void addRefreshControls(ui::TableView& table, const std::shared_ptr<Screen>& screen,
                                   std::shared_ptr<ZVRefreshHeader>& header,
                                   std::shared_ptr<ZVRefreshFooter>& footer) {
        std::weak_ptr<Screen> weak = screen;
        header = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
            if (auto s = weak.lock()) s->loadNewData();
        });
        table.addSubview(header);
        footer = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
            if (auto s = weak.lock()) s->loadMoreData();
        });
        table.addSubview(footer);
    }

    // "membership_null", hidden, centred across the table 50 points above
    // its middle, kept there as the table resizes.
    static std::shared_ptr<ui::ImageView> addNullImage(ui::TableView& table);

    // After a first page: no more data ends the footer; more data makes it
    // usable again, even after an earlier last page.
    static void endFirstPage(ZVRefreshFooter& footer, bool hasMore);
};
