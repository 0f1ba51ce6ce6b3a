/*
 * Declares the membership-info controller, the reuse identifiers and rules path it uses, and the
 * row record its second section is built from. The controller owns the user, the extended info,
 * the table and the row list, and each of these is exposed read-only.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/ui/TableView.h"

class UserExtInfo;
class UserInfo;

// "信息": the viewer's membership of one user. The user's row opens their
// home page; for a member, the member number and the days left, whose row
// opens the purchase rules.
class ZVRelationViewController : public ZVBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  public:
    // These identifiers must be the same strings at registration and at dequeue, or a cell of the
    // wrong class is returned.
    static constexpr const char* kUserCellIdentifier = "RelationUserCell";
    static constexpr const char* kNormalCellIdentifier = "NormalCell";
    static constexpr const char* kRulesPath = "/static/memberbuy.html";

    // One row of the second section.
    enum class CellType : unsigned { MemberNumber = 0, DaysLeft = 1 };
    // Text fills the cell's main label, detail its value label on the right, since these cells use
    // the Value1 style.
    struct Row {
        CellType cellType;
        std::string text;
        std::string detail;
        // None on the member-number row and a disclosure indicator on the days-left row, matching
        // which of the two responds to a tap.
        ui::TableViewCellAccessoryType cellAccessoryType;
    };

    ZVRelationViewController(std::shared_ptr<UserInfo> userInfo,
                             std::shared_ptr<UserExtInfo> userExtInfo);

    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }
    const std::shared_ptr<UserExtInfo>& userExtInfo() const { return userExtInfo_; }
    // Filled by initData during viewDidLoad and empty before that.
    const std::vector<Row>& dataArray() const { return dataArray_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView,
                                                            long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    // Clears the rows and rebuilds them from userExtInfo_; with no membership it leaves them
    // empty.
    void initData();
    void initTableView();

    std::shared_ptr<UserInfo> userInfo_;
    std::shared_ptr<UserExtInfo> userExtInfo_;
    // Created in viewDidLoad and null before it.
    std::shared_ptr<ui::TableView> tableView_;
    std::vector<Row> dataArray_;
};
