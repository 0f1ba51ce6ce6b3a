/*
 * Runs the discovery tab: a grid of billboard tiles followed by posts, which a table of users
 * replaces while search is presented. The grid, the recommended users and the search results each
 * page through a ZVPaged list. A load takes a request from refresh or more, sends the saved
 * context only for more, and hands the reply to apply; only an applied page stores its context and
 * reloads. The table shows search results or recommended users according to showsSearchResults,
 * and its one footer loads more of whichever list is shown. A sign-out on the account bus clears
 * the search state.
 */
#include "feed/screens/ZVDiscoveryViewController.h"

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostModel.h"
#include "feed/ZVScrollToTop.h"
#include "feed/ZVSquareModel.h"
#include "feed/ZVSquareRequestOperator.h"
#include "feed/screens/ZVBillboardCollectionViewCell.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVGridPaging.h"
#include "feed/screens/ZVPhotoAlbumLayout.h"
#include "paid/ZVPhotoAlbumCollectionViewCell.h"
#include "people/UserRecommendServerModel.h"
#include "people/ZVBillboardViewController.h"
#include "people/ZVContactCell.h"
#include "people/ZVContactRequestOperator.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

// Both reuse identifiers share a value, but one is registered on the grid and the other on the
// table, so they never meet in one view.
constexpr const char* kPostCell = "Cell";
constexpr const char* kUserCell = "Cell";
// The table is made this much shorter than the view when it is built.
constexpr double kTabBarHeight = 49;
constexpr double kHeaderHeight = 32;

}  // namespace

ZVDiscoveryViewController::ZVDiscoveryViewController() {
    setTitle("发现");
}

ZVDiscoveryViewController::~ZVDiscoveryViewController() {
    // Undoes the bus registration made in viewDidLoad.
    zvbus::unregisterObserver<AccountManagerDelegate>(this);
}

void ZVDiscoveryViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // The grid, table and search are built before the first load, because its reply reloads the
    // grid and ends the grid's header and footer.
    buildGrid();
    buildTable();
    buildSearch();
    loadNewData();
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
    setDefinesPresentationContext(true);
    // The returned handle is kept in scrollToTop_; the callback scrolls whichever list is visible.
    scrollToTop_ = observeScrollToTop(2, [this] { scrollToTopNotification(); });
    zvbus::registerObserver<AccountManagerDelegate>(
        std::dynamic_pointer_cast<ZVObserver>(shared_from_this()));
}

void ZVDiscoveryViewController::buildGrid() {
    // shared_from_this needs the page already owned by a shared pointer. That pointer is then cast
    // to each interface the grid calls back into.
    auto self = std::static_pointer_cast<ZVDiscoveryViewController>(shared_from_this());
    collectionView_ = std::make_shared<ui::CollectionView>(
        view()->bounds(), std::make_shared<ZVPhotoAlbumLayout>(kTilesPerRow));
    collectionView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                         ui::Autoresizing::FlexibleHeight);
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    collectionView_->registerClass<ZVPhotoAlbumCollectionViewCell>(kPostCell);
    collectionView_->registerClass<ZVBillboardCollectionViewCell>(
        ZVBillboardCollectionViewCell::kReuseIdentifier);
    collectionView_->setBackgroundColor(colorWithHexColorString("ffffff", 1));
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setScrollsToTop(true);
    std::weak_ptr<ZVDiscoveryViewController> weak = self;
    // The refresh blocks hold the page only weakly, so a header or footer that outlives the page
    // does nothing.
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadNewData();
    });
    collectionView_->addSubview(header_);
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadMoreData();
    });
    collectionView_->addSubview(footer_);
    view()->addSubview(collectionView_);
}

