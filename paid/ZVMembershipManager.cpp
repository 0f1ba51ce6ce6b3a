/*
 * Wraps ZVMembershipRequestOperator's calls so that every success or failure reaches the caller
 * through a fresh main-queue turn. For a purchase it also follows the owner and broadcasts the new
 * membership to every ZVMembershipManagerDelegate. The singleton holds no data between calls.
 */
#include "paid/ZVMembershipManager.h"

#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostChannelManager.h"
#include "paid/ZVMembershipModel.h"
#include "platform/foundation/DispatchQueue.h"

namespace {

// Each result on its own later turn of the main queue, even when it is
// delivered there already.
void later(std::function<void()> work) {
    foundation::DispatchQueue::main().async(std::move(work));
}

}  // namespace

ZVMembershipManager& ZVMembershipManager::shareInstance() {
    // Allocated once and never freed, so the returned reference stays valid until the program
    // exits.
    static ZVMembershipManager* instance = new ZVMembershipManager();
    return *instance;
}

void ZVMembershipManager::buyMembership(
    ZVParamValue uid, long long membershipType, std::optional<std::string> membershipCode,
    bool hasFollow,
    std::function<void(ZVMembershipRequestOperator::MembershipPtr, ZVNumberField)> success,
    ZVFailure failure) {
    ZVMembershipRequestOperator::buyMembership(
        uid, membershipType, std::move(membershipCode),
        [uid, hasFollow, success](ZVMembershipRequestOperator::MembershipPtr membership,
                                  ZVNumberField channelId) {
            // Not awaited: a failed follow leaves the membership as it is.
            if (!hasFollow) {
                // A null uid is passed on to followUser as an empty owner rather than as 0.
                std::optional<long long> owner;
                if (!uid.isNull()) owner = uid.integerValue();
                ZVPostChannelManager::sharedInstance().followUser(
                    owner, [] {}, [](const foundation::Error&) {});
            }
            // The caller's success runs before the broadcast, in the same turn, so a delegate
            // reacting to becomeMembershipForUid sees whatever the caller did with the result.
            later([uid, success, membership, channelId] {
                if (success) success(membership, channelId);
                const long long owner = uid.integerValue();
                zvbus::broadcast<ZVMembershipManagerDelegate>(
                    [owner](ZVMembershipManagerDelegate& d) { d.becomeMembershipForUid(owner); });
            });
        },
        [failure](const foundation::Error& error) {
            // Failures take the same deferred route, so no callback ever runs while buyMembership
            // itself is still on the stack.
            later([failure, error] {
                if (failure) failure(error);
            });
        });
}

void ZVMembershipManager::queryMyMembershipCards(std::optional<std::string> context, long long size,
                                                 ZVMembershipRequestOperator::CardsPage success,
                                                 ZVFailure failure) {
    ZVMembershipRequestOperator::queryMyMembershipCards(
        std::move(context), size,
        [success](ZVMembershipRequestOperator::Cards cards, std::optional<std::string> next,
                  bool hasMore) {
            later([success, cards = std::move(cards), next, hasMore] {
                if (success) success(cards, next, hasMore);
            });
        },
        [failure](const foundation::Error& error) {
            later([failure, error] {
                if (failure) failure(error);
            });
        });
}

void ZVMembershipManager::queryMyMembership(std::optional<std::string> context, long long size,
                                            ZVMembershipRequestOperator::MembersPage success,
                                            ZVMembershipRequestOperator::OptionalFailure failure) {
    // An empty ZVParamValue asks for the signed-in user's own member list, and the operator
    // substitutes that uid.
    ZVMembershipRequestOperator::queryMyMembershipWithUid(
        ZVParamValue(), std::move(context), size,
        [success](ZVMembershipRequestOperator::Members members, std::optional<std::string> next,
                  bool hasMore) {
            later([success, members = std::move(members), next, hasMore] {
                if (success) success(members, next, hasMore);
            });
        },
        [failure](const std::optional<foundation::Error>& error) {
            // The optional error is forwarded as it is, so the caller still sees the no-error case
            // that comes from a reply without "data".
            later([failure, error] {
                if (failure) failure(error);
            });
        });
}
