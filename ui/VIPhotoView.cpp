/*
 * Shows one picture in a zoomable scroll view: the scroll view zooms a clear container that holds
 * an aspect-fit image view. setup wires up the gestures and the orientation observer, and it needs
 * the view already owned by a shared_ptr, which is why initWithFrame builds it. An address goes
 * either to the local loader or to the cache loader. The cache loader's completion calls
 * resetViewFrame, which fits the container to the picture, records minSize_, sets the zoom range
 * and centres the content. An orientation change sets rotating_, and the next layoutSubviews
 * derives a new minimum zoom from minSize_ and the new bounds.
 */
#include "ui/VIPhotoView.h"

#include <algorithm>
#include <filesystem>

#include "media/UIImageView+ZorCache.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/SavedPhotosAlbum.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/VIUtil.h"
#include "ui/ZVTopMessage.h"

namespace {

bool isNetworkAddress(const std::string& address) {
    std::string lower = address.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// The file when it lies inside the app's home once links and ".." are resolved.
std::optional<std::filesystem::path> fileInHome(const std::string& address) {
    namespace fs = std::filesystem;
    // weakly_canonical resolves links and ".." in both paths, so the comparison below is made on
    // real locations. Any filesystem error rejects the address.
    std::error_code ec;
    const fs::path home = fs::weakly_canonical(foundation::FileManager::homeDirectory(), ec);
    if (ec) return std::nullopt;
    const fs::path file = fs::weakly_canonical(fs::path(address), ec);
    if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
    // std::mismatch walks both paths component by component. The file lies in the home only when
    // every component of the home matched. For a home of /var/app, /var/app/a.png passes, while
    // /var/other/a.png stops at "app".
    auto [h, f] = std::mismatch(home.begin(), home.end(), file.begin(), file.end());
    if (h != home.end()) return std::nullopt;
    return file;
}

}  // namespace

// An address without '/' is treated as a bundle image name and is loaded only if the main bundle
// has that image. Any other address must name a regular file inside the home. An empty address
// gives no image.
gfx::ImagePtr VIPhotoView::localImage(const std::string& address) {
    if (address.empty()) return nullptr;
    if (address.find('/') == std::string::npos) {
        if (!foundation::Bundle::main().imageNamed(address)) return nullptr;
        return gfx::Image::named(address);
    }
    const auto file = fileInHome(address);
    return file ? gfx::Image::fromFile(file->string()) : nullptr;
}

// setup calls shared_from_this and builds weak pointers to the view, so it has to run after
// make_shared has taken ownership, not inside the constructor.
std::shared_ptr<VIPhotoView> VIPhotoView::initWithFrame(
    const gfx::Rect& frame, const std::optional<std::string>& imageUrl) {
    auto view = std::make_shared<VIPhotoView>(frame);
    view->setup(imageUrl);
    return view;
}

VIPhotoView::VIPhotoView(const gfx::Rect& frame) : ui::ScrollView(frame) {}

// The observer is registered in setup; removing it here stops the notification centre from calling
// into a destroyed view.
VIPhotoView::~VIPhotoView() {
    if (orientationToken_)
        foundation::NotificationCenter::defaultCenter().removeObserver(orientationToken_);
}

void VIPhotoView::setup(const std::optional<std::string>& imageUrl) {
    auto self = std::static_pointer_cast<VIPhotoView>(shared_from_this());
    // Every closure captures this weak pointer, so the recognizers and the observer do not keep
    // the view alive.
    std::weak_ptr<VIPhotoView> weak = self;
    setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    setBouncesZoom(true);
    // The container, not the image view, is the view that zooms (see viewForZoomingInScrollView),
    // so the image scales together with it.
    containerView_ = std::make_shared<ui::View>(bounds());
    containerView_->setBackgroundColor(gfx::Color::clear());
    addSubview(containerView_);
    imageView_ = std::make_shared<ui::ImageView>(containerView_->bounds());
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    containerView_->addSubview(imageView_);
    if (imageUrl) updateImageUrl(imageUrl, nullptr);

    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (auto s = weak.lock(); s && g.state() == ui::GestureState::Ended) s->doubleTap(g);
    });
    doubleTap->setNumberOfTapsRequired(2);
    addGestureRecognizer(doubleTap);
    auto singleTap = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& g) {
        if (g.state() == ui::GestureState::Ended)
            foundation::NotificationCenter::defaultCenter().post(
                kZVImageDetailHiddenImageNotification);
    });
    // The single tap waits until the double tap fails, so a double tap zooms without also posting
    // the close notification.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    addGestureRecognizer(singleTap);
    addGestureRecognizer(
        std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
            if (auto s = weak.lock()) s->longPress(g);
        }));
    // Only a flag and a layout request are set here; layoutSubviews does the rescaling once the
    // new bounds are known.
    orientationToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kApplicationDidChangeStatusBarOrientationNotification, {},
        [weak](const foundation::Notification&) {
            if (auto s = weak.lock()) {
                s->rotating_ = true;
                s->setNeedsLayout();
            }
        });
}

