/*
 * Hands channel messages, as raw JSON, straight on to the post channel manager.
 */
#include <nlohmann/json.hpp>

#include "feed/ZVPostChannelManager.h"
#include "messaging/ZVMessageManager.h"

void ZVMessageManager::forwardChannelUpdate(const nlohmann::json& msg) {
    ZVPostChannelManager::sharedInstance().onReceiveChannelMessage(msg);
}
