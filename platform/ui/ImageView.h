#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

// Shows an image placed by the content mode; or, while animating, a sequence
// of frames timed by the main run loop's clock. An animated image (one with
// frames of its own) plays for as long as it is shown. Image views take no
// touches unless told to.
class ImageView : public View {
  public:
    ImageView();
    explicit ImageView(const gfx::Rect& frame);
    // Sized to the image.
    explicit ImageView(gfx::ImagePtr image, gfx::ImagePtr highlightedImage = nullptr);
    ~ImageView() override;

    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image);
    const gfx::ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(gfx::ImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // ---- Frame animation
    const std::vector<gfx::ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<gfx::ImagePtr> images);
    // Seconds per cycle; 0 means 1/30 s per frame.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = std::max(0.0, seconds); }
    // Cycles to play; 0 repeats until stopped.
    int animationRepeatCount() const { return repeatCount_; }
    void setAnimationRepeatCount(int count) { repeatCount_ = std::max(0, count); }
    void startAnimating();
    void stopAnimating();
    // False once the cycles have played out.
    bool isAnimating() const;

    // The image drawn now: the current animation frame, else the highlighted
    // or plain image (the current frame of an animated one).
    gfx::ImagePtr displayedImage() const;

    // The image's size.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    void didMoveToWindow() override { scheduleRedraw(); }

    // Where content of a size goes within bounds for a content mode.
    static gfx::Rect rectForContentMode(ContentMode mode, gfx::Size content,
                                        const gfx::Rect& bounds);

  private:
    double cycleDuration() const;
    static gfx::ImagePtr frameOf(const gfx::ImagePtr& image, double elapsed);
    void scheduleRedraw();
    void cancelRedraw();

    gfx::ImagePtr image_;
    gfx::ImagePtr highlightedImage_;
    bool highlighted_ = false;
    double imageSince_ = 0;

    std::vector<gfx::ImagePtr> animationImages_;
    double animationDuration_ = 0;
    int repeatCount_ = 0;
    bool animating_ = false;
    double animationStart_ = 0;
    foundation::RunLoop::TimerId redrawTimer_ = 0;
};

}  // namespace ui
