/*
 * Removes conversations and messages. A conversation leaves the in-memory dictionary under the
 * mutex and then the database; a message leaves only the database, through the stranger or the
 * ordinary call depending on its flag.
 */
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageManager.h"

void ZVMessageManager::deleteConversation(Number conversationId) {
    if (!conversationId) return;
    {
        std::lock_guard lock(mutex_);
        if (conversationDic_) conversationDic_->erase(*conversationId);
    }
    if (auto db = database()) db->deleteConversation(conversationId);
}

void ZVMessageManager::deleteMessage(const MessagePtr& message) {
    if (!message) return;
    auto db = database();
    if (!db) return;
    if (message->isStrangerMessage)
        db->deleteStrangerMessage(message->messageId);
    else
        db->deleteMessage(message->messageId);
}