void VIPhotoView::updateImage(gfx::ImagePtr image) {
    imageView_->setImage(std::move(image));
}

void VIPhotoView::updateImageUrl(const std::optional<std::string>& imageUrl,
                                 gfx::ImagePtr imageThumb) {
    // The content size and the image-view frame go back to the whole view before the new picture
    // is loaded.
    setContentSize(frame().size);
    imageView_->setFrame(frame());
    if (imageUrl && !isNetworkAddress(*imageUrl)) {
        imageView_->setImage(localImage(*imageUrl));
        return;
    }
    // Schemes are case-insensitive; the loaders expect them in lower case.
    std::string address = imageUrl.value_or("");
    if (const auto colon = address.find("://"); colon != std::string::npos)
        std::transform(address.begin(), address.begin() + static_cast<long>(colon), address.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::weak_ptr<VIPhotoView> weak = std::static_pointer_cast<VIPhotoView>(shared_from_this());
    // The completion refits the frame even when no image arrived, so a failed load still resets
    // the zoom range and the centring.
    zor_setImageWithURL(
        imageView_, address, imageThumb, 256,
        [weak](gfx::ImagePtr image, const std::optional<foundation::Error>&, kits::ImageCacheType,
               const std::string&) {
            auto self = weak.lock();
            if (!self) return;
            if (image) self->imageView_->setImage(image);
            self->resetViewFrame();
        },
        nullptr);
    // If, once the call returns, the view already holds an image other than the thumbnail, the
    // frame is fitted at once.
    if (imageView_->image() && imageView_->image() != imageThumb) resetViewFrame();
}

void VIPhotoView::prepareForReuse() {
    setZoomScale(minimumZoomScale(), false);
}

// The container takes the picture's aspect-fit size within the image view's bounds. For example, a
// 1000×500 picture in 320×480 bounds gives 320×160. Without a picture, the whole frame is used.
// minSize_ keeps this size for the rotation rescale in layoutSubviews.
void VIPhotoView::resetViewFrame() {
    gfx::Size s = ::contentSize(*imageView_);
    if (s.width == 0 && s.height == 0) s = frame().size;
    containerView_->setFrame({0, 0, s.width, s.height});
    imageView_->setBounds({0, 0, s.width, s.height});
    imageView_->setCenter({s.width / 2, s.height / 2});
    setContentSize(s);
    minSize_ = s;
    setMaxMinZoomScale();
    centerContent();
}

// The maximum is the ratio of the natural size to the shown size, at least 1.1. For example,
// 1000×500 shown at 320×160 gives max(3.125, 3.125, 1.1) = 3.125.
void VIPhotoView::setMaxMinZoomScale() {
    const auto& image = imageView_->image();
    const gfx::Size d = ::contentSize(*imageView_);
    double maxScale = 1.1;
    if (image && d.width > 0 && d.height > 0) {
        const gfx::Size p = image->size();
        maxScale = std::max({p.height / d.height, p.width / d.width, 1.1});
    }
    setMaximumZoomScale(maxScale);
    setMinimumZoomScale(1.0);
}

// Insets centre any side of the content that is smaller than the bounds, and the container's
// origin is subtracted from them. For example, 320×160 content in 320×480 bounds gives top = 160
// and left = 0.
void VIPhotoView::centerContent() {
    const gfx::Rect f = containerView_->frame();
    const gfx::Size content = contentSize();
    const gfx::Rect b = bounds();
    double top = content.height < b.height() ? (b.height() - content.height) / 2 : 0;
    double left = content.width < b.width() ? (b.width() - content.width) / 2 : 0;
    top -= f.minY();
    left -= f.minX();
    setContentInset({top, left, top, left});
    // Outside a gesture the picture rests within the new insets (a
    // one-step zoom does not bounce back by itself here).
    if (isZooming() || isDragging()) return;
    const gfx::Point o = contentOffset();
    // The offset may range from -inset to content + inset - bounds. In the example above, maxY =
    // max(-160, 160 + 160 - 480) = -160, so the picture is held in the middle.
    const double maxX = std::max(-left, content.width + left - b.width());
    const double maxY = std::max(-top, content.height + top - b.height());
    const gfx::Point clamped{std::clamp(o.x, -left, maxX), std::clamp(o.y, -top, maxY)};
    if (clamped != o) setContentOffset(clamped);
}

std::shared_ptr<ui::View> VIPhotoView::viewForZoomingInScrollView(ui::ScrollView&) {
    return containerView_;
}

void VIPhotoView::scrollViewDidZoom(ui::ScrollView&) {
    centerContent();
}

void VIPhotoView::scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double) {
    centerContent();
}

