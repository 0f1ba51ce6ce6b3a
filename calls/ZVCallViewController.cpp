#include "calls/ZVCallViewController.h"

#include <filesystem>

#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageKinds.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

ZVCallViewController::ZVCallViewController(std::shared_ptr<ZVMessage> message, bool isCallIn,
                                           std::weak_ptr<ZVCallViewControllerDelegate> delegate)
    : message_(std::move(message)), isCallIn_(isCallIn), delegate_(std::move(delegate)) {
    setTitle(isCallIn_ ? "来电" : "去电");
}

void ZVCallViewController::showVoiceCall(
    const std::shared_ptr<ZVMessage>& message, bool isCallIn,
    const std::shared_ptr<ZVCallViewControllerDelegate>& delegate, bool needPreCall) {
    if (!message) return;
    const bool voice = dynamic_cast<ZVEventVoiceMessage*>(message.get()) ||
                       message->resourceType.value_or(0) == ZVMessageResourceVoice;
    std::error_code ec;
    if (voice && (!message->resourcePath || !std::filesystem::exists(*message->resourcePath, ec))) {
        if (auto window = ui::Application::shared().keyWindow()) {
            auto hud = ui::ProgressHUD::showHUDAddedTo(window, true);
            hud->setMode(ui::ProgressHUD::Mode::Text);
            hud->setLabelText("出错：电话文件不存在!");
            hud->hide(true, 1.0);
        }
        return;
    }
    foundation::UserInfo info{
        {"message", message}, {"isCallIn", isCallIn}, {"needPreCall", needPreCall}};
    if (delegate) info.set("delegate", delegate);
    foundation::NotificationCenter::defaultCenter().post("OpenCall", {}, std::move(info));
}
