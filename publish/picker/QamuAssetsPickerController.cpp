/*
 * Presents the photo library as a grid of album assets and keeps the user's picks in picking
 * order. Top-bar, grid-cell and full-size-viewer actions all go through setAsset, which updates
 * the ordered list, the grid's own selection and the count badge together. canCheckAsset enforces
 * the limit for both the grid and the viewer. finishPickingAssets hands the list to the photo-set
 * screen in mode 1 or to the delegate in mode 0. viewDidLoad must run its setup steps in order,
 * because later steps read views that earlier steps create.
 */
#include "publish/picker/QamuAssetsPickerController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "publish/picker/QamuAppearanceConfig.h"
#include "publish/picker/QamuGroupPickerView.h"
#include "publish/picker/UIImage+QamuExtension.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImage+Extensions.h"
#include "ui/ZVPermissionTool.h"

namespace {

constexpr double kBottomBarHeight = 49;
constexpr double kCloseX = 8;
constexpr double kBarButtonSide = 37;

// Formats one integer into a 128-byte buffer; snprintf truncates longer results, so the returned
// text never exceeds 127 characters.
std::string format(const char* pattern, long long value) {
    char out[128];
    std::snprintf(out, sizeof out, pattern, value);
    return out;
}

// Makes a centred label with no frame set; callers give it a tag and a line count.
std::shared_ptr<ui::Label> centredLabel(const std::string& text, const gfx::Font& font,
                                        const gfx::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(gfx::TextAlignment::Center);
    return label;
}

}  // namespace

// Delegates to the mode constructor with mode 0, plain picking.
QamuAssetsPickerController::QamuAssetsPickerController() : QamuAssetsPickerController(0) {}

QamuAssetsPickerController::QamuAssetsPickerController(std::int64_t pickerMode)
    : pickerMode_(pickerMode), groups_(std::make_shared<std::vector<av::AssetsGroupPtr>>()) {
    // The registration lives as long as the picker (the token).
    libraryToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        av::kAssetsLibraryChangedNotification, {},
        [this](const foundation::Notification& n) { assetsLibraryUpdated(n); });
}

QamuAssetsPickerController::~QamuAssetsPickerController() = default;

// shared_from_this needs the controller to be owned by a shared_ptr, so this is usable only after
// construction and never from inside a constructor.
std::shared_ptr<QamuAssetsPickerController> QamuAssetsPickerController::self() {
    return std::static_pointer_cast<QamuAssetsPickerController>(shared_from_this());
}

// A function-local static, so its initialisation is thread-safe and every caller gets the same
// library.
std::shared_ptr<av::AssetsLibrary> QamuAssetsPickerController::defaultAssetsLibrary() {
    static const auto library = std::make_shared<av::AssetsLibrary>();
    return library;
}

void QamuAssetsPickerController::setUpAppearanceConfig(const QamuAppearanceConfig& config) {
    auto& shared = QamuAppearanceConfig::sharedConfig();
    // Returns early when the shared config is passed to itself, so it is never assigned from
    // itself.
    if (&config == &shared) return;
    shared.setAssetSelectedImageName(config.assetSelectedImageName());
    shared.setAssetDeselectedImageName(config.assetDeselectedImageName());
    shared.setAssetsGroupSelectedImageName(config.assetsGroupSelectedImageName());
    shared.setCameraImageName(config.cameraImageName());
    shared.setCloseImageName(config.closeImageName());
    shared.setFinishSelectionButtonColor(config.finishSelectionButtonColor());
}

std::string QamuAssetsPickerController::getSaveBtnTitle() const {
    // Mode 1 leads on to the photo-set screen, so the finish button reads "继续"; every other mode
    // ends picking with "完成".
    return pickerMode_ == 1 ? "继续" : "完成";
}

// ---- Building the screen

