/*
 * Builds the grids' post list keyed by server id, and stops the grids' pull controls after a page
 * loads or fails. Which control stops, and the footer's no-more-data state, depend on the outcome.
 */
#include "feed/screens/ZVGridPaging.h"

#include "feed/ZVPostModel.h"
#include "platform/ui/RefreshControl.h"

ZVPagedPosts makePagedPosts() {
    return ZVPagedPosts([](const std::shared_ptr<ZVPostModel>& post) {
        // A null post and a post with no server id both give no key.
        return post ? post->postId : std::nullopt;
    });
}

void endPagingControls(ui::RefreshComponent* header, ui::RefreshBackFooter* footer, bool hasMore) {
    if (header) header->endRefreshing();
    if (!footer) return;
    if (hasMore)
        footer->resetNoMoreData();
    else
        footer->endRefreshingWithNoMoreData();
}

void endFailedPaging(ui::RefreshComponent* header, ui::RefreshComponent* footer, bool more) {
    // When more is true the footer stops, otherwise the header. A control that is not refreshing
    // is left alone.
    auto* control = more ? footer : header;
    if (control && control->isRefreshing()) control->endRefreshing();
}
