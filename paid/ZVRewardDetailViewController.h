#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "ui/ZVPagedList.h"

class ZVPostModel;
class ZVRefreshFooter;
class ZVRefreshHeader;
class ZVRewardModel;
class ZVRewardPostModel;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// Posted by the join button with the reward id (a number) as object; the tab
// shell answers with the record screen for an entry.
inline constexpr const char* kOpenCameraForRewardViewController =
    "OpenCameraForRewardViewController";

// One reward: its header card, the grid of its entries paged by 20, its
// rules and the join action. Opened by id it loads the reward and the first
// page in one request; opened with a record it loads only the entries. An
// entry's cover opens its channel page while this screen is visible. Answers
// arrive on the main queue.
class ZVRewardDetailViewController : public ZVBaseViewController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout {
  public:
    static constexpr long long kPageSize = 20;
    using Posts = ZVPagedList<std::shared_ptr<ZVPostModel>>;
    // Free space under the header below which the placeholder has no picture.
    static constexpr double kPlaceholderPictureSpace = 240;

    explicit ZVRewardDetailViewController(long long rewardId);
    explicit ZVRewardDetailViewController(std::shared_ptr<ZVRewardModel> rewardModel);
    static std::shared_ptr<ZVRewardDetailViewController> initWithRewardId(long long rewardId);
    static std::shared_ptr<ZVRewardDetailViewController> initWithRewardModel(
        std::shared_ptr<ZVRewardModel> rewardModel);
    ~ZVRewardDetailViewController() override;

    long long rewardId() const { return rewardId_; }
    // None until given or loaded; it does not change afterwards.
    const std::shared_ptr<ZVRewardModel>& rewardModel() const { return rewardModel_; }
    // Just created by the user: back returns to the reward list (or the root).
    // Set before the screen shows.
    bool isNew() const { return isNew_; }
    void setIsNew(bool isNew) { isNew_ = isNew; }

    void viewDidLoad() override;
    void loadNewData();
    void loadMoreData();
    void joinAction();
    void rulesAction();
    void backAction();
    // Its view is loaded and in a window.
    bool isVisible() const;

    const std::vector<std::shared_ptr<ZVPostModel>>& data() const { return data_.items(); }
    const Posts& pages() const { return data_; }
    const std::optional<std::string>& context() const { return context_; }
    // None before the view loads.
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }
    // None until first needed; the picture also when the space was short.
    const std::shared_ptr<ui::ImageView>& imageViewNull() const { return imageViewNull_; }
    const std::shared_ptr<ui::Label>& labelNull() const { return labelNull_; }

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        ui::CollectionView& collectionView, const std::string& kind,
        const ui::IndexPath& indexPath) override;
    std::optional<gfx::Size> collectionViewLayoutReferenceSizeForHeaderInSection(
        ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
        long section) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

  private:
    void loadDetail();
    void loadPosts(bool more);
    void applyPage(const Posts::Request& request, bool more, const ZVRewardPostModel& page);
    void updatePlaceholder();
    void openChannelNotification(const foundation::Notification& notification);
    void openUserHomeNotification(const foundation::Notification& notification);

    long long rewardId_ = 0;
    std::shared_ptr<ZVRewardModel> rewardModel_;
    bool isNew_ = false;
    Posts data_;
    std::optional<std::string> context_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
    std::shared_ptr<ui::ImageView> imageViewNull_;
    std::shared_ptr<ui::Label> labelNull_;
    foundation::NotificationCenter::Token openChannelObservation_;
    foundation::NotificationCenter::Token openUserHomeObservation_;
};