void QamuAssetsPickerController::viewDidLoad() {
    // Photos-only with the photo limit is the default here; setupOneMediaTypeSelection may replace
    // both with media or video settings.
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::whiteColor());
    assetsFilter_ = av::AssetsFilter::AllPhotos;
    curAssetFilterType_ = 1;
    maximumNumberOfSelection_ = maxPhoto_;
    orderedSelectedItem_.clear();
    // No capture controller is prepared: this machine has no camera.
    setupTopBar();
    setupBottomBar();
    setupOneMediaTypeSelection();
    setupGroup(
        [weak = std::weak_ptr(self())] {
            if (auto s = weak.lock()) s->selectGroupRow(false);
        },
        true);
    // The bars' look.
    btnCamera_->setImage(Qamu_imageNamed(QamuAppearanceConfig::sharedConfig().cameraImageName()));
    btnClose_->setImage(gfx::Image::named("small_white_close"));
    btnDone_->layer()->setCornerRadius(15);
    btnDone_->setBackgroundColor(QamuAppearanceConfig::sharedConfig().finishSelectionButtonColor());
    // A half-point hairline across the bottom bar's top edge, at 15% black.
    auto line = std::make_shared<ui::View>(gfx::Rect{0, 0, bottomView_->bounds().width(), 0.5});
    line->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.15));
    bottomView_->addSubview(line);

    // The grid must exist before setupEmptyView, which copies the grid's frame.
    setupCollectionView();

    groupPicker_ = QamuGroupPickerView::initWithGroups(groups_);
    groupPicker_->setBlockTouchCell([weak = std::weak_ptr(self())](long row) {
        if (auto s = weak.lock()) s->changeGroup(row);
    });
    // The album drop-down sits above the bottom bar, and the top bar is then raised over it so the
    // drop-down opens beneath the bar.
    view()->insertSubviewAbove(groupPicker_, bottomView_.get());
    view()->bringSubviewToFront(navigationTop_.get());
    // Sets the arrow to match the drop-down's current open state.
    menuArrowRotate();

    setupEmptyView();
    extensionNavigationTop();
    // The bottom bar is built and configured, then hidden; the top bar's finish button and badge
    // take over its role.
    bottomView_->setHidden(true);
}

void QamuAssetsPickerController::setupTopBar() {
    const double width = view()->bounds().width();
    navigationTop_ = std::make_shared<ui::View>(gfx::Rect{0, 0, width, kTopBarHeight});
    view()->addSubview(navigationTop_);
    // All buttons share one handler that dispatches on their tag, and the picker is held weakly so
    // a button never keeps it alive.
    std::weak_ptr<QamuAssetsPickerController> weak = self();
    auto wire = [weak](ui::Button& button) {
        button.addTarget(
            [weak](ui::Control& c) {
                if (auto s = weak.lock()) s->btnAction(static_cast<ui::Button&>(c));
            },
            ui::ControlEvents::TouchUpInside);
    };
    // A 37-point square centred in the 45-point bar: y = (45 − 37) / 2 = 4.
    btnClose_ = std::make_shared<ui::Button>(
        gfx::Rect{kCloseX, (kTopBarHeight - kBarButtonSide) / 2, kBarButtonSide, kBarButtonSide});
    btnClose_->setTag(kTagClose);
    btnClose_->setAccessibilityLabel("关闭");
    wire(*btnClose_);
    navigationTop_->addSubview(btnClose_);

    // Placed right after the close button: x = 8 + 37 = 45.
    btnCamera_ = std::make_shared<ui::Button>(gfx::Rect{kCloseX + kBarButtonSide,
                                                        (kTopBarHeight - kBarButtonSide) / 2,
                                                        kBarButtonSide, kBarButtonSide});
    btnCamera_->setTag(kTagCamera);
    btnCamera_->setAccessibilityLabel("相机");
    wire(*btnCamera_);
    navigationTop_->addSubview(btnCamera_);

    // A 160-point title area centred horizontally: x = width / 2 − 80.
    btnTitle_ = std::make_shared<ui::Button>(gfx::Rect{width / 2 - 80, 0, 160, kTopBarHeight});
    btnTitle_->setTag(kTagTitle);
    btnTitle_->setTitleColor(gfx::Color::whiteColor());
    btnTitle_->titleLabel()->setFont(QamuHelvetica(17, true));
    wire(*btnTitle_);
    navigationTop_->addSubview(btnTitle_);
    imageViewTitleArrow_ =
        std::make_shared<ui::ImageView>(Qamu_imageNamed("qamuAP_ico_arrow_down"));
    navigationTop_->addSubview(imageViewTitleArrow_);
}

