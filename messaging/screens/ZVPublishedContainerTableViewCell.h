#pragma once

#include <memory>
#include <string>

#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageManager.h"
#include "platform/kits/imagecache/ImageLoadTarget.h"
#include "platform/ui/TableViewCell.h"

class QJLabel;
class ZVMessageContainerEvent;

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

// One published event of the user's list: its picture or kind icon, title,
// publication time, and while it is sent a spinner, after a failed send a
// retry button. It follows the messaging core's send-status and event
// broadcasts from its first container until it is destroyed. Main thread.
class ZVPublishedContainerTableViewCell : public ui::TableViewCell,
                                          public ZVMessageDelegate,
                                          public ZVMessageManagerDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "ContainerCell";
    static constexpr double kHeight = 80;

    explicit ZVPublishedContainerTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    ~ZVPublishedContainerTableViewCell() override;

    // None is ignored.
    void setContainer(const std::shared_ptr<ZVMessageContainerEvent>& container);
    const std::shared_ptr<ZVMessageContainerEvent>& container() const { return container_; }
    // 0 sent, 1 sending (spinner), 2 failed (retry button); other values are
    // only stored.
    void setMessageSendStatus(unsigned long status);
    unsigned long messageSendStatus() const { return messageSendStatus_; }
    // Asks the core to send the event again; the outcome comes as broadcasts.
    void republishAction();

    void onMessageSendStatus(const std::shared_ptr<ZVMessage>& message,
                             unsigned long status) override;
    void onUpdateEvent(const std::shared_ptr<ZVMessageContainerEvent>& event) override;

    void layoutSubviews() override;
    void prepareForReuse() override;

    const std::shared_ptr<ui::ImageView>& userAvatar() const { return userAvatar_; }
    const std::shared_ptr<QJLabel>& title() const { return title_; }
    const std::shared_ptr<ui::Label>& labelTime() const { return labelTime_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView() const {
        return activityIndicatorView_;
    }
    const std::shared_ptr<ui::Button>& buttonSendFail() const { return buttonSendFail_; }

  private:
    void updateViewByContainerEvent(const std::shared_ptr<ZVMessageContainerEvent>& container);
    gfx::Rect statusFrame() const;
    void ensureObserving();

    std::shared_ptr<ZVMessageContainerEvent> container_;
    std::shared_ptr<ui::ImageView> userAvatar_;
    std::shared_ptr<QJLabel> title_;
    std::shared_ptr<ui::Label> labelTime_;
    std::shared_ptr<ui::View> bottomLine_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<ui::Button> buttonSendFail_;
    unsigned long messageSendStatus_ = 0;
    kits::ImageLoadTarget pictureLoad_;
    bool observing_ = false;
};
