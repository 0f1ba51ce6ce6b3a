#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/ui/TableView.h"
#include "ui/ZVPagedList.h"

class UserRecommendServerModel;
class UserRecommendListServerModel;
class ZVRefreshFooter;
class ZVRefreshHeader;

// A user's follows (type 1, "我的偶像") or followers (type 2, "我的粉丝"),
// 20 a page by the server's cursor: the footer appends, the header replaces.
// Answers land in the list's paged home: a page asked before a refresh, a
// page answered twice or a user already listed is not added again.
// A tap opens the row's user. Failures only end the loading animation.
class ZVFellowListViewController : public ZVBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
  public:
    static constexpr long long kPageSize = 20;
    static constexpr const char* kCellIdentifier = "cell";

    ZVFellowListViewController(std::optional<long long> uid, std::int64_t userListType);

    std::optional<long long> uid() const { return uid_; }
    std::int64_t userListType() const { return userListType_; }
    using Users = ZVPagedList<std::shared_ptr<UserRecommendServerModel>>;

    const std::vector<std::shared_ptr<UserRecommendServerModel>>& userRecommendList() const {
        return userRecommendList_.items();
    }
    const Users& pages() const { return userRecommendList_; }
    const std::optional<std::string>& context() const { return context_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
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

    using ListSuccess = std::function<void(std::shared_ptr<UserRecommendListServerModel>)>;

  private:
    void requestPage(std::optional<std::string> context, ListSuccess success,
                     std::function<void(const foundation::Error&)> failure);

    std::optional<long long> uid_;
    std::int64_t userListType_;
    Users userRecommendList_;
    std::optional<std::string> context_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
};