// When zoomed in, a double tap returns to the minimum scale. Otherwise it zooms toward a 50-point
// square centred on the tap, measured in the container's coordinates.
void VIPhotoView::doubleTap(ui::GestureRecognizer& recognizer) {
    if (zoomScale() > minimumZoomScale()) {
        setZoomScale(minimumZoomScale(), true);
    } else if (zoomScale() < maximumZoomScale()) {
        const gfx::Point p = recognizer.locationInView(containerView_.get());
        zoomToRect({p.x - 25, p.y - 25, 50, 50}, true);
    }
}

void VIPhotoView::longPress(ui::GestureRecognizer& recognizer) {
    // Acting only at Began gives one sheet per press. Without an image, nothing is offered.
    if (recognizer.state() != ui::GestureState::Began || !imageView_->image()) return;
    // The sheet is kept in sheet_ while it is shown. It has a cancel button and a single other
    // button, which saves the picture.
    sheet_ = std::make_shared<ui::ActionSheet>(
        "",
        std::weak_ptr<ui::ActionSheetDelegate>(
            std::static_pointer_cast<VIPhotoView>(shared_from_this())),
        "取消", std::nullopt, std::vector<std::string>{"保存图片"});
    sheet_->showInView(shared_from_this());
}

void VIPhotoView::actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    // Only the save button acts; cancel and any other index do nothing.
    if (buttonIndex != actionSheet.firstOtherButtonIndex()) return;
    ui::SavedPhotosAlbum::writeImage(imageView_->image(),
                                     [](std::optional<foundation::Error> error) {
                                         if (error)
                                             ZVTopMessage::showTopMessage("保存图片失败", 1);
                                         else
                                             ZVTopMessage::showTopMessage("保存图片成功", 2);
                                     });
}

void VIPhotoView::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    if (!rotating_) return;
    // The flag is cleared before the early returns, so each orientation change rescales at most
    // once.
    rotating_ = false;
    const gfx::Rect b = bounds();
    const gfx::Rect c = containerView_->frame();
    const bool smaller = c.width() < b.width() && c.height() < b.height();
    const auto& image = imageView_->image();
    if (!image || !(minSize_.width > 0)) return;
    // The new minimum zoom is the width that fits the new bounds divided by the width recorded at
    // reset. For example, a 1000×500 picture with minSize_ 320×160 and new bounds of 480×320 fits
    // at 480×240, so minScale = 480 / 320 = 1.5.
    const double minScale = ::sizeThatFits(*image, b.size).width / minSize_.width;
    setMinimumZoomScale(minScale);
    // The zoom snaps to the new minimum only if the container was smaller than the bounds on both
    // sides, or if it sat at the minimum; a user's zoom is otherwise kept.
    if (smaller || zoomScale() == minimumZoomScale()) setZoomScale(minScale);
    centerContent();
}
