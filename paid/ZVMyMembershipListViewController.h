/*
 * Declares the member list screen: the user it shows, its page size, its paged member records, and
 * the table, overlay, empty-state image and refresh controls it drives.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/ui/TableView.h"
#include "ui/ZVEmptyState.h"
#include "ui/ZVPagedList.h"

class ZVMembershipUserModel;
class ZVRefreshFooter;
class ZVRefreshHeader;

namespace ui {
class ImageView;
}

// The members of one user ("我的会员" on anyone's page), 20 a page under the
// progress overlay: the header reloads the first page, the footer appends
// the next. A tap opens the member's home page. Failures only end the
// loading animation; the rows shown stay.
class ZVMyMembershipListViewController : public ZVBaseViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
  public:
    using Members = ZVPagedList<std::shared_ptr<ZVMembershipUserModel>>;
    // Sent with every query as the number of members wanted.
    static constexpr long long kPageSize = 20;

    // The uid is passed unchanged with every query.
    explicit ZVMyMembershipListViewController(std::optional<long long> uid);

    std::optional<long long> uid() const { return uid_; }
    const std::vector<std::shared_ptr<ZVMembershipUserModel>>& memberships() const {
        return memberships_.items();
    }
    // Paging state, including the tokens that loads hand back.
    const Members& pages() const { return memberships_; }
    // Empty until a page is accepted; sent with the next loadMoreData.
    const std::optional<std::string>& context() const { return context_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::ImageView>& imageViewNull() const { return imageViewNull_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void loadNewData();
    void loadMoreData();

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView,
                                                   ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    // Valid only once a shared_ptr owns the controller.
    std::shared_ptr<ZVMyMembershipListViewController> self();
    void setupView();
    // request is the token from memberships_, context is empty for a first page, and fromFooter
    // picks the control that stop ends.
    void load(const Members::Request& request, const std::optional<std::string>& context,
              bool fromFooter);

    std::optional<long long> uid_;
    // Keyed by each member's uid.
    Members memberships_;
    std::optional<std::string> context_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ImageView> imageViewNull_;
    // Shows imageViewNull_ while memberships_ is empty.
    ZVEmptyState emptyState_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
};
