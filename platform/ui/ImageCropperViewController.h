#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class ImageCropperViewController;
class ImageView;

// Told once, when the person confirms or cancels; the delegate dismisses.
class ImageCropperDelegate {
  public:
    virtual ~ImageCropperDelegate() = default;
    virtual void imageCropperDidFinished(ImageCropperViewController& cropper,
                                         const gfx::ImagePtr& editedImage) {}
    virtual void imageCropperDidCancel(ImageCropperViewController& cropper) {}
};

// A modal screen that shows a picture under a fixed crop frame (in the
// screen's own coordinates), the rest dimmed. The picture pans and zooms
// (pinch; a trackpad pinch in the window) between the scale that makes it
// just cover the frame and limitScaleRatio times that; it never leaves a
// gap inside the frame. "确定" hands the region under the frame, at the
// picture's own pixel scale; "取消" hands nothing.
class ImageCropperViewController : public ViewController, public ScrollViewDelegate {
  public:
    ImageCropperViewController(gfx::ImagePtr originalImage, gfx::Rect cropFrame,
                               double limitScaleRatio);

    std::shared_ptr<ImageCropperDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImageCropperDelegate> d) { delegate_ = std::move(d); }

    const gfx::Rect& cropFrame() const { return cropFrame_; }
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }

    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }

    // What "确定" and "取消" do.
    void confirm();
    void cancel();
    // The picture under the frame now; none before the view loads.
    gfx::ImagePtr croppedImage() const;

    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& scrollView) override;

  private:
    gfx::ImagePtr image_;
    gfx::Rect cropFrame_;
    double limitScaleRatio_;
    std::weak_ptr<ImageCropperDelegate> delegate_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<ImageView> imageView_;
};

}  // namespace ui
