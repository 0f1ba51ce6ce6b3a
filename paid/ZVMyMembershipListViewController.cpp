/*
 * Shows the members of user uid_, paged through queryMyMembershipWithUid, with a progress overlay
 * over the table during each load. loadNewData and loadMoreData each take a token from
 * memberships_ and go through load, where fromFooter tells which control asked. An accepted answer
 * saves the next context, reloads the table and settles both controls. A dropped answer or a
 * failure only runs stop. Tapping a row pushes the member's home page.
 */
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
    : uid_(uid), memberships_([](const std::shared_ptr<ZVMembershipUserModel>& member) {
          // A null record yields no key.
          return member ? member->uid : std::nullopt;
      }) {
    setTitle("我的会员");
    setHidesBottomBarWhenPushed(true);
}

std::shared_ptr<ZVMyMembershipListViewController> ZVMyMembershipListViewController::self() {
    return std::static_pointer_cast<ZVMyMembershipListViewController>(shared_from_this());
}

void ZVMyMembershipListViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // setupView must come first: loadNewData puts its overlay on tableView_.
    setupView();
    loadNewData();
}

void ZVMyMembershipListViewController::setupView() {
    auto me = self();
    const auto f = view()->frame();
    // Twenty points shorter than the view.
    tableView_ = std::make_shared<ui::TableView>(gfx::Rect{0, 0, f.width(), f.height() - 20});
    // The view is placed under the bar only after loading: keep the bottom margin, not the height.
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    tableView_->registerClass<ZVMyMembershipListCell>(ZVMyMembershipListCell::kIdentifier);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    ZVPagedListViews::addRefreshControls(*tableView_, me, header_, footer_);
    view()->addSubview(tableView_);

    imageViewNull_ = ZVPagedListViews::addNullImage(*tableView_);
    // Re-checked on each follow(), showing the image only while memberships_ is empty.
    emptyState_ = ZVEmptyState({imageViewNull_}, [this] { return memberships_.empty(); });
}

void ZVMyMembershipListViewController::viewDidLayoutSubviews() {
    ZVBaseViewController::viewDidLayoutSubviews();
    // Separators run from edge to edge.
    if (tableView_) tableView_->setSeparatorInset({0, 0, 0, 0});
}

void ZVMyMembershipListViewController::loadNewData() {
    // Hidden again by stop or after an accepted answer.
    ui::ProgressHUD::showHUDAddedTo(tableView_, true);
    load(memberships_.refresh(), std::nullopt, false);
}

void ZVMyMembershipListViewController::loadMoreData() {
    ui::ProgressHUD::showHUDAddedTo(tableView_, true);
    load(memberships_.more(context_), context_, true);
}

void ZVMyMembershipListViewController::load(const Members::Request& request,
                                            const std::optional<std::string>& context,
                                            bool fromFooter) {
    std::weak_ptr<ZVMyMembershipListViewController> weak = self();
    // A dropped answer, like a failed one, only stops the control that asked.
    auto stop = [weak, fromFooter] {
        auto me = weak.lock();
        if (!me) return;
        ui::RefreshComponent& control =
            fromFooter ? static_cast<ui::RefreshComponent&>(*me->footer_) : *me->header_;
        if (control.isRefreshing()) control.endRefreshing();
        ui::ProgressHUD::hideAllHUDsForView(me->tableView_, true);
    };
    ZVMembershipRequestOperator::queryMyMembershipWithUid(
        uid_, context, kPageSize,
        [weak, request, stop](ZVMembershipRequestOperator::Members members,
                              std::optional<std::string> context, bool hasMore) {
            auto me = weak.lock();
            if (!me) return;
            // A dropped answer leaves context_ and the rows untouched.
            if (!me->memberships_.apply(request, std::move(members)).applied()) return stop();
            me->context_ = std::move(context);
            // Both first and later pages reload the whole table.
            me->tableView_->reloadData();
            me->emptyState_.follow();
            if (request.firstPage) {
                me->header_->endRefreshing();
                // A refresh that wins while a footer load is running also ends that footer
                // animation.
                if (me->footer_->isRefreshing()) me->footer_->endRefreshing();
                // Resets the footer for the new first page according to hasMore.
                ZVPagedListViews::endFirstPage(*me->footer_, hasMore);
            } else {
                me->footer_->endRefreshing();
                // The footer shows that no pages remain only when the server says so.
                if (!hasMore) me->footer_->endRefreshingWithNoMoreData();
            }
            ui::ProgressHUD::hideAllHUDsForView(me->tableView_, true);
        },
        [stop](const std::optional<foundation::Error>&) { stop(); });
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
    // A row past the list leaves the reused cell unchanged.
    if (row < memberships_.size()) cell->updateCellByMembershipUserModel(memberships_.items()[row]);
    return cell;
}

std::optional<double> ZVMyMembershipListViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return ZVMyMembershipListCell::kRowHeight;
}

void ZVMyMembershipListViewController::tableViewWillDisplayCellForRowAtIndexPath(
    ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
    // Zero insets per cell as well as table-wide, so separators reach both edges.
    cell.setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
}

void ZVMyMembershipListViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Deselecting with animation keeps the row from staying highlighted after the push.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // An out-of-range row or a screen without a navigation controller does nothing.
    if (row >= memberships_.size() || !navigationController()) return;
    navigationController()->pushViewController(
        ZVUserHomeViewController::initWithUid(memberships_.items()[row]->uid), true);
}
