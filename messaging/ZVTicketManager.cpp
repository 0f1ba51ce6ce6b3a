/*
 * Keeps the per-user cache of hello tickets behind a sign-in scope: each request captures the
 * scope's ticket when it starts, and its reply writes the cache only if that sign-in is still
 * current. Replies that began signed in but find no current table fail with "未登录"; replies begun
 * while signed out still reach success, with nothing cached. Server errors are passed on, queued
 * like successes.
 */
#include "messaging/ZVTicketManager.h"

#include "account/AccountManager.h"
#include "messaging/ZVMessageRequestOperator.h"
#include "messaging/ZVTicket.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/DispatchQueue.h"

namespace {

// Callbacks always arrive a run-loop turn later on the main queue.
template <class... A>
void later(const std::function<void(A...)>& callback, A... values) {
    if (!callback) return;
    // The callback and the values are captured by value, so they outlive the caller until the
    // queued block runs.
    foundation::DispatchQueue::main().async([callback, values...] { callback(values...); });
}

void laterFailure(const ZVFailure& failure, const foundation::Error& error) {
    later<const foundation::Error&>(failure, error);
}

}  // namespace

ZVTicketManager& ZVTicketManager::sharedInstance() {
    // Created on the first call; every later call returns the same object.
    static ZVTicketManager* instance = new ZVTicketManager();
    return *instance;
}

void ZVTicketManager::loginForTicket() {
    ticketsForUid_.begin("", std::make_shared<TicketsForUid>());
}

void ZVTicketManager::logoutForTicket() {
    ticketsForUid_.end();
}

void ZVTicketManager::queryTicketsForUid(std::optional<long long> uid,
                                         std::function<void(TicketList)> success, Failure failure) {
    if (!uid) {
        // Called directly rather than through later, so this failure arrives before the call
        // returns.
        if (failure) failure(ZVReplyEnvelope::localError("param is nil"));
        return;
    }
    const auto me = AccountManager::sharedAccountManager().credentials();
    ZVMessageRequestOperator::queryTicketForUid(
        QueryTicketRequestParams(me.uid, *uid, me.token),
        [this, uid = *uid, success, failure,
         signIn = ticketsForUid_.ticket()](ZVMessageRequestOperator::List<ZVTicketModel> models) {
            auto table = ticketsForUid_.ifCurrent(signIn);
            // Finding no current table for the captured sign-in, after a start while signed in, is
            // reported as not signed in.
            if (!table && signIn.startedSignedIn())
                return laterFailure(failure, ZVReplyEnvelope::localError("未登录"));
            TicketList tickets;
            for (const auto& model : models) tickets.push_back(ZVTicket::initWithModel(*model));
            // The fresh list replaces the cached one whole, including tickets appended by
            // getTicketForForUid.
            if (table) (*table)[uid] = tickets;
            later(success, tickets);
        },
        [failure](const foundation::Error& error) { laterFailure(failure, error); });
}

void ZVTicketManager::getTicketForForUid(std::optional<long long> uid,
                                         std::optional<long long> activiryId,
                                         std::function<void(TicketPtr)> success, Failure failure) {
    const auto me = AccountManager::sharedAccountManager().credentials();
    ZVMessageRequestOperator::getTicket(
        GetTicketRequestParams(me.uid, activiryId, me.token),
        [this, uid, success, failure,
         signIn = ticketsForUid_.ticket()](std::shared_ptr<ZVTicketModel> model) {
            auto table = ticketsForUid_.ifCurrent(signIn);
            if (!table && signIn.startedSignedIn())
                return laterFailure(failure, ZVReplyEnvelope::localError("未登录"));
            auto ticket = ZVTicket::initWithModel(*model);
            // Without a uid the ticket still reaches success but is not cached.
            if (table && uid) (*table)[*uid].push_back(ticket);
            later(success, ticket);
        },
        [failure](const foundation::Error& error) { laterFailure(failure, error); });
}

void ZVTicketManager::userTicketForUid(std::optional<long long> uid, const TicketPtr& ticket) {
    auto table = ticketsForUid_.current();
    if (!uid || !ticket || !table) return;
    auto it = table->find(*uid);
    if (it == table->end()) return;
    auto& list = it->second;
    // Matches by pointer, so only that object goes; an equal-looking copy stays.
    std::erase(list, ticket);
}
