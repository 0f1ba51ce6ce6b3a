/*
 * Shows a URL's picture in an image view. The placeholder goes in first, and a file the media
 * registry knows for the URL replaces it at once. Otherwise the shared image manager fetches the
 * picture under an activity indicator or a progress view. A process-wide map holds each view's
 * current load, so starting another load on the view cancels it and removes its indicator. A
 * finished load sets its picture only if it is still the view's current load when the main queue
 * runs. Progress views are found again by their tag.
 */
#include "media/UIImageView+ZorCache.h"

#include <map>

#include "media/ZorResourceManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/kits/imagecache/ImageManager.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressView.h"

namespace {

// The load running on each view, so a new one (a reused cell) cancels it.
struct CurrentLoad {
    // Tells a live view from a newer one that got the freed view's address, since the map is keyed
    // by raw pointer.
    std::weak_ptr<ui::View> view;
    // Compared with a finished load's operation to tell whether that load is still current.
    std::shared_ptr<kits::ImageLoadOperation> operation;
    // Weak, so the map does not keep a removed indicator alive.
    std::weak_ptr<ui::View> indicator;
};

std::map<const ui::View*, CurrentLoad>& currentLoads() {
    // Allocated once and never destroyed.
    static auto* loads = new std::map<const ui::View*, CurrentLoad>();
    return *loads;
}

void cancelCurrentLoad(const std::shared_ptr<ui::ImageView>& view) {
    auto& loads = currentLoads();
    auto it = loads.find(view.get());
    if (it == loads.end()) return;
    // An entry whose view is gone belongs to an earlier view at the same address: it is only
    // dropped, and its operation is not cancelled.
    if (it->second.view.lock() == view) {
        if (it->second.operation) it->second.operation->cancel();
        if (auto indicator = it->second.indicator.lock()) indicator->removeFromSuperview();
    }
    loads.erase(it);
}

// True, once, for the view's current load: it is forgotten then.
bool forgetLoad(const ui::View* view, const std::shared_ptr<kits::ImageLoadOperation>& operation) {
    auto& loads = currentLoads();
    auto it = loads.find(view);
    // A mismatch means a later load has taken the view or the load was cancelled, so the older
    // picture is discarded.
    if (it == loads.end() || it->second.operation != operation) return false;
    loads.erase(it);
    return true;
}

// Steps 1 and 2: the placeholder, then the registered file if there is one.
// A progress view of the load replaced stays only for a load with progress.
bool showRegisteredFile(const std::shared_ptr<ui::ImageView>& imageView, const std::string& url,
                        const gfx::ImagePtr& placeholder, bool withProgress) {
    cancelCurrentLoad(imageView);
    // The placeholder goes in before the registry lookup, so a reused view never shows its
    // previous picture meanwhile.
    imageView->setImage(placeholder);
    auto record = ZorResourceManager::sharedInstance().resourceForUrl(url);
    const std::string path = record ? record->path() : std::string();
    if (path.empty() || !foundation::FileManager::fileExists(path)) {
        // A progress load keeps the old progress view, and addProgressView then finds it by tag
        // instead of adding a second one.
        if (!withProgress) removeProgressView(*imageView);
        return false;
    }
    removeProgressView(*imageView);
    imageView->setImage(gfx::Image::fromFile(path));
    return true;
}

void load(const std::shared_ptr<ui::ImageView>& imageView, const std::string& url,
          ZorImageCompletion completed, bool withProgress, std::shared_ptr<ui::View> indicator) {
    std::weak_ptr<ui::ImageView> weakView = imageView;
    const ui::View* key = imageView.get();
    // The completion is built before loadImage returns the operation, so it captures this shared
    // slot, which is filled right after the call. The main-queue step inside the completion runs
    // only after this function has filled both the slot and the map entry.
    auto operationHolder = std::make_shared<std::shared_ptr<kits::ImageLoadOperation>>();
    kits::ImageManager::Progress progress;
    if (withProgress) {
        progress = [weakView](std::int64_t received, std::int64_t expected) {
            // An unknown total (zero or negative) gives no update instead of a division by zero.
            if (expected <= 0) return;
            const double fraction = double(received) / double(expected);
            // The view is touched only on the main queue, whatever thread reports progress.
            foundation::DispatchQueue::main().async([weakView, fraction] {
                if (auto view = weakView.lock()) updateProgress(*view, fraction);
            });
        };
    }
    auto operation = kits::ImageManager::sharedManager().loadImage(
        url, kits::kImageRetryFailed | kits::kImageLowPriority, progress,
        [weakView, key, operationHolder, withProgress, indicator, completed](
            gfx::ImagePtr image, const std::optional<foundation::Error>& error,
            kits::ImageCacheType cacheType, const std::string& imageUrl) {
            if (indicator) indicator->removeFromSuperview();
            if (withProgress) {
                if (auto view = weakView.lock()) removeProgressView(*view);
            }
            // The load stays the view's current one until its picture is set:
            // a reused view given another address (or a registered file) in
            // between must not get this picture.
            foundation::DispatchQueue::main().async([weakView, key, operationHolder, image] {
                if (!forgetLoad(key, *operationHolder)) return;
                if (auto view = weakView.lock()) view->setImage(image);
            });
            // Called before the picture is set, and also when a newer load later keeps the picture
            // from being set.
            if (completed) completed(image, error, cacheType, imageUrl);
        });
    *operationHolder = operation;
    // Replaces any entry; showRegisteredFile has already cancelled the load before.
    currentLoads()[key] = CurrentLoad{imageView, operation, indicator};
}

}  // namespace

