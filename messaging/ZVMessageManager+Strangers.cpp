/*
 * Keeps the signed-in user's in-memory list of stranger messages and a delayed query for a
 * recommended call. Loading sets the list to empty, then fills it from the database on the global
 * queue, and drops the rows if the sign-in has changed by then. After each change the list is
 * sorted on a copy taken under the lock, newest first, and the copy goes to observers. Only one
 * delayed query can be pending at a time. The query runs only while the app is active, keeps at
 * most one result, files it in the requesting user's store, and lists it only if that user is
 * still signed in. mutex_ guards the list, the pending flag and the scheduled item.
 */
#include <algorithm>
#include <climits>

#include "account/AccountManager.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/ZVMessageRequestOperator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"

void ZVMessageManager::loadStrangerMessageList() {
    auto db = database();
    if (!db) return;
    const auto ticket = signInTicket();
    {
        std::lock_guard lock(mutex_);
        // The list becomes present but empty, so the getter returns an empty list rather than none
        // even when the database has no rows.
        strangerMessageList_.emplace();
    }
    std::vector<ModelPtr> models;
    db->queryAllStrangerMessage([&](std::vector<ModelPtr> found) { models = std::move(found); });
    // With no stored rows, no sort runs and observers are not told.
    if (models.empty()) return;
    foundation::DispatchQueue::global().async([this, models, ticket] {
        MessageList messages;
        for (const auto& model : models)
            if (auto m = messageModelToObject(*model)) messages.push_back(m);
        {
            std::lock_guard lock(mutex_);
            // The rows are dropped when another sign-in has started or logout has reset the list.
            if (!isCurrentSignIn(ticket) || !strangerMessageList_) return;
            strangerMessageList_->insert(strangerMessageList_->end(), messages.begin(),
                                         messages.end());
        }
        sortStrangerMessageList();
    });
}

void ZVMessageManager::sortStrangerMessageList() {
    MessageList sorted;
    {
        std::lock_guard lock(mutex_);
        if (strangerMessageList_) sorted = *strangerMessageList_;
    }
    // Sorts newest first, and a message with no time counts as LLONG_MIN so it goes last. For
    // example, times 5, none and 9 become 9, 5, none.
    std::stable_sort(sorted.begin(), sorted.end(), [](const MessagePtr& a, const MessagePtr& b) {
        return a->createTime.value_or(LLONG_MIN) > b->createTime.value_or(LLONG_MIN);
    });
    // Observers receive the sorted copy on the main queue, while the stored list keeps its own
    // order.
    tellObservers([sorted](ZVMessageManagerDelegate& o) { o.onStrangerMessageListUpdate(sorted); });
}

void ZVMessageManager::delayQueryNewStrangerMessage(std::int64_t seconds) {
    {
        std::lock_guard lock(mutex_);
        // A request made while one is pending is ignored even if its delay differs. For example,
        // asking for 15 s while a 3 s query is pending keeps the 3 s one.
        if (isDelayQueryingNewStrangerMessage_) return;
        isDelayQueryingNewStrangerMessage_ = true;
    }
    auto item =
        foundation::dispatchAfter(static_cast<double>(seconds), foundation::DispatchQueue::main(),
                                  [this, ticket = signInTicket()] {
                                      bool sameUser;
                                      {
                                          std::lock_guard lock(mutex_);
                                          isDelayQueryingNewStrangerMessage_ = false;
                                          // The flag is cleared before the check, so a later call
                                          // can schedule again even when this run is skipped.
                                          sameUser = isCurrentSignIn(ticket) && isLoginedForMsg_;
                                      }
                                      // A query scheduled for a user who has signed
                                      // out since asks nothing for the next one.
                                      if (sameUser) queryNewStrangerMessage();
                                  });
    // The item is kept so that logout can cancel it.
    std::lock_guard lock(mutex_);
    strangerQuery_ = item;
}

void ZVMessageManager::queryNewStrangerMessage() {
    // While the app is inactive the query is skipped, and nothing is scheduled again here.
    if (ui::Application::shared().applicationState() != ui::ApplicationState::Active) return;
    constexpr std::size_t kCount = 1;
    const auto me = AccountManager::sharedAccountManager().credentials();
    QueryRandomRecommendCallParams params(me.uid, static_cast<long long>(kCount), me.token);
    // The failure callback is null, so a failed query has no effect.
    ZVMessageRequestOperator::queryRandomRecommendCall(
        params,
        [this, signIn = signInTicket()](std::vector<ModelPtr> models) {
            // The server may answer more than was asked for: what was asked is
            // all that is kept.
            if (models.size() > kCount) models.resize(kCount);
            foundation::DispatchQueue::global().async([this, signIn, models] {
                // A call recommended to a user who has signed out since is
                // kept in that user's store; it never rings for, nor lists
                // under, the next.
                auto store = storeOf(signIn);
                // Without a store, every returned model is treated as added.
                auto added = store ? store->addNewStrangerMessages(models) : models;
                if (added.empty() || !isCurrentSignIn(signIn)) return;
                foundation::DispatchQueue::main().async([this, signIn, added] {
                    // The sign-in is checked again on the main queue, because it can change while
                    // the task moves between queues.
                    if (!isCurrentSignIn(signIn)) return;
                    for (const auto& model : added)
                        if (auto message = messageModelToObject(*model))
                            submitStrangerMessage(message);
                    sortStrangerMessageList();
                });
            });
        },
        nullptr);
}

void ZVMessageManager::submitStrangerMessage(const MessagePtr& message) {
    // Voice and video messages are also passed to the call handling before they are listed.
    if (isVoiceMessage(message) || isVideoMessage(message)) receiveCallMessage(message);
    std::lock_guard lock(mutex_);
    // The message is appended unsorted, and it is left out when the list has been reset.
    if (strangerMessageList_) strangerMessageList_->push_back(message);
}

void ZVMessageManager::updateStrangerMessage(const MessagePtr& message) {
    auto db = database();
    if (db && message) db->updateStrangerMessage(message->getModel());
}

std::optional<ZVMessageManager::MessageList> ZVMessageManager::strangerMessageList() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, which is none before loading or after logout.
    return strangerMessageList_;
}

bool ZVMessageManager::isDelayQueryingNewStrangerMessage() const {
    std::lock_guard lock(mutex_);
    return isDelayQueryingNewStrangerMessage_;
}
