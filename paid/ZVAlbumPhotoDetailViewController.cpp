// The photo-set detail: its header, the loading of the post and its cover,
// the grid and the photo taps. The unlock, membership and featured actions
// are in +Unlock.cpp.
#include "paid/ZVAlbumPhotoDetailViewController.h"

#include <cmath>

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVHelp.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/ZVPostModel.h"
#include "paid/ZVMemberFreeRule.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Font.h"
#include "platform/kits/imagecache/ImageManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "publish/ZVAlbumPhotoFlowLayout.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVImageModel.h"

namespace {

constexpr const char* kPlaceholderImage = "headpic_defult";
constexpr double kCornerButtonTop = 30;
constexpr double kCornerButtonSide = 18;
constexpr double kCornerTouchMargin = 10;
// The member preview: the first photos a member opens without unlocking.
constexpr std::size_t kMemberPreviewCount = 3;

// The local file when it is there, else the URL.
std::string photoSource(const ZVPostPhotoModel& photo) {
    const std::string path = photo.photoPath.value_or("");
    if (!path.empty() && foundation::FileManager::fileExists(path)) return path;
    return photo.photoUrl.value_or("");
}

}  // namespace

ZVAlbumPhotoDetailViewController::ZVAlbumPhotoDetailViewController(
    std::shared_ptr<ZVPostModel> postModel)
    : postModel_(std::move(postModel)) {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
    // isMy_ is set only when the post, its author's uid and the current user id are all present;
    // otherwise it keeps its initial value. The constructor does not call self(), because
    // shared_from_this cannot be used until a shared_ptr owns the object.
    const auto viewer = AccountManager::sharedAccountManager().currentUserid();
    if (postModel_ && postModel_->userInfoSimple && postModel_->userInfoSimple->uid && viewer)
        isMy_ = *postModel_->userInfoSimple->uid == *viewer;
}

std::shared_ptr<ZVAlbumPhotoDetailViewController>
ZVAlbumPhotoDetailViewController::initWithPostModel(std::shared_ptr<ZVPostModel> postModel) {
    // Create controllers through make_shared, because self() relies on shared_from_this in
    // viewDidLoad and in the callbacks.
    return std::make_shared<ZVAlbumPhotoDetailViewController>(std::move(postModel));
}

bool ZVAlbumPhotoDetailViewController::isMember() const {
    return ZVMemberFreeRule::isMember(mStatus_);
}

std::shared_ptr<ZVAlbumPhotoDetailViewController> ZVAlbumPhotoDetailViewController::self() {
    // Throws std::bad_weak_ptr if no shared_ptr owns the controller.
    return std::static_pointer_cast<ZVAlbumPhotoDetailViewController>(shared_from_this());
}

void ZVAlbumPhotoDetailViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // Views come first, because initDatas fills topImageBackground_ and the grid that initViews
    // creates.
    initViews();
    initDatas();
}

void ZVAlbumPhotoDetailViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // The screen draws its own header, so the bar is hidden while it shows and restored in
    // viewWillDisappear.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void ZVAlbumPhotoDetailViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

// ---- Views

void ZVAlbumPhotoDetailViewController::initViews() {
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    // The order matters: initPriceLock adds its button to topView_, and updatePriceLock needs that
    // button's subviews.
    initHeader();
    initPriceLock();
    updatePriceLock(postModel_);

    const gfx::Rect b = view()->bounds();
    // The grid sits below the fixed header and takes the remaining height.
    collectionViewPhotos_ = std::make_shared<ui::CollectionView>(
        gfx::Rect{0, kHeaderHeight, b.width(), b.height() - kHeaderHeight},
        std::make_shared<ZVAlbumPhotoFlowLayout>());
    collectionViewPhotos_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    collectionViewPhotos_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self()));
    collectionViewPhotos_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self()));
    // Two identifiers share the single-photo class, which keeps the large first cell and the small
    // cells in separate reuse pools.
    collectionViewPhotos_->registerClass<ZVAlbumPhotoCollectionViewCell>(kFirstCell);
    collectionViewPhotos_->registerClass<ZVAlbumPhotoCollectionViewCell>(kPhotoCell);
    collectionViewPhotos_->registerClass<ZVAlbumDoublePhotoCollectionViewCell>(kDoubleCell);
    view()->addSubview(collectionViewPhotos_);
}

