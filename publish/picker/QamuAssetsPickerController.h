#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AssetsLibrary.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "publish/ZVPublishAlbumPhotoViewController.h"
#include "publish/picker/QamuAssetsViewCell.h"
#include "ui/ZVImageDetailViewController.h"

class QamuAssetsPickerController;
class QamuGroupPickerView;

namespace ui {
class Button;
class ImageView;
class Label;
class SegmentedControl;
}  // namespace ui

// What the picker tells its caller; every method is optional and does
// nothing unless overridden.
class QamuAssetsPickerControllerDelegate {
  public:
    virtual ~QamuAssetsPickerControllerDelegate() = default;
    // Declared for callers; the picker never sends it.
    virtual void qamuAssetsPickerControllerDidFinishPickingAssets(
        QamuAssetsPickerController& picker, const std::vector<av::LibraryAssetPtr>& assets) {}
    // Mode 0: the picked assets in picking order, just before the picker closes.
    virtual void didFinishPickingAsserts(const std::vector<av::LibraryAssetPtr>& assets) {}
    // The close button.
    virtual void qamuAssetsPickerControllerDidCancel(QamuAssetsPickerController& picker) {}
    // A check was refused at the limit.
    virtual void qamuAssetsPickerControllerDidExceedMaximumNumberOfSelection(
        QamuAssetsPickerController& picker) {}
    // Mode 1: the photo-set screen's result, passed on unchanged.
    virtual void didFinishEditAlbumPhoto(const std::vector<std::string>& photoPaths,
                                         const std::string& title, std::optional<long long> price,
                                         const std::string& coverPath) {}
};

