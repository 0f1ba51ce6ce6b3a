#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/ZVBaseViewController.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TextView.h"

namespace foundation {
class Timer;
}
namespace ui {
class BarButtonItem;
class Button;
class ImageView;
class Label;
}  // namespace ui

class ZVPublichPictureForMembershipViewController;

class ZVPublichPictureForMembershipDelegate {
  public:
    virtual ~ZVPublichPictureForMembershipDelegate() = default;
    // Called from a background queue.
    virtual void onPublichPicture(ZVPublichPictureForMembershipViewController& screen,
                                  const std::string& resourcePath, const std::string& content,
                                  gfx::Size resourceSize, bool forMembership) = 0;
};

// Composes a picture post from one picked picture: the picture, an optional
// text of at most 140 UTF-16 units, and a members-only switch that is built
// but never shown. "发布  " writes the picture as a JPEG of at most 200 KB
// into the image cache and hands it to the delegate on a background queue;
// the screen talks to no server. Used from the main thread.
class ZVPublichPictureForMembershipViewController : public ZVBaseViewController,
                                                    public ui::TextViewDelegate {
  public:
    static constexpr std::size_t kMaxLength = 140;
    static constexpr int kPictureKilobytes = 200;
    static constexpr double kTipSeconds = 1.5;
    static constexpr const char* kSaveFailedText = "图片保存失败";

    explicit ZVPublichPictureForMembershipViewController(gfx::ImagePtr image);
    ~ZVPublichPictureForMembershipViewController() override;

    const gfx::ImagePtr& image() const { return imageResource_; }
    std::shared_ptr<ZVPublichPictureForMembershipDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<ZVPublichPictureForMembershipDelegate> d) {
        delegate_ = std::move(d);
    }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void publishAction();
    void cancelAction();
    void clickForBackground();
    void clickForImage();
    void clickMembership();

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;

    // The written picture file, once one exists (any thread).
    std::optional<std::string> localPath() const;
    bool isForMembership() const { return isForMembership_; }
    const std::shared_ptr<ui::TextView>& textViewEdit() const { return textViewEdit_; }
    const std::shared_ptr<ui::Label>& labelPlaceholder() const { return labelPlaceholder_; }
    const std::shared_ptr<ui::ImageView>& thumbnail() const { return thumbnail_; }
    const std::shared_ptr<ui::Button>& membershipButton() const { return membershipButton_; }
    const std::shared_ptr<ui::View>& membershipSpace() const { return membershipSpace_; }
    const std::shared_ptr<ui::Label>& labelMembershipTip() const { return labelMembershipTip_; }
    const std::shared_ptr<ui::BarButtonItem>& publishItem() const { return publishItem_; }

  private:
    std::shared_ptr<ZVPublichPictureForMembershipViewController> self();
    void initViews();
    // The one JPEG of this screen, written on first use by whichever task
    // comes first; none when it cannot be written (a later call tries again).
    std::optional<std::string> makePictureFile();
    void startTimer();
    void updateTimerForTip();

    const gfx::ImagePtr imageResource_;
    std::weak_ptr<ZVPublichPictureForMembershipDelegate> delegate_;
    mutable std::mutex fileMutex_;
    std::optional<std::string> localPath_;
    bool isForMembership_ = false;
    std::shared_ptr<ui::BarButtonItem> publishItem_;
    std::shared_ptr<ui::TextView> textViewEdit_;
    std::shared_ptr<ui::Label> labelPlaceholder_;
    std::shared_ptr<ui::ImageView> thumbnail_;
    std::shared_ptr<ui::Button> membershipButton_;
    std::shared_ptr<ui::ImageView> iconMembershipCheck_;
    std::shared_ptr<ui::View> membershipSpace_;
    std::shared_ptr<ui::Label> labelMembershipTip_;
    std::shared_ptr<foundation::Timer> timerForTip_;
    bool startTimerForTip_ = false;
};
