/*
 * Builds the full-screen paged image browser: a horizontal collection view of screen-sized
 * ZVImageDetailCell pages, fed from the controller's own model list or, when one is set, from a
 * data-source delegate. Scrolling sets the current index, which drives the "n/count" label and the
 * select button, and every action works on the model at that index. The transitioning delegate
 * hands out one animation object for both presenting and dismissing, setting its direction flag
 * each time. Appearing registers for the hide notification and asks the message manager to forbid
 * voice. Disappearing undoes both and reports the likes collected during the visit.
 */
#include "ui/ZVImageDetailViewController.h"

#include <numbers>

#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVMessageRequestOperator.h"
#include "platform/graphics/TextLayout.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/VIPhotoView.h"
#include "ui/ZVImageDetailAnimation.h"
#include "ui/ZVLikeUnit.h"

namespace {

// Registration in viewDidLoad and dequeueing in collectionViewCellForItemAtIndexPath both use this
// one identifier, so the two must stay the same string.
constexpr const char* kCellIdentifier = "Cell";

// Read fresh on every call. Pages, the cell parts and the photo view are sized from the screen,
// not from the collection view's bounds.
gfx::Size screenSize() {
    return ui::Screen::main().bounds().size;
}

}  // namespace

// ---- ZVImageDetailLayout

ZVImageDetailLayout::ZVImageDetailLayout() {
    // Each item fills the screen. With no inset and zero spacing, item n starts at exactly n
    // screen widths, which scrollViewDidScroll divides by and scrollToIndex multiplies by.
    setItemSize(screenSize());
    setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    setSectionInset({});
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
}

std::shared_ptr<ui::CollectionViewLayoutAttributes>
ZVImageDetailLayout::initialLayoutAttributesForAppearingItemAtIndexPath(
    const ui::IndexPath& indexPath) {
    // Starts from the item's final attributes and changes a copy, so the settled item keeps its
    // unscaled attributes.
    auto attributes = ui::CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(indexPath);
    // With no attributes for this index path there is nothing to animate, and the null is returned
    // as it is.
    if (!attributes) return attributes;
    attributes = attributes->copy();
    // Scaled to a fifth and turned by pi radians, so an inserted page starts small and upside
    // down.
    attributes->setTransform(gfx::AffineTransform::makeScale(0.2, 0.2).concat(
        gfx::AffineTransform::makeRotation(std::numbers::pi)));
    // Puts the appearing item's centre at the bottom middle of the visible area. Without a
    // collection view it keeps its own centre.
    if (auto cv = collectionView()) {
        const gfx::Rect b = cv->bounds();
        attributes->setCenter({b.midX(), b.maxY()});
    }
    return attributes;
}

// ---- ZVImageDetailCell

ZVImageDetailCell::ZVImageDetailCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    // The bottom bar and the photo view are laid out from the screen, not from the cell's frame.
    const gfx::Size screen = screenSize();
    // Pages are the screen's size; starting there keeps the parts where they are put.
    if (frame.isEmpty()) setFrame({0, 0, screen.width, screen.height});
    // Matches the content view to the cell, whose frame may have just been set to the screen's.
    contentView()->setFrame(bounds());
    makePhotoView();
    // A 60-point strip along the screen's bottom edge: on a 667-point-high screen it spans y 607
    // to 667. updateCellWithImageModel grows it upward to fit the caption.
    viewBottom_ = std::make_shared<ui::View>(gfx::Rect{0, screen.height - 60, screen.width, 60});
    viewBottom_->setBackgroundColor(gfx::Color::clear());
    // The bar takes no touches, so touches on it go to what lies beneath.
    viewBottom_->setUserInteractionEnabled(false);
    layerBottomGradient_ = ui::GradientLayer::layer();
    // Runs from clear at the top to 80% black at the bottom, under the white caption text.
    layerBottomGradient_->setColors(
        {gfx::Color::black().withAlpha(0), gfx::Color::black().withAlpha(0.8)});
    layerBottomGradient_->setFrame(viewBottom_->bounds());
    viewBottom_->layer()->addSublayer(layerBottomGradient_);
    labelContent_ = std::make_shared<ui::Label>();
    labelContent_->setFont(gfx::Font::systemFont(16));
    labelContent_->setTextColor(gfx::Color::whiteColor());
    // Zero lines lets the caption wrap to whatever height updateCellWithImageModel measures.
    labelContent_->setNumberOfLines(0);
    viewBottom_->addSubview(labelContent_);
    contentView()->addSubview(viewBottom_);
}

