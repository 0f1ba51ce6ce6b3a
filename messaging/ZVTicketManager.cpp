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
    foundation::DispatchQueue::main().async([callback, values...] { callback(values...); });
}

void laterFailure(const ZVFailure& failure, const foundation::Error& error) {
    later<const foundation::Error&>(failure, error);
}

}  // namespace

ZVTicketManager& ZVTicketManager::sharedInstance() {
    static ZVTicketManager* instance = new ZVTicketManager();
    return *instance;
}

void ZVTicketManager::loginForTicket() {
    ticketsForUid_.emplace();
}

void ZVTicketManager::logoutForTicket() {
    ticketsForUid_.reset();
}

void ZVTicketManager::queryTicketsForUid(std::optional<long long> uid,
                                         std::function<void(TicketList)> success, Failure failure) {
    if (!uid) {
        if (failure) failure(ZVReplyEnvelope::localError("param is nil"));
        return;
    }
    const auto me = AccountManager::sharedAccountManager().credentials();
    ZVMessageRequestOperator::queryTicketForUid(
        QueryTicketRequestParams(me.uid, *uid, me.token),
        [this, uid = *uid, success](ZVMessageRequestOperator::List<ZVTicketModel> models) {
            TicketList tickets;
            for (const auto& model : models) tickets.push_back(ZVTicket::initWithModel(*model));
            if (ticketsForUid_) (*ticketsForUid_)[uid] = tickets;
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
        [this, uid, success](std::shared_ptr<ZVTicketModel> model) {
            auto ticket = ZVTicket::initWithModel(*model);
            if (ticketsForUid_ && uid) (*ticketsForUid_)[*uid].push_back(ticket);
            later(success, ticket);
        },
        [failure](const foundation::Error& error) { laterFailure(failure, error); });
}

void ZVTicketManager::userTicketForUid(std::optional<long long> uid, const TicketPtr& ticket) {
    if (!uid || !ticket || !ticketsForUid_) return;
    auto it = ticketsForUid_->find(*uid);
    if (it == ticketsForUid_->end()) return;
    auto& list = it->second;
    std::erase(list, ticket);
}
