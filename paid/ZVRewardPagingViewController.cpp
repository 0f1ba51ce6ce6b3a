/*
 * Shows a paged table of reward cards for the id listUid() returns. Rows are held in data_,
 * context_ is the server's cursor, and pages are kPageSize long. Each load takes a ticket from
 * data_ and keeps its answer only if data_ accepts it, so a turned-away answer stops the controls
 * without touching rows or cursor. registerRows, tableBuilt and firstPageApplied are called at
 * fixed points: before the data source is set, once the table is in the view, and after each
 * accepted first page. Tapping a card pushes the detail screen with that record. needRefresh_, set
 * by the detail's back action, makes the next appearance reload.
 */
#include "paid/ZVRewardPagingViewController.h"

#include "feed/screens/ZVGridPaging.h"
#include "paid/ZVRewardCardCell.h"
#include "paid/ZVRewardDetailViewController.h"
#include "paid/ZVRewardModel.h"
#include "paid/ZVRewardRequestOperator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

// data_ keys each reward by its rewardId; a null record has no key.
ZVRewardPagingViewController::ZVRewardPagingViewController()
    : data_([](const std::shared_ptr<ZVRewardModel>& reward) {
          return reward ? reward->rewardId : std::nullopt;
      }) {
    setHidesBottomBarWhenPushed(true);
}

ZVRewardPagingViewController::~ZVRewardPagingViewController() = default;

void ZVRewardPagingViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    const auto grey = colorWithHexColorString("f2f2f2", 1);
    view()->setBackgroundColor(grey);
    auto self = std::static_pointer_cast<ZVRewardPagingViewController>(shared_from_this());
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setBackgroundColor(grey);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Cell classes are registered before the table is given a data source that could ask for rows.
    registerRows(*tableView_);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    std::weak_ptr<ZVRewardPagingViewController> weak = self;
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto list = weak.lock()) list->loadNewData();
    });
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto list = weak.lock()) list->loadMoreData();
    });
    tableView_->addSubview(header_);
    tableView_->addSubview(footer_);
    view()->addSubview(tableView_);
    // tableBuilt runs once the table and its pull controls are in place and before the first
    // request goes out.
    tableBuilt();
    loadNewData();
}

void ZVRewardPagingViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // The table check skips an appearance before the view has loaded. The flag is cleared first,
    // so one flag causes one reload.
    if (!needRefresh_ || !tableView_) return;
    needRefresh_ = false;
    loadNewData();
}

void ZVRewardPagingViewController::loadNewData() {
    // Unlike on the detail screen, the HUD covers the whole view. load hides it only for first
    // pages.
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    load(false);
}

void ZVRewardPagingViewController::loadMoreData() {
    load(true);
}

void ZVRewardPagingViewController::load(bool more) {
    std::weak_ptr<ZVRewardPagingViewController> weak =
        std::static_pointer_cast<ZVRewardPagingViewController>(shared_from_this());
    // The ticket is captured by both callbacks so data_ can tell whether the answer is still
    // wanted.
    const auto request = more ? data_.more(context_) : data_.refresh();
    ZVRewardRequestOperator::getRewardListByUid(
        listUid(), kPageSize, more ? context_ : std::nullopt,
        [weak, request, more](std::shared_ptr<ZVRewardListModel> page) {
            auto self = weak.lock();
            if (!self) return;
            if (page)
                self->applyPage(request, more, *page);
            else
                self->data_.fail(request);
            if (!more) ui::ProgressHUD::hideHUDForView(self->view(), true);
        },
        [weak, request, more](const foundation::Error&) {
            auto self = weak.lock();
            if (!self) return;
            self->data_.fail(request);
            // more chooses which control stops: the footer for a next page, the header for a
            // refresh.
            endFailedPaging(self->header_.get(), self->footer_.get(), more);
            if (!more) ui::ProgressHUD::hideHUDForView(self->view(), true);
        });
}

void ZVRewardPagingViewController::applyPage(const Rewards::Request& request, bool more,
                                             const ZVRewardListModel& page) {
    // A turned-away page only stops the spinning control; rows and cursor stay as they were.
    if (!data_.apply(request, page.rewards).applied()) {
        endFailedPaging(header_.get(), footer_.get(), more);
        return;
    }
    // The cursor follows only accepted pages, so the next pull-up continues from the rows shown.
    context_ = page.context;
    tableView_->reloadData();
    endPagingControls(header_.get(), footer_.get(), page.hasMore);
    // firstPageApplied runs only after a refresh, never after a next page.
    if (request.firstPage) firstPageApplied();
}

long ZVRewardPagingViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(data_.size());
}

std::shared_ptr<ui::TableViewCell> ZVRewardPagingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell =
        tableView.dequeueReusableCellWithIdentifier(ZVRewardCardCell::kReuseIdentifier, indexPath);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The row check keeps an old index path from reading past data_ after a refresh shrank it.
    if (auto card = std::dynamic_pointer_cast<ZVRewardCardCell>(cell); card && row < data_.size())
        card->updateCellWithRewardModel(data_.items()[row]);
    return cell;
}

std::optional<double> ZVRewardPagingViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    // Every card is the same fixed height.
    return ZVRewardCardCell::kRowHeight;
}

void ZVRewardPagingViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto nav = navigationController();
    if (row >= data_.size() || !nav) return;
    // Passing the record lets the detail fetch only its entries and draw the header at once.
    nav->pushViewController(ZVRewardDetailViewController::initWithRewardModel(data_.items()[row]),
                            true);
}