void ZVImageDetailCell::makePhotoView() {
    const gfx::Size screen = screenSize();
    // Covers the whole screen. Index 0 puts it under the caption bar even when it is rebuilt after
    // that bar exists.
    imageView_ = VIPhotoView::initWithFrame({0, 0, screen.width, screen.height}, std::nullopt);
    imageView_->setAutoresizingMask(
        ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight |
        ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
        ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    contentView()->insertSubview(imageView_, 0);
}

void ZVImageDetailCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    // A fresh photo view, so no zoom or picture carries over.
    imageView_->removeFromSuperview();
    // The new photo view goes back in at index 0, so it again sits under the caption bar.
    makePhotoView();
}

void ZVImageDetailCell::updateCellWithImageModel(const std::shared_ptr<ZVImageModel>& model) {
    // A null model leaves the cell showing whatever it already had.
    if (!model) return;
    const auto& url = model->imageUrl();
    // With no URL, or an empty one, only the in-memory original image is shown, and only when one
    // is present.
    if (!url || url->empty()) {
        if (model->originalImage()) imageView_->updateImage(model->originalImage());
    } else {
        // With a URL, the thumbnail shows while the full image loads. Caption layout happens only
        // on this branch.
        imageView_->updateImageUrl(url, model->imageThumb());
        const auto& content = model->content();
        if (content && !content->empty()) {
            viewBottom_->setHidden(false);
            const gfx::Size screen = screenSize();
            gfx::TextAttributes attributes;
            attributes.font = gfx::Font::systemFont(16);
            // g is the caption's height when wrapped to the screen width less 30 points (15 on
            // each side), with 1e7 as an effectively unlimited height, in the label's own 16-point
            // font.
            const double g =
                gfx::TextLayout::boundingRect(gfx::AttributedString(*content, attributes),
                                              {screen.width - 30, 1e7}, gfx::UsesLineFragmentOrigin)
                    .height();
            // The bar grows upward by g. On a 667-point-high screen with g = 40, it starts at y
            // 567 and is 100 points tall.
            viewBottom_->setFrame({0, screen.height - 60 - g, screen.width, g + 60});
            // Resizes the gradient to the bar's new bounds.
            layerBottomGradient_->setFrame(viewBottom_->bounds());
            labelContent_->setText(*content);
            // The label sits 45 points above the bar's bottom. With the bar 100 high and g = 40, y
            // = 100 − 40 − 45 = 15.
            labelContent_->setFrame({15, viewBottom_->bounds().height() - g - 45,
                                     viewBottom_->bounds().width() - 30, g});
        } else {
            // Hiding the bar keeps a caption from a previous model from showing, because reuse
            // replaces only the photo view.
            viewBottom_->setHidden(true);
        }
    }
    // Runs every time this page is filled for display, not once per browser.
    if (model->eventId())
        ZVMessageRequestOperator::increaseWatchedCountWithEventId(*model->eventId(), nullptr,
                                                                  nullptr);
}

// ---- ZVImageDetailTransitioningDelegate

ZVImageDetailTransitioningDelegate::ZVImageDetailTransitioningDelegate(
    std::shared_ptr<ui::ImageView> imageView)
    : cubeAnimation_(std::make_shared<ZVImageDetailAnimation>()),
      transitionStartImageView_(std::move(imageView)) {
    // This delegate and the animation share the same snapshot view. One animation object is made
    // here and serves both directions.
    cubeAnimation_->snapshotView = transitionStartImageView_;
}

std::shared_ptr<ui::AnimatedTransitioning>
ZVImageDetailTransitioningDelegate::animationControllerForPresentedController(ui::ViewController&,
                                                                              ui::ViewController&,
                                                                              ui::ViewController&) {
    // Setting the flag just before handing out the shared object makes it match the transition
    // being asked for.
    cubeAnimation_->isPresent = true;
    return cubeAnimation_;
}