// The full-screen picker of photos (and videos) from the photo library,
// album by album, in a grid. It keeps the picked assets in picking order,
// shows their count on a badge, lets the user look at a photo full size
// (and pick it there), and hands the ordered list on: in mode 1 to the
// photo-set publish screen it pushes, in mode 0 to its delegate.
//
// Built in code: a 45-point top bar with close, camera, the album title with
// its arrow, the badge and the finish button; the grid below it; the album
// drop-down; a hidden bottom bar with the type control, the media label and
// the done button. Main thread only; the library answers there.
class QamuAssetsPickerController : public ui::ViewController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegateFlowLayout,
                                   public QamuAssetsViewCellDelegate,
                                   public ZVImageDetailViewDataSourceDelegate,
                                   public ZVPublishAlbumPhotoDelegate {
  public:
    enum Tag { kTagClose = 101, kTagCamera = 102, kTagTitle = 103, kTagDone = 104 };
    enum EmptyViewTag { kTagNoAssetImage = 30, kTagNoAssetTitle = 31, kTagNoAssetMessage = 32 };
    static constexpr double kTopBarHeight = 45;
    static constexpr const char* kCellIdentifier = "AssetsViewCellIdentifier";

    // Mode 0.
    QamuAssetsPickerController();
    // 1 = photo-set publishing; 0 = plain picking.
    explicit QamuAssetsPickerController(std::int64_t pickerMode);
    ~QamuAssetsPickerController() override;

    // One library per process, made on first use.
    static std::shared_ptr<av::AssetsLibrary> defaultAssetsLibrary();
    // Copies the six values of a look into the shared one.
    static void setUpAppearanceConfig(const class QamuAppearanceConfig& config);

    std::int64_t pickerMode() const { return pickerMode_; }
    void setPickerMode(std::int64_t mode) { pickerMode_ = mode; }
    std::int64_t maximumNumberOfSelectionPhoto() const { return maxPhoto_; }
    void setMaximumNumberOfSelectionPhoto(std::int64_t n) { maxPhoto_ = n; }
    std::int64_t maximumNumberOfSelectionVideo() const { return maxVideo_; }
    void setMaximumNumberOfSelectionVideo(std::int64_t n) { maxVideo_ = n; }
    std::int64_t maximumNumberOfSelectionMedia() const { return maxMedia_; }
    void setMaximumNumberOfSelectionMedia(std::int64_t n) { maxMedia_ = n; }
    std::shared_ptr<QamuAssetsPickerControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<QamuAssetsPickerControllerDelegate> d) {
        delegate_ = std::move(d);
    }

    // ---- State
    std::int64_t maximumNumberOfSelection() const { return maximumNumberOfSelection_; }
    av::AssetsFilter assetsFilter() const { return assetsFilter_; }
    std::int64_t curAssetFilterType() const { return curAssetFilterType_; }
    const std::vector<av::AssetsGroupPtr>& groups() const { return *groups_; }
    const av::AssetsGroupPtr& assetsGroup() const { return assetsGroup_; }
    const std::vector<av::LibraryAssetPtr>& assets() const { return assets_; }
    const std::vector<av::LibraryAssetPtr>& orderedSelectedItem() const {
        return orderedSelectedItem_;
    }
    // Set while an album or asset enumeration is outstanding.
    bool isLoading() const { return pendingLoads_ > 0; }

    // ---- Views
    const std::shared_ptr<QamuGroupPickerView>& groupPicker() const { return groupPicker_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ui::View>& noAssetView() const { return noAssetView_; }
    const std::shared_ptr<ui::View>& noAccessView() const { return noAccessView_; }
    const std::shared_ptr<ui::ImageView>& selectedCountBg() const { return selectedCountBg_; }
    const std::shared_ptr<ui::Label>& labelSelectedCount() const { return labelSelectedCount_; }
    const std::shared_ptr<ui::View>& navigationTop() const { return navigationTop_; }
    const std::shared_ptr<ui::Button>& btnTitle() const { return btnTitle_; }
    const std::shared_ptr<ui::ImageView>& imageViewTitleArrow() const {
        return imageViewTitleArrow_;
    }
    const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }
    const std::shared_ptr<ui::Button>& btnCamera() const { return btnCamera_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::Button>& btnDone() const { return btnDone_; }
    const std::shared_ptr<ui::Button>& btnFinish() const { return btnFinish_; }
    const std::shared_ptr<ui::SegmentedControl>& segmentedControl() const {
        return segmentedControl_;
    }
    const std::shared_ptr<ui::Label>& labelSelectedMedia() const { return labelSelectedMedia_; }

    // ---- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // ---- Actions
    void btnAction(ui::Button& sender);
    void finishPickingAssets();
    void changeGroup(long row);
    void indexDidChangeForSegmentedControl(ui::SegmentedControl& control);
    void assetsLibraryUpdated(const foundation::Notification& notification);
    // "继续" in mode 1, "完成" otherwise.
    std::string getSaveBtnTitle() const;
    // The limit test; shows the limit alerts when it answers false.
    bool canCheckAsset();
    void setAssetsCountWithSelectedCount(std::size_t count);

    // ---- Grid
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    // ---- Cells
    bool shouldCheckCell(QamuAssetsViewCell& cell, const av::LibraryAssetPtr& asset) override;
    void onCheckCell(QamuAssetsViewCell& cell, const av::LibraryAssetPtr& asset,
                     bool isChecked) override;
    void onPreviewCell(QamuAssetsViewCell& cell, const av::LibraryAssetPtr& asset) override;

    // ---- Image viewer
    long countOfItems() override;
    std::shared_ptr<ZVImageModel> imageModelForIndex(long index) override;
    bool willCheckImage(const std::shared_ptr<ZVImageModel>& model) override;
    void checkImage(const std::shared_ptr<ZVImageModel>& model) override;

    // ---- Photo-set screen
    void onPublishAlbumPhotoFinish(const std::vector<std::string>& photoPaths,
                                   const std::string& title, long long price,
                                   const std::string& coverPath) override;

    // "a=1&b=2" of a URL as keys and values: split at "&", each part at "=".
    static std::vector<std::pair<std::string, std::string>> queryStringToDictionaryOfNSURL(
        const std::string& url);

    // The direct subview with the tag (the empty view's parts).
    static std::shared_ptr<ui::View> findSubview(ui::View& parent, int tag);

  private:
    std::shared_ptr<QamuAssetsPickerController> self();
    void setupOneMediaTypeSelection();
    void setupGroup(std::function<void()> completion, bool withSetupAsset);
    void setupAssets(std::function<void()> completion);
    void setupCollectionView();
    void setupTopBar();
    void setupBottomBar();
    void setupEmptyView();
    void extensionNavigationTop();
    void reloadData();
    void showNoAssetsIfNeeded();
    void showNoAccess();
    void menuArrowRotate();
    void selectGroupRow(bool animated);
    void setAsset(const av::LibraryAssetPtr& asset, bool checked);
    void alert(const std::string& message, const std::string& button);
    std::optional<long> indexOfAsset(const av::LibraryAssetPtr& asset) const;
    std::size_t indexOfAssetGroup(const av::AssetsGroupPtr& group) const;
    bool isSelected(const av::LibraryAssetPtr& asset) const;

    std::int64_t pickerMode_ = 0;
    std::int64_t maxPhoto_ = 0;
    std::int64_t maxVideo_ = 0;
    std::int64_t maxMedia_ = 0;
    std::weak_ptr<QamuAssetsPickerControllerDelegate> delegate_;

    std::shared_ptr<av::AssetsLibrary> assetsLibrary_;
    av::AssetsFilter assetsFilter_ = av::AssetsFilter::AllPhotos;
    std::int64_t curAssetFilterType_ = 1;
    std::int64_t maximumNumberOfSelection_ = 0;
    std::shared_ptr<std::vector<av::AssetsGroupPtr>> groups_;
    av::AssetsGroupPtr assetsGroup_;
    std::vector<av::LibraryAssetPtr> assets_;
    std::vector<av::LibraryAssetPtr> orderedSelectedItem_;
    int pendingLoads_ = 0;
    unsigned assetsGeneration_ = 0;

    std::shared_ptr<QamuGroupPickerView> groupPicker_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::View> noAssetView_;
    std::shared_ptr<ui::View> noAccessView_;
    std::shared_ptr<ui::ImageView> selectedCountBg_;
    std::shared_ptr<ui::Label> labelSelectedCount_;
    std::shared_ptr<ui::View> navigationTop_;
    std::shared_ptr<ui::Button> btnTitle_;
    std::shared_ptr<ui::ImageView> imageViewTitleArrow_;
    std::shared_ptr<ui::Button> btnClose_;
    std::shared_ptr<ui::Button> btnCamera_;
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<ui::Button> btnDone_;
    std::shared_ptr<ui::Button> btnFinish_;
    std::shared_ptr<ui::SegmentedControl> segmentedControl_;
    std::shared_ptr<ui::Label> labelSelectedMedia_;
    foundation::NotificationCenter::Token libraryToken_;
};
