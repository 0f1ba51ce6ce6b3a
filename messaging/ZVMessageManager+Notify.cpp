/*
 * Keeps the unread-notice count in the app configuration and loads system notices from the server
 * and from the local store. Clearing the count also tells observers through the main queue. A
 * server query files the notices it gets into the store of the user who asked, then hands them to
 * success on the main queue, and a failure also arrives on the main queue. A load from a timestamp
 * reads the current database and answers on the main queue, but gives no answer at all when no
 * database is open.
 */
#include "account/AccountManager.h"
#include "app/ZVConfig.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVMessageRequestOperator.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "platform/foundation/DispatchQueue.h"

using NotifyList = std::vector<std::shared_ptr<ZVSystemNotifyModel>>;

std::int64_t ZVMessageManager::getNotifyShowCount() const {
    return ZVConfig::sharedConfig().noReadNotifyCount();
}

void ZVMessageManager::clearNotifyShowCount() {
    ZVConfig::sharedConfig().setNoReadNotifyCount(0);
    // Observers are told the count is 0 at once, without reading the configuration back.
    tellObservers([](ZVMessageManagerDelegate& o) { o.onNotifyShowCount(0); });
}

void ZVMessageManager::queryNewNotify(std::function<void(NotifyList)> success, Failure failure) {
    const auto me = AccountManager::sharedAccountManager().credentials();
    QuerySystemNotifyParams params(me.uid, me.token);
    ZVMessageRequestOperator::querySystemNotify(
        params,
        [this, success, signIn = signInTicket()](NotifyList list) {
            // A user's notices go to that user's store, whoever is signed in now.
            if (auto db = storeOf(signIn); db && !list.empty()) db->addNotifyForList(list);
            // success receives the list even when it is empty or no store could be found for it.
            foundation::DispatchQueue::main().async([success, list] {
                if (success) success(list);
            });
        },
        [failure](const foundation::Error& error) {
            foundation::DispatchQueue::main().async([failure, error] {
                if (failure) failure(error);
            });
        });
}

void ZVMessageManager::loadNotifyFromTimestamp(Number timestamp, long long count,
                                               std::function<void(NotifyList)> finish) {
    auto db = database();
    // finish is never called when no database is open.
    if (!db) return;
    NotifyList list;
    db->loadNotifyFromTimestamp(timestamp, count,
                                [&](NotifyList found) { list = std::move(found); });
    foundation::DispatchQueue::main().async([finish, list] {
        if (finish) finish(list);
    });
}
