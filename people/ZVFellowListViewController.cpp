/*
 * Runs the follow and follower lists. viewDidLoad builds the table with a pull-down header and a
 * pull-up footer and asks for the first page. requestPage picks the follows or followers call by
 * list type. The two loaders hand each answer to the paged list together with the request token
 * taken when they started. Only an answer the paged list accepts moves the cursor, reloads the
 * table and sets the footer's no-more-data state; stale answers only stop the spinners. The table
 * callbacks read rows straight from the paged list.
 */
#include "people/ZVFellowListViewController.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "people/UserRecommendServerModel.h"
#include "people/ZVContactRequestOperator.h"
#include "people/ZVFellowListCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

ZVFellowListViewController::ZVFellowListViewController(std::optional<long long> uid,
                                                       std::int64_t userListType)
    : uid_(uid),
      userListType_(userListType),
      userRecommendList_([](const std::shared_ptr<UserRecommendServerModel>& user) {
          // Keys users by uid for de-duplication, the same key makePagedUsers uses.
          return user && user->userInfoSimple ? user->userInfoSimple->uid : std::nullopt;
      }) {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

void ZVFellowListViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // shared_from_this needs the controller to be owned by a shared_ptr; the weak copy goes into
    // the header and footer blocks so they do not keep the controller alive.
    auto self = std::static_pointer_cast<ZVFellowListViewController>(shared_from_this());
    std::weak_ptr<ZVFellowListViewController> weak = self;
    const auto b = view()->bounds();
    tableView_ = std::make_shared<ui::TableView>(gfx::Rect{0, 0, b.width(), b.height() - 20});
    // The view is placed under the bar only after loading: keep the bottom margin, not the height.
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    tableView_->registerClass<ZVFellowListCell>(kCellIdentifier);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto me = weak.lock()) me->loadNewData();
    });
    tableView_->addSubview(header_);
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto me = weak.lock()) me->loadMoreData();
    });
    tableView_->addSubview(footer_);
    view()->addSubview(tableView_);
    // The first page goes through loadMoreData with an empty cursor, so the HUD shown here is
    // hidden by its answer or its failure.
    ui::ProgressHUD::showHUDAddedTo(tableView_, true);
    loadMoreData();
}

void ZVFellowListViewController::viewDidLayoutSubviews() {
    ZVBaseViewController::viewDidLayoutSubviews();
    // Separators run the full width.
    if (tableView_) tableView_->setSeparatorInset({0, 0, 0, 0});
}

void ZVFellowListViewController::requestPage(
    std::optional<std::string> context, ListSuccess success,
    std::function<void(const foundation::Error&)> failure) {
    // Type 1 asks for follows; every other value asks for followers.
    if (userListType_ == 1)
        ZVContactRequestOperator::getUserFollowListByUid(uid_, kPageSize, std::move(context),
                                                         std::move(success), std::move(failure));
    else
        ZVContactRequestOperator::getUserFollowerListByUid(uid_, kPageSize, std::move(context),
                                                           std::move(success), std::move(failure));
}

void ZVFellowListViewController::loadMoreData() {
    setTitle(userListType_ == 1 ? "我的偶像" : "我的粉丝");
    std::weak_ptr<ZVFellowListViewController> weak =
        std::static_pointer_cast<ZVFellowListViewController>(shared_from_this());
    // Taken before sending; context_ is read now, so two loads started before either answers ask
    // for the same cursor.
    const auto request = userRecommendList_.more(context_);
    requestPage(
        context_,
        [weak, request](std::shared_ptr<UserRecommendListServerModel> page) {
            auto me = weak.lock();
            if (!me) return;
            // The HUD is hidden first, even for an answer the list then rejects.
            ui::ProgressHUD::hideAllHUDsForView(me->tableView_, true);
            const auto update = me->userRecommendList_.apply(
                request, page ? page->userRecommendServerModels : Users::Items{});
            // An answer for a list since replaced leaves rows, cursor and
            // the footer's no-more-data state to the answers that replaced it.
            if (!update.applied()) {
                if (me->footer_->isRefreshing()) me->footer_->endRefreshing();
                return;
            }
            // The cursor only moves with a page; a null page keeps the old one and marks the list
            // ended.
            if (page) me->context_ = page->context;
            me->tableView_->reloadData();
            me->footer_->endRefreshing();
            if (!page || !page->hasMore) me->footer_->endRefreshingWithNoMoreData();
        },
        [weak, request](const foundation::Error&) {
            auto me = weak.lock();
            if (!me) return;
            // The request is reported failed to the paged list; rows and cursor here are left
            // unchanged.
            me->userRecommendList_.fail(request);
            me->footer_->endRefreshing();
            ui::ProgressHUD::hideAllHUDsForView(me->tableView_, true);
        });
}

void ZVFellowListViewController::loadNewData() {
    std::weak_ptr<ZVFellowListViewController> weak =
        std::static_pointer_cast<ZVFellowListViewController>(shared_from_this());
    // Asks from the start with no cursor; the refresh token is what lets apply replace the rows
    // instead of appending.
    const auto request = userRecommendList_.refresh();
    requestPage(
        std::nullopt,
        [weak, request](std::shared_ptr<UserRecommendListServerModel> page) {
            auto me = weak.lock();
            if (!me) return;
            const auto update = me->userRecommendList_.apply(
                request, page ? page->userRecommendServerModels : Users::Items{});
            // The header stops before the applied check, so even a stale answer ends its
            // animation.
            me->header_->endRefreshing();
            if (!update.applied()) return;
            if (page) me->context_ = page->context;
            me->tableView_->reloadData();
            // A refresh with more pages re-arms a footer that an earlier load had marked as ended.
            if (page && page->hasMore)
                me->footer_->resetNoMoreData();
            else
                me->footer_->endRefreshingWithNoMoreData();
        },
        [weak, request](const foundation::Error&) {
            auto me = weak.lock();
            if (!me) return;
            me->userRecommendList_.fail(request);
            // Failure keeps the rows and the cursor; only the header stops.
            me->header_->endRefreshing();
        });
}

long ZVFellowListViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(userRecommendList_.size());
}

std::shared_ptr<ui::TableViewCell> ZVFellowListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVFellowListCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Rows past the list's end are returned unfilled, keeping whatever a reused cell showed.
    if (row < userRecommendList_.size())
        cell->updateCellByUserRecommendServerModel(userRecommendList_.items()[row]);
    return cell;
}

std::optional<double> ZVFellowListViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return ZVFellowListCell::kRowHeight;
}

void ZVFellowListViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                           ui::TableViewCell& cell,
                                                                           const ui::IndexPath&) {
    // Zeroed on each cell as it is about to show, as well as on the table.
    cell.setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
}

void ZVFellowListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    // Deselected first, so the highlight clears even when no screen is pushed.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= userRecommendList_.size() || !navigationController()) return;
    const auto& user = userRecommendList_.items()[row]->userInfoSimple;
    navigationController()->pushViewController(
        ZVUserHomeViewController::initWithUid(user ? user->uid : std::nullopt), true);
}
