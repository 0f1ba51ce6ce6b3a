#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "net/ZVParams.h"
#include "platform/ui/TableView.h"
#include "ui/ZVPagedList.h"

class ZVRefreshFooter;
class ZVRefreshHeader;
class ZVRewardListModel;
class ZVRewardModel;

// What the reward list and my rewards share: a grey table of reward cards
// paged by 20 through the pull-down header and the pull-up footer, a failed
// page ending only the control that asked, a reload of the first page on
// appearing after needRefresh, and a row tap opening the reward's detail.
// Answers arrive on the main queue.
class ZVRewardPagingViewController : public ZVBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
  public:
    static constexpr long long kPageSize = 20;
    using Rewards = ZVPagedList<std::shared_ptr<ZVRewardModel>>;

    ZVRewardPagingViewController();
    ~ZVRewardPagingViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadNewData();
    void loadMoreData();

    bool needRefresh() const { return needRefresh_; }
    void setNeedRefresh(bool needRefresh) { needRefresh_ = needRefresh; }
    const std::vector<std::shared_ptr<ZVRewardModel>>& data() const { return data_.items(); }
    const Rewards& pages() const { return data_; }
    const std::optional<std::string>& context() const { return context_; }
    // None before the view loads.
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  protected:
    // Whose rewards: none for every reward.
    virtual ZVParamValue listUid() const = 0;
    // Registers the row class under ZVRewardCardCell::kReuseIdentifier.
    virtual void registerRows(ui::TableView& tableView) = 0;
    // After the table is built, before the first page is asked.
    virtual void tableBuilt() {}
    // After a first page was applied.
    virtual void firstPageApplied() {}

  private:
    void load(bool more);
    void applyPage(const Rewards::Request& request, bool more, const ZVRewardListModel& page);

    Rewards data_;
    std::optional<std::string> context_;
    bool needRefresh_ = false;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
};
