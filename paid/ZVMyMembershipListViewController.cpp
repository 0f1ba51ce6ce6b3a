#include "paid/ZVMyMembershipListViewController.h"

#include "paid/ZVMembershipModel.h"
#include "paid/ZVMembershipRequestOperator.h"
#include "paid/ZVMyMembershipListCell.h"
#include "paid/ZVPagedListViews.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UIColor+Hex.h"

ZVMyMembershipListViewController::ZVMyMembershipListViewController(std::optional<long long> uid)
    : uid_(uid) {
    setTitle("我的会员");
    setHidesBottomBarWhenPushed(true);
}

std::shared_ptr<ZVMyMembershipListViewController> ZVMyMembershipListViewController::self() {
    return std::static_pointer_cast<ZVMyMembershipListViewController>(shared_from_this());
}

void ZVMyMembershipListViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setupView();
    loadNewData();
}

void ZVMyMembershipListViewController::setupView() {
    auto me = self();
    const auto f = view()->frame();
    tableView_ = std::make_shared<ui::TableView>(gfx::Rect{0, 0, f.width(), f.height() - 20});
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    tableView_->registerClass<ZVMyMembershipListCell>(ZVMyMembershipListCell::kIdentifier);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    ZVPagedListViews::addRefreshControls(*tableView_, me, header_, footer_);
    view()->addSubview(tableView_);

    imageViewNull_ = ZVPagedListViews::addNullImage(*tableView_);
}

void ZVMyMembershipListViewController::viewDidLayoutSubviews() {
    ZVBaseViewController::viewDidLayoutSubviews();
    // Separators run from edge to edge.
    if (tableView_) tableView_->setSeparatorInset({0, 0, 0, 0});
}

void ZVMyMembershipListViewController::loadNewData() {
    ui::ProgressHUD::showHUDAddedTo(tableView_, true);
    std::weak_ptr<ZVMyMembershipListViewController> weak = self();
    ZVMembershipRequestOperator::queryMyMembershipWithUid(
        uid_, std::nullopt, kPageSize,
        [weak](ZVMembershipRequestOperator::Members members, std::optional<std::string> context,
               bool hasMore) {
            auto me = weak.lock();
            if (!me) return;
            me->memberships_ = std::move(members);
            me->context_ = std::move(context);
            me->tableView_->reloadData();
            me->header_->endRefreshing();
            ZVPagedListViews::endFirstPage(*me->footer_, hasMore);
            me->imageViewNull_->setHidden(!me->memberships_.empty());
            ui::ProgressHUD::hideAllHUDsForView(me->tableView_, true);
        },
        [weak](const std::optional<foundation::Error>&) {
            auto me = weak.lock();
            if (!me) return;
            me->header_->endRefreshing();
            ui::ProgressHUD::hideAllHUDsForView(me->tableView_, true);
        });
}

void ZVMyMembershipListViewController::loadMoreData() {
    ui::ProgressHUD::showHUDAddedTo(tableView_, true);
    std::weak_ptr<ZVMyMembershipListViewController> weak = self();
    ZVMembershipRequestOperator::queryMyMembershipWithUid(
        uid_, context_, kPageSize,
        [weak](ZVMembershipRequestOperator::Members members, std::optional<std::string> context,
               bool hasMore) {
            auto me = weak.lock();
            if (!me) return;
            me->footer_->endRefreshing();
            me->memberships_.insert(me->memberships_.end(), members.begin(), members.end());
            me->context_ = std::move(context);
            me->tableView_->reloadData();
            if (!hasMore) me->footer_->endRefreshingWithNoMoreData();
            ui::ProgressHUD::hideAllHUDsForView(me->tableView_, true);
        },
        [weak](const std::optional<foundation::Error>&) {
            auto me = weak.lock();
            if (!me) return;
            me->footer_->endRefreshing();
            ui::ProgressHUD::hideAllHUDsForView(me->tableView_, true);
        });
}

long ZVMyMembershipListViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(memberships_.size());
}

std::shared_ptr<ui::TableViewCell> ZVMyMembershipListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVMyMembershipListCell>(
        tableView.dequeueReusableCellWithIdentifier(ZVMyMembershipListCell::kIdentifier,
                                                    indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < memberships_.size()) cell->updateCellByMembershipUserModel(memberships_[row]);
    return cell;
}

std::optional<double> ZVMyMembershipListViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return ZVMyMembershipListCell::kRowHeight;
}

void ZVMyMembershipListViewController::tableViewWillDisplayCellForRowAtIndexPath(
    ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
    cell.setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
}

void ZVMyMembershipListViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= memberships_.size() || !navigationController()) return;
    navigationController()->pushViewController(
        ZVUserHomeViewController::initWithUid(memberships_[row]->uid), true);
}
