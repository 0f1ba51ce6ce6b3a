#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "paid/ZVAlbumPhotoCollectionViewCell.h"
#include "paid/ZVPriceSelectView.h"
#include "platform/av/AssetsLibrary.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TextField.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class ZVPublishAlbumPhotoDelegate {
  public:
    virtual ~ZVPublishAlbumPhotoDelegate() = default;
    // The written photo files in picking order, the title as typed, the price
    // in Mibble (0 free) and the cover file; on the main queue, right after
    // the screen popped itself.
    virtual void onPublishAlbumPhotoFinish(const std::vector<std::string>& photoPaths,
                                           const std::string& title, long long price,
                                           const std::string& coverPath) = 0;
};

// "发套图": the second step of a photo set. The user titles the picked photos
// (at most 28 UTF-16 units), chooses an unlock price, looks at them in a
// grid (a tap shows them full size) and sends: every photo and a cover are
// written to JPEG files off the main thread, the screen pops and hands the
// paths on. A photo that yields no picture is left out of the grid and the
// files; when a file cannot be written nothing is handed on and the screen
// stays, saying so.
class ZVPublishAlbumPhotoViewController : public ZVBaseViewController,
                                          public ui::TextFieldDelegate,
                                          public ui::CollectionViewDataSource,
                                          public ui::CollectionViewDelegateFlowLayout,
                                          public ZVAlbumPhotoCellProtocol,
                                          public ZVPriceSelectViewDelegate {
  public:
    static constexpr std::size_t kTitleLimit = 28;
    static constexpr double kHeaderHeight = 213;
    static constexpr const char* kSendTitle = "发送  ";
    static constexpr const char* kSaveFailedMessage = "照片保存失败，请重试";

    explicit ZVPublishAlbumPhotoViewController(std::vector<av::LibraryAssetPtr> assets);

    std::shared_ptr<ZVPublishAlbumPhotoDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVPublishAlbumPhotoDelegate> d) { delegate_ = std::move(d); }
    const std::vector<av::LibraryAssetPtr>& assets() const { return assets_; }
    // The previews (at most 1024 pixels) of the photos that yield one, in order.
    const std::vector<gfx::ImagePtr>& images() const { return images_; }
    bool previewsLoaded() const { return previewsLoaded_; }

    const std::shared_ptr<ui::View>& topView() const { return topView_; }
    const std::shared_ptr<ui::ImageView>& topImageBackground() const { return topImageBackground_; }
    const std::shared_ptr<ui::View>& titleBg() const { return titleBg_; }
    const std::shared_ptr<ui::Label>& labelTitlePlaceholder() const {
        return labelTitlePlaceholder_;
    }
    const std::shared_ptr<ui::TextField>& textFieldTitle() const { return textFieldTitle_; }
    const std::shared_ptr<ui::Label>& labelTitleCharCount() const { return labelTitleCharCount_; }
    const std::shared_ptr<ui::Label>& labelPriceDesc() const { return labelPriceDesc_; }
    const std::shared_ptr<ui::CollectionView>& collectionViewPhotos() const {
        return collectionViewPhotos_;
    }
    const std::shared_ptr<ZVPriceSelectView>& priceSelectView() const { return priceSelectView_; }

    void viewDidLoad() override;

    void publishAction();
    void clickForHideKeyboard();
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    void textFieldDidChange(ui::TextField& textField);
    void onClickPhotoForImage(const gfx::ImagePtr& image, long imageIndex) override;
    void onPriceSelectHidden(bool hidden) override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    std::optional<gfx::Size> collectionViewLayoutSizeForItemAtIndexPath(
        ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
        const ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<ZVPublishAlbumPhotoViewController> self();
    void initViews();
    void initData();
    void layoutCharCount();
    void setSendEnabled(bool enabled);

    std::vector<av::LibraryAssetPtr> assets_;
    std::vector<av::LibraryAssetPtr> shownAssets_;  // those with a preview, same order as images_
    std::vector<gfx::ImagePtr> images_;
    bool previewsLoaded_ = false;
    std::weak_ptr<ZVPublishAlbumPhotoDelegate> delegate_;
    std::shared_ptr<ui::View> topView_;
    std::shared_ptr<ui::ImageView> topImageBackground_;
    std::shared_ptr<ui::View> titleBg_;
    std::shared_ptr<ui::Label> labelTitlePlaceholder_;
    std::shared_ptr<ui::TextField> textFieldTitle_;
    std::shared_ptr<ui::Label> labelTitleCharCount_;
    std::shared_ptr<ui::Label> labelPriceDesc_;
    std::shared_ptr<ui::CollectionView> collectionViewPhotos_;
    std::shared_ptr<ZVPriceSelectView> priceSelectView_;
};
