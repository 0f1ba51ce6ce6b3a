#pragma once

#include "feed/ZVTabRootPlaceholder.h"

// Posted by the tab shell to open a channel: {"channel_id": number, "channel_model": channel}.
inline constexpr const char* kZVNotificationEnterChannelInChannelListViewController =
    "kZVNotificationEnterChannelInChannelListViewController";

// PLACEHOLDER: the followed channels' list: its title, an empty list that scrolls to its top for
// tab 1, and the enter-channel notification that pushes the channel page; no channels.
class ZVChannelListViewController : public ZVTabRootPlaceholder {
  public:
    ZVChannelListViewController();

  private:
    void enterChannel(const foundation::Notification& notification);

    foundation::NotificationCenter::Token enterChannel_;
};
