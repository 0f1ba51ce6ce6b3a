#include "account/AccountManager.h"
#include "messaging/ZVEventRecords.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/ZVMessageRequestOperator.h"
#include "platform/foundation/DispatchQueue.h"

namespace {

// Hands a failure to the caller on the main queue.
ZVMessageManager::Failure onMain(ZVMessageManager::Failure failure) {
    return [failure](const foundation::Error& error) {
        foundation::DispatchQueue::main().async([failure, error] {
            if (failure) failure(error);
        });
    };
}

}  // namespace

void ZVMessageManager::commitLikeCountForEventMessage(const MessagePtr& message,
                                                      std::int64_t likeCount, Success success,
                                                      Failure failure) {
    auto fail = [&](const char* text) {
        if (failure) failure(foundation::Error(text, -1));
    };
    if (!message) return fail("参数为空");
    if (!isEventMessage(message)) return fail("非群发消息不能点赞");
    if (!message->relatiedId) return fail("事件Id为空");
    ZVMessageRequestOperator::likeEvent(
        message->relatiedId, likeCount,
        [success] {
            foundation::DispatchQueue::main().async([success] {
                if (success) success();
            });
        },
        onMain(failure));
}

void ZVMessageManager::getEventCountInfoByEventId(
    Number eventId,
    std::function<void(std::shared_ptr<ZVEventCountInfoModel>,
                       std::shared_ptr<ZVEventCountInfoModel>)>
        success,
    Failure failure) {
    if (!eventId) {
        if (failure) failure(foundation::Error("参数错误", -1));
        return;
    }
    ZVMessageRequestOperator::getEventCountInfoByEventId(
        eventId,
        [this, eventId, success](std::shared_ptr<ZVEventCountInfoModel> now) {
            auto db = database();
            std::shared_ptr<ZVEventCountInfoModel> before;
            if (db)
                db->queryEventExtInfo(eventId, [&](auto stored) { before = std::move(stored); });
            foundation::DispatchQueue::main().async([success, now, before] {
                if (success) success(now, before);
            });
            if (!db) return;
            if (before)
                db->updateEventExtInfo(eventId, now);
            else
                db->addEventExtInfo(eventId, now);
        },
        onMain(failure));
}

void ZVMessageManager::queryHistoryEvent(Number minEventId,
                                         std::function<void(std::vector<EventPtr>, bool)> finish) {
    const auto me = AccountManager::sharedAccountManager().credentials();
    QueryHistroyEventParams params(me.uid, me.token, minEventId);
    ZVMessageRequestOperator::queryHistroyEvent(
        params,
        [this, finish, signIn = signInTicket()](std::vector<ModelPtr> models, bool hasMore) {
            // The events of a user who has signed out since go to that user's
            // store only, never into the tables of whoever is signed in now.
            if (!isCurrentSignIn(signIn)) {
                if (auto store = storeOf(signIn)) {
                    for (const auto& model : models) {
                        auto message = messageModelToObject(*model);
                        if (!message || !isEventMessage(message) || !message->relatiedId) continue;
                        auto event =
                            ZVMessageContainerEvent::initWithEventMessage(message, nullptr);
                        event->eventId = message->relatiedId;
                        store->fileHistoryEvent(message->getModel(), event->getModel());
                    }
                }
                foundation::DispatchQueue::main().async([finish] {
                    if (finish) finish({}, true);
                });
                return;
            }
            std::vector<EventPtr> result;
            auto db = database();
            for (const auto& model : models) {
                auto message = messageModelToObject(*model);
                if (!message || !isEventMessage(message)) continue;
                auto event = ZVMessageContainerEvent::initWithEventMessage(message, nullptr);
                event->eventId = message->relatiedId;
                if (!event->eventId) continue;
                // Taken before the event is shared: others change it under the lock.
                auto row = event->getModel();
                {
                    std::lock_guard lock(mutex_);
                    if (eventDic_) (*eventDic_)[EventKey(*event->eventId)] = event;
                }
                if (db) db->fileHistoryEvent(message->getModel(), row);
                result.push_back(event);
            }
            foundation::DispatchQueue::main().async([finish, result, hasMore] {
                if (finish) finish(result, hasMore);
            });
        },
        [finish](const foundation::Error&) {
            foundation::DispatchQueue::main().async([finish] {
                if (finish) finish({}, true);
            });
        });
}
