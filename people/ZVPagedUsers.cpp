/*
 * Builds the people list keyed by uid, with no key when the record or its user info is missing.
 */
#include "people/ZVPagedUsers.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "people/UserRecommendServerModel.h"

ZVPagedUsers makePagedUsers() {
    return ZVPagedUsers([](const std::shared_ptr<UserRecommendServerModel>& user) {
        return user && user->userInfoSimple ? user->userInfoSimple->uid : std::nullopt;
    });
}
