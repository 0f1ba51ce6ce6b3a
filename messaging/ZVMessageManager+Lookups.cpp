#include <algorithm>

#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageContainerModel.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/DispatchQueue.h"

namespace {

using ModelPtr = ZVMessageDatabase::ModelPtr;
using ModelList = std::vector<ModelPtr>;

// Hands a page to its caller on a background queue.
void deliverPage(ModelList models, bool fewer, std::optional<long long> oldest,
                 ZVMessagePageCallback finish) {
    foundation::DispatchQueue::global().async(
        [models = std::move(models), fewer, oldest, finish = std::move(finish)] {
            ZVMessageDisplayList list;
            for (const auto& model : models)
                if (auto message = ZVMessageForModel(*model)) list.emplace_back(std::move(message));
            if (finish) finish(std::move(list), fewer, oldest);
        });
}

void tellObservers(std::function<void(ZVMessageManagerDelegate&)> call) {
    foundation::DispatchQueue::main().async(
        [call = std::move(call)] { zvbus::broadcast<ZVMessageManagerDelegate>(call); });
}

}  // namespace

ZVMessageManager::MessagePtr ZVMessageManager::messageModelToObject(
    const ZVMessageModel& model) const {
    return ZVMessageForModel(model);
}

void ZVMessageManager::getMessageById(const Text& messageId,
                                      const std::function<void(MessagePtr)>& finish) {
    auto db = database();
    if (!db) return;
    db->getMessageById(messageId, [&](ModelPtr model) {
        if (finish) finish(model ? messageModelToObject(*model) : nullptr);
    });
}

void ZVMessageManager::getMessageByLocalId(const Text& localMessageId,
                                           const std::function<void(MessagePtr)>& finish) {
    auto db = database();
    if (!db) return;
    db->getMessageByLocalId(localMessageId, [&](ModelPtr model) {
        if (finish) finish(model ? messageModelToObject(*model) : nullptr);
    });
}

void ZVMessageManager::getMessageByConversationId(Number conversationId,
                                                  Number lastMessageCreateTime, long long count,
                                                  ZVMessagePageCallback finish) {
    auto db = database();
    if (!db) return;
    ModelList models;
    db->queryMessageByConversationId(conversationId, count, lastMessageCreateTime,
                                     [&](ModelList found) { models = std::move(found); });
    std::stable_sort(models.begin(), models.end(), [](const ModelPtr& a, const ModelPtr& b) {
        return a->createTime.value_or(0) < b->createTime.value_or(0);
    });
    const bool fewer = static_cast<long long>(models.size()) < count;
    const auto oldest = models.empty() ? lastMessageCreateTime : models.front()->createTime;
    deliverPage(std::move(models), fewer, oldest, std::move(finish));
}

void ZVMessageManager::getMessageByEventId(Number eventId, Number lastMessageCreateTime,
                                           long long count, ZVMessagePageCallback finish) {
    auto db = database();
    if (!db) return;
    ModelList models;
    db->queryMessageByEventId(eventId, count, lastMessageCreateTime,
                              [&](ModelList found) { models = std::move(found); });
    const bool fewer = static_cast<long long>(models.size()) < count;
    const auto oldest = models.empty() ? lastMessageCreateTime : models.back()->createTime;
    deliverPage(std::move(models), fewer, oldest, std::move(finish));
}

void ZVMessageManager::updateMessage(const MessagePtr& message) {
    auto db = database();
    if (db && message) db->updateMessage(message->getModel());
}

void ZVMessageManager::setMessageVoiceProcessStatus(long long status, const MessagePtr& message) {
    if (status != 3 || !message) return;
    message->setResourceCallStatus(3);
    updateMessage(message);
}

void ZVMessageManager::updateMessage(const Text& messageId, bool forRespond) {
    auto db = database();
    if (db && messageId && !messageId->empty()) db->updateMessageForRespond(messageId, forRespond);
}

ZVMessageManager::ConversationPtr ZVMessageManager::getConversationByConversationId(
    Number conversationId) const {
    std::lock_guard lock(mutex_);
    if (!conversationId || !conversationDic_) return nullptr;
    auto it = conversationDic_->find(*conversationId);
    return it == conversationDic_->end() ? nullptr : it->second;
}

void ZVMessageManager::saveContainerConversation(const ConversationPtr& conversation) {
    if (!conversation || !conversation->conversationId) return;
    bool isNew = false;
    {
        std::lock_guard lock(mutex_);
        if (conversationDic_)
            isNew =
                conversationDic_->try_emplace(*conversation->conversationId, conversation).second;
        else
            isNew = true;
    }
    if (auto db = database()) {
        if (isNew)
            db->addConversation(conversation->getModel());
        else
            db->updateConversation(conversation->getModel());
    }
    forContainerConversationUpdate(conversation);
}

void ZVMessageManager::saveContainerEvent(const EventPtr& event, bool isNew, bool updateByLocalId) {
    auto db = database();
    if (!db || !event) return;
    if (isNew)
        db->addEvent(event->getModel());
    else if (updateByLocalId)
        db->updateEventByLocalId(event->localEventId, event->getModel());
    else
        db->updateEventByEventId(event->eventId, event->getModel());
}

void ZVMessageManager::forContainerConversationUpdate(const ConversationPtr& conversation) {
    tellObservers(
        [conversation](ZVMessageManagerDelegate& o) { o.onUpdateConversation(conversation); });
}

void ZVMessageManager::forContainerEventUpdate(const EventPtr& event) {
    tellObservers([event](ZVMessageManagerDelegate& o) { o.onUpdateEvent(event); });
}
