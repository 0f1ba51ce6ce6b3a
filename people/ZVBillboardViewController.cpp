/*
 * Shows a billboard as a table with a pull-to-refresh header and a load-more footer, and fetches
 * the first page as soon as the view loads. Each fetch takes a request token from data_ and calls
 * the contact request operator, sending the stored cursor only for more pages. The reply comes
 * back through a weak reference. An accepted page replaces the cursor, reloads the table and
 * settles the paging controls; a refused or failed one changes no rows.
 */
#include "people/ZVBillboardViewController.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/screens/ZVGridPaging.h"
#include "people/UserRecommendServerModel.h"
#include "people/ZVContactCell.h"
#include "people/ZVContactRequestOperator.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

ZVBillboardViewController::ZVBillboardViewController(long long billboardType)
    : billboardType_(billboardType) {
    setHidesBottomBarWhenPushed(true);
}

ZVBillboardViewController::~ZVBillboardViewController() = default;

void ZVBillboardViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // The screen becomes the table's data source and delegate through shared_from_this, so it must
    // already be owned by a shared_ptr when the view loads.
    auto self = std::static_pointer_cast<ZVBillboardViewController>(shared_from_this());
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    tableView_->registerClass<ZVContactCell>(kCellIdentifier);
    // The refresh blocks hold only a weak reference, so the header and footer, which the table
    // holds inside this screen, keep no strong path back to it.
    std::weak_ptr<ZVBillboardViewController> weak = self;
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadNewData();
    });
    tableView_->addSubview(header_);
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadMoreData();
    });
    tableView_->addSubview(footer_);
    view()->addSubview(tableView_);

    loadNewData();
    if (billboardType_ == 1)
        setTitle("人气榜");
    else if (billboardType_ == 2)
        setTitle("新人榜");
}

void ZVBillboardViewController::loadNewData() {
    load(false);
}

void ZVBillboardViewController::loadMoreData() {
    load(true);
}

void ZVBillboardViewController::load(bool more) {
    std::weak_ptr<ZVBillboardViewController> weak =
        std::static_pointer_cast<ZVBillboardViewController>(shared_from_this());
    // The token travels with the reply, so that data_.apply and data_.fail can match the reply to
    // this call.
    const auto request = more ? data_.more(context_) : data_.refresh();
    // A refresh sends no cursor; a more request sends the last accepted page's context.
    ZVContactRequestOperator::getBillboardListByType(
        billboardType_, kPageSize, more ? context_ : std::nullopt,
        [weak, request, more](std::shared_ptr<UserRecommendListServerModel> page) {
            auto self = weak.lock();
            if (!self) return;
            // A null page, which comes from a non-object reply, counts as a failed request.
            if (page)
                self->apply(request, more, *page);
            else
                self->data_.fail(request);
        },
        [weak, request, more](const foundation::Error&) {
            auto self = weak.lock();
            if (!self) return;
            self->data_.fail(request);
            endFailedPaging(self->header_.get(), self->footer_.get(), more);
        });
}

void ZVBillboardViewController::apply(const ZVPagedUsers::Request& request, bool more,
                                      const UserRecommendListServerModel& page) {
    // Ranks come from the row, so a user listed twice would shift every rank below.
    if (!data_.apply(request, page.userRecommendServerModels).applied()) {
        // When data_ refuses a page, the rows, the cursor and the table stay as they were, and
        // only the paging controls are ended.
        endFailedPaging(header_.get(), footer_.get(), more);
        return;
    }
    // The cursor comes only from an accepted page, so a refused reply cannot move the next load.
    context_ = page.context;
    tableView_->reloadData();
    // After a more load the header is left out and only the footer is settled. A refresh settles
    // both, passing hasMore along.
    endPagingControls(more ? nullptr : header_.get(), footer_.get(), page.hasMore);
}

long ZVBillboardViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(data_.size());
}

std::shared_ptr<ui::TableViewCell> ZVBillboardViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A cell for a row past the data is returned unfilled. Otherwise the place is the row plus 1,
    // so row 0 shows 1, and likes show only on type 1.
    if (auto contact = std::dynamic_pointer_cast<ZVContactCell>(cell);
        contact && row < data_.size())
        contact->updateCellByUserRecommendServerModel(data_.items()[row], indexPath.row + 1,
                                                      billboardType_ == 1);
    return cell;
}

std::optional<double> ZVBillboardViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

void ZVBillboardViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A tap past the data does nothing.
    if (row >= data_.size()) return;
    kits::Analytics::shared().event("Userhome_search");
    // A user without simple info still opens a home page, with no uid.
    const auto& user = data_.items()[row]->userInfoSimple;
    if (auto nav = navigationController())
        nav->pushViewController(
            ZVUserHomeViewController::initWithUid(user ? user->uid : std::nullopt), true);
}