void QamuAssetsPickerController::setupBottomBar() {
    const gfx::Rect b = view()->bounds();
    bottomView_ = std::make_shared<ui::View>(
        gfx::Rect{0, b.height() - kBottomBarHeight, b.width(), kBottomBarHeight});
    bottomView_->setBackgroundColor(gfx::Color::whiteColor());
    view()->addSubview(bottomView_);
    segmentedControl_ = std::make_shared<ui::SegmentedControl>(
        std::vector<std::string>{QamuLocalizedString("Photos"), QamuLocalizedString("Videos")});
    // The segmented control and the media label share the same frame; setupOneMediaTypeSelection
    // shows only one of them.
    segmentedControl_->setFrame({10, 10, 140, 29});
    segmentedControl_->addTarget(
        [weak = std::weak_ptr(self())](ui::Control& c) {
            if (auto s = weak.lock())
                s->indexDidChangeForSegmentedControl(static_cast<ui::SegmentedControl&>(c));
        },
        ui::ControlEvents::ValueChanged);
    bottomView_->addSubview(segmentedControl_);
    labelSelectedMedia_ = std::make_shared<ui::Label>(gfx::Rect{10, 10, 200, 29});
    labelSelectedMedia_->setFont(QamuHelvetica(15));
    bottomView_->addSubview(labelSelectedMedia_);
    // 60 by 30 and vertically centred in the 49-point bar: (49 − 30) / 2 = 9.5.
    btnDone_ = std::make_shared<ui::Button>(gfx::Rect{b.width() - 70, 9.5, 60, 30});
    btnDone_->setTag(kTagDone);
    btnDone_->setTitleColor(gfx::Color::whiteColor());
    btnDone_->addTarget(
        [weak = std::weak_ptr(self())](ui::Control& c) {
            if (auto s = weak.lock()) s->btnAction(static_cast<ui::Button&>(c));
        },
        ui::ControlEvents::TouchUpInside);
    bottomView_->addSubview(btnDone_);
}

// Picks the filter, the filter type and the limit from the configured maximums, checked in order.
// A media limit wins; with no photo limit only videos are shown; with both photo and video limits
// the segmented control appears and the limit stays the photo limit set in viewDidLoad; otherwise
// only photos are shown.
void QamuAssetsPickerController::setupOneMediaTypeSelection() {
    auto chooseText = [](const char* many, const char* one, bool single) {
        return QamuLocalizedString(single ? one : many);
    };
    if (maxMedia_ >= 1) {
        assetsFilter_ = av::AssetsFilter::AllAssets;
        curAssetFilterType_ = 0;
        maximumNumberOfSelection_ = maxMedia_;
        segmentedControl_->setHidden(true);
        // The singular wording applies when the limit is 1 or less, for example maxMedia_ = 1
        // gives "Choose a media".
        labelSelectedMedia_->setText(chooseText("Choose media", "Choose a media", maxMedia_ <= 1));
    } else if (maxPhoto_ == 0) {
        assetsFilter_ = av::AssetsFilter::AllVideos;
        curAssetFilterType_ = 2;
        maximumNumberOfSelection_ = maxVideo_;
        segmentedControl_->setHidden(true);
        // maxVideo_ < 2 is the same integer test as <= 1 in the other branches.
        labelSelectedMedia_->setText(chooseText("Choose videos", "Choose a video", maxVideo_ < 2));
    } else if (maxVideo_ != 0) {
        segmentedControl_->setHidden(false);
        labelSelectedMedia_->setHidden(true);
    } else {
        segmentedControl_->setSelectedSegmentIndex(0);
        segmentedControl_->setHidden(true);
        labelSelectedMedia_->setText(chooseText("Choose photos", "Choose a photo", maxPhoto_ <= 1));
    }
}

