#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/ZVParams.h"
#include "net/ZVRequestExecutor.h"

using ZVNumberField = std::optional<long long>;

class ZVMembershipModel;
class ZVMembershipUserModel;

// Memberships on the API server: buying (or redeeming a code), a user's
// member list and the signed-in user's cards. Calls return at once; replies
// reach the callbacks (either may be empty) on the main queue.
class ZVMembershipRequestOperator {
  public:
    using MembershipPtr = std::shared_ptr<ZVMembershipModel>;
    using Cards = std::vector<MembershipPtr>;
    using Members = std::vector<std::shared_ptr<ZVMembershipUserModel>>;
    using CardsPage = std::function<void(Cards, std::optional<std::string> context, bool hasMore)>;
    using MembersPage =
        std::function<void(Members, std::optional<std::string> context, bool hasMore)>;
    // The member list may fail with no error: a success without "data".
    using OptionalFailure = std::function<void(const std::optional<foundation::Error>&)>;

    // success(membership, owner's default channel id). Without an owner uid
    // the failure comes at once on the worker queue. The code, when not
    // empty, redeems instead of paying; the server decides.
    static void buyMembership(ZVParamValue uid, long long membershipType,
                              std::optional<std::string> membershipCode,
                              std::function<void(MembershipPtr, ZVNumberField)> success,
                              ZVFailure failure);
    // The members of uid (none: the signed-in user). Never signs out.
    static void queryMyMembershipWithUid(ZVParamValue uid, std::optional<std::string> context,
                                         long long size, MembersPage success,
                                         OptionalFailure failure);
    // The signed-in user's membership cards. Never signs out.
    static void queryMyMembershipCards(std::optional<std::string> context, long long size,
                                       CardsPage success, ZVFailure failure);
};
