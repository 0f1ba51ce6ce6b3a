/*
 * Runs the compose screen for a photo set: a blurred header with a title field, character counter
 * and price picker, above a grid of the chosen library photos. viewDidLoad builds the views first,
 * then initData loads previews on a global queue, drops assets that give no picture, and on the
 * main queue fills shownAssets_ and images_ and reloads the grid. The grid shows the first preview
 * large, the next two stacked in one double cell, and the rest in quarter-width cells. Sending
 * checks the title and a count of at least three, writes each photo plus a cover JPEG on a global
 * queue, and on success pops the screen and hands paths, title, price and cover to the delegate.
 */
#include "publish/ZVPublishAlbumPhotoViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ZVDirectoryManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "publish/ZVAlbumPhotoFlowLayout.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImage+Extensions.h"
#include "ui/ZVImageDetailViewController.h"

namespace {

// Reuse identifiers for the large first cell, the ordinary cells and the cell holding images 1 and
// 2; the first two share one class.
constexpr const char* kFirstCell = "FirstAlbumPhotoCell";
constexpr const char* kPhotoCell = "AlbumPhotoCell";
constexpr const char* kDoubleCell = "AlbumDoublePhotoCell";
// Longest side of the grid previews; sent photos use kPhotoPixels and the cover uses kCoverPixels.
constexpr unsigned kPreviewPixels = 1024;
constexpr unsigned kPhotoPixels = 2000;
constexpr int kPhotoKilobytes = 2048;
constexpr unsigned kCoverPixels = 750;
constexpr int kCoverKilobytes = 200;
// Height of the strip left below the grid.
constexpr double kGridBottomGap = 62;

// Writes a picture of the asset as a new JPEG in the local image cache; none
// when no picture comes of it or the file cannot be written.
std::optional<std::string> writeJpeg(const av::LibraryAsset& asset, unsigned maxPixels,
                                     int kilobytes) {
    // A fresh picture is read from the asset's file on every call, at the size asked for.
    auto image = imageForAsset(asset.path().string(), maxPixels);
    if (!image) return std::nullopt;
    const auto data = compressToSize(*image, kilobytes);
    if (data.empty()) return std::nullopt;
    // Each call takes a new cache file, so writing the same asset twice gives two files.
    const std::string path = ZVDirectoryManager::sharedDirectoryManager().imageCacheNewFile(false);
    if (!foundation::FileManager::writeAtomically(
            path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size())))
        return std::nullopt;
    return path;
}

// Builds the counter text, for example "12/" followed by kTitleLimit.
std::string countText(std::size_t length) {
    return std::to_string(length) + "/" +
           std::to_string(ZVPublishAlbumPhotoViewController::kTitleLimit);
}

}  // namespace

// The full picked list is kept; initData later narrows it to the assets that load.
ZVPublishAlbumPhotoViewController::ZVPublishAlbumPhotoViewController(
    std::vector<av::LibraryAssetPtr> assets)
    : assets_(std::move(assets)) {
    setTitle("发套图");
    setHidesBottomBarWhenPushed(true);
    // The header starts under the navigation bar, where its title box shows.
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

std::shared_ptr<ZVPublishAlbumPhotoViewController> ZVPublishAlbumPhotoViewController::self() {
    return std::static_pointer_cast<ZVPublishAlbumPhotoViewController>(shared_from_this());
}

void ZVPublishAlbumPhotoViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // initViews must run first: the completion of initData uses collectionViewPhotos_ and
    // topImageBackground_.
    initViews();
    initData();
}

