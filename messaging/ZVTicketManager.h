#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "net/ZVRequestExecutor.h"
#include "net/ZVSignInScope.h"

class ZVTicket;

// The hello tickets the signed-in user can still spend, per other user,
// cached in memory between the messaging core's sign-in and sign-out.
// Main thread only; every success and failure is queued to the main queue,
// except "param is nil", which is reported at once.
class ZVTicketManager {
  public:
    using TicketPtr = std::shared_ptr<ZVTicket>;
    using TicketList = std::vector<TicketPtr>;
    using Failure = ZVFailure;

    static ZVTicketManager& sharedInstance();

    // A new, empty cache (each sign-in of the messaging core).
    void loginForTicket();
    // No cache at all (sign-out).
    void logoutForTicket();

    // Lists the unspent tickets for the other user; the list replaces the
    // cached one. A missing user id fails with "param is nil", code -1.
    void queryTicketsForUid(std::optional<long long> uid, std::function<void(TicketList)> success,
                            Failure failure);
    // Grabs a ticket from the hand-out; it is appended to the other user's
    // cached list.
    void getTicketForForUid(std::optional<long long> uid, std::optional<long long> activiryId,
                            std::function<void(TicketPtr)> success, Failure failure);
    // Removes that very ticket object from the user's cached list.
    void userTicketForUid(std::optional<long long> uid, const TicketPtr& ticket);

    // The cache: none between sign-ins.
    using TicketsForUid = std::map<long long, TicketList>;
    // The signed-in user's cache; none while signed out.
    std::optional<TicketsForUid> ticketsForUid() const {
        auto table = ticketsForUid_.current();
        return table ? std::optional<TicketsForUid>(*table) : std::nullopt;
    }

  private:
    ZVTicketManager() = default;

    // One cache per sign-in: a reply for an earlier sign-in fills nothing.
    ZVSignInScope<TicketsForUid> ticketsForUid_;
};
