/*
 * Declares the image browser's parts: a paging flow layout, a page cell with a caption bar, a
 * transitioning delegate that reuses one zoom animation, and the controller that is data source
 * and delegate of its own collection view. Pages come from the controller's model list unless a
 * ZVImageDetailViewDataSourceDelegate is set. Deletions are broadcast on the observer bus, and
 * comments and like totals go to the ZVMessageRespondDelegate. The controller must be owned by a
 * shared_ptr, because its methods call shared_from_this.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVExtension.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"
#include "ui/ZVImageModel.h"
#include "ui/ZVMessageRespondDelegate.h"
#include "ui/ZVTextInputView.h"

class VIPhotoView;
class ZVImageDetailAnimation;
class ZVLikeUnit;
class ZVMessage;

namespace ui {
class Button;
class GradientLayer;
class ImageView;
class Label;
}  // namespace ui

// Supplies the browser's images in place of its own list (the photo picker).
class ZVImageDetailViewDataSourceDelegate {
  public:
    virtual ~ZVImageDetailViewDataSourceDelegate() = default;
    // Asked again on every count, so the answer may change between calls.
    virtual long countOfItems() = 0;
    virtual std::shared_ptr<ZVImageModel> imageModelForIndex(long index) = 0;
    // Asked before the selection mark of the image is toggled.
    virtual bool willCheckImage(const std::shared_ptr<ZVImageModel>& model) = 0;
    // The mark was toggled; isChecked holds the new state.
    virtual void checkImage(const std::shared_ptr<ZVImageModel>& model) = 0;
};

// Told over the observer bus after the user confirmed a deletion.
class ZVImageDetailViewControllerDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVImageDetailViewControllerDelegate";
    // Does nothing by default, so an observer overrides it only if it needs the deletion.
    virtual void deleteImage(const std::shared_ptr<ZVImageModel>& model) {}
};

// Pages of the screen's size, side by side; items appear from the bottom,
// small and turned.
class ZVImageDetailLayout : public ui::CollectionViewFlowLayout {
  public:
    // Sets screen-sized items, horizontal scrolling, no inset and zero spacing.
    ZVImageDetailLayout();
    std::shared_ptr<ui::CollectionViewLayoutAttributes>
    initialLayoutAttributesForAppearingItemAtIndexPath(const ui::IndexPath& indexPath) override;
};

class ZVImageDetailCell : public ui::CollectionViewCell {
  public:
    // An empty frame is replaced by the screen's frame.
    explicit ZVImageDetailCell(const gfx::Rect& frame);

    // Fills the photo view from the model and, when a URL is present, lays out the caption bar.
    void updateCellWithImageModel(const std::shared_ptr<ZVImageModel>& model);
    void prepareForReuse() override;

    const std::shared_ptr<VIPhotoView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
    const std::shared_ptr<ui::GradientLayer>& layerBottomGradient() const {
        return layerBottomGradient_;
    }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }

  private:
    // Makes a screen-sized photo view and inserts it beneath everything else in the content view.
    void makePhotoView();

    // Replaced on every reuse, so no zoom or picture carries over.
    std::shared_ptr<VIPhotoView> imageView_;
    // Caption bar: its height is set from each model's caption, and it is hidden when the caption
    // is empty.
    std::shared_ptr<ui::View> viewBottom_;
    std::shared_ptr<ui::GradientLayer> layerBottomGradient_;
    std::shared_ptr<ui::Label> labelContent_;
};

// The zoom from a thumbnail to the browser and back. The presenting screen
// keeps it while the browser is shown.
class ZVImageDetailTransitioningDelegate : public ui::TransitioningDelegate {
  public:
    // The given image view becomes the animation's snapshot, the view that moves during both
    // transitions.
    explicit ZVImageDetailTransitioningDelegate(std::shared_ptr<ui::ImageView> imageView);

    std::shared_ptr<ui::AnimatedTransitioning> animationControllerForPresentedController(
        ui::ViewController& presented, ui::ViewController& presenting,
        ui::ViewController& source) override;
    std::shared_ptr<ui::AnimatedTransitioning> animationControllerForDismissedController(
        ui::ViewController& dismissed) override;

    const std::shared_ptr<ZVImageDetailAnimation>& cubeAnimation() const { return cubeAnimation_; }
    const std::shared_ptr<ui::ImageView>& transitionStartImageView() const {
        return transitionStartImageView_;
    }

  private:
    // One object for both directions. Its flag is set before each hand-out.
    std::shared_ptr<ZVImageDetailAnimation> cubeAnimation_;
    std::shared_ptr<ui::ImageView> transitionStartImageView_;
};

// The full-screen, black, paged image browser in one of four modes: 1 view,
// 2 comment and like, 3 delete, 4 select. While it is on screen the
// messaging core holds back simulated calls.
class ZVImageDetailViewController : public ui::ViewController,
                                    public ui::CollectionViewDataSource,
                                    public ui::CollectionViewDelegate,
                                    public ui::AlertViewDelegate,
                                    public ZVTextInputViewDelegate {
  public:
    using ModelList = std::vector<std::shared_ptr<ZVImageModel>>;

    // Empty list, so pages must come from a data-source delegate.
    static std::shared_ptr<ZVImageDetailViewController> initWithImageDetailType(std::int32_t type);
    static std::shared_ptr<ZVImageDetailViewController> initWithDatas(
        const std::vector<std::string>& urls);
    // Mode 1, with no message delegate.
    static std::shared_ptr<ZVImageDetailViewController> initWithImageModels(ModelList models);
    static std::shared_ptr<ZVImageDetailViewController> initWithImageModels(
        ModelList models, std::int32_t type, std::weak_ptr<ZVMessageRespondDelegate> delegate);

    ZVImageDetailViewController(ModelList models, std::int32_t type,
                                std::weak_ptr<ZVMessageRespondDelegate> delegate);
    ~ZVImageDetailViewController() override;

    // Ignores indices outside the page count, loads the view if needed and jumps to the page
    // without animation.
    void scrollToIndex(long index);
    long getCountOfData();
    // Gives null for an out-of-range index on the own list.
    std::shared_ptr<ZVImageModel> getImageModelForIndex(long index);
    // Ignores rows outside the page count and updates the counter and the select button.
    void setCurrentIndexPath(const ui::IndexPath& indexPath);

    void checkAction();
    void deleteAction();
    void replyAction();
    void likeAction(ui::View& sender);
    // Dismisses the browser, animated only with a transitioning delegate.
    void hiddenAction();

    std::int32_t imageDetailType() const { return imageDetailType_; }
    const ModelList& datas() const { return datas_; }
    std::shared_ptr<ZVImageDetailViewDataSourceDelegate> dataSourceDelegate() const {
        return dataSourceDelegate_.lock();
    }
    void setDataSourceDelegate(std::weak_ptr<ZVImageDetailViewDataSourceDelegate> d) {
        dataSourceDelegate_ = std::move(d);
    }
    std::shared_ptr<ZVMessageRespondDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVMessageRespondDelegate> d) { delegate_ = std::move(d); }
    const ui::IndexPath& currentIndexPath() const { return currentIndexPath_; }
    const std::shared_ptr<ui::Label>& labelCurrentIndex() const { return labelCurrentIndex_; }
    const std::shared_ptr<ZVTextInputView>& textInputView() const { return textInputView_; }
    const std::shared_ptr<ZVLikeUnit>& likeUnit() const { return likeUnit_; }
    std::int64_t likeCount() const { return likeCount_; }
    const std::shared_ptr<ui::Button>& buttonCheck() const { return buttonCheck_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void didEndTagInput(ZVTextInputView& inputView, const std::string& text) override;

  private:
    // Adds a top-right button wired to the given member function through a weak reference.
    std::shared_ptr<ui::Button> cornerButton(const char* image,
                                             void (ZVImageDetailViewController::*action)());
    // Forbids voice on the message manager, or lifts the forbid. A call with the current value
    // does nothing.
    void holdCalls(bool hold);

    // Read only in viewDidLoad: 2, 3 and 4 add controls, and any other value adds none.
    std::int32_t imageDetailType_ = 1;
    ModelList datas_;
    // Weak: the browser does not keep its data source alive.
    std::weak_ptr<ZVImageDetailViewDataSourceDelegate> dataSourceDelegate_;
    std::weak_ptr<ZVMessageRespondDelegate> delegate_;
    // Starts at its default and changes only when setCurrentIndexPath accepts a row.
    ui::IndexPath currentIndexPath_;
    std::shared_ptr<ui::Label> labelCurrentIndex_;
    std::shared_ptr<ZVTextInputView> textInputView_;
    std::shared_ptr<ZVLikeUnit> likeUnit_;
    // Likes tapped since the browser appeared. Reset after viewWillDisappear reports them.
    std::int64_t likeCount_ = 0;
    std::shared_ptr<ui::Button> buttonCheck_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    // Kept so the alert callback can check it is this alert.
    std::shared_ptr<ui::AlertView> deleteAlert_;
    // Set while the hide-notification observer is registered.
    foundation::NotificationCenter::Token hiddenToken_;
    // True between the forbid and its lift.
    bool holdingCalls_ = false;
};