void ZVPublishAlbumPhotoViewController::initViews() {
    // Closures hold only this weak pointer, so the views they are attached to never keep the
    // controller alive.
    std::weak_ptr<ZVPublishAlbumPhotoViewController> weak = self();
    const double width = view()->bounds().width(), height = view()->bounds().height();
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle(kSendTitle, ui::BarButtonItem::Style::Plain, [weak] {
            if (auto s = weak.lock()) s->publishAction();
        }));
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));

    topView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, width, kHeaderHeight});
    // The dark colour shows until initData sets the blurred header picture.
    topView_->setBackgroundColor(colorWithHexColorString("131718", 0.9f));
    topView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto s = weak.lock()) s->clickForHideKeyboard();
        }));
    view()->addSubview(topView_);
    topImageBackground_ = std::make_shared<ui::ImageView>(topView_->bounds());
    topImageBackground_->setContentMode(ui::ContentMode::ScaleAspectFill);
    topImageBackground_->setClipsToBounds(true);
    topView_->addSubview(topImageBackground_);

    // The title box keeps 48 points on each side of the header.
    titleBg_ = std::make_shared<ui::View>(gfx::Rect{48, 48, width - 96, 40});
    titleBg_->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.54));
    titleBg_->layer()->setCornerRadius(5);
    titleBg_->setClipsToBounds(true);
    topView_->addSubview(titleBg_);

    labelTitlePlaceholder_ = std::make_shared<ui::Label>();
    labelTitlePlaceholder_->setText("输入标题");
    labelTitlePlaceholder_->setTextColor(colorWithHexColorString("bdbdbd", 1));
    labelTitlePlaceholder_->setFont(gfx::Font::systemFont(14));
    labelTitlePlaceholder_->setBackgroundColor(gfx::Color::clear());
    labelTitlePlaceholder_->setEnabled(false);
    labelTitlePlaceholder_->sizeToFit();
    const gfx::Size placeholder = labelTitlePlaceholder_->frame().size;
    // Vertically centres the placeholder in the box: with a 40-point box and a 17-point label, y =
    // 48 + 11.5 = 59.5.
    labelTitlePlaceholder_->setFrame(
        {titleBg_->frame().minX() + 7,
         titleBg_->frame().minY() + (titleBg_->frame().height() - placeholder.height) / 2,
         placeholder.width, placeholder.height});
    topView_->addSubview(labelTitlePlaceholder_);

    textFieldTitle_ = std::make_shared<ui::TextField>(gfx::Rect{55, 58, width - 150, 20});
    textFieldTitle_->setBackgroundColor(gfx::Color::clear());
    textFieldTitle_->setFont(gfx::Font::systemFont(14));
    textFieldTitle_->setTextColor(gfx::Color::whiteColor());
    textFieldTitle_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));
    // Edits made while typing arrive through this control event, not through the text-field
    // delegate.
    textFieldTitle_->addTarget(
        [weak](ui::Control& c) {
            if (auto s = weak.lock()) s->textFieldDidChange(static_cast<ui::TextField&>(c));
        },
        ui::ControlEvents::EditingChanged);
    topView_->addSubview(textFieldTitle_);

    labelTitleCharCount_ = std::make_shared<ui::Label>();
    labelTitleCharCount_->setTextColor(colorWithHexColorString("bdbdbd", 1));
    labelTitleCharCount_->setFont(gfx::Font::systemFont(14));
    labelTitleCharCount_->setEnabled(false);
    // The counter starts at zero and is laid out only after titleBg_ exists, because
    // layoutCharCount reads its frame.
    labelTitleCharCount_->setText(countText(0));
    topView_->addSubview(labelTitleCharCount_);
    layoutCharCount();

    labelPriceDesc_ = std::make_shared<ui::Label>(gfx::Rect{48, 156, width - 96, 44});
    labelPriceDesc_->setTextColor(colorWithHexColorString("989898", 1));
    labelPriceDesc_->setFont(gfx::Font::systemFont(12));
    labelPriceDesc_->setNumberOfLines(0);
    labelPriceDesc_->setText(
        "     价格：以Mibble定价\n     收益：以Sprock显示\n     "
        "你的会员可免费解锁定价小于100Mibble的套图");
    // Three lines of this machine's CJK font need a little more than 44 points.
    const double descHeight = labelPriceDesc_->sizeThatFits({width - 96, 200}).height;
    // Never shorter than 44 points, but grows when the text needs more.
    labelPriceDesc_->setFrame({48, 156, width - 96, std::max(44.0, descHeight)});
    topView_->addSubview(labelPriceDesc_);

    // Placed under the header; on a 667-tall view with an H-point header its height is 667 - H -
    // 62.
    collectionViewPhotos_ = std::make_shared<ui::CollectionView>(
        gfx::Rect{0, kHeaderHeight, width, height - kHeaderHeight - kGridBottomGap},
        std::make_shared<ZVAlbumPhotoFlowLayout>());
    collectionViewPhotos_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                               ui::Autoresizing::FlexibleHeight);
    collectionViewPhotos_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    collectionViewPhotos_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self()));
    collectionViewPhotos_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self()));
    collectionViewPhotos_->registerClass<ZVAlbumPhotoCollectionViewCell>(kFirstCell);
    collectionViewPhotos_->registerClass<ZVAlbumPhotoCollectionViewCell>(kPhotoCell);
    collectionViewPhotos_->registerClass<ZVAlbumDoublePhotoCollectionViewCell>(kDoubleCell);
    view()->addSubview(collectionViewPhotos_);

    // Added to the root view after the grid, so it is drawn above both header and grid. Its y of
    // 108 sits between the title box and the price text. The list holds the prices offered.
    priceSelectView_ = std::make_shared<ZVPriceSelectView>(
        gfx::Rect{48, 108, width - 96, 40}, std::vector<long long>{0, 100, 500, 1000, 5000, 9900},
        ZVPriceSelectView::blackConfig());
    priceSelectView_->setDelegate(std::weak_ptr<ZVPriceSelectViewDelegate>(self()));
    view()->addSubview(priceSelectView_);
}

