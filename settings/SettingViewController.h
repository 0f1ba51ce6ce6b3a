/*
 * Declares the settings menu as table data source, table delegate and action-sheet delegate, along
 * with its state. Rows are identified by Row values held in dataArray_ in display order; cell
 * building, selection and getIndex translate between a table position and an identifier.
 * cacheClear_, cacheSize_ and clearWaitsForSize_ together carry the cache row from measuring to
 * clearing.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TableView.h"

class ZVCacheClear;

// "系统设置": membership cards, (income,) recharge, (Alipay binding,)
// feedback, cache clearing, about and sign-out, one row each; income and
// binding only while the server control switch is on when the menu loads.
class SettingViewController : public ZVBaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::ActionSheetDelegate {
  public:
    // These are identifiers, not positions: the values have gaps and follow a different order from
    // the menu. dataArray_ gives the order, so kRowMembershipCards (10) is shown first.
    enum Row : int {
        kRowBindAlipay = 0,
        kRowFeedback = 1,
        kRowClearCache = 2,
        kRowAbout = 3,
        kRowLogout = 4,
        kRowIncome = 6,
        kRowRecharge = 7,
        kRowMembershipCards = 10,
    };
    // The reuse identifier the cell class is registered under in viewDidLoad; the cells themselves
    // are built fresh for every row.
    static constexpr const char* kCellIdentifier = "MY_CELL";
    static constexpr double kRowHeight = 60;
    // Set on the sign-out sheet so its delegate callback can recognise it.
    static constexpr int kLogoutSheetTag = 1;

    SettingViewController();

    void viewDidLoad() override;

    void initData();
    void calcCache();
    void clearCache();
    // "%.2fMB" of the bytes over 2^20; empty for none.
    static std::string byteToString(std::optional<std::uint64_t> bytes);
    // The first position of the row in dataArray, 0 when absent.
    long getIndex(int row) const;
    static std::string titleForRow(int row);

    void onFeedback();
    void onClearCache();
    void onAboutme();
    void onLogout();
    void showMembershipCardsAction();
    void back();

    const std::vector<int>& dataArray() const { return dataArray_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::optional<std::uint64_t>& cacheSize() const { return cacheSize_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;

  private:
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void setCacheDetail(const std::string& text);

    // Row identifiers in display order; a row's table position is its index here.
    std::vector<int> dataArray_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ZVCacheClear> cacheClear_;
    // Empty until the first measurement reports; 0 after a clear.
    std::optional<std::uint64_t> cacheSize_;
    // Set when a clear is asked for while the cleaner is still measuring; the measurement callback
    // then runs the clear.
    bool clearWaitsForSize_ = false;
};
