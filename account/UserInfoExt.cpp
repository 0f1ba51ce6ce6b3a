/*
 * Turns the extended account reply into UserInfoExt. The three JSON count and list values are
 * shared as they are. The last post and the membership are parsed into their models only when
 * present. The relationship becomes a number and stays 0 when absent.
 */
#include "account/UserInfoExt.h"

#include <nlohmann/json.hpp>

#include "account/AccountExtModel.h"
#include "paid/ZVMembership.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/Value.h"

UserInfoExt::UserInfoExt(const AccountExtModel& model)
    : membershipsCount(model.membershipsCount),
      membershipCardsCount(model.membershipCardsCount),
      recentlyMemberships(model.recentlyMemberships) {
    if (model.lastPost) lastPost = ZVPostModel::initWithDictionary(*model.lastPost);
    if (model.membershipInfo)
        membershipInfo = ZVMembership::initWithDictionary(*model.membershipInfo);
    if (model.relationship) relationship = foundation::Value(*model.relationship).longLongValue();
}
