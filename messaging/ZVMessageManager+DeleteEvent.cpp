/*
 * Deletes an event off the calling thread. Events the server never numbered are dropped locally;
 * others are deleted on the server first and dropped locally only once it agrees. Dropping marks
 * the event deleted under the mutex, which in-flight sends check, and removes its database row and
 * its dictionary entry. It then re-sorts the containers and calls success on the main queue.
 */
#include "account/AccountManager.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "story/StoryRequestOperator.h"
#include "story/StoryRequestParams.h"

void ZVMessageManager::deleteEvent(const EventPtr& event, Success success, Failure failure) {
    if (!event) return;
    foundation::DispatchQueue::global().async(
        [=, this] { deleteSyncEvent(event, success, failure); });
}

void ZVMessageManager::deleteSyncEvent(const EventPtr& event, Success success, Failure failure) {
    if (!event) return;
    // The dictionary key is the local id before the server numbers an event and the server id
    // after, so each caller of forget passes the key to erase.
    auto forget = [this, event, success](std::optional<EventKey> key) {
        if (auto db = database()) db->deleteEvent(event->getModel());
        {
            std::lock_guard lock(mutex_);
            event->deleted = true;
            if (eventDic_ && key) eventDic_->erase(*key);
        }
        sortContainerList(false);
        foundation::DispatchQueue::main().async([success] {
            if (success) success();
        });
    };
    const Number eventId = event->eventId;
    if (eventId.value_or(0) == 0) {
        // Never reached the server: only the device knows it.
        forget(event->localEventId ? std::optional<EventKey>(*event->localEventId) : std::nullopt);
        return;
    }
    deleteServerEvent(
        eventId, [forget, eventId] { forget(EventKey(*eventId)); },
        [failure](const foundation::Error& error) {
            foundation::DispatchQueue::main().async([failure, error] {
                if (failure) failure(error);
            });
        });
}

void ZVMessageManager::deleteServerEvent(Number eventId, Success success, Failure failure) {
    const auto me = AccountManager::sharedAccountManager().credentials();
    EventDeleteRequestParams params(me.uid, eventId, me.token);
    StoryRequestOperator::eventDelete(eventId, params, std::move(success), std::move(failure));
}
