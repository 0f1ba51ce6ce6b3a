/*
 * Creates channel pages from either a full channel model or a bare channel id; the page keeps what
 * it was given.
 */
#include "feed/ZVChannelViewController.h"

ZVChannelViewController::ZVChannelViewController() {
    setTitle("频道");
}

std::shared_ptr<ZVChannelViewController> ZVChannelViewController::initWithChannel(
    const std::shared_ptr<ZVChannelModel>& channel) {
    auto page = std::make_shared<ZVChannelViewController>();
    page->channel_ = channel;
    // A null channel leaves the id empty.
    if (channel) page->channelId_ = channel->channelId;
    return page;
}

std::shared_ptr<ZVChannelViewController> ZVChannelViewController::initWithChannelId(
    long long channelId) {
    auto page = std::make_shared<ZVChannelViewController>();
    page->channelId_ = channelId;
    return page;
}