void ZVDiscoveryViewController::buildTable() {
    auto self = std::static_pointer_cast<ZVDiscoveryViewController>(shared_from_this());
    const auto bounds = view()->bounds();
    tableView_ = std::make_shared<ui::TableView>(
        gfx::Rect{0, 0, bounds.width(), bounds.height() - kTabBarHeight});
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    std::weak_ptr<ZVDiscoveryViewController> weak = self;
    // One footer serves both user lists, and loadMoreSearchData picks the list that is shown.
    tableFooter_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadMoreSearchData();
    });
    tableView_->addSubview(tableFooter_);
    tableView_->setHidden(true);
    const auto grey = colorWithHexColorString("f2f2f2", 1);
    tableView_->setBackgroundColor(grey);
    tableView_->registerClass<ZVContactCell>(kUserCell);

    const double width = ui::Screen::main().size().width;
    auto header = std::make_shared<ui::View>(gfx::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(grey);
    auto line = std::make_shared<ui::View>(gfx::Rect{0, kHeaderHeight - 0.5, width, 0.5});
    line->setBackgroundColor(colorWithHexColorString("d9d9d9", 1));
    header->addSubview(line);
    labelTitle_ = std::make_shared<ui::Label>();
    labelTitle_->setTextColor(colorWithHexColorString("7E7E7E", 1));
    labelTitle_->setFont(gfx::Font::systemFont(12));
    labelTitle_->setText("热门关注");
    labelTitle_->sizeToFit();
    const auto size = labelTitle_->frame().size;
    // Bottom-aligned 5 points above the header's lower edge: a label 15 high sits at y = 32 - 5 -
    // 15 = 12.
    labelTitle_->setFrame({12, kHeaderHeight - 5 - size.height, size.width, size.height});
    header->addSubview(labelTitle_);
    tableView_->setTableHeaderView(header);
    view()->addSubview(tableView_);
}

void ZVDiscoveryViewController::buildSearch() {
    auto self = std::static_pointer_cast<ZVDiscoveryViewController>(shared_from_this());
    search_ = ui::SearchController::create();
    search_->setSearchResultsUpdater(std::static_pointer_cast<ui::SearchResultsUpdating>(self));
    search_->setDelegate(std::static_pointer_cast<ui::SearchControllerDelegate>(self));
    search_->searchBar()->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self));
    search_->searchBar()->setSearchBarStyle(ui::SearchBarStyle::Minimal);
    search_->setDimsBackgroundDuringPresentation(false);
    search_->setHidesNavigationBarDuringPresentation(false);
    // The search bar takes the place of the title text in the navigation bar.
    navigationItem().setTitleView(search_->searchBar());
}

// ---- Grid paging

void ZVDiscoveryViewController::loadNewData() {
    loadGrid(false);
}

void ZVDiscoveryViewController::loadMoreData() {
    loadGrid(true);
}

void ZVDiscoveryViewController::loadGrid(bool more) {
    // The tab keeps the page alive, so the answer may hold it until it comes.
    auto self = std::static_pointer_cast<ZVDiscoveryViewController>(shared_from_this());
    // A refresh starts from no context; a more request continues from the context of the last
    // applied page.
    const auto request = more ? data_.more(context_) : data_.refresh();
    ZVSquareRequestOperator::getSquareListByCategory(
        kCategory, kGridPageSize, more ? context_ : std::nullopt,
        [self, request, more](std::shared_ptr<ZVSquareModel> page) {
            if (page)
                self->applyGridPage(request, more, *page);
            else
                self->data_.fail(request);
        },
        [self, request, more](const foundation::Error&) {
            self->data_.fail(request);
            // context_ is left untouched on error, so the next more request retries from the same
            // point.
            endFailedPaging(self->header_.get(), self->footer_.get(), more);
        });
}

void ZVDiscoveryViewController::applyGridPage(const ZVPagedPosts::Request& request, bool more,
                                              const ZVSquareModel& page) {
    // When apply does not take the reply for this request, the controls end as a failure and the
    // context stays as it was.
    if (!data_.apply(request, page.posts).applied()) {
        endFailedPaging(header_.get(), footer_.get(), more);
        return;
    }
    // Stored only for an applied page, so the next more request continues after these posts.
    context_ = page.context;
    collectionView_->reloadData();
    endPagingControls(header_.get(), footer_.get(), page.hasMore);
}

long ZVDiscoveryViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    // Billboard tiles take the first items and posts follow, so 3 tiles and 40 posts give 43
    // items.
    return static_cast<long>(billboardData_.size() + data_.size());
}

std::shared_ptr<ui::CollectionViewCell>
ZVDiscoveryViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < billboardData_.size()) {
        auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(
            ZVBillboardCollectionViewCell::kReuseIdentifier, indexPath);
        if (auto billboard = std::dynamic_pointer_cast<ZVBillboardCollectionViewCell>(cell))
            billboard->updateCellWithBillboardType(billboardData_[row]);
        return cell;
    }
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kPostCell, indexPath);
    // Posts are offset by the tile count: row 5 with 3 tiles shows post 2.
    const auto index = row - billboardData_.size();
    // A post index past the list leaves the dequeued tile as it is.
    if (auto tile = std::dynamic_pointer_cast<ZVPhotoAlbumCollectionViewCell>(cell);
        tile && index < data_.size())
        tile->updateCellWithPostModel(data_.items()[index]);
    return cell;
}

