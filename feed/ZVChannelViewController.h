#pragma once

#include <memory>
#include <optional>

#include "app/ZVBaseViewController.h"
#include "feed/ZVChannelModel.h"

// PLACEHOLDER: a user's channel page: its title and the channel it was made for; no posts,
// playback, comment board or slide menu.
class ZVChannelViewController : public ZVBaseViewController {
  public:
    static std::shared_ptr<ZVChannelViewController> initWithChannel(
        const std::shared_ptr<ZVChannelModel>& channel);
    static std::shared_ptr<ZVChannelViewController> initWithChannelId(long long channelId);

    std::optional<long long> channelId() const { return channelId_; }
    const std::shared_ptr<ZVChannelModel>& channel() const { return channel_; }

    ZVChannelViewController();

  private:
    std::shared_ptr<ZVChannelModel> channel_;
    std::optional<long long> channelId_;
};