std::shared_ptr<ui::AnimatedTransitioning>
ZVImageDetailTransitioningDelegate::animationControllerForDismissedController(ui::ViewController&) {
    // Same object, now set to shrink back toward the snapshot's start frame, which presenting left
    // in place.
    cubeAnimation_->isPresent = false;
    return cubeAnimation_;
}

// ---- ZVImageDetailViewController

std::shared_ptr<ZVImageDetailViewController> ZVImageDetailViewController::initWithImageDetailType(
    std::int32_t type) {
    // With an empty list and no delegate, pages can only come from a data-source delegate set
    // later.
    return std::make_shared<ZVImageDetailViewController>(ModelList{}, type,
                                                         std::weak_ptr<ZVMessageRespondDelegate>());
}

std::shared_ptr<ZVImageDetailViewController> ZVImageDetailViewController::initWithDatas(
    const std::vector<std::string>& urls) {
    ModelList models;
    // Makes one bare model per URL, in order. Duplicate URLs give duplicate pages, and no URLs
    // gives no pages.
    for (const auto& url : urls) {
        auto model = std::make_shared<ZVImageModel>();
        model->setImageUrl(url);
        models.push_back(model);
    }
    return initWithImageModels(std::move(models));
}

std::shared_ptr<ZVImageDetailViewController> ZVImageDetailViewController::initWithImageModels(
    ModelList models) {
    // Mode 1, with no message delegate.
    return initWithImageModels(std::move(models), 1, {});
}

std::shared_ptr<ZVImageDetailViewController> ZVImageDetailViewController::initWithImageModels(
    ModelList models, std::int32_t type, std::weak_ptr<ZVMessageRespondDelegate> delegate) {
    return std::make_shared<ZVImageDetailViewController>(std::move(models), type,
                                                         std::move(delegate));
}

ZVImageDetailViewController::ZVImageDetailViewController(
    ModelList models, std::int32_t type, std::weak_ptr<ZVMessageRespondDelegate> delegate)
    : imageDetailType_(type), datas_(std::move(models)), delegate_(std::move(delegate)) {
    setEdgesForExtendedLayout(ui::RectEdge::None);
    setHidesBottomBarWhenPushed(true);
}

ZVImageDetailViewController::~ZVImageDetailViewController() {
    // A browser torn down without disappearing still gives its hold back.
    if (holdingCalls_) holdCalls(false);
    // This observer was registered in viewWillAppear and never removed by viewWillDisappear.
    if (hiddenToken_) foundation::NotificationCenter::defaultCenter().removeObserver(hiddenToken_);
}

void ZVImageDetailViewController::holdCalls(bool hold) {
    // A repeated call with the same value does nothing, so each forbid sent to the message manager
    // is matched by exactly one lift.
    if (hold == holdingCalls_) return;
    holdingCalls_ = hold;
    auto& core = ZVMessageManager::sharedInstance();
    if (hold)
        core.setVoiceForbitWhileViewAppear();
    else
        core.setVoiceDisforbitWhileViewDisappear();
}

void ZVImageDetailViewController::loadView() {
    // Black root view at the screen's bounds, so viewDidLoad can size the collection view and
    // buttons from it.
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(gfx::Color::black());
    setView(root);
}

// Makes a button with the named image at its natural size, 20 points from the top and right edges,
// with its touch area enlarged by 10. A 30-wide image on a 375-wide view lands at x 325. The
// flexible left margin keeps it pinned to the right.
std::shared_ptr<ui::Button> ZVImageDetailViewController::cornerButton(
    const char* image, void (ZVImageDetailViewController::*action)()) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setImage(gfx::Image::named(image));
    button->sizeToFit();
    setEnlargeEdge(*button, 10);
    const gfx::Size s = button->frame().size;
    button->setFrame({view()->bounds().width() - 20 - s.width, 20, s.width, s.height});
    button->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    // The button lives in the controller's view, so a strong capture would let the controller's
    // own subview keep it alive.
    std::weak_ptr<ZVImageDetailViewController> weak =
        std::static_pointer_cast<ZVImageDetailViewController>(shared_from_this());
    button->addTarget(
        [weak, action](ui::Control&) {
            // Calls the given no-argument member function only while the controller still exists.
            if (auto self = weak.lock()) ((*self).*action)();
        },
        ui::ControlEvents::TouchUpInside);
    view()->addSubview(button);
    return button;
}

