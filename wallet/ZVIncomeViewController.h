#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountRequestParams.h"
#include "app/ZVBaseViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "wallet/ZVIncomeAlipayCommitTableViewCell.h"

namespace ui {
class ImageView;
}
class ZVIncomeTopTableViewCell;
class ZVIncomeWithdrawTableViewCell;

// The income screen ("收益"): the Sprock balance and the Sprock earned in
// total, an amount form with a money preview, and a withdrawal to the bound
// Alipay account after the amount checks, the bound-account query and a
// confirmation stating the value of the amount withdrawn. "明细" opens the
// withdrawal history; an explanation picture from the image host sits below
// the form. While it shows, the navigation bar is a flat yellow.
class ZVIncomeViewController : public ZVBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ZVIncomeAlipayCommitDelegate,
                               public ui::AlertViewDelegate {
  public:
    // Rows, one per section in this order ("cellType"); the rules row is
    // registered and never listed.
    enum CellType : long { kCellTop = 0, kCellWithdraw = 1, kCellCommit = 2, kCellDescription = 3 };
    enum AlertTag : int { kAlertConfirm = 1, kAlertBind = 2 };
    static constexpr std::int64_t kSmallestWithdrawal = 50000;
    static constexpr double kSectionHeaderHeight = 200;

    ZVIncomeViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onAlipayInfoCommit(ZVIncomeAlipayCommitTableViewCell& cell) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void viewHistroy();
    void keybordViewHideForClick();

    std::int64_t currentSprock() const { return currentSprock_; }
    std::int64_t histroySprock() const { return histroySprock_; }
    const std::string& commitSuccessTip() const { return commitSuccessTip_; }
    // How much taller the explanation picture came out than first estimated.
    double imageViewDescHeight() const { return imageViewDescHeight_; }

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZVIncomeTopTableViewCell>& topCell() const { return topCell_; }
    const std::shared_ptr<ZVIncomeWithdrawTableViewCell>& withdrawCell() const {
        return withdrawCell_;
    }
    const std::shared_ptr<ZVIncomeAlipayCommitTableViewCell>& alipayCommitCell() const {
        return alipayCommitCell_;
    }
    const std::shared_ptr<ui::ImageView>& imageViewDesc() const { return imageViewDesc_; }

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView,
                                                            long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    bool tableViewShouldHighlightRowAtIndexPath(ui::TableView& tableView,
                                                const ui::IndexPath& indexPath) override;

  private:
    struct BarLook {
        bool translucent = false;
        gfx::ImagePtr background, shadow;
    };

    void buildFooter();
    void descriptionImageLoaded(const gfx::ImagePtr& image);
    void queryWealth();
    void updateSprockInfo();
    long cellTypeAt(long section) const;

    // The withdrawal steps after the amount checks.
    void boundAccountArrived(std::int64_t amount, const std::optional<std::string>& account,
                             const std::optional<std::string>& name);
    void valueOfWithdrawal(std::int64_t amount, std::function<void(double)> done);
    void confirmWithdrawal(std::int64_t amount, double money, const std::string& account,
                           const std::string& name);
    void makeWithdraw();
    void showNotice(const std::string& message);

    std::vector<std::vector<long>> arrayData_;
    std::shared_ptr<ui::TableView> tableView_;
    std::int64_t currentSprock_ = 0;
    std::int64_t histroySprock_ = 0;
    std::shared_ptr<ZVIncomeTopTableViewCell> topCell_;
    std::shared_ptr<ZVIncomeWithdrawTableViewCell> withdrawCell_;
    std::shared_ptr<ZVIncomeAlipayCommitTableViewCell> alipayCommitCell_;
    std::shared_ptr<MakeWithdrawParams> commitParams_;
    std::int64_t commitAmount_ = 0;
    std::string commitSuccessTip_;
    std::optional<BarLook> barBefore_;
    std::shared_ptr<ui::View> footer_;
    std::shared_ptr<ui::ImageView> imageViewDesc_;
    double imageViewDescHeight_ = 0;
};
