/*
 * Builds the cache's extended user record from a decoded reply model. It copies the membership
 * fields and turns the post and membership objects, when present, into their models.
 */
#include "people/UserInfoExt.h"

#include <nlohmann/json.hpp>

#include "feed/ZVPostModel.h"
#include "paid/ZVMembershipModel.h"
#include "people/AccountExtModel.h"

UserInfoExt::UserInfoExt(const AccountExtModel& model)
    : recentlyMemberships(model.recentlyMemberships),
      membershipCardsCount(model.membershipCardsCount),
      membershipsCount(model.membershipsCount),
      relationship(model.relationship.value_or(0)) {
    if (model.lastPost) lastPost = ZVPostModel::initWithDictionary(*model.lastPost);
    if (model.membershipInfo)
        membershipInfo = ZVMembershipModel::initWithDictionary(*model.membershipInfo);
}
