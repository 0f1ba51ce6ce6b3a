/*
 * Builds the cropping screen and reads the crop back out of it. A scroll view fills the root view
 * and holds an image view sized to the picture in points. Its insets equal the crop frame's
 * distance from each edge, and its zoom never falls below the scale at which the picture just
 * covers the frame. A non-interactive overlay dims everything outside the frame, and a bottom bar
 * carries the two buttons. croppedImage turns the scroll view's zoom scale and content offset back
 * into the picture's own points, so it yields nothing before viewDidLoad has made the scroll view.
 */
#include "platform/ui/ImageCropperViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace ui {

namespace {

// Height in points of the bottom bar; each button is as tall as the bar.
constexpr double kBarHeight = 60;

// Dims everything but the crop frame and outlines the frame; touches pass
// through to the picture below.
class CropOverlay : public View {
  public:
    // frame spans the whole root view; hole is the crop frame, in the same coordinates.
    CropOverlay(const gfx::Rect& frame, const gfx::Rect& hole) : View(frame), hole_(hole) {
        setBackgroundColor(gfx::Color::clear());
        // The overlay sits above the scroll view, so it must not take touches, or pans and pinches
        // would never reach the picture.
        setUserInteractionEnabled(false);
    }
    void drawRect(gfx::Context& context, const gfx::Rect&) override {
        context.setFillColor(gfx::Color::rgba(0, 0, 0, 0.5));
        // Two rectangles in one path filled even-odd: the hole lies inside both, so it is crossed
        // twice and stays clear, while the band around it is dimmed at half opacity.
        context.addRect(bounds());
        context.addRect(hole_);
        context.fillPath(gfx::FillRule::EvenOdd);
        context.setStrokeColor(gfx::Color::whiteColor());
        context.setLineWidth(1);
        // A 1-point stroke is centred on its rectangle's edge; insetting by half a point puts the
        // whole outline inside the hole instead of straddling its border.
        context.strokeRect(hole_.insetBy(0.5, 0.5));
    }

  private:
    gfx::Rect hole_;
};

}  // namespace

// A limitScaleRatio below 1 is raised to 1, so the maximum zoom is never below the minimum; 0.5,
// for example, pins the zoom at the cover scale.
ImageCropperViewController::ImageCropperViewController(gfx::ImagePtr originalImage,
                                                       gfx::Rect cropFrame, double limitScaleRatio)
    : image_(originalImage ? originalImage->upright() : nullptr),
      cropFrame_(cropFrame),
      limitScaleRatio_(std::max(1.0, limitScaleRatio)) {}

void ImageCropperViewController::viewDidLoad() {
    auto& root = view();
    root->setBackgroundColor(gfx::Color::black());
    const gfx::Rect b = root->bounds();

    // The scroll view spans the whole root view; the insets below, not its frame, confine the
    // picture to the crop frame.
    scrollView_ = std::make_shared<ScrollView>(b);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBouncesZoom(true);
    // The insets let every edge of the picture reach the matching edge of the frame.
    scrollView_->setContentInset({cropFrame_.minY(), cropFrame_.minX(),
                                  b.height() - cropFrame_.maxY(), b.width() - cropFrame_.maxX()});
    // shared_from_this requires that the controller is already owned by a shared_ptr when its view
    // loads.
    scrollView_->setDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(shared_from_this()));
    root->addSubview(scrollView_);

    // With no image, a 1×1 size stands in so the zoom arithmetic below stays finite.
    const gfx::Size size = image_ ? image_->size() : gfx::Size{1, 1};
    imageView_ = std::make_shared<ImageView>(gfx::Rect{0, 0, size.width, size.height});
    imageView_->setImage(image_);
    scrollView_->addSubview(imageView_);
    // The larger of the two ratios makes the picture fill the frame on both axes. With a 300×300
    // frame and a 600×400 picture, max(0.5, 0.75) = 0.75 gives 450×300, so the short side just
    // fits. The 1e-9 floor avoids division by zero.
    const double cover = std::max(cropFrame_.width() / std::max(size.width, 1e-9),
                                  cropFrame_.height() / std::max(size.height, 1e-9));
    scrollView_->setMinimumZoomScale(cover);
    // For example, a cover of 0.75 with limitScaleRatio 3 allows zooming up to 2.25.
    scrollView_->setMaximumZoomScale(cover * limitScaleRatio_);
    scrollView_->setZoomScale(cover);
    // The picture's centre under the frame's centre.
    scrollView_->setContentOffset(
        {size.width * cover / 2 - cropFrame_.midX(), size.height * cover / 2 - cropFrame_.midY()});

    // Added after the scroll view so it draws above the picture; the bar, added next, draws above
    // the overlay.
    root->addSubview(std::make_shared<CropOverlay>(b, cropFrame_));

    auto bar = std::make_shared<View>(gfx::Rect{0, b.height() - kBarHeight, b.width(), kBarHeight});
    bar->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.6));
    root->addSubview(bar);
    // Buttons hold only a weak pointer, so the controls they own do not keep the controller alive.
    // addButton captures by reference because it runs only within this call.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto addButton = [&](const char* title, double x,
                         void (ImageCropperViewController::*action)()) {
        auto button = std::make_shared<Button>(gfx::Rect{x, 0, 100, kBarHeight});
        button->setTitle(title);
        button->setTitleColor(gfx::Color::whiteColor());
        button->titleLabel()->setFont(gfx::Font::systemFont(18));
        button->addTarget(
            [weak, action](Control&) {
                // The downcast is valid because the weak pointer came from this very object.
                if (auto self = std::static_pointer_cast<ImageCropperViewController>(weak.lock()))
                    ((*self).*action)();
            },
            ControlEvents::TouchUpInside);
        bar->addSubview(button);
    };
    addButton("取消", 0, &ImageCropperViewController::cancel);
    addButton("确定", b.width() - 100, &ImageCropperViewController::confirm);
}