void QamuAssetsPickerController::setupCollectionView() {
    const double side = QamuAssetsViewCell::itemSide();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // Square cells one point apart in both directions, with a one-point gap above the first row.
    layout->setItemSize({side, side});
    layout->setSectionInset({1, 0, 0, 0});
    layout->setMinimumInteritemSpacing(1);
    layout->setMinimumLineSpacing(1);
    const gfx::Rect b = view()->bounds();
    collectionView_ = std::make_shared<ui::CollectionView>(
        gfx::Rect{0, kTopBarHeight, b.width(), b.height() - kTopBarHeight}, layout);
    collectionView_->registerClass<QamuAssetsViewCell>(kCellIdentifier);
    collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self()));
    collectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self()));
    collectionView_->setBackgroundColor(gfx::Color::whiteColor());
    collectionView_->setAlwaysBounceVertical(true);
    // Multiple selection lets the grid's selection mirror the whole picked list, which cellForItem
    // and setAsset keep in step.
    collectionView_->setAllowsMultipleSelection(true);
    // Index 0 puts the grid behind every other subview.
    view()->insertSubview(collectionView_, 0);
}

void QamuAssetsPickerController::setupEmptyView() {
    // Covers exactly the grid's area and starts hidden.
    const gfx::Rect area = collectionView_->frame();
    noAssetView_ = std::make_shared<ui::View>(area);
    noAssetView_->setBackgroundColor(gfx::Color::whiteColor());
    auto image = std::make_shared<ui::ImageView>(
        gfx::Image::named(std::string(kQamuAssetPickerBundle) + "/qamuAP_ico_no_image"));
    // The tags let findSubview find these parts later for layout.
    image->setTag(kTagNoAssetImage);
    noAssetView_->addSubview(image);
    auto title = centredLabel(QamuLocalizedString("No Photos or Videos"), QamuHelvetica(17),
                              gfx::Color::white(0.6));
    title->setTag(kTagNoAssetTitle);
    // The message allows unlimited lines (0) and the title up to 5, so long localized text wraps
    // instead of being cut off.
    title->setNumberOfLines(5);
    noAssetView_->addSubview(title);
    auto message = centredLabel(
        QamuLocalizedString("You can sync photos and videos onto your iPhone using iTunes."),
        QamuHelvetica(15), gfx::Color::white(0.6));
    message->setTag(kTagNoAssetMessage);
    message->setNumberOfLines(0);
    noAssetView_->addSubview(message);
    noAssetView_->setHidden(true);
    view()->insertSubviewAbove(noAssetView_, collectionView_.get());
}

void QamuAssetsPickerController::extensionNavigationTop() {
    navigationTop_->setBackgroundColor(colorWithHexColorString("3c474d", 1));
    btnFinish_ = std::make_shared<ui::Button>(gfx::Rect{});
    btnFinish_->setTitle(getSaveBtnTitle());
    btnFinish_->setTitleColor(colorWithHexColorString("33cc00", 1));
    btnFinish_->titleLabel()->setFont(QamuHelvetica(16, true));
    btnFinish_->sizeToFit();
    const gfx::Size size = btnFinish_->frame().size;
    // The right margin mirrors twice the close button's left inset; with a width of 375 and a
    // close x of 8, the finish button's right edge is at 359.
    const double right = view()->bounds().width() - 2 * btnClose_->frame().minX();
    btnFinish_->setFrame(
        {right - size.width, (kTopBarHeight - size.height) / 2, size.width, size.height});
    // Widens the finish button's touch area by 10 points beyond its visible frame.
    setEnlargeEdge(*btnFinish_, 10);
    btnFinish_->addTarget(
        [weak = std::weak_ptr(self())](ui::Control&) {
            if (auto s = weak.lock()) s->finishPickingAssets();
        },
        ui::ControlEvents::TouchUpInside);
    navigationTop_->addSubview(btnFinish_);

    selectedCountBg_ = std::make_shared<ui::ImageView>(gfx::Image::named("pic_select_bg"));
    const gfx::Size badge = selectedCountBg_->frame().size;
    // The badge sits 8 points left of the finish button and is vertically centred on it.
    selectedCountBg_->setFrame(
        {btnFinish_->frame().minX() - 8 - badge.width,
         btnFinish_->frame().minY() + (btnFinish_->frame().height() - badge.height) / 2,
         badge.width, badge.height});
    navigationTop_->addSubview(selectedCountBg_);
    labelSelectedCount_ = std::make_shared<ui::Label>();
    labelSelectedCount_->setText("0");
    labelSelectedCount_->setTextColor(gfx::Color::whiteColor());
    labelSelectedCount_->setFont(gfx::Font::systemFont(10));
    labelSelectedCount_->setTextAlignment(gfx::TextAlignment::Center);
    navigationTop_->addSubview(labelSelectedCount_);
    // Sizes and centres the "0" on the badge, and needs btnDone_ to already exist.
    setAssetsCountWithSelectedCount(0);
}

