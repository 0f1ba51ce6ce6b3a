/*
 * Takes a channel update as JSON and ignores it, since the body is empty.
 */
#include <nlohmann/json.hpp>

#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageManager.h"

void ZVMessageManager::forwardChannelUpdate(const nlohmann::json&) {}