// The scroll view scales this image view when pinched, so the zoom scale is the picture's
// points-to-screen factor that croppedImage relies on.
std::shared_ptr<View> ImageCropperViewController::viewForZoomingInScrollView(ScrollView&) {
    return imageView_;
}

gfx::ImagePtr ImageCropperViewController::croppedImage() const {
    if (!image_ || !scrollView_) return nullptr;
    const double scale = scrollView_->zoomScale();
    // Guards the divisions below against a zero or negative zoom.
    if (scale <= 0) return nullptr;
    const gfx::Point offset = scrollView_->contentOffset();
    const gfx::Point scrollOrigin = scrollView_->frame().origin;
    // The frame in the picture's points, kept inside the picture (a pan or
    // pinch that springs back may still be under way).
    const gfx::Size size = image_->size();
    double w = std::min(cropFrame_.width() / scale, size.width);
    double h = std::min(cropFrame_.height() / scale, size.height);
    // The frame's left edge moves into scroll-view coordinates by subtracting the scroll view's
    // origin, then into content by adding the offset, then into picture points by dividing by the
    // zoom. With origin 0, offset.x −20, frame minX 20 and scale 0.75, x = 0 and w = 300/0.75 =
    // 400.
    double x = (cropFrame_.minX() - scrollOrigin.x + offset.x) / scale;
    double y = (cropFrame_.minY() - scrollOrigin.y + offset.y) / scale;
    // The clamp's upper bound is never negative because w and h were already capped at the
    // picture's size.
    x = std::clamp(x, 0.0, size.width - w);
    y = std::clamp(y, 0.0, size.height - h);
    // Whole pixels, so the result is exactly the region shown.
    const double px = image_->scale();
    // Edges are rounded to the image's pixel grid, and right and bottom are capped at the pixel
    // size. With px 2 and x 10.3, left becomes 21 pixels, handed over as 10.5 points.
    const double left = std::round(x * px), top = std::round(y * px);
    const double right = std::min(std::round((x + w) * px), double(image_->pixelWidth()));
    const double bottom = std::min(std::round((y + h) * px), double(image_->pixelHeight()));
    return image_->cropped({left / px, top / px, (right - left) / px, (bottom - top) / px});
}

void ImageCropperViewController::confirm() {
    // This may be null when there is no picture; the delegate is told regardless.
    auto edited = croppedImage();
    // The delegate is held weakly: if it is gone, the result is dropped.
    if (auto d = delegate()) d->imageCropperDidFinished(*this, edited);
}

void ImageCropperViewController::cancel() {
    // Nothing is handed over; dismissal is left to the delegate.
    if (auto d = delegate()) d->imageCropperDidCancel(*this);
}

}  // namespace ui
