#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "people/ZVPagedUsers.h"
#include "platform/ui/TableView.h"

class UserRecommendListServerModel;
class UserRecommendServerModel;
class ZVRefreshFooter;
class ZVRefreshHeader;

// One user billboard as a ranked, paged list: type 1 "人气榜" (with the likes
// each user received), type 2 "新人榜", any other type untitled. A user's
// place is its index plus 1; a tap opens the user's home page. Replies that
// arrive after the screen is gone change nothing.
class ZVBillboardViewController : public ZVBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
  public:
    using UserPtr = std::shared_ptr<UserRecommendServerModel>;
    static constexpr long long kPageSize = 20;
    static constexpr double kRowHeight = 68;
    static constexpr const char* kCellIdentifier = "Cell";

    explicit ZVBillboardViewController(long long billboardType);
    ~ZVBillboardViewController() override;

    long long billboardType() const { return billboardType_; }
    const std::vector<UserPtr>& data() const { return data_.items(); }
    const ZVPagedUsers& pages() const { return data_; }
    const std::optional<std::string>& context() const { return context_; }

    // None before the view loads.
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }

    void viewDidLoad() override;
    void loadNewData();
    void loadMoreData();

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    void load(bool more);
    void apply(const ZVPagedUsers::Request& request, bool more,
               const UserRecommendListServerModel& page);

    long long billboardType_;
    ZVPagedUsers data_ = makePagedUsers();
    std::optional<std::string> context_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
};