// Right-aligns the counter 7 points inside the title box and centres it vertically; on a 375-wide
// screen the box ends at 327, so a 30-wide counter starts at 290.
void ZVPublishAlbumPhotoViewController::layoutCharCount() {
    labelTitleCharCount_->sizeToFit();
    const gfx::Size size = labelTitleCharCount_->frame().size;
    const gfx::Rect box = titleBg_->frame();
    labelTitleCharCount_->setFrame({box.maxX() - 7 - size.width,
                                    box.minY() + (box.height() - size.height) / 2, size.width,
                                    size.height});
}

void ZVPublishAlbumPhotoViewController::initData() {
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVPublishAlbumPhotoViewController> weak = self();
    // A copy of the asset list is captured, so the task does not read the controller while it
    // runs.
    foundation::DispatchQueue::global().async([weak, assets = assets_] {
        std::vector<av::LibraryAssetPtr> shown;
        std::vector<gfx::ImagePtr> previews;
        for (const auto& asset : assets)
            if (auto image = imageForAsset(asset->path().string(), kPreviewPixels)) {
                shown.push_back(asset);
                previews.push_back(std::move(image));
            }
        gfx::ImagePtr header;
        // The header blurs the first preview; with no previews it stays empty.
        if (!previews.empty())
            header =
                ui::imageByApplyingBlur(previews.front(), 15, gfx::Color::rgba(0, 0, 0, 0.5), 1.8);
        foundation::DispatchQueue::main().async([weak, shown, previews, header] {
            auto s = weak.lock();
            // If the screen has already gone, the loaded previews are dropped.
            if (!s) return;
            ui::ProgressHUD::hideHUDForView(s->view(), true);
            s->shownAssets_ = shown;
            s->images_ = previews;
            // After this flag is set, publishAction sends only the assets that gave a preview.
            s->previewsLoaded_ = true;
            s->collectionViewPhotos_->reloadData();
            s->topImageBackground_->setImage(header);
        });
    });
}

// ---- Title

void ZVPublishAlbumPhotoViewController::clickForHideKeyboard() {
    // Ends editing anywhere in the view, which hides the keyboard.
    view()->endEditing(true);
}

void ZVPublishAlbumPhotoViewController::textFieldDidBeginEditing(ui::TextField&) {
    labelTitlePlaceholder_->setHidden(true);
}

void ZVPublishAlbumPhotoViewController::textFieldDidEndEditing(ui::TextField& textField) {
    if (textField.text().empty()) labelTitlePlaceholder_->setHidden(false);
}

void ZVPublishAlbumPhotoViewController::textFieldDidChange(ui::TextField& textField) {
    // Ignores change events from any field other than the title field.
    if (&textField != textFieldTitle_.get()) return;
    // A longer title is cut to its first kTitleLimit UTF-16 units before the counter is set, so
    // the counter never goes above the limit.
    if (foundation::utf16Length(textField.text()) > kTitleLimit)
        textField.setText(foundation::utf16Prefix(textField.text(), kTitleLimit));
    labelTitleCharCount_->setText(countText(foundation::utf16Length(textField.text())));
    layoutCharCount();
}

void ZVPublishAlbumPhotoViewController::onPriceSelectHidden(bool) {
    // Opening or closing the price picker also closes the keyboard.
    view()->endEditing(true);
}

// ---- Grid

long ZVPublishAlbumPhotoViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&,
                                                                             long) {
    // One item fewer than images, because item 1 holds images 1 and 2. Five images give items 0 to
    // 3, and items 2 and 3 show images 3 and 4.
    return images_.empty() ? 0 : static_cast<long>(images_.size()) - 1;
}

std::shared_ptr<ui::CollectionViewCell>
ZVPublishAlbumPhotoViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    const long item = indexPath.item();
    // An index past the end gives an empty picture; with two images the double cell's lower half
    // is empty.
    auto image = [this](long i) {
        return i < static_cast<long>(images_.size()) ? images_[static_cast<std::size_t>(i)]
                                                     : nullptr;
    };
    if (item == 1) {
        auto cell = std::static_pointer_cast<ZVAlbumDoublePhotoCollectionViewCell>(
            collectionView.dequeueReusableCellWithReuseIdentifier(kDoubleCell, indexPath));
        cell->setFirstImage(image(1), image(2));
        // The double cell's tag is 1, the index of its upper image.
        cell->setTag(1);
        cell->setDelegate(std::weak_ptr<ZVAlbumPhotoCellProtocol>(self()));
        return cell;
    }
    auto cell = std::static_pointer_cast<ZVAlbumPhotoCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(item == 0 ? kFirstCell : kPhotoCell,
                                                              indexPath));
    // From item 2 on, the image index is one ahead of the item, because the double cell took two
    // images.
    const long index = item == 0 ? 0 : item + 1;
    cell->setImage(image(index), item == 0);
    cell->setTag(static_cast<int>(index));
    cell->setDelegate(std::weak_ptr<ZVAlbumPhotoCellProtocol>(self()));
    return cell;
}

