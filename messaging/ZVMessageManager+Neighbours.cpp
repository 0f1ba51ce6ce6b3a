#include <nlohmann/json.hpp>

#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageManager.h"

void ZVMessageManager::forwardChannelUpdate(const nlohmann::json&) {}

void ZVMessageManager::downloadVoiceMessage(const MessagePtr& message, Success, Failure failure) {
    if (message) message->resourceDownloadStatus = 0;
    if (failure) failure(foundation::Error("下载失败", -1));
}

void ZVMessageManager::sendRespondEventMessage(const MessagePtr&, std::function<void(Number, Text)>,
                                               Failure failure) {
    if (failure) failure(foundation::Error("发送失败", -1));
}
