#pragma once

#include <memory>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/ui/TableView.h"

// A hidden screen for testers: the switch between the test and the
// production API host, and three rows that bring back one-time tips. Every
// detail text is read again from the configuration and the flags on each
// reload.
class ZVDebugSettingViewController : public ZVBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
  public:
    static constexpr double kRowHeight = 50;

    ZVDebugSettingViewController();
    void viewDidLoad() override;

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    std::vector<int> data_{0, 1, 2, 3};
    std::shared_ptr<ui::TableView> tableView_;
};
