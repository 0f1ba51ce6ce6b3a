#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ScrollView.h"

namespace ui {
class ImageView;
}

inline constexpr const char* kZVImageDetailHiddenImageNotification =
    "ZVImageDetailHiddenImageNotification";

// One page of the image browser: a picture fitted to the screen that zooms
// by pinching or double-tapping. A single tap closes the browser; a long
// press offers to save the picture to the album.
//
// A network address (http or https) loads through the image cache under the
// thumbnail; any other text is a bundle image name or a file inside the
// app's home, never a path elsewhere.
class VIPhotoView : public ui::ScrollView,
                    public ui::ScrollViewDelegate,
                    public ui::ActionSheetDelegate {
  public:
    static std::shared_ptr<VIPhotoView> initWithFrame(const gfx::Rect& frame,
                                                      const std::optional<std::string>& imageUrl);
    explicit VIPhotoView(const gfx::Rect& frame);
    ~VIPhotoView() override;

    void updateImage(gfx::ImagePtr image);
    void updateImageUrl(const std::optional<std::string>& imageUrl, gfx::ImagePtr imageThumb);
    void prepareForReuse();
    void resetViewFrame();
    void setMaxMinZoomScale();
    void centerContent();

    // A local address the photo view may show: a bundle image or a file in the home.
    static gfx::ImagePtr localImage(const std::string& address);

    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    bool rotating() const { return rotating_; }
    gfx::Size minSize() const { return minSize_; }

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;
    void scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View* view, double scale) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void layoutSubviews() override;

  private:
    void setup(const std::optional<std::string>& imageUrl);
    void doubleTap(ui::GestureRecognizer& recognizer);
    void longPress(ui::GestureRecognizer& recognizer);

    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<ui::ImageView> imageView_;
    bool rotating_ = false;
    gfx::Size minSize_;
    foundation::NotificationCenter::Token orientationToken_;
    std::shared_ptr<ui::ActionSheet> sheet_;
};
