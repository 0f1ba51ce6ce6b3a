#include "feed/screens/ZVGridPaging.h"

#include "platform/ui/RefreshControl.h"

void endPagingControls(ui::RefreshComponent* header, ui::RefreshBackFooter* footer, bool hasMore) {
    if (header) header->endRefreshing();
    if (!footer) return;
    if (hasMore)
        footer->resetNoMoreData();
    else
        footer->endRefreshingWithNoMoreData();
}

void endFailedPaging(ui::RefreshComponent* header, ui::RefreshComponent* footer, bool more) {
    auto* control = more ? footer : header;
    if (control && control->isRefreshing()) control->endRefreshing();
}
