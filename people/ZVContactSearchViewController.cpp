/*
 * Runs the add-friends screen: a table of recommended users with a search bar as its header, and a
 * search display controller whose results table uses this same object as data source and delegate.
 * listOf tells the two tables apart, so row counts, cells and taps read either recommendList_ or
 * searchList_. Typing starts a first-page search, and pulling up the results footer asks for the
 * next page with the stored cursor. applySearchPage drops replies whose text no longer fits, and
 * otherwise updates the results, the cursor and the applied text together. Every search reply,
 * applied or not, increments searchRepliesArrived_.
 */
#include "people/ZVContactSearchViewController.h"

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "people/UserRecommendServerModel.h"
#include "people/ZVContactCell.h"
#include "people/ZVContactRequestOperator.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "ui/ImageTool.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVRefreshFooter.h"

namespace {
// Subtracted from the view's height to size the recommendation table: a 640-point view gives a
// 576-point table.
constexpr double kNavigationHeight = 64;
}

ZVContactSearchViewController::ZVContactSearchViewController() {
    setHidesBottomBarWhenPushed(true);
}

ZVContactSearchViewController::~ZVContactSearchViewController() = default;

void ZVContactSearchViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ZVContactSearchViewController>(shared_from_this());
    setTitle("添加好友");
    const auto bounds = view()->bounds();
    recommendTable_ = std::make_shared<ui::TableView>(
        gfx::Rect{0, 0, bounds.width(), bounds.height() - kNavigationHeight});
    recommendTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    recommendTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // Both tables register ZVContactCell under the same identifier, so cellForRow dequeues the
    // same class from either.
    recommendTable_->registerClass<ZVContactCell>(kCellIdentifier);
    view()->addSubview(recommendTable_);

    const gfx::Size barSize{bounds.width(), ui::SearchBar::kHeight};
    auto bar = std::make_shared<ui::SearchBar>(gfx::Rect{{0, 0}, barSize});
    bar->setBackgroundColor(colorWithHexColorString("fff000", 1));
    bar->setBackgroundImage(
        ImageTool::imageWithColor(colorWithHexColorString("f2f2f2", 1), barSize));
    bar->setBarTintColor(colorWithHexColorString("fff000", 1));
    bar->setTintColor(colorWithHexColorString("191919", 1));
    bar->setPlaceholder("搜索用户");
    bar->setTranslucent(false);
    bar->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    bar->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self));
    // The bar becomes the table's header, so it scrolls with the recommendations.
    recommendTable_->setTableHeaderView(bar);

    search_ = ui::SearchDisplayController::create(bar, self);
    search_->setDelegate(std::static_pointer_cast<ui::SearchDisplayDelegate>(self));
    search_->setSearchResultsDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    search_->setSearchResultsDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    const auto& results = search_->searchResultsTableView();
    results->registerClass<ZVContactCell>(kCellIdentifier);
    results->setTableFooterView(std::make_shared<ui::View>());
    // The footer's block holds the screen only weakly. The footer is owned through the results
    // table, so a strong capture would keep the screen alive.
    std::weak_ptr<ZVContactSearchViewController> weak = self;
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadMoreSearchData();
    });
    results->addSubview(footer_);

    // Only one page of recommendations is requested here; the recommendation table has no paging
    // control.
    queryRecommendList();
    kits::Analytics::shared().event("Page_search");
}

void ZVContactSearchViewController::queryRecommendList() {
    std::weak_ptr<ZVContactSearchViewController> weak =
        std::static_pointer_cast<ZVContactSearchViewController>(shared_from_this());
    const auto me = AccountManager::sharedAccountManager().myInfo();
    // No cursor is sent, so this is always the first page; without account info the uid is none.
    ZVContactRequestOperator::getRecommendUserListByUid(
        me ? me->uid : std::nullopt, kPageSize, std::nullopt,
        [weak](std::shared_ptr<UserRecommendListServerModel> page) {
            auto self = weak.lock();
            // A missing screen or page is ignored, as is any failure below; either way the table
            // is left as it was.
            if (!self || !page) return;
            // Appends to whatever the list already holds rather than replacing it.
            self->recommendList_.insert(self->recommendList_.end(),
                                        page->userRecommendServerModels.begin(),
                                        page->userRecommendServerModels.end());
            self->recommendTable_->reloadData();
        },
        [](const foundation::Error&) {});
}