void ZVAlbumPhotoDetailViewController::initHeader() {
    const double width = view()->bounds().width();
    topView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, width, kHeaderHeight});
    topView_->setBackgroundColor(colorWithHexColorString("131718", 0.9F));
    view()->addSubview(topView_);

    topImageBackground_ = std::make_shared<ui::ImageView>(topView_->bounds());
    topImageBackground_->setContentMode(ui::ContentMode::ScaleAspectFill);
    topImageBackground_->setClipsToBounds(true);
    topView_->addSubview(topImageBackground_);

    auto cornerButton = [this](const char* image,
                               void (ZVAlbumPhotoDetailViewController::*action)(), bool fromRight) {
        auto button = std::make_shared<ui::Button>(gfx::Rect{});
        button->setImage(gfx::Image::named(image));
        button->sizeToFit();
        const gfx::Size size = button->frame().size;
        const double x = fromRight ? topView_->bounds().width() - kCornerButtonSide - size.width
                                   : kCornerButtonSide;
        button->setFrame({x, kCornerButtonTop, size.width, size.height});
        setEnlargeEdge(*button, kCornerTouchMargin);
        std::weak_ptr<ZVAlbumPhotoDetailViewController> weak = self();
        button->addTarget(
            [weak, action](ui::Control&) {
                if (auto s = weak.lock()) ((*s).*action)();
            },
            ui::ControlEvents::TouchUpInside);
        topView_->addSubview(button);
        return button;
    };
    btnBack_ = cornerButton("arrowback", &ZVAlbumPhotoDetailViewController::backAction, false);
    btnMore_ = cornerButton("nav_more", &ZVAlbumPhotoDetailViewController::operateAction, true);
    // The more button opens the featured sheet and is shown only for the viewer's own post.
    btnMore_->setHidden(!isMy_);

    // Title and count stay those of the post given at creation.
    labelTitle_ = std::make_shared<ui::Label>();
    labelTitle_->setTextColor(gfx::Color::whiteColor());
    labelTitle_->setFont(gfx::Font::systemFont(17));
    labelTitle_->setNumberOfLines(2);
    labelTitle_->setTextAlignment(gfx::TextAlignment::Center);
    labelTitle_->setText(postModel_ ? postModel_->content.value_or("") : "");
    // The title may wrap to two lines within the width less 112 points, and is centred in the
    // header.
    const gfx::Size title = labelTitle_->sizeThatFits({width - 112, kHeaderHeight});
    labelTitle_->setFrame(
        {(width - title.width) / 2, (kHeaderHeight - title.height) / 2, title.width, title.height});
    topView_->addSubview(labelTitle_);

    // The count uses albumPhotosCount first and falls back to the size of the photo array; 12
    // photos show as "12P".
    long long count = 0;
    if (postModel_ && postModel_->albumPhotosCount)
        count = *postModel_->albumPhotosCount;
    else if (postModel_ && postModel_->photosArray)
        count = static_cast<long long>(postModel_->photosArray->size());
    labelCount_ = std::make_shared<ui::Label>();
    labelCount_->setTextColor(gfx::Color::whiteColor());
    labelCount_->setFont(gfx::Font::systemFont(13));
    labelCount_->setText(std::to_string(count) + "P");
    labelCount_->sizeToFit();
    const gfx::Size countSize = labelCount_->frame().size;
    labelCount_->setFrame(
        {18, kHeaderHeight - 20 - countSize.height, countSize.width, countSize.height});
    topView_->addSubview(labelCount_);
}

