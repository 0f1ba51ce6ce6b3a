/*
 * Drives the greeting-call history screen. viewDidLoad builds the table and the refresh footer,
 * shows a progress overlay and requests the first page. Each page request takes a ticket from
 * blessList_ and passes context_ as the cursor. The reply goes through pageLoaded, which lets the
 * paged list accept or reject it, then stores the next cursor and reloads the table. pageFailed
 * only stops the footer and the overlay and leaves rows and cursor as they were, so the next
 * pull-up asks for the same page again.
 */
#include "story/ZVBlessListViewController.h"

#include "account/AccountManager.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "story/BlessHtmlViewController.h"
#include "story/StoryCoverInfoServerModle.h"
#include "story/StoryRequestOperator.h"
#include "story/ZVBlessListCell.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVRefreshFooter.h"

namespace {
constexpr double kRowHeight = 50;
}

ZVBlessListViewController::ZVBlessListViewController()
    : blessList_([](const std::shared_ptr<StoryCoverInfoServerModle>& event) {
          return event ? event->sid : std::nullopt;
      }) {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

std::shared_ptr<ZVBlessListViewController> ZVBlessListViewController::self() {
    // The controller must already be held by a std::shared_ptr; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    return std::static_pointer_cast<ZVBlessListViewController>(shared_from_this());
}

void ZVBlessListViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto me = self();
    // The blocks given to the footer and the bar item hold the controller weakly, because those
    // views are owned through it and a strong capture would keep it alive.
    std::weak_ptr<ZVBlessListViewController> weak = me;

    const gfx::Rect b = view()->bounds();
    tableView_ = std::make_shared<ui::TableView>(gfx::Rect{0, 0, b.width(), b.height() - 20});
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    tableView_->setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    tableView_->registerClass(
        [](const std::string& id) {
            return std::make_shared<ZVBlessListCell>(ui::TableViewCellStyle::Default, id);
        },
        ZVBlessListCell::kReuseIdentifier);
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock()) screen->loadMoreData();
    });
    tableView_->addSubview(footer_);
    view()->addSubview(tableView_);

    setTitle("我的拜年历史");
    navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::withTitle("取消", ui::BarButtonItem::Style::Done, [weak] {
            if (auto screen = weak.lock()) screen->dismissViewController(true);
        }));

    // pageLoaded or pageFailed hides the overlay, whichever one ends the first request.
    ui::ProgressHUD::showHUDAddedTo(tableView_, true);
    // context_ is still empty at this point, so this requests the first page.
    loadMoreData();
}

void ZVBlessListViewController::loadMoreData() {
    std::weak_ptr<ZVBlessListViewController> weak = self();
    // The signed-in uid is captured now and compared again when the reply arrives.
    const auto uid = AccountManager::sharedAccountManager().currentUserid();
    // The ticket is taken before the request goes out, so pageLoaded can later tell the list which
    // request the page answers.
    const auto request = blessList_.more(context_);
    StoryRequestOperator::getPublishedBlessingsListForUid(
        uid, kPageSize, context_,
        [weak, uid, request](std::vector<std::shared_ptr<StoryCoverInfoServerModle>> list,
                             std::optional<std::string> context, bool hasMore) {
            auto screen = weak.lock();
            // A screen that has already closed drops the reply.
            if (!screen) return;
            // Another user's events never join this list.
            if (AccountManager::sharedAccountManager().currentUserid() != uid)
                screen->pageFailed();
            else
                screen->pageLoaded(request, std::move(list), std::move(context), hasMore);
        },
        [weak](const foundation::Error&) {
            if (auto screen = weak.lock()) screen->pageFailed();
        });
}

void ZVBlessListViewController::pageLoaded(
    const Events::Request& request, std::vector<std::shared_ptr<StoryCoverInfoServerModle>> list,
    std::optional<std::string> context, bool hasMore) {
    // The opening load and a pull-up can both ask the first page.
    if (!blessList_.apply(request, std::move(list)).applied()) {
        // A rejected page is handled like a failure, leaving the cursor and the rows as they were.
        pageFailed();
        return;
    }
    footer_->endRefreshing();
    context_ = std::move(context);
    tableView_->reloadData();
    // The no-more state is set after endRefreshing so it is the footer's last state; while more
    // pages exist, the footer stays ready for another pull-up.
    if (!hasMore) footer_->endRefreshingWithNoMoreData();
    ui::ProgressHUD::hideAllHUDsForView(tableView_, true);
}

void ZVBlessListViewController::pageFailed() {
    if (footer_->isRefreshing()) footer_->endRefreshing();
    ui::ProgressHUD::hideAllHUDsForView(tableView_, true);
}

long ZVBlessListViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(blessList_.size());
}

std::shared_ptr<ui::TableViewCell> ZVBlessListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVBlessListCell>(
        tableView.dequeueReusableCellWithIdentifier(ZVBlessListCell::kReuseIdentifier));
    cell->setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
    // A row index outside the list leaves the dequeued cell as it was.
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(blessList_.size()))
        cell->updateCellByUserRecommendServerModel(*blessList_.items()[indexPath.row]);
    return cell;
}

std::optional<double> ZVBlessListViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

void ZVBlessListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Rows outside the list are ignored, but only after the deselection above.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(blessList_.size())) return;
    const auto& event = *blessList_.items()[indexPath.row];
    // An absent type is passed as 0.
    auto preview = std::make_shared<BlessHtmlViewController>(
        event.sid, static_cast<unsigned long>(event.type.value_or(0)), event.title);
    // Nothing is pushed when the screen does not sit inside a navigation controller.
    if (auto nav = navigationController()) nav->pushViewController(preview, true);
}
