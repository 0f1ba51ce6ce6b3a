#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/kits/imagecache/ImageCache.h"

namespace ui {
class ImageView;
class View;
}  // namespace ui

// Image views showing a URL: the registered local file when the media
// registry has one (at once, no network), otherwise through the image cache.
// Main thread only.

// The tag of the progress view inside an image view.
inline constexpr int kZorCacheProgressViewTag = 149461;

using ZorImageCompletion =
    std::function<void(gfx::ImagePtr image, const std::optional<foundation::Error>& error,
                       kits::ImageCacheType cacheType, const std::string& imageUrl)>;

// Shows the placeholder, then the image. A registered file is shown at once
// and the completion is not called. Otherwise the image cache loads it
// (retrying URLs that failed before, at low priority; the options given are
// not used) under a grey activity indicator, and the completion follows.
// A new load on the same view cancels the one before.
void zor_setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::string& url,
                         gfx::ImagePtr placeholder, unsigned options, ZorImageCompletion completed);
// The same with a progress view (none: the default bar) in place of the
// activity indicator while loading from the network.
void zor_setImageWithURL(const std::shared_ptr<ui::ImageView>& imageView, const std::string& url,
                         gfx::ImagePtr placeholder, unsigned options, ZorImageCompletion completed,
                         std::shared_ptr<ui::View> progressView);

// The first form with the retry option and no completion, except that a load
// giving no image (an empty or failing address) shows the placeholder again
// instead of nothing: a reused view never keeps or loses its picture.
void zor_setImageWithURLKeepingPlaceholder(const std::shared_ptr<ui::ImageView>& imageView,
                                           const std::string& url, gfx::ImagePtr placeholder);
// The same with a progress view (none: the default bar), as the second form.
void zor_setImageWithURLKeepingPlaceholder(const std::shared_ptr<ui::ImageView>& imageView,
                                           const std::string& url, gfx::ImagePtr placeholder,
                                           std::shared_ptr<ui::View> progressView);

// What a caller's own progress view implements to show the fraction (the
// platform's progress bar needs nothing).
class ZorProgressShowing {
  public:
    virtual ~ZorProgressShowing() = default;
    virtual void setProgress(float fraction) = 0;
};

// Adds the progress view (none: a bar of half the view's width, 4 points
// high), centred, unless the view already has one. The view leaves again
// however its load ends: finished, failed, replaced by another load or by a
// registered file.
void addProgressView(ui::ImageView& imageView, std::shared_ptr<ui::View> progressView);
void updateProgress(ui::ImageView& imageView, double fraction);
void removeProgressView(ui::ImageView& imageView);