std::optional<gfx::Size> ZVDiscoveryViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout& layout, const ui::IndexPath& indexPath) {
    const auto n = static_cast<double>(billboardData_.size());
    if (static_cast<std::size_t>(indexPath.row) < billboardData_.size()) {
        const double width = ui::Screen::main().size().width;
        // The n tiles share one row with 2 points per gap, n + 1 gaps in all. On a 375-point
        // screen, 3 tiles are (375 - 8) / 3 ≈ 122.3 wide and 150 high. This branch is reached only
        // when at least one tile exists, so n is never 0 here.
        return gfx::Size{(width - (2 * n + 2)) / n, 150};
    }
    // Post tiles take the flow layout's item size; any other layout gets no size from here.
    if (auto* flow = dynamic_cast<ui::CollectionViewFlowLayout*>(&layout)) return flow->itemSize();
    return std::nullopt;
}

void ZVDiscoveryViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    collectionView.deselectItemAtIndexPath(indexPath, false);
    auto nav = navigationController();
    if (!nav) return;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < billboardData_.size()) {
        nav->pushViewController(std::make_shared<ZVBillboardViewController>(billboardData_[row]),
                                true);
        return;
    }
    const auto index = row - billboardData_.size();
    // A row past the posts opens nothing, and neither does a post without a channel.
    if (index >= data_.size()) return;
    const auto& post = data_.items()[index];
    if (!post->channelId) return;
    auto page = ZVChannelViewController::initWithChannelId(*post->channelId);
    page->setPlaceholderPost(post);
    nav->pushViewController(page, true);
}

// ---- Search

void ZVDiscoveryViewController::willPresentSearchController(ui::SearchController&) {
    // Clears any earlier query, hides the grid behind the user table and fetches the first page of
    // recommended users.
    searchString_.reset();
    collectionView_->setHidden(true);
    tableView_->setHidden(false);
    queryRecommendList();
}

void ZVDiscoveryViewController::updateSearchResultsForSearchController(
    ui::SearchController& controller) {
    searchString_ = controller.searchBar()->text();
    // Each change of the bar's text asks for the first page again.
    loadNewSearchData();
}

void ZVDiscoveryViewController::willDismissSearchController(ui::SearchController&) {
    searchString_.reset();
    collectionView_->setHidden(false);
    tableView_->setHidden(true);
    // Only the query is cleared here; the search list itself is kept.
    tableView_->reloadData();
}

void ZVDiscoveryViewController::onLogout() {
    // Sign-out ends the search and drops the search results and their context; the recommended
    // users stay.
    if (search_) search_->setActive(false);
    searchString_.reset();
    searchList_.reset();
    searchContext_.reset();
    if (tableView_) tableView_->reloadData();
}

void ZVDiscoveryViewController::hiddenKeyboard() {
    if (search_) search_->searchBar()->resignFirstResponder();
}

void ZVDiscoveryViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    // Dragging the grid or the table puts the keyboard away.
    hiddenKeyboard();
}

// ---- User lists

void ZVDiscoveryViewController::queryRecommendList() {
    queryRecommend(false);
}

void ZVDiscoveryViewController::queryMoreRecommendList() {
    queryRecommend(true);
}

void ZVDiscoveryViewController::loadNewSearchData() {
    if (showsSearchResults())
        querySearch(false);
    else
        tableView_->reloadData();
}

void ZVDiscoveryViewController::loadMoreSearchData() {
    if (showsSearchResults())
        querySearch(true);
    else
        queryMoreRecommendList();
}

void ZVDiscoveryViewController::queryRecommend(bool more) {
    auto self = std::static_pointer_cast<ZVDiscoveryViewController>(shared_from_this());
    const auto request = more ? recommendList_.more(recommendContext_) : recommendList_.refresh();
    ZVContactRequestOperator::getBillboardListByType(
        kRecommendBillboardType, kUserPageSize, more ? recommendContext_ : std::nullopt,
        [self, request, more](std::shared_ptr<UserRecommendListServerModel> page) {
            if (page)
                self->applyUserPage(request, more, *page, self->recommendList_,
                                    self->recommendContext_);
            else
                self->recommendList_.fail(request);
        },
        [self, request](const foundation::Error&) {
            // An error here always ends a running footer refresh, even for a first-page load.
            self->recommendList_.fail(request);
            if (self->tableFooter_->isRefreshing()) self->tableFooter_->endRefreshing();
        });
}

