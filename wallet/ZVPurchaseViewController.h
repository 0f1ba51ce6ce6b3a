#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/foundation/Notification.h"
#include "platform/kits/store/StoreKit.h"
#include "platform/ui/TableView.h"

namespace ui {
class Label;
}

// The recharge screen ("充值"): the Mibble balance, the store's currency packs
// cheapest first, a store purchase per row tap, a fresh balance whenever a
// store transaction has come to an end, and the top-up history ("明细").
// Openers make it with the default constructor and push it, or present it
// as the root of a new ZVBaseNavigationController; then "返回" dismisses it.
// Holds the messaging core's call forbid while it is visible.
class ZVPurchaseViewController : public ZVBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  public:
    ZVPurchaseViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void queryWealth();
    void viewHistroy();
    void backAction();

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    // Cheapest first; none until the store has answered.
    const std::optional<std::vector<kits::StoreProduct>>& products() const { return products_; }
    const std::shared_ptr<ui::Label>& labelBean() const { return labelBean_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    void productsArrived(std::vector<kits::StoreProduct> products);
    void onTransactionEnded(const foundation::Notification&);
    void layoutBalance();

    std::shared_ptr<ui::TableView> tableView_;
    std::optional<std::vector<kits::StoreProduct>> products_;
    std::shared_ptr<ui::View> header_;
    std::shared_ptr<ui::Label> labelBean_;
};