void ZVAlbumPhotoDetailViewController::initPriceLock() {
    const double width = view()->bounds().width();
    // A 140 × 32 button, 9 points from the right edge and 10 above the header's bottom. The
    // 16-point radius makes both ends round.
    btnPriceLock_ =
        std::make_shared<ui::Button>(gfx::Rect{width - 9 - 140, kHeaderHeight - 10 - 32, 140, 32});
    btnPriceLock_->layer()->setCornerRadius(16);
    btnPriceLock_->setClipsToBounds(true);
    btnPriceLock_->setBackgroundColor(colorWithHexColorString("ff6c00", 1));
    std::weak_ptr<ZVAlbumPhotoDetailViewController> weak = self();
    btnPriceLock_->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->unlockAction();
        },
        ui::ControlEvents::TouchUpInside);
    topView_->addSubview(btnPriceLock_);

    // These labels ignore touches, so taps reach the button.
    auto label = [] {
        auto l = std::make_shared<ui::Label>();
        l->setTextColor(gfx::Color::whiteColor());
        l->setFont(gfx::Font::systemFont(13));
        l->setUserInteractionEnabled(false);
        return l;
    };
    viewSepLine_ = std::make_shared<ui::View>(gfx::Rect{0, 0, 0.5, 18});
    viewSepLine_->setBackgroundColor(colorWithHexColorString("ffc296", 1));
    viewSepLine_->setUserInteractionEnabled(false);
    beanIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("bean"));
    labelPrice_ = label();
    labelLock_ = label();
    for (const auto& v :
         std::vector<std::shared_ptr<ui::View>>{viewSepLine_, beanIcon_, labelPrice_, labelLock_})
        btnPriceLock_->addSubview(v);
}

void ZVAlbumPhotoDetailViewController::updatePriceLock(const std::shared_ptr<ZVPostModel>& post) {
    // Returns if called before initPriceLock has built the button.
    if (!btnPriceLock_) return;
    const long long price = post ? post->price.value_or(0) : 0;
    const bool unlocked = post && post->unlocked.value_or(0) != 0;
    const gfx::Rect button = btnPriceLock_->bounds();
    auto fit = [](ui::Label& l) {
        l.sizeToFit();
        return l.frame().size;
    };

    // Unlocked or own post: a dark button with only the lock label. The author sees the price, or
    // the free text when it is under 1; other viewers see that the set is unlocked.
    if (unlocked || isMy_) {
        btnPriceLock_->setBackgroundColor(colorWithHexColorString("000000", 0.45F));
        viewSepLine_->setHidden(true);
        beanIcon_->setHidden(true);
        labelPrice_->setHidden(true);
        labelLock_->setHidden(false);
        labelLock_->setTextColor(colorWithHexColorString("747474", 1));
        if (!isMy_)
            labelLock_->setText("已解锁套图");
        else
            labelLock_->setText(price < 1 ? "免费"
                                          : "价格：" + ZVHelp::badgeAmount(price) + "Mibble");
        const gfx::Size lock = fit(*labelLock_);
        labelLock_->setFrame({(button.width() - lock.width) / 2,
                              (button.height() - lock.height) / 2, lock.width, lock.height});
        return;
    }

    btnPriceLock_->setBackgroundColor(colorWithHexColorString("ff6c00", 1));
    for (const auto& v :
         std::vector<std::shared_ptr<ui::View>>{viewSepLine_, beanIcon_, labelPrice_, labelLock_})
        v->setHidden(false);
    // The locked layout hangs off a centre line. The lock text sits 5 points to its right, the
    // bean 5 points to its left, and the price 5 points left of the bean. For the 140-point button
    // the line sits at x 69.75.
    const double mid = button.width() / 2;
    viewSepLine_->setFrame({mid - 0.25, (button.height() - 18) / 2, 0.5, 18});

    labelLock_->setTextColor(gfx::Color::whiteColor());
    labelLock_->setText("解锁套图");
    const gfx::Size lock = fit(*labelLock_);
    labelLock_->setFrame({viewSepLine_->frame().maxX() + 5, (button.height() - lock.height) / 2,
                          lock.width, lock.height});

    beanIcon_->sizeToFit();
    const gfx::Size bean = beanIcon_->frame().size;
    beanIcon_->setFrame({viewSepLine_->frame().minX() - 5 - bean.width,
                         (button.height() - bean.height) / 2, bean.width, bean.height});
    // A price under 1 hides the bean and centres the free text in the left 70 points, which is the
    // half left of the line on the 140-point button.
    if (price < 1) {
        beanIcon_->setHidden(true);
        labelPrice_->setText("免费");
        const gfx::Size p = fit(*labelPrice_);
        labelPrice_->setFrame(
            {(70 - p.width) / 2, (button.height() - p.height) / 2, p.width, p.height});
    } else {
        labelPrice_->setText(ZVHelp::badgeAmount(price));
        const gfx::Size p = fit(*labelPrice_);
        labelPrice_->setFrame({beanIcon_->frame().minX() - 5 - p.width,
                               (button.height() - p.height) / 2, p.width, p.height});
    }
}

