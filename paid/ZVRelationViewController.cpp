/*
 * Shows a grouped table about one user's membership. Section 0 holds a single user cell that opens
 * that user's home page. Section 1 exists only for a member and holds the member-number and
 * days-left rows, which initData builds once. The controller is the table's own data source and
 * delegate, reading the same row list for counts, cell texts and taps; tapping the days-left row
 * pushes the purchase-rules page.
 */
#include "paid/ZVRelationViewController.h"

#include <algorithm>

#include "account/UserExtInfo.h"
#include "account/UserInfo.h"
#include "net/ZVServerSettings.h"
#include "people/ZVRelationUserTableViewCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/Date.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "ui/StaticHtmlViewController.h"
#include "ui/UIColor+Hex.h"

namespace {

// Whole days from now to the end of an active membership, truncated toward
// zero; the end comes in milliseconds and counts in whole seconds.
long long daysLeft(long long expireTimeMs) {
    // Dividing the integer milliseconds by 1000 first drops any fraction of a second before the
    // conversion to double; e.g. 90061999 ms becomes 90061 s.
    const auto seconds = static_cast<double>(expireTimeMs / 1000);
    const double fromNow = seconds - foundation::Date::now().timeIntervalSince1970();
    // A day is 86400 seconds and the cast truncates toward zero. So 1.9 days left gives 1, an end
    // 0.5 days past gives 0, and an end further past gives a negative count.
    return static_cast<long long>(fromNow / 86400);
}

}  // namespace

ZVRelationViewController::ZVRelationViewController(std::shared_ptr<UserInfo> userInfo,
                                                   std::shared_ptr<UserExtInfo> userExtInfo)
    : userInfo_(std::move(userInfo)), userExtInfo_(std::move(userExtInfo)) {}

void ZVRelationViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexColorString("ECEEF0", 1));
    setTitle("信息");
    navigationItem().setBackBarButtonItem(
        ui::BarButtonItem::withTitle("返回", ui::BarButtonItem::Style::Plain, {}));
    // The table's questions all read dataArray_, so the rows are built before the table is created
    // and wired to this controller.
    initData();
    initTableView();
}

void ZVRelationViewController::initData() {
    dataArray_.clear();
    // Without extended info or membership the list stays empty, so the table shows only the user
    // section.
    if (!userExtInfo_ || !userExtInfo_->isMembership) return;
    // Numbers the server did not give are not shown; an end already passed
    // leaves no days.
    const auto& no = userExtInfo_->memberNo;
    const auto& end = userExtInfo_->expireTime;
    const std::string number = no ? "第" + std::to_string(*no) + "号会员" : std::string();
    // Any status other than 1 reads as expired. Status 1 shows the days left, clamped at 0, or
    // only the renew word when no end time was given.
    std::string days = "过期 续费";
    if (userExtInfo_->status == 1)
        days = end ? std::to_string(std::max(0LL, daysLeft(*end))) + "天 续费" : "续费";
    dataArray_.push_back(
        {CellType::MemberNumber, "我的会员编号", number, ui::TableViewCellAccessoryType::None});
    dataArray_.push_back({CellType::DaysLeft, "会员剩余天数", days,
                          ui::TableViewCellAccessoryType::DisclosureIndicator});
}

void ZVRelationViewController::initTableView() {
    // shared_from_this requires the controller to be owned by a shared_ptr already; the same
    // pointer becomes both the table's data source and its delegate.
    auto me = std::static_pointer_cast<ZVRelationViewController>(shared_from_this());
    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    tableView_->setAllowsSelection(true);
    tableView_->setAllowsMultipleSelection(false);
    tableView_->registerClass(
        [](const std::string& id) {
            return std::make_shared<ZVRelationUserTableViewCell>(ui::TableViewCellStyle::Value1,
                                                                 id);
        },
        kUserCellIdentifier);
    tableView_->registerClass(
        [](const std::string& id) {
            return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, id);
        },
        kNormalCellIdentifier);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(tableView_);
}

long ZVRelationViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Section 1 exists only when there are membership rows.
    return dataArray_.empty() ? 1 : 2;
}

long ZVRelationViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    // Section 0 always has the single user row; any other section has one row per entry of
    // dataArray_.
    return section == 0 ? 1 : static_cast<long>(dataArray_.size());
}

std::shared_ptr<ui::TableViewCell> ZVRelationViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = std::static_pointer_cast<ZVRelationUserTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(kUserCellIdentifier, indexPath));
        cell->setUserInfo(userInfo_);
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(kNormalCellIdentifier, indexPath);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row index past the list leaves the reused cell's earlier texts and accessory unchanged.
    if (row < dataArray_.size()) {
        cell->textLabel()->setText(dataArray_[row].text);
        cell->detailTextLabel()->setText(dataArray_[row].detail);
        cell->setAccessoryType(dataArray_[row].cellAccessoryType);
    }
    return cell;
}

std::optional<double> ZVRelationViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // The user row is 73 points high and each membership row 48.
    return indexPath.section == 0 ? 73 : 48;
}

std::optional<double> ZVRelationViewController::tableViewHeightForHeaderInSection(ui::TableView&,
                                                                                  long section) {
    return section == 0 ? 25 : 20;
}

void ZVRelationViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto nav = navigationController();
    // Without a navigation controller a tap only deselects the row.
    if (!nav) return;
    if (indexPath.section == 0) {
        nav->pushViewController(
            ZVUserHomeViewController::initWithUid(userInfo_ ? userInfo_->uid : std::nullopt), true);
        return;
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Only the days-left row opens the rules page, whose address is built from the server's web
    // host and kRulesPath; tapping the member-number row does nothing.
    if (row < dataArray_.size() && dataArray_[row].cellType == CellType::DaysLeft)
        nav->pushViewController(
            std::make_shared<StaticHtmlViewController>(
                "http://" + ZVServerSettings::webHost() + kRulesPath, "会员购买规则"),
            true);
}
