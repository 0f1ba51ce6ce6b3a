#pragma once

#include <memory>
#include <string>

#include "messaging/ZVMessage.h"
#include "messaging/screens/ZVChatSwipeRow.h"
#include "platform/kits/imagecache/ImageLoadTarget.h"

class ZVChatStrangerTableViewCell;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The messages screen, which deletes stranger messages.
class ZVChatStrangerCellDelegate {
  public:
    virtual ~ZVChatStrangerCellDelegate() = default;
    virtual void onDeleteStrangerCell(ZVChatStrangerTableViewCell& cell,
                                      const std::shared_ptr<ZVMessage>& message) = 0;
};

// One stranger's call message: the caller's avatar, the call state, the
// recording's length and an icon saying whether a tap replays the call or
// opens the caller's profile. A left swipe opens a delete button. The row
// hears message call states on the bus from creation (create) to
// destruction and redraws only for the message it shows. Main thread.
class ZVChatStrangerTableViewCell : public ZVChatSwipeRow, public ZVMessageDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "StrangerCell";
    static constexpr double kHeight = 60;
    static constexpr double kShift = 50;

    // A row already registered on the bus.
    static std::shared_ptr<ZVChatStrangerTableViewCell> create(
        std::string reuseIdentifier = kReuseIdentifier);
    explicit ZVChatStrangerTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    ~ZVChatStrangerTableViewCell() override;

    std::shared_ptr<ZVChatStrangerCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVChatStrangerCellDelegate> d) { delegate_ = std::move(d); }

    // None too: the row then shows an unanswered call of no length.
    void setMessage(std::shared_ptr<ZVMessage> message);
    const std::shared_ptr<ZVMessage>& message() const { return message_; }
    void updateViews();
    void updateCallStatus();

    void onDelete() override;

    void onMessageResourceCallStatus(const std::shared_ptr<ZVMessage>& message,
                                     unsigned long status) override;
    void prepareForReuse() override;

    const std::shared_ptr<ui::ImageView>& userAvatar() const { return userAvatar_; }
    const std::shared_ptr<ui::Label>& callText() const { return callText_; }
    const std::shared_ptr<ui::Label>& timeText() const { return timeText_; }
    const std::shared_ptr<ui::ImageView>& imageRightIcon() const { return imageRightIcon_; }
    // The name of the icon shown on the right.
    const std::string& rightIconName() const { return rightIconName_; }

  protected:
    double shift() const override { return kShift; }

  private:
    void initViews();

    std::weak_ptr<ZVChatStrangerCellDelegate> delegate_;
    std::shared_ptr<ZVMessage> message_;
    bool registered_ = false;
    std::string rightIconName_;
    std::shared_ptr<ui::ImageView> userAvatar_;
    std::shared_ptr<ui::Label> callText_;
    std::shared_ptr<ui::Label> timeText_;
    std::shared_ptr<ui::ImageView> imageRightIcon_;
    kits::ImageLoadTarget avatarLoad_;
};
