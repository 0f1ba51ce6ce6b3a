#pragma once

#include <memory>
#include <vector>

#include "ui/ZVPagedList.h"

class ZVPostModel;

namespace ui {
class RefreshBackFooter;
class RefreshComponent;
}  // namespace ui

// The paging convention of the square, discovery and featured grids: a pull
// at the top asks the first page, a pull at the bottom the next one.

// Posts by their server id; a post not yet published has none.
using ZVPagedPosts = ZVPagedList<std::shared_ptr<ZVPostModel>>;
ZVPagedPosts makePagedPosts();

// After a page: the header stops; the footer goes idle when more follow and
// shows that there is no more data otherwise. Either control may be absent.
void endPagingControls(ui::RefreshComponent* header, ui::RefreshBackFooter* footer, bool hasMore);

// After a failed page, or one the list dropped, only the control that asked
// stops; a footer with no more data stays so.
void endFailedPaging(ui::RefreshComponent* header, ui::RefreshComponent* footer, bool more);
