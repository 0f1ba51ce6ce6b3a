/*
 * Declares the history screen as its own table data source and delegate. It holds the paged event
 * list, the cursor for the next page, and the table and footer it builds in viewDidLoad. The
 * accessors expose this state read-only, and page replies reach it only through pageLoaded and
 * pageFailed.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/ui/TableView.h"
#include "ui/ZVPagedList.h"

class StoryCoverInfoServerModle;
class ZVRefreshFooter;

// "我的拜年历史": the signed-in user's published greeting-call events, 20 a
// page, each row opening its preview. Shown modally inside a navigation
// controller; "取消" dismisses it. Main thread.
class ZVBlessListViewController : public ZVBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
  public:
    // Sent as the page size with each list request.
    static constexpr long long kPageSize = 20;
    using Events = ZVPagedList<std::shared_ptr<StoryCoverInfoServerModle>>;

    ZVBlessListViewController();

    void viewDidLoad() override;

    // The next page after `context` (the first page while there is none).
    void loadMoreData();

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZVRefreshFooter>& footer() const { return footer_; }
    const std::vector<std::shared_ptr<StoryCoverInfoServerModle>>& blessList() const {
        return blessList_.items();
    }
    const std::optional<std::string>& context() const { return context_; }
    const Events& pages() const { return blessList_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    // Returns shared_from_this cast to this class, so the controller must already be owned by a
    // shared_ptr.
    std::shared_ptr<ZVBlessListViewController> self();
    // request is the ticket taken in loadMoreData; context becomes the cursor for the next page
    // once the list accepts the page.
    void pageLoaded(const Events::Request& request,
                    std::vector<std::shared_ptr<StoryCoverInfoServerModle>> list,
                    std::optional<std::string> context, bool hasMore);
    void pageFailed();

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ZVRefreshFooter> footer_;
    Events blessList_;
    // Stays empty until the first page is accepted; after that, loadMoreData asks for the page
    // following it.
    std::optional<std::string> context_;
};
