#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ZVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TextView.h"

namespace ui {
class BarButtonItem;
class GradientLayer;
class ImageView;
class Label;
}  // namespace ui

class ZVPublishPictureViewController;

class ZVPublishPictureViewControllerDelegate {
  public:
    virtual ~ZVPublishPictureViewControllerDelegate() = default;
    // Called once per send, on a background queue, with the written JPEG, the
    // caption without line breaks ("" for none) and the file's pixel size.
    virtual void onPublichPicture(ZVPublishPictureViewController& screen,
                                  const std::string& resourcePath, const std::string& content,
                                  gfx::Size resourceSize) = 0;
};

// One picked picture full screen on black with an optional caption of at
// most 80 UTF-16 units. "发送  " writes it as a JPEG of at most 200 KB into
// the image cache and hands the file to the delegate; the screen talks to no
// server. A picture that cannot be written is not handed over: the screen
// stays and says so. Presented, it closes by dismissal; pushed, "取消" pops
// it, and after a send it pops itself only when nobody is told (the caller
// closes it otherwise). Main thread, but for the delegate call.
class ZVPublishPictureViewController : public ZVBaseViewController, public ui::TextViewDelegate {
  public:
    static constexpr const char* kPlaceholder = "为图片说点什么...";
    static constexpr std::size_t kMaxLength = 80;
    static constexpr int kPictureKilobytes = 200;
    static constexpr const char* kSaveFailedText = "图片保存失败";

    ZVPublishPictureViewController();
    ~ZVPublishPictureViewController() override;

    // Shows the picture, now or once the view loads.
    void pickImage(gfx::ImagePtr image);
    const gfx::ImagePtr& imagePicked() const { return imagePicked_; }
    std::shared_ptr<ZVPublishPictureViewControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<ZVPublishPictureViewControllerDelegate> d) {
        delegate_ = std::move(d);
    }
    bool mustHasContent() const { return mustHasContent_; }
    void setMustHasContent(bool on) { mustHasContent_ = on; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void publishAction();
    void cancelAction();
    void selectPhotoAction();
    void resetViewBottomFrame();

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    bool textViewShouldChangeTextInRange(ui::TextView& textView, foundation::TextRange range,
                                         const std::string& text) override;
    void textViewDidChange(ui::TextView& textView) override;

    const std::shared_ptr<ui::ImageView>& imageViewPicked() const { return imageViewPicked_; }
    const std::shared_ptr<ui::TextView>& textViewDesc() const { return textViewDesc_; }
    const std::shared_ptr<ui::Label>& labelTextCount() const { return labelTextCount_; }
    const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
    const std::shared_ptr<ui::BarButtonItem>& publishItem() const { return publishItem_; }
    double keyboardHeight() const { return keyboardHeight_; }

  private:
    std::shared_ptr<ZVPublishPictureViewController> self();
    bool isPushed() const;
    void close(bool afterSend);
    void keyboardChange(const foundation::Notification& note, bool showing);

    std::weak_ptr<ZVPublishPictureViewControllerDelegate> delegate_;
    bool mustHasContent_ = false;
    gfx::ImagePtr imagePicked_;
    std::shared_ptr<ui::ImageView> imageViewPicked_;
    std::shared_ptr<ui::TextView> textViewDesc_;
    std::shared_ptr<ui::Label> labelTextCount_;
    std::shared_ptr<ui::View> viewBottom_;
    std::shared_ptr<ui::GradientLayer> layerBottomGradient_;
    std::shared_ptr<ui::BarButtonItem> publishItem_;
    double keyboardHeight_ = 0;
    std::shared_ptr<ui::View> navBarHairlineImageView_;
    std::optional<gfx::Color> preBarColor_;
    foundation::NotificationCenter::Token keyboardShowToken_, keyboardHideToken_;
};
