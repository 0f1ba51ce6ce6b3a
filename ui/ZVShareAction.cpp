/*
 * Carries out one share action. Copy link puts the URL on the pasteboard and shows a short toast.
 * Weibo opens the share kit's interactive compose. Every other type logs "share" and posts through
 * the share kit, and "Call_share" is logged once the post answers.
 */
#include "ui/ZVShareAction.h"

#include <iostream>

#include "platform/foundation/Pasteboard.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "ui/NSString+Helpers.h"

std::string ZVShareSourceName(const std::string& fromString) {
    if (!isNull(std::optional<std::string>(fromString))) return fromString;
    std::cerr << "share数据上报来源字段为空，请补充" << std::endl;
    return "unknown";
}

void ZVShareAction::perform(ZVShareCompletion completion) const {
    if (shareType == ZVShareTypeCopyLink) {
        foundation::Pasteboard::general().setString(shareUrl);
        if (host) {
            auto hud = ui::ProgressHUD::showHUDAddedTo(host->view(), true);
            hud->setMode(ui::ProgressHUD::Mode::Text);
            hud->setLabelText("已复制到剪切板");
            hud->hide(true, 1);
        }
        return;
    }
    // Copy link has returned above, so it never logs "share"; Weibo does log it before returning.
    kits::Analytics::shared().event("share", {{"from", from}});
    auto& kit = kits::ShareService::shared();
    std::string platform;
    switch (shareType) {
        case ZVShareTypeWechatTimeline:
            platform = "wxtimeline";
            break;
        case ZVShareTypeWechatSession:
            platform = "wxsession";
            break;
        case ZVShareTypeQQ:
            platform = "qq";
            break;
        case ZVShareTypeQzone:
            platform = "qzone";
            break;
        case ZVShareTypeInstagram:
            // Without the instagram flag, type 7 leaves the platform empty and posts to an empty
            // platform list.
            if (instagram) {
                kit.setMessage("instagram", {{}, {}, title});
                platform = "instagram";
            }
            break;
        case ZVShareTypeWeibo:
            kit.presentInteractive("sina", content + "：" + shareUrl, image,
                                   std::dynamic_pointer_cast<kits::ShareFinishedDelegate>(host));
            return;
        default:
            break;
    }
    // Instagram already got its own message with only the title; the other platforms get the URL
    // and the title.
    if (!platform.empty() && platform != "instagram")
        kit.setMessage(platform, {shareUrl, title, {}});
    std::vector<std::string> platforms;
    // Types 8 to 12 and unknown types reach here with no platform and still post with an empty
    // list.
    if (!platform.empty()) platforms.push_back(platform);
    kit.post(std::move(platforms), content, image, [completion](const kits::ShareResponse& r) {
        if (completion) completion(r);
        kits::Analytics::shared().event("Call_share");
    });
}
