#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/kits/share/ShareService.h"

namespace ui {
class ViewController;
}

// Share types: 1 WeChat moments, 2 WeChat friends, 3 QQ friends, 4 QZone,
// 5 Weibo, 6 copy link, 7 Instagram, 8 report, 9 save to album, 10 delete,
// 11 add to and 12 remove from the featured list.
enum ZVShareType : long {
    ZVShareTypeWechatTimeline = 1,
    ZVShareTypeWechatSession = 2,
    ZVShareTypeQQ = 3,
    ZVShareTypeQzone = 4,
    ZVShareTypeWeibo = 5,
    ZVShareTypeCopyLink = 6,
    ZVShareTypeInstagram = 7,
    ZVShareTypeReport = 8,
    ZVShareTypeSaveToAlbum = 9,
    ZVShareTypeDelete = 10,
    ZVShareTypeAddChoice = 11,
    ZVShareTypeRemoveChoice = 12,
};

using ZVShareCompletion = std::function<void(const kits::ShareResponse& response)>;

// The share action both share panels use: copy link to the pasteboard, the
// Weibo compose flow, or a post to one platform of the share kit, with the
// "share" and "Call_share" analytics events.
struct ZVShareAction {
    // The presenting screen; told how the Weibo flow ended when it is a
    // kits::ShareFinishedDelegate.
    std::shared_ptr<ui::ViewController> host;
    // Source reported with "share"; already resolved by the caller.
    std::string from;
    std::string shareUrl;
    std::string title;
    std::string content;
    gfx::ImagePtr image;
    long shareType = 0;
    // Whether type 7 posts to Instagram (the channel panel) or nowhere.
    bool instagram = false;

    void perform(ZVShareCompletion completion) const;
};

// An empty source name becomes "unknown", with a console line.
std::string ZVShareSourceName(const std::string& fromString);