std::optional<gfx::Size>
ZVPublishAlbumPhotoViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& collectionView, ui::CollectionViewLayout&, const ui::IndexPath& indexPath) {
    // On a 375-wide grid this gives 248 by 249 for item 0, 124 by 249 for item 1 and 92 by 92 for
    // the rest. 248 + 124 plus a 1-point gap and 1-point insets fill 375, and four small cells
    // need 373.
    const double w = collectionView.bounds().width();
    switch (indexPath.item()) {
        case 0: {
            const double a = std::trunc((w - 3) * 2 / 3);
            return gfx::Size{a, a + 1};
        }
        case 1: {
            const double b = std::trunc((w - 3) / 3);
            return gfx::Size{b, 2 * b + 1};
        }
        default: {
            const double c = std::trunc((w - 5) / 4);
            return gfx::Size{c, c};
        }
    }
}

void ZVPublishAlbumPhotoViewController::onClickPhotoForImage(const gfx::ImagePtr&,
                                                             long imageIndex) {
    ZVImageDetailViewController::ModelList models;
    // The viewer gets every preview in grid order, so imageIndex from the cell's tag points at the
    // tapped picture.
    for (const auto& image : images_) {
        auto model = std::make_shared<ZVImageModel>();
        model->setOriginalImage(image);
        models.push_back(std::move(model));
    }
    auto viewer = ZVImageDetailViewController::initWithImageModels(std::move(models), 1, {});
    viewer->scrollToIndex(imageIndex);
    presentViewController(viewer, true);
}

// ---- Sending

void ZVPublishAlbumPhotoViewController::setSendEnabled(bool enabled) {
    // Does nothing if the bar has no right item.
    if (auto item = navigationItem().rightBarButtonItem()) item->setEnabled(enabled);
}

void ZVPublishAlbumPhotoViewController::publishAction() {
    // Ends editing first, so the keyboard is gone before any alert or HUD appears.
    view()->endEditing(true);
    const std::string title = textFieldTitle_->text();
    // A title that isNull rejects stops the send with an alert.
    if (isNull(std::optional<std::string>(title))) {
        std::make_shared<ui::AlertView>("", "请填写标题", std::weak_ptr<ui::AlertViewDelegate>(),
                                        "知道了")
            ->show();
        return;
    }
    // Only photos that yield a picture count once the previews are read.
    const std::vector<av::LibraryAssetPtr> photos = previewsLoaded_ ? shownAssets_ : assets_;
    // A set needs at least three photos; two or fewer show an alert.
    if (photos.size() <= 2) {
        std::make_shared<ui::AlertView>("", "套图图片个数不能小于3张",
                                        std::weak_ptr<ui::AlertViewDelegate>(), "知道了")
            ->show();
        return;
    }
    // The price is read on the main thread, before the background task starts.
    const long long price = priceSelectView_->price();
    setSendEnabled(false);
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVPublishAlbumPhotoViewController> weak = self();
    // Each photo is written at up to 2000 pixels and 2048 KB, in order; the first failure stops
    // the loop and skips the cover.
    foundation::DispatchQueue::global().async([weak, photos, title, price] {
        std::vector<std::string> paths;
        std::optional<std::string> cover;
        bool written = true;
        for (const auto& photo : photos) {
            auto path = writeJpeg(*photo, kPhotoPixels, kPhotoKilobytes);
            if (!path) {
                written = false;
                break;
            }
            paths.push_back(*path);
        }
        // The cover is a smaller copy of the first photo, at 750 pixels and 200 KB.
        if (written) cover = writeJpeg(*photos.front(), kCoverPixels, kCoverKilobytes);
        if (!cover) {
            // Nothing is handed on, so nothing half-written is kept.
            for (const auto& path : paths) foundation::FileManager::removeItem(path);
            paths.clear();
        }
        foundation::DispatchQueue::main().async([weak, paths, cover, title, price] {
            auto s = weak.lock();
            if (!s) return;
            ui::ProgressHUD::hideHUDForView(s->view(), true);
            if (!cover) {
                // On failure, sending is enabled again so the user can retry.
                s->setSendEnabled(true);
                std::make_shared<ui::AlertView>("", kSaveFailedMessage,
                                                std::weak_ptr<ui::AlertViewDelegate>(), "知道了")
                    ->show();
                return;
            }
            // Pops the screen before telling the delegate. Paths are in the same order as the
            // photos sent.
            if (auto nav = s->navigationController()) nav->popViewController(true);
            if (auto d = s->delegate()) d->onPublishAlbumPhotoFinish(paths, title, price, *cover);
        });
    });
}