// ---- Loading

void ZVAlbumPhotoDetailViewController::initDatas() {
    // The cover is loaded even without a post, so the placeholder still appears.
    loadCover();
    if (!postModel_) return;
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVAlbumPhotoDetailViewController> weak = self();
    // On success the detail post and the membership status replace the current ones, and the photo
    // list is replaced only when the post carries an array. A failure shows an alert with no
    // delegate.
    ZVPostChannelManager::sharedInstance().queryPostDetail(
        postModel_,
        [weak](std::shared_ptr<ZVPostModel> post, std::optional<long long> mStatus) {
            auto s = weak.lock();
            if (!s) return;
            ui::ProgressHUD::hideHUDForView(s->view(), true);
            if (!post) return;
            s->postModel_ = post;
            s->mStatus_ = mStatus;
            if (post->photosArray) s->photoList_ = *post->photosArray;
            s->updatePriceLock(post);
            s->collectionViewPhotos_->reloadData();
        },
        [weak](const foundation::Error& error) {
            auto s = weak.lock();
            if (!s) return;
            ui::ProgressHUD::hideHUDForView(s->view(), true);
            std::make_shared<ui::AlertView>("错误提示", error.text,
                                            std::weak_ptr<ui::AlertViewDelegate>(), "知道了")
                ->show();
        });
}

void ZVAlbumPhotoDetailViewController::loadCover() {
    const auto placeholder = gfx::Image::named(kPlaceholderImage);
    // The placeholder is set first so the header is never blank.
    topImageBackground_->setImage(placeholder);
    std::string source;
    if (postModel_) {
        const std::string local = postModel_->localCoverPath.value_or("");
        if (!local.empty() && foundation::FileManager::fileExists(local))
            source = "file://" + local;
        else
            source = postModel_->coverUrl.value_or("");
    }
    // No cover: the placeholder stays, unblurred.
    if (source.empty()) return;
    // When there is a source, the background stays hidden until the blurred cover is ready. If
    // loading fails, it is shown again with the placeholder.
    topImageBackground_->setHidden(true);
    std::weak_ptr<ZVAlbumPhotoDetailViewController> weak = self();
    kits::ImageManager::sharedManager().loadImage(
        source, kits::kImageRetryFailed, {},
        [weak](gfx::ImagePtr image, const std::optional<foundation::Error>&, kits::ImageCacheType,
               const std::string&) {
            auto s = weak.lock();
            if (!s) return;
            if (!image) {
                s->topImageBackground_->setHidden(false);
                return;
            }
            // The blur runs on a global queue and the result is applied on the main queue. Both
            // hops hold the controller weakly.
            foundation::DispatchQueue::global().async([weak, image] {
                auto blurred =
                    ui::imageByApplyingBlur(image, 10, gfx::Color::rgba(0, 0, 0, 0.5), 1.8);
                foundation::DispatchQueue::main().async([weak, blurred] {
                    if (auto s = weak.lock()) s->showCover(blurred);
                });
            });
        });
}

void ZVAlbumPhotoDetailViewController::showCover(gfx::ImagePtr image) {
    // A null blur result leaves the placeholder in place but still shows the view.
    if (image) topImageBackground_->setImage(std::move(image));
    topImageBackground_->setHidden(false);
}

// ---- Grid

std::shared_ptr<ZVPostPhotoModel> ZVAlbumPhotoDetailViewController::photoAt(long index) const {
    // An out-of-range index gives nullptr, which the cells treat as an empty source.
    if (index < 0 || index >= static_cast<long>(photoList_.size())) return nullptr;
    return photoList_[static_cast<std::size_t>(index)];
}

