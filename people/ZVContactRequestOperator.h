#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <vector>

#include "account/AccountModel.h"
#include "net/ZVParams.h"
#include "net/ZVRequestExecutor.h"

class UserRecommendListServerModel;

// The server's lists of people and follow states. The requests carry only
// their own form fields, unsigned; only the follow-state query signs the user
// out on -1003 and -1004. Callbacks run on the main queue; a caller that
// gives both always hears exactly one of them.
class ZVContactRequestOperator {
  public:
    using Failure = ZVFailure;
    using ListSuccess = std::function<void(std::shared_ptr<UserRecommendListServerModel>)>;

    // context: the previous page's cursor; none or empty for the first page.
    // type: 1 popularity, 2 newcomers, 3 recommended users.
    static void getBillboardListByType(long long type, long long size, ZVTextField context,
                                       ListSuccess success, Failure failure);
    // uid: the signed-in user's.
    static void getRecommendUserListByUid(ZVParamValue uid, long long size, ZVTextField context,
                                          ListSuccess success, Failure failure);
    static void queryUser(std::string query, ZVParamValue currUid, long long size,
                          ZVTextField context, ListSuccess success, Failure failure);
    // uid: the user whose list is asked for.
    static void getUserFollowerListByUid(ZVParamValue uid, long long size, ZVTextField context,
                                         ListSuccess success, Failure failure);
    static void getUserFollowListByUid(ZVParamValue uid, long long size, ZVTextField context,
                                       ListSuccess success, Failure failure);
    static void getRecommendUserForNewGuide(
        std::function<void(std::vector<std::shared_ptr<AccountModel>>)> success, Failure failure);
    // Whether the signed-in user follows each of the users: success gets the
    // reply's "data" as received (null when absent), which callers read as
    // an array of booleans in the order of the uids.
    static void queryFollowStatus(const std::vector<long long>& otherUids,
                                  std::function<void(const nlohmann::json&)> success,
                                  Failure failure);
};
