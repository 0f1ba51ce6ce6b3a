/*
 * Declares the discovery screen controller, which is the data source and delegate of its own grid,
 * table and search controller, and hears sign-out through AccountManagerDelegate. The accessors
 * expose the paging state and the views read-only. The private build steps make the views. Each
 * list is reloaded by a helper that takes a flag for first page or next page. A reply goes to an
 * apply method together with the request it answers. applyUserPage takes the list and the cursor
 * by reference, so recommended users and found users go through the same code.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "app/ZVBaseViewController.h"
#include "feed/screens/ZVGridPaging.h"
#include "people/ZVPagedUsers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TableView.h"

class UserRecommendListServerModel;
class UserRecommendServerModel;
class ZVPostModel;
class ZVRefreshFooter;
class ZVRefreshHeader;
class ZVSquareModel;
namespace ui {
class Label;
}

// The discovery tab: a grid of the two billboard entries and the posts of
// square category 4; while the search bar in the navigation bar is active,
// a table of the recommended users (empty text) or of the users found.
// Each user list pages with its own cursor, and a search reply applies only
// while its text is still the search text, for the user who searched: a
// sign-out ends the search. Answers arrive on the main queue.
class ZVDiscoveryViewController : public ZVBaseViewController,
                                  public AccountManagerDelegate,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegateFlowLayout,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::SearchControllerDelegate,
                                  public ui::SearchResultsUpdating,
                                  public ui::SearchBarDelegate,
                                  public ui::PresentationContextDefining {
  public:
    using UserPtr = std::shared_ptr<UserRecommendServerModel>;
    using PostPtr = std::shared_ptr<ZVPostModel>;

    // Square category whose posts fill the grid; category() returns this value.
    static constexpr long long kCategory = 4;
    // Posts asked for per grid page.
    static constexpr long long kGridPageSize = 15;
    // Users asked for per page, used by both the recommended list and the found list.
    static constexpr long long kUserPageSize = 20;
    static constexpr long long kRecommendBillboardType = 3;
    static constexpr double kRowHeight = 68;
    // Tiles in a grid row; at this count a full page of kGridPageSize 15 posts fills 15 / 3 = 5
    // rows.
    static constexpr long kTilesPerRow = 3;

    ZVDiscoveryViewController();
    ~ZVDiscoveryViewController() override;

    long long category() const { return kCategory; }
    // Starts as the two fixed entries 1 and 2 and is not changed by anything in this declaration.
    const std::vector<long long>& billboardData() const { return billboardData_; }
    const std::vector<PostPtr>& data() const { return data_.items(); }
    const ZVPagedPosts& gridPages() const { return data_; }
    // Cursor of the grid pages, kept apart from the two user-list cursors below.
    const std::optional<std::string>& context() const { return context_; }
    const std::vector<UserPtr>& recommendList() const { return recommendList_.items(); }
    const std::vector<UserPtr>& searchList() const { return searchList_.items(); }
    const ZVPagedUsers& recommendPages() const { return recommendList_; }
    const ZVPagedUsers& searchPages() const { return searchList_; }
    const std::optional<std::string>& recommendContext() const { return recommendContext_; }
    const std::optional<std::string>& searchContext() const { return searchContext_; }
    // Both an unset value and an empty string count as no search, as showsSearchResults shows.
    const std::optional<std::string>& searchString() const { return searchString_; }
    // Search replies that have arrived, applied or not (for waiting on a late one).
    std::size_t searchRepliesArrived() const { return searchRepliesArrived_; }

    // None before the view loads.
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::SearchController>& searchController() const { return search_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }
    // The table's own footer, kept separate from footer_ so the grid and the table each keep their
    // own end-of-list state.
    const std::shared_ptr<ZVRefreshFooter>& tableFooter() const { return tableFooter_; }

    void viewDidLoad() override;

    // Grid paging.
    void loadNewData();
    void loadMoreData();
    // User lists.
    void queryRecommendList();
    void queryMoreRecommendList();
    void loadNewSearchData();
    void loadMoreSearchData();
    void hiddenKeyboard();

    // ---- Grid
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
    std::optional<gfx::Size> collectionViewLayoutSizeForItemAtIndexPath(
        ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
        const ui::IndexPath& indexPath) override;

    // ---- Table
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    // Grid and table.
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ---- Search
    void willPresentSearchController(ui::SearchController& controller) override;
    void willDismissSearchController(ui::SearchController& controller) override;
    void updateSearchResultsForSearchController(ui::SearchController& controller) override;

    // The search, its text and the users found go with the user who searched.
    void onLogout() override;

  private:
    void buildGrid();
    void buildTable();
    void buildSearch();
    void loadGrid(bool more);
    // Takes the request that began the call along with the reply, so the reply can be checked
    // against that request before it is applied.
    void applyGridPage(const ZVPagedPosts::Request& request, bool more, const ZVSquareModel& page);
    void queryRecommend(bool more);
    void querySearch(bool more);
    // The list and cursor are passed by reference, so the caller chooses which pair is written:
    // recommendList_ with recommendContext_, or searchList_ with searchContext_.
    void applyUserPage(const ZVPagedUsers::Request& request, bool more,
                       const UserRecommendListServerModel& page, ZVPagedUsers& list,
                       std::optional<std::string>& context);
    void setFooterByHasMore(bool hasMore);
    // True only for a set, non-empty search text. The table then shows the found users; an empty
    // or unset text falls back to the recommended list.
    bool showsSearchResults() const { return searchString_ && !searchString_->empty(); }
    void scrollToTopNotification();

    std::vector<long long> billboardData_{1, 2};
    // Each pager is made by its factory when the controller is built, so it is ready before the
    // view loads.
    ZVPagedPosts data_ = makePagedPosts();
    std::optional<std::string> context_;
    ZVPagedUsers recommendList_ = makePagedUsers();
    ZVPagedUsers searchList_ = makePagedUsers();
    std::optional<std::string> recommendContext_;
    std::optional<std::string> searchContext_;
    std::optional<std::string> searchString_;
    // Counts every search reply that arrives, including ones dropped because the text has changed.
    std::size_t searchRepliesArrived_ = 0;

    // Views stay null until the build steps run.
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::SearchController> search_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
    std::shared_ptr<ZVRefreshFooter> tableFooter_;
    foundation::NotificationCenter::Token scrollToTop_;
};