void QamuAssetsPickerController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Hides the status bar and the navigation bar while the picker is shown; viewWillDisappear
    // restores both.
    ui::Application::shared().setStatusBarHidden(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void QamuAssetsPickerController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    ui::Application::shared().setStatusBarHidden(false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

// ---- Bars

void QamuAssetsPickerController::btnAction(ui::Button& sender) {
    // Dispatches on the tags set in setupTopBar and setupBottomBar; an untagged button falls
    // through to default and does nothing.
    switch (sender.tag()) {
        case kTagClose:
            // The delegate hears of the cancel before the dismissal starts.
            if (auto d = delegate()) d->qamuAssetsPickerControllerDidCancel(*this);
            dismissViewController(true);
            break;
        case kTagCamera:
            // The camera button does something only when the camera is unavailable, and then only
            // shows the permission tool's alert.
            if (!ZVPermissionTool::isCameraAvailable()) ZVPermissionTool::showNoCameraAlert();
            break;
        case kTagTitle:
            groupPicker_->toggle();
            menuArrowRotate();
            break;
        case kTagDone:
            finishPickingAssets();
            break;
        default:
            break;
    }
}

void QamuAssetsPickerController::menuArrowRotate() {
    // A missing drop-down counts as closed, so the arrow points down.
    const bool open = groupPicker_ && groupPicker_->isOpen();
    std::weak_ptr<ui::ImageView> arrow = imageViewTitleArrow_;
    ui::View::animate(0.35, [arrow, open] {
        // Captured weakly so the animation block does not keep the arrow alive; open turns it half
        // a turn (π), closed resets it.
        if (auto a = arrow.lock())
            a->setTransform(open ? gfx::AffineTransform::makeRotation(M_PI)
                                 : gfx::AffineTransform::identity());
    });
}

void QamuAssetsPickerController::alert(const std::string& message, const std::string& button) {
    // An alert with an empty title, no delegate and only the given button.
    std::make_shared<ui::AlertView>("", message, std::weak_ptr<ui::AlertViewDelegate>(), button)
        ->show();
}

bool QamuAssetsPickerController::canCheckAsset() {
    // True below the limit; for example, with a limit of 9 and 9 picks it falls through to the
    // alerts.
    if (static_cast<std::int64_t>(orderedSelectedItem_.size()) < maximumNumberOfSelection_)
        return true;
    // Each nonzero limit gets its own alert, so with both a photo and a video limit the user sees
    // two alerts.
    if (maxPhoto_ != 0) alert(format("你最多只能选择%lld张照片", maxPhoto_), "我知道了");
    if (maxVideo_ != 0) alert(format("你最多只能选择%lld个视频", maxVideo_), "我知道了");
    if (auto d = delegate()) d->qamuAssetsPickerControllerDidExceedMaximumNumberOfSelection(*this);
    return false;
}

void QamuAssetsPickerController::setAssetsCountWithSelectedCount(std::size_t count) {
    const std::string text = std::to_string(count);
    labelSelectedCount_->setText(text);
    labelSelectedCount_->sizeToFit();
    labelSelectedCount_->setCenter(
        {selectedCountBg_->frame().midX(), selectedCountBg_->frame().midY()});
    // The hidden bottom bar's done button shows the same count.
    btnDone_->setTitle(text);
}

// ---- Finishing

void QamuAssetsPickerController::finishPickingAssets() {
    if (pickerMode_ == 1) {
        // A photo set needs at least 3 picks; with 2 the user gets an alert and stays on the
        // picker.
        if (orderedSelectedItem_.size() < 3) {
            alert("套图至少选择3张照片", "知道了");
            return;
        }
        auto nav = navigationController();
        if (!nav) return;
        // The photo-set screen gets the picks in picking order, and its result comes back through
        // onPublishAlbumPhotoFinish.
        auto screen = std::make_shared<ZVPublishAlbumPhotoViewController>(orderedSelectedItem_);
        screen->setDelegate(std::weak_ptr<ZVPublishAlbumPhotoDelegate>(self()));
        nav->pushViewController(screen, true);
        return;
    }
    // A copy, so the delegate gets the list as it was at the tap even if the picker's list changes
    // during the call.
    const auto picked = orderedSelectedItem_;
    if (auto d = delegate()) d->didFinishPickingAsserts(picked);
    dismissViewController(true);
}

void QamuAssetsPickerController::onPublishAlbumPhotoFinish(
    const std::vector<std::string>& photoPaths, const std::string& title, long long price,
    const std::string& coverPath) {
    // The price goes to the delegate as an optional that always holds a value.
    if (auto d = delegate()) d->didFinishEditAlbumPhoto(photoPaths, title, price, coverPath);
    // Dismisses without animation, unlike the close and mode-0 paths.
    dismissViewController(false);
}

// ---- Grid

long QamuAssetsPickerController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(assets_.size());
}

std::shared_ptr<ui::CollectionViewCell>
QamuAssetsPickerController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<QamuAssetsViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    const auto item = static_cast<std::size_t>(indexPath.item());
    // Item indexes outside assets_, negative or too large, get an empty cell instead of an
    // out-of-range read.
    if (indexPath.item() < 0 || item >= assets_.size()) {
        // Asked before the grid learnt of a shorter list: an empty cell until the reload.
        cell->applyData(nullptr);
        return cell;
    }
    const auto& asset = assets_[item];
    cell->setDelegate(std::weak_ptr<QamuAssetsViewCellDelegate>(self()));
    // The tag holds the cell's index in assets_, which onPreviewCell uses to open the viewer on
    // the same asset.
    cell->setTag(static_cast<int>(indexPath.item()));
    cell->applyData(asset);
    // The grid keeps its own selection, which it gives the cell it shows.
    if (isSelected(asset))
        collectionView.selectItemAtIndexPath(indexPath, false,
                                             ui::CollectionViewScrollPosition::None);
    else
        collectionView.deselectItemAtIndexPath(indexPath, false);
    return cell;
}