bool ZVContactSearchViewController::searchDisplayControllerShouldReloadTableForSearchString(
    ui::SearchDisplayController&, const std::string& searchString) {
    // An empty text sends no request. Returning true lets the results table reload at once with
    // whatever searchList_ holds until a reply applies.
    if (!searchString.empty()) search(searchString, false);
    return true;
}

void ZVContactSearchViewController::loadMoreSearchData() {
    // searchString_ is set only by an applied page, so with no applied search there is nothing to
    // continue and the footer just stops.
    if (!searchString_) {
        footer_->endRefreshing();
        return;
    }
    search(*searchString_, true);
}

void ZVContactSearchViewController::search(const std::string& text, bool more) {
    std::weak_ptr<ZVContactSearchViewController> weak =
        std::static_pointer_cast<ZVContactSearchViewController>(shared_from_this());
    // A first page sends no cursor, and a next page sends the one stored from the last applied
    // page. The uid is the signed-in user's current id.
    ZVContactRequestOperator::queryUser(
        text, AccountManager::sharedAccountManager().currentUserid(), kPageSize,
        more ? searchContext_ : std::nullopt,
        [weak, text, more](std::shared_ptr<UserRecommendListServerModel> page) {
            auto self = weak.lock();
            if (!self) return;
            // Counted before any check, so dropped and page-less replies are counted too.
            ++self->searchRepliesArrived_;
            if (page) self->applySearchPage(text, more, *page);
        },
        [weak, more](const foundation::Error&) {
            auto self = weak.lock();
            if (!self) return;
            ++self->searchRepliesArrived_;
            // A failed first page changes nothing shown; a failed next page only stops the footer.
            if (more && self->footer_->isRefreshing()) self->footer_->endRefreshing();
        });
}

void ZVContactSearchViewController::applySearchPage(const std::string& text, bool more,
                                                    const UserRecommendListServerModel& page) {
    // A reply for text the user has since changed would mix two searches.
    if (text != search_->searchBar()->text() || (more && searchString_ != text)) {
        // A reply for "ab" that arrives after the bar reads "abc" is dropped. A next page for "ab"
        // is also dropped if "abc" was applied in the meantime and the bar is back at "ab", since
        // its cursor belongs to the older search. Only the footer is stopped.
        if (more && footer_->isRefreshing()) footer_->endRefreshing();
        return;
    }
    // A first page replaces the results; a next page appends to them.
    if (!more) searchList_.clear();
    searchList_.insert(searchList_.end(), page.userRecommendServerModels.begin(),
                       page.userRecommendServerModels.end());
    // The cursor and the text are stored together, so the next pull-up continues this search.
    searchContext_ = page.context;
    searchString_ = text;
    if (page.hasMore) {
        if (footer_->isRefreshing()) footer_->endRefreshing();
        // Re-arms the footer for another pull-up after an earlier no-more state.
        footer_->resetNoMoreData();
    } else {
        footer_->endRefreshingWithNoMoreData();
    }
    search_->searchResultsTableView()->reloadData();
}

const std::vector<ZVContactSearchViewController::UserPtr>* ZVContactSearchViewController::listOf(
    const ui::TableView& tableView) const {
    // search_ is checked first because it is null before the view loads, and tables are matched by
    // address. Any other table gets nullptr, which means zero rows and unfilled cells.
    if (search_ && &tableView == search_->searchResultsTableView().get()) return &searchList_;
    if (&tableView == recommendTable_.get()) return &recommendList_;
    return nullptr;
}

long ZVContactSearchViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, long) {
    const auto* list = listOf(tableView);
    return list ? static_cast<long>(list->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ZVContactSearchViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath);
    const auto* list = listOf(tableView);
    // The row is bounds-checked before use, so a stale index path leaves the cell unfilled instead
    // of reading past the list.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (auto contact = std::dynamic_pointer_cast<ZVContactCell>(cell);
        contact && list && row < list->size())
        contact->updateCellByUserRecommendServerModel((*list)[row]);
    return cell;
}

std::optional<double> ZVContactSearchViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

void ZVContactSearchViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Deselects with animation before any check, so even a tap on a row with no record clears the
    // highlight.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto* list = listOf(tableView);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!list || row >= list->size()) return;
    kits::Analytics::shared().event("Userhome_search");
    // A record without simple user info still opens a home page, with no uid.
    const auto& user = (*list)[row]->userInfoSimple;
    if (auto nav = navigationController())
        nav->pushViewController(
            ZVUserHomeViewController::initWithUid(user ? user->uid : std::nullopt), true);
}
