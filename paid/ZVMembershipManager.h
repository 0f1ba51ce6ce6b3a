#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ZVExtension.h"
#include "paid/ZVMembershipRequestOperator.h"

// Told, on the main queue, that the signed-in user has become a member of
// the owner with this uid.
class ZVMembershipManagerDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVMembershipManagerDelegate";
    virtual void becomeMembershipForUid(long long uid) = 0;
};

// Buying memberships and paging the signed-in user's membership lists. Keeps
// no data; every result reaches the caller on a later turn of the main queue.
class ZVMembershipManager {
  public:
    static ZVMembershipManager& shareInstance();

    // Paying and redeeming a code are the same call. After a success the owner
    // is followed (unless hasFollow), the caller hears first and then every
    // ZVMembershipManagerDelegate.
    void buyMembership(
        ZVParamValue uid, long long membershipType, std::optional<std::string> membershipCode,
        bool hasFollow,
        std::function<void(ZVMembershipRequestOperator::MembershipPtr, ZVNumberField)> success,
        ZVFailure failure);
    void queryMyMembershipCards(std::optional<std::string> context, long long size,
                                ZVMembershipRequestOperator::CardsPage success, ZVFailure failure);
    void queryMyMembership(std::optional<std::string> context, long long size,
                           ZVMembershipRequestOperator::MembersPage success,
                           ZVMembershipRequestOperator::OptionalFailure failure);

  private:
    ZVMembershipManager() = default;
};
