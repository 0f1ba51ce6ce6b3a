#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "feed/screens/ZVGridPaging.h"
#include "platform/ui/CollectionView.h"

class ZVPostModel;
class ZVRefreshFooter;
class ZVRefreshHeader;
class ZVSquareModel;

// One square category as a two-column grid of post cards, in server order,
// paged with a pull at the top (first page) and at the bottom (next page).
// While no post is shown the grid holds 100 unloaded cards. Answers reach
// the grid on the main queue; a failed page only stops its control.
class ZVSquareViewController : public ZVBaseViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate {
  public:
    static constexpr long long kPageSize = 20;
    // Cards shown while there is no post.
    static constexpr long kPlaceholderCount = 100;

    // Category 0 and no posts (a plain grid of another screen).
    ZVSquareViewController();
    explicit ZVSquareViewController(long long category);

    long long category() const { return category_; }
    const std::vector<std::shared_ptr<ZVPostModel>>& data() const { return data_.items(); }
    const ZVPagedPosts& pages() const { return data_; }
    const std::optional<std::string>& context() const { return context_; }
    // None before the view loads.
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }

    void viewDidLoad() override;
    void loadNewData();
    void loadMoreData();

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

  private:
    void load(bool more);
    void applyPage(const ZVPagedPosts::Request& request, bool more, const ZVSquareModel& page);

    long long category_ = 0;
    ZVPagedPosts data_ = makePagedPosts();
    std::optional<std::string> context_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
};
