/*
 * Wraps event-related server requests: liking an event message, fetching an event's count info
 * alongside the copy stored by the last fetch, and paging through event history. Server answers
 * reach callers on the main queue. History pages are first stored on a global queue, in the store
 * of the user who asked. They enter the event dictionary only while that user is still signed in.
 */
#include <set>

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
    // Wraps failure so it runs on the main queue; a null failure is still wrapped and checked
    // there.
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
    // Argument errors reach failure at once on the calling thread with code -1; only server
    // answers hop to the main queue.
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
            // before holds the count info stored by the previous fetch and is read right after
            // queryEventExtInfo returns, so the store's callback is relied on to run before then.
            auto db = database();
            std::shared_ptr<ZVEventCountInfoModel> before;
            if (db)
                db->queryEventExtInfo(eventId, [&](auto stored) { before = std::move(stored); });
            foundation::DispatchQueue::main().async([success, now, before] {
                if (success) success(now, before);
            });
            // The new values replace the stored copy after the caller has been handed both: the
            // first fetch adds a row because before is null, and later fetches update it.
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
    // Uses the credentials signed in now; the sign-in ticket captured in the reply lambda decides
    // later where the page is filed.
    QueryHistroyEventParams params(me.uid, me.token, minEventId);
    ZVMessageRequestOperator::queryHistroyEvent(
        params,
        [this, finish, signIn = signInTicket()](std::vector<ModelPtr> models, bool hasMore) {
            // A page can hold thousands of events: storing them must not hold
            // up the screens.
            foundation::DispatchQueue::global().async(
                [this, finish, signIn, models = std::move(models), hasMore] {
                    fileHistoryPage(signIn, models, hasMore, finish);
                });
        },
        [finish](const foundation::Error&) {
            // A failed request reports an empty page with hasMore true.
            foundation::DispatchQueue::main().async([finish] {
                if (finish) finish({}, true);
            });
        });
}

void ZVMessageManager::fileHistoryPage(
    const SignInTicket& signIn, const std::vector<ModelPtr>& models, bool hasMore,
    const std::function<void(std::vector<EventPtr>, bool)>& finish) {
    std::vector<EventPtr> events;
    std::vector<ZVMessageDatabase::HistoryEvent> rows;
    std::set<long long> listed;
    // Only event messages with a related id become events, and the related id doubles as the event
    // id. For models with related ids 7, 7 and 9, two events and two rows are made.
    for (const auto& model : models) {
        auto message = model ? messageModelToObject(*model) : nullptr;
        if (!message || !isEventMessage(message) || !message->relatiedId) continue;
        // The server may list an event twice; the store and the list hold it once.
        if (!listed.insert(*message->relatiedId).second) continue;
        auto event = ZVMessageContainerEvent::initWithEventMessage(message, nullptr);
        event->eventId = message->relatiedId;
        rows.emplace_back(message->getModel(), event->getModel());
        events.push_back(std::move(event));
    }
    // The store of the user who asked, even when that user has signed out
    // since: never the tables of whoever is signed in now.
    if (auto store = storeOf(signIn); store && !rows.empty()) store->fileHistoryEvents(rows);
    {
        std::lock_guard lock(mutex_);
        // The dictionary serves the signed-in user's screens, so a page asked for by a user who
        // has since signed out is stored but not listed.
        if (isCurrentSignIn(signIn) && eventDic_)
            for (const auto& event : events) (*eventDic_)[EventKey(*event->eventId)] = event;
    }
    foundation::DispatchQueue::main().async([this, finish, signIn, events, hasMore] {
        if (!finish) return;
        // Checked again on the main queue, so a sign-out between filing and delivery yields an
        // empty page.
        if (isCurrentSignIn(signIn))
            finish(events, hasMore);
        else
            finish({}, true);
    });
}
