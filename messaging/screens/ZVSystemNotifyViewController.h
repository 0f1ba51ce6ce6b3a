#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "messaging/screens/ZVSystemNotifyTableViewCell.h"
#include "platform/ui/TableView.h"
#include "ui/ZVEmptyState.h"
#include "ui/ZVPagedList.h"

class ZVRefreshFooter;
class ZVRefreshHeader;
class ZVSystemNotifyModel;

// "提醒": the notices addressed to the signed-in user, newest first. New
// ones come from the server through the messaging core each time the screen
// appears or is pulled down and go on top; older ones are read back from the
// message database in pages of 15 by pulling up. A tap on a row's right side
// acts by the notice's type, a tap on the avatar or nickname opens the
// sender's home page. Rows are only ever added. Main thread; the list's
// callbacks hold the screen weakly.
class ZVSystemNotifyViewController : public ZVBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ZVSystemNotifyCellDelegate {
  public:
    using NotifyPtr = std::shared_ptr<ZVSystemNotifyModel>;
    static constexpr long long kPageSize = 15;

    ZVSystemNotifyViewController();
    ~ZVSystemNotifyViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The pull-down: new notices on top.
    void queryNewData();
    // The pull-up: the stored page older than the last row.
    void loadMoreData();
    // The first load: new notices, else the newest stored page.
    void loadInitData();

    void onAvatarClick(ZVSystemNotifyTableViewCell& cell, const NotifyPtr& notify) override;
    void onCheckClick(ZVSystemNotifyTableViewCell& cell, const NotifyPtr& notify) override;

    const std::vector<NotifyPtr>& notifyList() const { return notifyList_.items(); }
    // Stored pages go below, keyed by the timestamp they start under; new
    // notices from the server go on top. A notice is known by its sender,
    // kind, subject and time, as it has no id of its own.
    using Notices = ZVPagedList<NotifyPtr, std::string>;
    const Notices& pages() const { return notifyList_; }
    std::optional<long long> lastNotifyTimestamp() const { return lastNotifyTimestamp_; }
    bool hasLoadInit() const { return hasLoadInit_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::View>& placeholderView() const { return placeholderView_; }
    const std::shared_ptr<ZVRefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& footer() const { return footer_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    bool tableViewShouldHighlightRowAtIndexPath(ui::TableView& tableView,
                                                const ui::IndexPath& indexPath) override {
        return false;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<ZVSystemNotifyViewController> self();
    void buildPlaceholder();
    void push(const std::shared_ptr<ui::ViewController>& screen);

    void applyNotices(const Notices::Request& request, std::vector<NotifyPtr> list);
    Notices::Request askNewNotices();

    Notices notifyList_;
    unsigned long long newNoticeQueries_ = 0;
    std::optional<long long> lastNotifyTimestamp_;
    bool hasLoadInit_ = false;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> placeholderView_;
    ZVEmptyState emptyState_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
};