bool QamuAssetsPickerController::isSelected(const av::LibraryAssetPtr& asset) const {
    // A linear search by pointer identity, so two different pointers to the same photo count as
    // different assets.
    return std::find(orderedSelectedItem_.begin(), orderedSelectedItem_.end(), asset) !=
           orderedSelectedItem_.end();
}

// Returns the asset's position in the current album's list, or nullopt when the asset is from
// another album.
std::optional<long> QamuAssetsPickerController::indexOfAsset(
    const av::LibraryAssetPtr& asset) const {
    auto it = std::find(assets_.begin(), assets_.end(), asset);
    if (it == assets_.end()) return std::nullopt;
    return static_cast<long>(it - assets_.begin());
}

void QamuAssetsPickerController::setAsset(const av::LibraryAssetPtr& asset, bool checked) {
    if (checked) {
        // The isSelected check keeps the list free of duplicates; erase-remove drops every copy of
        // the asset.
        if (!isSelected(asset)) orderedSelectedItem_.push_back(asset);
    } else {
        orderedSelectedItem_.erase(
            std::remove(orderedSelectedItem_.begin(), orderedSelectedItem_.end(), asset),
            orderedSelectedItem_.end());
    }
    // An asset that is not in the current album leaves the grid alone but still changes the list
    // and the count.
    if (auto index = indexOfAsset(asset)) {
        const auto path = ui::IndexPath::forItem(*index, 0);
        if (checked)
            collectionView_->selectItemAtIndexPath(path, false,
                                                   ui::CollectionViewScrollPosition::None);
        else
            collectionView_->deselectItemAtIndexPath(path, false);
    }
    setAssetsCountWithSelectedCount(orderedSelectedItem_.size());
}