// Example: five photos give four items: photo 0, photos 1 and 2, photo 3, and photo 4.
long ZVAlbumPhotoDetailViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&,
                                                                            long) {
    // The second and third photos share one item.
    return photoList_.empty() ? 0 : static_cast<long>(photoList_.size()) - 1;
}

std::shared_ptr<ui::CollectionViewCell>
ZVAlbumPhotoDetailViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    const long item = indexPath.item();
    const std::weak_ptr<ZVAlbumPhotoCellProtocol> delegate = self();
    // Item 1 always uses the double cell with photos 1 and 2 and tag 1, so its lower photo reports
    // index 2.
    if (item == 1) {
        auto cell = std::static_pointer_cast<ZVAlbumDoublePhotoCollectionViewCell>(
            collectionView.dequeueReusableCellWithReuseIdentifier(kDoubleCell, indexPath));
        cell->setFirstPhotoModel(photoAt(1), photoAt(2));
        cell->setTag(1);
        cell->setDelegate(delegate);
        return cell;
    }
    auto cell = std::static_pointer_cast<ZVAlbumPhotoCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(item == 0 ? kFirstCell : kPhotoCell,
                                                              indexPath));
    // Items from 2 on are shifted by one because item 1 holds two photos, so item 2 shows photo 3.
    // Only item 0 shows the member-free mark.
    const long index = item == 0 ? 0 : item + 1;
    cell->setPhotoModel(photoAt(index), item == 0);
    cell->setTag(static_cast<int>(index));
    cell->setDelegate(delegate);
    return cell;
}

std::optional<gfx::Size>
ZVAlbumPhotoDetailViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& collectionView, ui::CollectionViewLayout&, const ui::IndexPath& indexPath) {
    const double w = collectionView.bounds().width();
    switch (indexPath.item()) {
        case 0: {
            // Example for a 375-point grid: item 0 is 248 × 249 and item 1 is 124 × 249, which is
            // two 124-point squares and a point. All other items are trunc(92.5), or 92 × 92.
            const double large = std::trunc(2 * (w - 3) / 3);
            return gfx::Size{large, large + 1};
        }
        case 1: {
            const double column = std::trunc((w - 3) / 3);
            return gfx::Size{column, 2 * column + 1};
        }
        default: {
            const double side = std::trunc((w - 5) / 4);
            return gfx::Size{side, side};
        }
    }
}

// ---- Photos

void ZVAlbumPhotoDetailViewController::onClickPhotoForImage(const gfx::ImagePtr& image,
                                                            long imageIndex) {
    // Own or unlocked sets open every photo. A member who taps one of the first three photos opens
    // just those three, and only when the set has at least three; otherwise nothing happens. Every
    // other tap, including a member's tap past the preview, goes to the unlock dialog.
    const bool unlocked = postModel_ && postModel_->unlocked.value_or(0) != 0;
    if (isMy_ || unlocked) {
        openPhotos(photoList_.size(), image, imageIndex);
    } else if (isMember() && imageIndex < static_cast<long>(kMemberPreviewCount)) {
        if (photoList_.size() >= kMemberPreviewCount)
            openPhotos(kMemberPreviewCount, image, imageIndex);
    } else {
        unlockAction();
    }
}

void ZVAlbumPhotoDetailViewController::openPhotos(std::size_t count, const gfx::ImagePtr& image,
                                                  long imageIndex) {
    ZVImageDetailViewController::ModelList models;
    // Builds one model per photo up to count. The tapped photo also gets the image already on
    // screen as its thumbnail. A null photo entry gives a model with no URL.
    for (std::size_t i = 0; i < count && i < photoList_.size(); ++i) {
        auto model = std::make_shared<ZVImageModel>();
        if (photoList_[i]) model->setImageUrl(photoSource(*photoList_[i]));
        if (static_cast<long>(i) == imageIndex) model->setImageThumb(image);
        models.push_back(std::move(model));
    }
    auto viewer = ZVImageDetailViewController::initWithImageModels(std::move(models), 1, {});
    // The viewer opens at the tapped index.
    viewer->scrollToIndex(imageIndex);
    presentViewController(viewer, true);
}
