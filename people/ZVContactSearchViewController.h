#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"

class UserRecommendListServerModel;
class UserRecommendServerModel;
class ZVRefreshFooter;

// "添加好友": one page of recommended users under a search bar; typing
// searches users by text, the results table pages on pull-up, and a tap on a
// user in either table opens that user's home page. A search reply applies
// only while its text is still the bar's text, so the results, cursor and
// text shown always belong to one search. Replies arrive on the main queue.
class ZVContactSearchViewController : public ZVBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::SearchBarDelegate,
                                      public ui::SearchDisplayDelegate {
  public:
    using UserPtr = std::shared_ptr<UserRecommendServerModel>;
    static constexpr long long kPageSize = 20;
    static constexpr double kRowHeight = 68;
    static constexpr const char* kCellIdentifier = "cell";

    ZVContactSearchViewController();
    ~ZVContactSearchViewController() override;

    const std::vector<UserPtr>& recommendList() const { return recommendList_; }
    const std::vector<UserPtr>& searchList() const { return searchList_; }
    const std::optional<std::string>& searchString() const { return searchString_; }
    const std::optional<std::string>& searchContext() const { return searchContext_; }
    // Search replies that have arrived, applied or dropped.
    std::size_t searchRepliesArrived() const { return searchRepliesArrived_; }

    // None before the view loads.
    const std::shared_ptr<ui::TableView>& recommendTableView() const { return recommendTable_; }
    const std::shared_ptr<ui::SearchDisplayController>& searchController() const { return search_; }
    const std::shared_ptr<ZVRefreshFooter>& searchFooter() const { return footer_; }

    void viewDidLoad() override;

    void queryRecommendList();
    void loadMoreSearchData();

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    bool searchDisplayControllerShouldReloadTableForSearchString(
        ui::SearchDisplayController& controller, const std::string& searchString) override;

  private:
    const std::vector<UserPtr>* listOf(const ui::TableView& tableView) const;
    void search(const std::string& text, bool more);
    void applySearchPage(const std::string& text, bool more,
                         const UserRecommendListServerModel& page);

    std::vector<UserPtr> recommendList_;
    std::vector<UserPtr> searchList_;
    std::optional<std::string> searchString_;
    std::optional<std::string> searchContext_;
    std::size_t searchRepliesArrived_ = 0;

    std::shared_ptr<ui::TableView> recommendTable_;
    std::shared_ptr<ui::SearchDisplayController> search_;
    std::shared_ptr<ZVRefreshFooter> footer_;
};