// Only the limit is tested here; the cell passes no other condition.
bool QamuAssetsPickerController::shouldCheckCell(QamuAssetsViewCell&, const av::LibraryAssetPtr&) {
    return canCheckAsset();
}

void QamuAssetsPickerController::onCheckCell(QamuAssetsViewCell&, const av::LibraryAssetPtr& asset,
                                             bool isChecked) {
    setAsset(asset, isChecked);
}

void QamuAssetsPickerController::onPreviewCell(QamuAssetsViewCell& cell,
                                               const av::LibraryAssetPtr& asset) {
    // A null asset or a video opens nothing, because the viewer shows photos only.
    if (!asset || asset->isVideo()) return;
    auto viewer = ZVImageDetailViewController::initWithImageDetailType(4);
    viewer->setDataSourceDelegate(std::weak_ptr<ZVImageDetailViewDataSourceDelegate>(self()));
    // The viewer pages over assets_, so the cell's tag from cellForItem is also the viewer's page
    // index.
    viewer->scrollToIndex(cell.tag());
    presentViewController(viewer, true);
}

// ---- Image viewer

long QamuAssetsPickerController::countOfItems() {
    // The same list as the grid, so viewer indexes and grid items match one to one.
    return static_cast<long>(assets_.size());
}

std::shared_ptr<ZVImageModel> QamuAssetsPickerController::imageModelForIndex(long index) {
    // An index outside assets_ gives a null model.
    if (index < 0 || index >= static_cast<long>(assets_.size())) return nullptr;
    const auto& asset = assets_[static_cast<std::size_t>(index)];
    auto model = std::make_shared<ZVImageModel>();
    // Asks imageForAsset for the image with a size argument of 1024.
    model->setOriginalImage(imageForAsset(asset->path().string(), 1024));
    model->setIsChecked(isSelected(asset));
    // The model keeps the asset itself so that checkImage can find it again.
    model->setTagObj(std::const_pointer_cast<av::LibraryAsset>(asset));
    return model;
}

bool QamuAssetsPickerController::willCheckImage(const std::shared_ptr<ZVImageModel>& model) {
    // A model that is already checked passes without the limit test, so it is never blocked by the
    // limit.
    if (model && model->isChecked()) return true;
    return canCheckAsset();
}

void QamuAssetsPickerController::checkImage(const std::shared_ptr<ZVImageModel>& model) {
    if (!model) return;
    auto object = model->tagObj();
    if (!object) return;
    // The model's object is matched against assets_ by raw pointer, so an asset from a list since
    // replaced is ignored.
    const auto* raw = static_cast<const av::LibraryAsset*>(object.get());
    auto it = std::find_if(assets_.begin(), assets_.end(),
                           [raw](const auto& a) { return a.get() == raw; });
    if (it == assets_.end()) return;
    const auto asset = *it;
    // Only a cell currently on screen is returned, so only then is its look updated right away;
    // setAsset then updates the list, the grid's selection and the count.
    if (auto cell =
            std::dynamic_pointer_cast<QamuAssetsViewCell>(collectionView_->cellForItemAtIndexPath(
                ui::IndexPath::forItem(static_cast<long>(it - assets_.begin()), 0))))
        cell->setSelected(model->isChecked());
    setAsset(asset, model->isChecked());
}