void ZVImageDetailViewController::viewDidLoad() {
    // shared_from_this needs the controller to be owned by a shared_ptr, as the init factories
    // provide.
    auto self = std::static_pointer_cast<ZVImageDetailViewController>(shared_from_this());
    std::weak_ptr<ZVImageDetailViewController> weak = self;
    const gfx::Rect b = view()->bounds();
    collectionView_ =
        std::make_shared<ui::CollectionView>(b, std::make_shared<ZVImageDetailLayout>());
    collectionView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                         ui::Autoresizing::FlexibleHeight);
    collectionView_->setBackgroundColor(gfx::Color::black());
    collectionView_->registerClass<ZVImageDetailCell>(kCellIdentifier);
    collectionView_->setPagingEnabled(true);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    // Passed as weak pointers, so the collection view does not keep the controller alive.
    collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    view()->addSubview(collectionView_);

    likeUnit_ = std::make_shared<ZVLikeUnit>(view());

    // The mode chooses the extra controls. Mode 4 adds a top-right select button, kept so
    // setCurrentIndexPath can update its image. Mode 3 adds a top-right delete button. Mode 2 adds
    // a comment button at bottom left and a like button at bottom right. Mode 1 and any other
    // value add nothing.
    switch (imageDetailType_) {
        case 4:
            buttonCheck_ = cornerButton("pic_select", &ZVImageDetailViewController::checkAction);
            break;
        case 3:
            cornerButton("up_pic_delete", &ZVImageDetailViewController::deleteAction);
            break;
        case 2: {
            auto reply = ui::Button::buttonWithType(ui::ButtonType::System);
            reply->setTitle("评论");
            // Small enough for the title to fit beside the icon in 50 points.
            reply->titleLabel()->setFont(gfx::Font::systemFont(13));
            reply->setTintColor(gfx::Color::whiteColor());
            reply->setImage(gfx::Image::named("browsepic_comment"));
            reply->setTitleEdgeInsets({0, 5, 0, 0});
            setEnlargeEdge(*reply, 10);
            // 50 by 17 points, 15 points above the bottom edge. The flexible top margin keeps that
            // gap if the height changes.
            reply->setFrame({20, b.height() - 15 - 17, 50, 17});
            reply->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
            reply->addTarget(
                [weak](ui::Control&) {
                    if (auto s = weak.lock()) s->replyAction();
                },
                ui::ControlEvents::TouchUpInside);
            view()->addSubview(reply);
            auto like = ui::Button::buttonWithType(ui::ButtonType::Custom);
            like->setImage(gfx::Image::named("browsepic_like"));
            like->sizeToFit();
            setEnlargeEdge(*like, 10);
            const gfx::Size s = like->frame().size;
            // At the image's natural size, 12 points from the right and bottom edges.
            like->setFrame(
                {b.width() - 12 - s.width, b.height() - 12 - s.height, s.width, s.height});
            like->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                                      ui::Autoresizing::FlexibleTopMargin);
            like->addTarget(
                [weak](ui::Control& sender) {
                    // The tapped button is passed on as the sender, and its frame decides where
                    // the like burst starts.
                    if (auto s = weak.lock()) s->likeAction(sender);
                },
                ui::ControlEvents::TouchUpInside);
            view()->addSubview(like);
            break;
        }
        default:
            break;
    }
    // Shows "1/n" and sets the select button's image. With no data it returns early, and the
    // current index keeps its default.
    setCurrentIndexPath({0, 0});
}

