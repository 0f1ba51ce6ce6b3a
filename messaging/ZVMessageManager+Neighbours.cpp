#include <nlohmann/json.hpp>

#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageManager.h"

void ZVMessageManager::forwardChannelUpdate(const nlohmann::json&) {}

void ZVMessageManager::sendRespondEventMessage(const MessagePtr&, std::function<void(Number, Text)>,
                                               Failure failure) {
    if (failure) failure(foundation::Error("发送失败", -1));
}
