#include "feed/screens/ZVChannelListViewController.h"

#include "feed/ZVChannelModel.h"
#include "feed/screens/ZVChannelViewController.h"
#include "platform/ui/NavigationController.h"

ZVChannelListViewController::ZVChannelListViewController() : ZVTabRootPlaceholder("频道", 1) {
    enterChannel_ = foundation::NotificationCenter::defaultCenter().addObserver(
        kZVNotificationEnterChannelInChannelListViewController, {},
        [this](const foundation::Notification& n) { enterChannel(n); });
}

void ZVChannelListViewController::enterChannel(const foundation::Notification& notification) {
    const auto& info = notification.userInfo;
    if (info.empty()) return;
    std::shared_ptr<ZVChannelViewController> page;
    if (auto model = info.object<ZVChannelModel>("channel_model"))
        page = ZVChannelViewController::initWithChannel(model);
    else if (info.contains("channel_id"))
        page = ZVChannelViewController::initWithChannelId(info.integerValue("channel_id"));
    auto nav = navigationController();
    if (page && nav) nav->pushViewController(page, true);
}