void zor_setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::string& url,
                         gfx::ImagePtr placeholder, unsigned, ZorImageCompletion completed) {
    // A null view does nothing. A registered file ends the call with no network load and no
    // completion.
    if (!imageView || showRegisteredFile(imageView, url, placeholder, false)) return;
    auto indicator =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
    const gfx::Rect bounds = imageView->bounds();
    const gfx::Size size = indicator->sizeThatFits({});
    // Centred by the indicator's fitting size; the flexible margins keep it centred as the view
    // resizes.
    indicator->setFrame({(bounds.size.width - size.width) / 2,
                         (bounds.size.height - size.height) / 2, size.width, size.height});
    indicator->setAutoresizingMask(
        ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
        ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    imageView->addSubview(indicator);
    indicator->startAnimating();
    // The options argument is unnamed and never passed on.
    load(imageView, url, std::move(completed), false, indicator);
}

void zor_setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::string& url,
                         gfx::ImagePtr placeholder, unsigned, ZorImageCompletion completed,
                         std::shared_ptr<ui::View> progressView) {
    if (!imageView || showRegisteredFile(imageView, url, placeholder, true)) return;
    addProgressView(*imageView, std::move(progressView));
    load(imageView, url, std::move(completed), true, nullptr);
}

namespace {

// The loader clears the image on the main queue first, so the placeholder is
// put back after that.
ZorImageCompletion placeholderBackOnFailure(const std::shared_ptr<ui::ImageView>& imageView,
                                            gfx::ImagePtr placeholder) {
    std::weak_ptr<ui::ImageView> weak = imageView;
    // Only a missing image matters. The check for an empty view leaves alone a picture that a
    // newer load or a registered file has put in.
    return [weak, placeholder](gfx::ImagePtr image, const auto&, auto, const auto&) {
        if (image) return;
        foundation::DispatchQueue::main().async([weak, placeholder] {
            auto view = weak.lock();
            if (view && !view->image()) view->setImage(placeholder);
        });
    };
}

}  // namespace

void zor_setImageWithURLKeepingPlaceholder(const std::shared_ptr<ui::ImageView>& imageView,
                                           const std::string& url, gfx::ImagePtr placeholder) {
    zor_setImageWithURL(imageView, url, placeholder, 1,
                        placeholderBackOnFailure(imageView, placeholder));
}

void zor_setImageWithURLKeepingPlaceholder(const std::shared_ptr<ui::ImageView>& imageView,
                                           const std::string& url, gfx::ImagePtr placeholder,
                                           std::shared_ptr<ui::View> progressView) {
    zor_setImageWithURL(imageView, url, placeholder, 1,
                        placeholderBackOnFailure(imageView, placeholder), std::move(progressView));
}

void addProgressView(ui::ImageView& imageView, std::shared_ptr<ui::View> progressView) {
    // A view that already holds a tagged progress view keeps it, and the view passed in is
    // dropped.
    if (imageView.viewWithTag(kZorCacheProgressViewTag)) return;
    const gfx::Rect bounds = imageView.bounds();
    if (!progressView) {
        auto bar = std::make_shared<ui::ProgressView>(gfx::Rect{0, 0, bounds.size.width / 2, 4});
        bar->setProgressTintColor(gfx::Color::fromRGB(0x4fc396, 1.0));
        bar->setTrackTintColor(gfx::Color::whiteColor());
        bar->layer()->setCornerRadius(2);
        bar->layer()->setMasksToBounds(true);
        progressView = bar;
    }
    const gfx::Size size = progressView->frame().size;
    progressView->setTag(kZorCacheProgressViewTag);
    progressView->setAutoresizingMask(
        ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
        ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    // Centred by its own frame size, so a caller's view keeps its width and height.
    progressView->setFrame({(bounds.size.width - size.width) / 2,
                            (bounds.size.height - size.height) / 2, size.width, size.height});
    imageView.addSubview(progressView);
}

void updateProgress(ui::ImageView& imageView, double fraction) {
    auto view = imageView.viewWithTag(kZorCacheProgressViewTag);
    // Only the platform bar and views implementing ZorProgressShowing are updated; any other
    // tagged view is left as it is.
    if (auto bar = std::dynamic_pointer_cast<ui::ProgressView>(view))
        bar->setProgress(static_cast<float>(fraction));
    else if (auto own = std::dynamic_pointer_cast<ZorProgressShowing>(view))
        own->setProgress(static_cast<float>(fraction));
}

void removeProgressView(ui::ImageView& imageView) {
    // Only the first subview found with the tag is removed.
    if (auto view = imageView.viewWithTag(kZorCacheProgressViewTag)) view->removeFromSuperview();
}
