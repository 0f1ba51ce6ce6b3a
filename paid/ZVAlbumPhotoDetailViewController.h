#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "paid/ZVAlbumPhotoCollectionViewCell.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"

class ZVPostModel;
class ZVPostPhotoModel;

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The full screen of one paid photo-set post: the blurred cover, title, count
// and price-and-lock button over the grid of the set's photos. Pushed onto the
// current navigation stack; the navigation bar is hidden while it is on top.
// Under the member-free rule (ZVMemberFreeRule) a member of the author may
// also open the first three photos of a locked set.
class ZVAlbumPhotoDetailViewController : public ZVBaseViewController,
                                         public ui::CollectionViewDataSource,
                                         public ui::CollectionViewDelegateFlowLayout,
                                         public ZVAlbumPhotoCellProtocol,
                                         public ui::AlertViewDelegate,
                                         public ui::ActionSheetDelegate {
  public:
    static constexpr const char* kFirstCell = "FirstAlbumPhotoCell";
    static constexpr const char* kPhotoCell = "AlbumPhotoCell";
    static constexpr const char* kDoubleCell = "AlbumDoublePhotoCell";
    static constexpr double kHeaderHeight = 192;
    static constexpr int kRechargeAlertTag = 2;
    // The server's answer when the Mibble balance is too low.
    static constexpr long long kBalanceTooLow = -5000;

    // Holds the post strongly; the viewer is the author when the post's author
    // uid equals the signed-in user's, decided once here.
    explicit ZVAlbumPhotoDetailViewController(std::shared_ptr<ZVPostModel> postModel);
    static std::shared_ptr<ZVAlbumPhotoDetailViewController> initWithPostModel(
        std::shared_ptr<ZVPostModel> postModel);

    // Replaced by the post of the detail reply and of the unlock reply.
    const std::shared_ptr<ZVPostModel>& postModel() const { return postModel_; }
    // Empty until the detail reply arrives.
    const std::vector<std::shared_ptr<ZVPostPhotoModel>>& photoList() const { return photoList_; }
    bool isMy() const { return isMy_; }
    // The viewer's membership status towards the author, from the detail
    // reply; only exactly 1 counts as a member.
    const std::optional<long long>& mStatus() const { return mStatus_; }
    bool isMember() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Actions
    void backAction();
    // The author's featured menu.
    void operateAction();
    // The unlock dialog; nothing for the author or an unlocked set.
    void unlockAction();
    void buyAlbumPhoto();
    void onMembershipClick();
    void doRecharge();
    void onSetOrRemoveChoice();
    // Redraws the price-and-lock button from the post.
    void updatePriceLock(const std::shared_ptr<ZVPostModel>& post);

    void onClickPhotoForImage(const gfx::ImagePtr& image, long imageIndex) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    std::optional<gfx::Size> collectionViewLayoutSizeForItemAtIndexPath(
        ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
        const ui::IndexPath& indexPath) override;

    // ---- Views (none before the view loads)
    const std::shared_ptr<ui::View>& topView() const { return topView_; }
    const std::shared_ptr<ui::ImageView>& topImageBackground() const { return topImageBackground_; }
    const std::shared_ptr<ui::Button>& btnBack() const { return btnBack_; }
    const std::shared_ptr<ui::Button>& btnMore() const { return btnMore_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelCount() const { return labelCount_; }
    const std::shared_ptr<ui::Button>& btnPriceLock() const { return btnPriceLock_; }
    const std::shared_ptr<ui::Label>& labelPrice() const { return labelPrice_; }
    const std::shared_ptr<ui::ImageView>& beanIcon() const { return beanIcon_; }
    const std::shared_ptr<ui::Label>& labelLock() const { return labelLock_; }
    const std::shared_ptr<ui::View>& viewSepLine() const { return viewSepLine_; }
    const std::shared_ptr<ui::CollectionView>& collectionViewPhotos() const {
        return collectionViewPhotos_;
    }

  private:
    std::shared_ptr<ZVAlbumPhotoDetailViewController> self();
    void initViews();
    void initHeader();
    void initPriceLock();
    void initDatas();
    void loadCover();
    void showCover(gfx::ImagePtr image);
    // The photos that the viewer may open full screen: all, the first three,
    // or none (the dialog instead).
    void openPhotos(std::size_t count, const gfx::ImagePtr& image, long imageIndex);
    std::shared_ptr<ZVPostPhotoModel> photoAt(long index) const;

    std::shared_ptr<ZVPostModel> postModel_;
    std::vector<std::shared_ptr<ZVPostPhotoModel>> photoList_;
    bool isMy_ = false;
    std::optional<long long> mStatus_;

    std::shared_ptr<ui::View> topView_;
    std::shared_ptr<ui::ImageView> topImageBackground_;
    std::shared_ptr<ui::Button> btnBack_;
    std::shared_ptr<ui::Button> btnMore_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelCount_;
    std::shared_ptr<ui::Button> btnPriceLock_;
    std::shared_ptr<ui::Label> labelPrice_;
    std::shared_ptr<ui::ImageView> beanIcon_;
    std::shared_ptr<ui::Label> labelLock_;
    std::shared_ptr<ui::View> viewSepLine_;
    std::shared_ptr<ui::CollectionView> collectionViewPhotos_;
};
