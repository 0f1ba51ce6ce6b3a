#include "messaging/ZVMessageContainerEvent.h"

#include "app/ZVExtensionCenter.h"
#include "app/ZVUUID.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageContainerModel.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/DispatchQueue.h"

std::shared_ptr<ZVMessageContainerEvent> ZVMessageContainerEvent::initWithModel(
    const ZVMessageContainerEventModel& model) {
    auto e = std::make_shared<ZVMessageContainerEvent>();
    e->eventId = model.eventId.value_or(0);
    e->messageCountNew_ = model.messageCountNew.value_or(0);
    e->likeCountNew = model.likeCountNew.value_or(0);
    e->replysCount = model.replysCount.value_or(0);
    e->likeCount = model.likeCount.value_or(0);
    e->lastUpdateTime = model.lastUpdateTime;
    e->localEventId = model.localId;

    auto& manager = ZVMessageManager::sharedInstance();
    if (!manager.isLoginedForMsg()) return e;
    auto found = [&](std::shared_ptr<ZVMessage> message) {
        e->eventMessage = message;
        e->createTime = message ? message->createTime : std::nullopt;
    };
    if (!model.eventMessageId || model.eventMessageId->empty()) {
        // Never reached the server: a message still sending when the app
        // stopped is shown as failed.
        if (!model.localMessageId || model.localMessageId->empty()) return e;
        manager.getMessageByLocalId(model.localMessageId, found);
        if (e->eventMessage && e->eventMessage->sendStatus() == 1)
            e->eventMessage->setSendStatus(2);
    } else {
        manager.getMessageById(model.eventMessageId, found);
    }
    return e;
}

std::shared_ptr<ZVMessageContainerEvent> ZVMessageContainerEvent::initWithEventMessage(
    std::shared_ptr<ZVMessage> eventMessage, std::shared_ptr<Story> story) {
    auto e = std::make_shared<ZVMessageContainerEvent>();
    e->eventId = 0;
    if (eventMessage) {
        e->lastUpdateTime = eventMessage->createTime;
        e->createTime = eventMessage->createTime;
    }
    e->eventMessage = std::move(eventMessage);
    e->story = std::move(story);
    e->localEventId = ZVUUID::CreateUUID();
    return e;
}

std::shared_ptr<ZVMessageContainerEventModel> ZVMessageContainerEvent::getModel() const {
    auto m = std::make_shared<ZVMessageContainerEventModel>();
    m->eventId = eventId;
    m->messageCountNew = messageCountNew_;
    m->likeCountNew = likeCountNew;
    m->replysCount = replysCount;
    m->likeCount = likeCount;
    m->lastUpdateTime = lastUpdateTime;
    m->localId = localEventId;
    if (eventMessage) {
        m->eventMessageId = eventMessage->messageId;
        m->localMessageId = eventMessage->localMessageId;
    }
    return m;
}

void ZVMessageContainerEvent::getMessage(std::optional<long long> lastCreateTime, long long count,
                                         ZVMessagePageCallback finish) {
    ZVMessageManager::sharedInstance().getMessageByEventId(eventId, lastCreateTime, count,
                                                           std::move(finish));
}

void ZVMessageContainerEvent::setMessageCountNew(long long count) {
    const bool changed = count != messageCountNew_;
    messageCountNew_ = count;
    if (!changed) return;
    foundation::DispatchQueue::main().async([] {
        zvbus::broadcast<ZVMessageContainerEventDelegate>(
            [](ZVMessageContainerEventDelegate& o) { o.onEventMessageCountNewUpdate(); });
    });
}

void ZVMessageContainerEvent::clearMessageCountNew() {
    const bool hadNew = messageCountNew_ > 0 || likeCountNew > 0;
    setMessageCountNew(0);
    likeCountNew = 0;
    if (!hadNew) return;
    // Only a shared container can be stored and announced.
    auto self = weak_from_this().lock();
    if (!self) return;
    auto& manager = ZVMessageManager::sharedInstance();
    manager.saveContainerEvent(self, false, false);
    manager.forContainerEventUpdate(self);
}
