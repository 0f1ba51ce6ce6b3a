#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/screens/ZVGridPaging.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"

class ZVChoiceCell;
class ZVPostModel;
class ZVRefreshFooter;
class ZVRefreshHeader;
class ZVSquareModel;
namespace ui {
class ImageView;
}

// One user's featured posts of one kind (1 video, 6 photo set) as a
// two-column grid paged by 20, or in unlocked-only mode that user's paid
// posts the viewer has unlocked. Post updates on the bus replace or drop
// listed posts; a tap on a locked video offers its unlock, and a balance too
// low leads to the recharge screen. It is an observer on the bus from the
// building of its view until it goes. Answers arrive on the main queue.
class ZVChoiceViewController : public ZVBaseViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate,
                               public ZVPostChannelManagerDelegate,
                               public ui::AlertViewDelegate {
  public:
    using PostPtr = std::shared_ptr<ZVPostModel>;
    static constexpr long long kPageSize = 20;
    static constexpr int kUnlockAlertTag = 1;
    static constexpr int kRechargeAlertTag = 2;

    ZVChoiceViewController(unsigned long long postType, std::optional<long long> uid,
                           bool unlockedOnly);
    ~ZVChoiceViewController() override;

    unsigned long long postType() const { return postType_; }
    std::optional<long long> uid() const { return uid_; }
    bool unlockedOnly() const { return unlockedOnly_; }
    const std::vector<PostPtr>& data() const { return data_.items(); }
    const ZVPagedPosts& pages() const { return data_; }
    const std::optional<std::string>& context() const { return context_; }
    const PostPtr& currentUnlockPost() const { return currentUnlockPost_; }
    // None before the view loads.
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ui::ImageView>& imageViewNull() const { return imageViewNull_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }

    void viewDidLoad() override;
    void scrollToDefaultPosition() {}
    void loadNewData();
    void loadMoreData();
    void showUnlockForPost(const PostPtr& post, const std::shared_ptr<ZVChoiceCell>& cell);
    void unlockPost();
    void doRecharge();

    // The unlock message for a price: the member-free note up to 100.
    static std::string unlockMessage(const ZVPostModel& post);

    void onPostUpdated(const std::shared_ptr<ZVPostModel>& post) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

  private:
    void load(bool more);
    void applyPage(const ZVPagedPosts::Request& request, bool more, const ZVSquareModel& page);
    void showAlert(std::string title, std::string message, std::optional<std::string> cancel,
                   std::vector<std::string> others, int tag);

    unsigned long long postType_;
    std::optional<long long> uid_;
    bool unlockedOnly_;
    bool registered_ = false;
    ZVPagedPosts data_ = makePagedPosts();
    std::optional<std::string> context_;
    PostPtr currentUnlockPost_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::ImageView> imageViewNull_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
};