void ZVImageDetailViewController::viewWillAppear(bool) {
    // Hides the status and navigation bars without animation. viewWillDisappear shows both again.
    ui::Application::shared().setStatusBarHidden(true, false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Drops any earlier observer, so repeated appearances keep a single registration.
    if (hiddenToken_) center.removeObserver(hiddenToken_);
    std::weak_ptr<ZVImageDetailViewController> weak =
        std::static_pointer_cast<ZVImageDetailViewController>(shared_from_this());
    // The hide notification, which a confirmed deletion of the last page also posts, dismisses the
    // browser.
    hiddenToken_ = center.addObserver(kZVImageDetailHiddenImageNotification, {},
                                      [weak](const foundation::Notification&) {
                                          if (auto s = weak.lock()) s->hiddenAction();
                                      });
    // Paired with holdCalls(false) in viewWillDisappear, or in the destructor if the browser is
    // torn down without disappearing.
    holdCalls(true);
}

void ZVImageDetailViewController::viewWillDisappear(bool) {
    ui::Application::shared().setStatusBarHidden(false, false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    if (hiddenToken_) {
        foundation::NotificationCenter::defaultCenter().removeObserver(hiddenToken_);
        hiddenToken_.reset();
    }
    holdCalls(false);
    auto d = delegate();
    // Reports the likes tapped during this visit once, as a total, for the message of the page
    // showing at that moment. Resetting the count means the next visit starts at zero.
    if (d && likeCount_ > 0) {
        auto model = getImageModelForIndex(currentIndexPath_.row);
        d->onViewClickLikeForMessage(model ? model->message() : nullptr, likeCount_);
        likeCount_ = 0;
    }
}

void ZVImageDetailViewController::hiddenAction() {
    // Animated only when a transitioning delegate is set, so the zoom runs back to its start
    // frame. Otherwise the browser goes without animation.
    dismissViewController(transitioningDelegate() != nullptr);
}

void ZVImageDetailViewController::scrollToIndex(long index) {
    if (index < 0 || index >= getCountOfData()) return;
    // Calling view() loads the view, so the collection view exists before it is used below.
    view();
    // Laying out first gives the collection view its real width. Offset = index × width, so index
    // 2 on a 375-wide view gives 750, page 3.
    collectionView_->layoutIfNeeded();
    collectionView_->setContentOffset({collectionView_->bounds().width() * index, 0});
    setCurrentIndexPath({0, index});
}

long ZVImageDetailViewController::getCountOfData() {
    // A set data-source delegate replaces the own list entirely, for the count and for the models.
    if (auto source = dataSourceDelegate()) return source->countOfItems();
    return static_cast<long>(datas_.size());
}

std::shared_ptr<ZVImageModel> ZVImageDetailViewController::getImageModelForIndex(long index) {
    if (auto source = dataSourceDelegate()) return source->imageModelForIndex(index);
    // On the own list, an out-of-range index gives null. On the delegate path, range handling is
    // left to the delegate.
    if (index < 0 || index >= static_cast<long>(datas_.size())) return nullptr;
    return datas_[static_cast<std::size_t>(index)];
}

void ZVImageDetailViewController::setCurrentIndexPath(const ui::IndexPath& indexPath) {
    const long count = getCountOfData();
    // Only a page that exists can be current, as with scrollToIndex.
    if (indexPath.row < 0 || indexPath.row >= count) return;
    currentIndexPath_ = indexPath;
    // Hidden for a single page, and shown again if the count grows.
    if (labelCurrentIndex_) labelCurrentIndex_->setHidden(count < 2);
    if (count >= 2) {
        if (!labelCurrentIndex_) {
            labelCurrentIndex_ = std::make_shared<ui::Label>();
            labelCurrentIndex_->setTextColor(gfx::Color::whiteColor());
            labelCurrentIndex_->setFont(gfx::Font::systemFont(14));
            labelCurrentIndex_->setTextAlignment(gfx::TextAlignment::Center);
            const gfx::Rect b = view()->bounds();
            // Full width and 14 high, with its bottom 24 points above the view's bottom edge.
            labelCurrentIndex_->setFrame({0, b.height() - 24 - 14, b.width(), 14});
            labelCurrentIndex_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                                    ui::Autoresizing::FlexibleTopMargin);
            view()->addSubview(labelCurrentIndex_);
        }
        // One-based: row 0 of 5 reads "1/5".
        labelCurrentIndex_->setText(std::to_string(indexPath.row + 1) + "/" +
                                    std::to_string(count));
    }
    // Shows the current model's checked state. A missing model shows as unselected.
    if (buttonCheck_) {
        auto model = getImageModelForIndex(indexPath.row);
        buttonCheck_->setImage(
            gfx::Image::named(model && model->isChecked() ? "pic_selected" : "pic_select"));
    }
}

long ZVImageDetailViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return getCountOfData();
}

std::shared_ptr<ui::CollectionViewCell>
ZVImageDetailViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVImageDetailCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    cell->updateCellWithImageModel(getImageModelForIndex(indexPath.row));
    return cell;
}

void ZVImageDetailViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    // Zero width before layout would divide by zero. NaN also fails this test.
    if (!(width > 0)) return;
    // Truncating means page 2 becomes current only once its left edge reaches the screen's left
    // edge. Offset 374 on a 375-wide view still gives row 0.
    setCurrentIndexPath({0, static_cast<long>(scrollView.contentOffset().x / width)});
}

void ZVImageDetailViewController::checkAction() {
    if (getCountOfData() == 0) return;
    auto model = getImageModelForIndex(currentIndexPath_.row);
    if (!model) return;
    auto source = dataSourceDelegate();
    // If a data-source delegate is set, it can refuse the toggle. The delegate is told only after
    // the model and the button show the new state.
    if (source && !source->willCheckImage(model)) return;
    model->setIsChecked(!model->isChecked());
    if (buttonCheck_)
        buttonCheck_->setImage(
            gfx::Image::named(model->isChecked() ? "pic_selected" : "pic_select"));
    if (source) source->checkImage(model);
}

void ZVImageDetailViewController::deleteAction() {
    // The controller is this alert's delegate. Keeping the alert in deleteAlert_ lets the callback
    // tell it apart from other alerts.
    deleteAlert_ = std::make_shared<ui::AlertView>(
        "确定要删除这张照片？", "",
        std::weak_ptr<ui::AlertViewDelegate>(
            std::static_pointer_cast<ZVImageDetailViewController>(shared_from_this())),
        "取消", std::vector<std::string>{"确定"});
    deleteAlert_->show();
}

void ZVImageDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                                long buttonIndex) {
    // Goes ahead only for the delete alert and its button at index 1, the one after cancel at 0.
    if (&alertView != deleteAlert_.get() || buttonIndex != 1) return;
    if (getCountOfData() <= 0) return;
    auto model = getImageModelForIndex(currentIndexPath_.row);
    if (!model) return;
    // Every observer on the bus hears of the deletion before the page is removed.
    zvbus::broadcast<ZVImageDetailViewControllerDelegate>(
        [model](ZVImageDetailViewControllerDelegate& observer) { observer.deleteImage(model); });
    // With several pages, the list loses the current model before deleteItemsAtIndexPaths runs,
    // because the collection view then expects a count one lower. For the last page, the hide
    // notification dismisses the browser instead.
    if (getCountOfData() > 1) {
        ModelList rest;
        for (long i = 0; i < static_cast<long>(datas_.size()); ++i)
            if (i != currentIndexPath_.row) rest.push_back(datas_[static_cast<std::size_t>(i)]);
        datas_ = std::move(rest);
        collectionView_->deleteItemsAtIndexPaths({currentIndexPath_});
    } else {
        foundation::NotificationCenter::defaultCenter().post(kZVImageDetailHiddenImageNotification);
    }
}

void ZVImageDetailViewController::replyAction() {
    auto model = getImageModelForIndex(currentIndexPath_.row);
    auto message = model ? model->message() : nullptr;
    // Already answered: a one-button notice appears instead of the input view.
    if (message && message->hasRespond) {
        auto alert = std::make_shared<ui::AlertView>(
            "提示", "已经回复过了", std::weak_ptr<ui::AlertViewDelegate>(), "好的");
        alert->show();
        return;
    }
    // The input view is made on the first reply and reused after that.
    if (!textInputView_) {
        textInputView_ = ZVTextInputView::create();
        textInputView_->setDelegate(std::weak_ptr<ZVTextInputViewDelegate>(
            std::static_pointer_cast<ZVImageDetailViewController>(shared_from_this())));
    }
    textInputView_->show();
}

void ZVImageDetailViewController::didEndTagInput(ZVTextInputView&, const std::string& text) {
    kits::Analytics::shared().event("Pic_comment");
    if (auto d = delegate()) {
        auto model = getImageModelForIndex(currentIndexPath_.row);
        // Sends the text with the current page's message, which may be null.
        d->onViewRespondText(text, model ? model->message() : nullptr);
    }
}

void ZVImageDetailViewController::likeAction(ui::View& sender) {
    // Every sender here is a button: the burst starts at its top-left corner.
    likeUnit_->likeAtPoint(sender.frame().origin);
    // Only counted here. viewWillDisappear reports the total.
    ++likeCount_;
}