void ZVDiscoveryViewController::querySearch(bool more) {
    auto self = std::static_pointer_cast<ZVDiscoveryViewController>(shared_from_this());
    // Copied now so the reply can be compared with the bar's text when it arrives; this expects a
    // query to be set.
    const std::string query = *searchString_;
    const auto request = more ? searchList_.more(searchContext_) : searchList_.refresh();
    auto& account = AccountManager::sharedAccountManager();
    ZVContactRequestOperator::queryUser(
        query, account.currentUserid(), kUserPageSize, more ? searchContext_ : std::nullopt,
        [self, request, more, query,
         searcher = account.signInTicket()](std::shared_ptr<UserRecommendListServerModel> page) {
            // Counts every reply, including those then dropped below.
            ++self->searchRepliesArrived_;
            // A reply for text the user has since changed would show users
            // that do not match the bar; one for a user who has signed out
            // would show that user's search to the next.
            if (!page || self->searchString_ != query ||
                !AccountManager::sharedAccountManager().isSameSignIn(searcher)) {
                self->searchList_.fail(request);
                return;
            }
            self->applyUserPage(request, more, *page, self->searchList_, self->searchContext_);
        },
        [self, request, more](const foundation::Error&) {
            self->searchList_.fail(request);
            // Only a more request ends the footer on error.
            if (more && self->tableFooter_->isRefreshing()) self->tableFooter_->endRefreshing();
        });
}

void ZVDiscoveryViewController::applyUserPage(const ZVPagedUsers::Request& request, bool more,
                                              const UserRecommendListServerModel& page,
                                              ZVPagedUsers& list,
                                              std::optional<std::string>& context) {
    // The footer belongs to whichever list the table shows.
    const bool shown = &list == (showsSearchResults() ? &searchList_ : &recommendList_);
    if (!list.apply(request, page.userRecommendServerModels).applied()) {
        if (shown && more && tableFooter_->isRefreshing()) tableFooter_->endRefreshing();
        return;
    }
    // The context advances only for an applied page, so a rejected page does not move the next
    // more request past results the list never took.
    context = page.context;
    if (shown) setFooterByHasMore(page.hasMore);
    // The table reloads even when the updated list is not the one shown.
    tableView_->reloadData();
}

void ZVDiscoveryViewController::setFooterByHasMore(bool hasMore) {
    if (hasMore) {
        if (tableFooter_->isRefreshing()) tableFooter_->endRefreshing();
        // With more to load, any running refresh ends and the footer is armed again; otherwise the
        // footer shows the no-more state.
        tableFooter_->resetNoMoreData();
    } else {
        tableFooter_->endRefreshingWithNoMoreData();
    }
}

long ZVDiscoveryViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // Every reload retitles the header for the list being shown, and sizeToFit resizes the label
    // from its current origin.
    labelTitle_->setText(showsSearchResults() ? "搜索结果" : "热门关注");
    labelTitle_->sizeToFit();
    return static_cast<long>(showsSearchResults() ? searchList_.size() : recommendList_.size());
}

std::shared_ptr<ui::TableViewCell> ZVDiscoveryViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kUserCell, indexPath);
    const auto& list = (showsSearchResults() ? searchList_ : recommendList_).items();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the list leaves the dequeued cell as it is.
    if (auto contact = std::dynamic_pointer_cast<ZVContactCell>(cell); contact && row < list.size())
        contact->updateCellByUserRecommendServerModel(list[row]);
    return cell;
}

std::optional<double> ZVDiscoveryViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

void ZVDiscoveryViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto& list = (showsSearchResults() ? searchList_ : recommendList_).items();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= list.size()) return;
    // Logged for every user opened from this table, whether recommended or found by search.
    kits::Analytics::shared().event("Userhome_search");
    const auto& user = list[row]->userInfoSimple;
    auto nav = navigationController();
    if (!nav) return;
    // A row without user info opens the user home with no uid.
    nav->pushViewController(ZVUserHomeViewController::initWithUid(user ? user->uid : std::nullopt),
                            true);
}

void ZVDiscoveryViewController::scrollToTopNotification() {
    for (ui::ScrollView* list : {static_cast<ui::ScrollView*>(collectionView_.get()),
                                 static_cast<ui::ScrollView*>(tableView_.get())})
        if (list && !list->isHidden()) list->setContentOffset({0, 0}, true);
}
