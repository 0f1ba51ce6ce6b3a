#pragma once

#include <memory>
#include <string>

#include "platform/kits/imagecache/ImageLoadTarget.h"
#include "platform/ui/TableViewCell.h"

class ZVAvatarView;
class ZVSystemNotifyModel;
class ZVSystemNotifyTableViewCell;

namespace ui {
class ImageView;
class Label;
class View;
}  // namespace ui

// The notification list, which acts on a row's taps.
class ZVSystemNotifyCellDelegate {
  public:
    virtual ~ZVSystemNotifyCellDelegate() = default;
    // The avatar or the nickname.
    virtual void onAvatarClick(ZVSystemNotifyTableViewCell& cell,
                               const std::shared_ptr<ZVSystemNotifyModel>& notify) = 0;
    // The right-hand area.
    virtual void onCheckClick(ZVSystemNotifyTableViewCell& cell,
                              const std::shared_ptr<ZVSystemNotifyModel>& notify) = 0;
};

// One notification: the sender's avatar (or the system icon), the nickname
// in blue with an optional membership badge, the text running on after
// them, the time, and on the right by the notification's type a thumbnail of
// the related resource, a follow button or a check arrow. Main thread; the
// follow-status answer keeps the row alive until it has run.
class ZVSystemNotifyTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "MY_CELL";
    static constexpr double kHeight = 75;

    explicit ZVSystemNotifyTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
        std::string reuseIdentifier = kReuseIdentifier);
    ~ZVSystemNotifyTableViewCell() override;

    // Stores the notification and fills the row.
    void setSystemNotify(std::shared_ptr<ZVSystemNotifyModel> notify);
    const std::shared_ptr<ZVSystemNotifyModel>& systemNotify() const { return systemNotify_; }
    std::shared_ptr<ZVSystemNotifyCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVSystemNotifyCellDelegate> d) { delegate_ = std::move(d); }
    bool isFollow() const { return isFollow_; }

    void onAvatarTap();
    void onCheckTap();

    const std::shared_ptr<ZVAvatarView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::ImageView>& imageViewMembershipIcon() const {
        return imageViewMembershipIcon_;
    }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    const std::shared_ptr<ui::Label>& labelTime() const { return labelTime_; }
    const std::shared_ptr<ui::View>& checkSpace() const { return checkSpace_; }
    // Made when the type shows something on the right; none before.
    const std::shared_ptr<ui::ImageView>& resourceImage() const { return resourceImage_; }
    const std::shared_ptr<ui::ImageView>& imageViewVideoIcon() const { return imageViewVideoIcon_; }
    const std::shared_ptr<ui::View>& rightContentSpace() const { return rightContentSpace_; }
    const std::shared_ptr<ui::Label>& labelRightContent() const { return labelRightContent_; }
    // The named image on the right ("" for a loaded picture or nothing).
    const std::string& resourceImageName() const { return resourceImageName_; }

  private:
    void initViews();
    void updateViews();
    void updateRightSide();
    void showThumbnail();
    void showNamedImageOnRight(const std::string& name);
    void queryFollowStatus();

    std::shared_ptr<ZVSystemNotifyModel> systemNotify_;
    std::weak_ptr<ZVSystemNotifyCellDelegate> delegate_;
    bool isFollow_ = false;
    std::string resourceImageName_;
    std::shared_ptr<ZVAvatarView> avatarView_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::ImageView> imageViewMembershipIcon_;
    std::shared_ptr<ui::Label> labelContent_;
    std::shared_ptr<ui::Label> labelTime_;
    std::shared_ptr<ui::View> checkSpace_;
    std::shared_ptr<ui::ImageView> resourceImage_;
    std::shared_ptr<ui::ImageView> imageViewVideoIcon_;
    std::shared_ptr<ui::View> rightContentSpace_;
    std::shared_ptr<ui::Label> labelRightContent_;
    std::shared_ptr<ui::View> bottomLine_;
    std::unique_ptr<kits::ImageLoadTarget> thumbnailLoad_;
};
