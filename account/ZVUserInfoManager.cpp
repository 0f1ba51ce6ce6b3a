/*
 * Keeps an in-memory cache of other users' UserInfo records keyed by uid and fetches missing
 * records from the server. A lookup answers the signed-in user from AccountManager first, then
 * tries the cache, then the network. A network result is compared with the cached copy, and when
 * the nickname or avatar URL differs, or is missing on either side, delegates are told through
 * zvbus before the fresh record replaces the cached one. Server replies reach success or failure
 * on the main queue, while a missing uid fails at once on the caller's thread. mutex_ guards the
 * cache map.
 */
#include "account/ZVUserInfoManager.h"

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "account/UserExtInfo.h"
#include "account/ZVSharedInstance.h"
#include "app/ZVExtensionCenter.h"
#include "net/ZVReplyEnvelope.h"
#include "people/AccountExtModel.h"
#include "people/UserInfoExt.h"
#include "platform/foundation/DispatchQueue.h"

namespace {

// The wrapper is never deleted, so it outlives every manager it hands out.
ZVSharedInstance<ZVUserInfoManager>& shared() {
    static auto* instance = new ZVSharedInstance<ZVUserInfoManager>();
    return *instance;
}

void onMain(std::function<void()> task) {
    foundation::DispatchQueue::main().async(std::move(task));
}

// True only when both values are present and equal, so two absent nicknames count as different and
// needUpdateUserInfo reports a change.
bool sameText(const ZVTextField& a, const ZVTextField& b) {
    return a && b && *a == *b;
}

}  // namespace

ZVUserInfoManager& ZVUserInfoManager::sharedInstance() {
    // The start step does nothing; the manager needs no setup after construction.
    return shared().get([] { return new ZVUserInfoManager(); }, [](ZVUserInfoManager&) {});
}

// The wrapper keeps dropped instances, so callbacks that captured the old manager still reach a
// live object.
void ZVUserInfoManager::resetSharedInstanceForTesting() {
    shared().reset();
}

// False when either uid is absent, so an unknown user never counts as the signed-in one.
bool ZVUserInfoManager::isMyInfo(ZVNumberField uid) const {
    auto mine = AccountManager::sharedAccountManager().credentials().uid;
    return uid && mine && *uid == *mine;
}

// The lock is held only for the lookup; null means not cached.
ZVUserInfoManager::UserPtr ZVUserInfoManager::cachedUserInfo(long long uid) const {
    std::lock_guard lock(mutex_);
    auto it = dicUserInfo_.find(uid);
    return it != dicUserInfo_.end() ? it->second : nullptr;
}

void ZVUserInfoManager::getMemCachedUserInfo(ZVNumberField uid,
                                             std::function<void(UserPtr)> success,
                                             Failure failure) {
    // This failure runs at once on the caller's thread, unlike the server failures, which are
    // moved to the main queue.
    if (!uid) {
        if (failure) failure(ZVReplyEnvelope::localError("uid is nil"));
        return;
    }
    // The signed-in user is always answered from the account manager, never from the cache;
    // setCacheUserInfo refuses that record too.
    if (isMyInfo(uid)) {
        if (success) success(AccountManager::sharedAccountManager().myInfo());
        return;
    }
    if (auto cached = cachedUserInfo(*uid)) {
        if (success) success(cached);
        return;
    }
    // The fetched record reaches the cache through queryUserInfoByUid's update step, and the
    // extended part is dropped here. The reply was already moved to the main queue, so success
    // runs one main-queue turn later still.
    queryUserInfoByUid(
        uid,
        [success](UserPtr info, std::shared_ptr<UserInfoExt>) {
            if (success) onMain([success, info] { success(info); });
        },
        [failure](const foundation::Error& error) {
            if (failure) onMain([failure, error] { failure(error); });
        });
}

void ZVUserInfoManager::queryUserInfoByUid(
    ZVNumberField uid, std::function<void(UserPtr, std::shared_ptr<UserInfoExt>)> success,
    Failure failure) {
    if (!uid) {
        if (failure) failure(ZVReplyEnvelope::localError("uid is nil"));
        return;
    }
    // The token is taken from the credentials at the moment of the call.
    AccountRequestOperator::userQueryInfoExt(
        *uid, AccountManager::sharedAccountManager().credentials().token,
        [this, success, failure](std::shared_ptr<AccountModel> account,
                                 std::shared_ptr<AccountExtModel> ext) {
            auto info = std::make_shared<UserInfo>(*account);
            auto infoExt = std::make_shared<UserInfoExt>(*ext);
            // A reply without a uid is reported as an unknown user, with a fixed message, and is
            // not cached.
            if (!info->uid) {
                if (failure)
                    onMain([failure] { failure(ZVReplyEnvelope::localError("找不到此用户")); });
                return;
            }
            // The cache update and any change broadcast run on the main queue before the caller's
            // success, so delegates hear of a change first.
            onMain([this, success, info, infoExt] {
                checkForUpdateUserInfo(info);
                if (success) success(info, infoExt);
            });
        },
        [failure](const foundation::Error& error) {
            if (failure) onMain([failure, error] { failure(error); });
        });
}

void ZVUserInfoManager::queryConnectUserExtInfoForUid(
    ZVNumberField uid, std::function<void(std::shared_ptr<UserExtInfo>)> success, Failure failure) {
    if (!uid) {
        if (failure) failure(ZVReplyEnvelope::localError("param is nil"));
        return;
    }
    auto me = AccountManager::sharedAccountManager().credentials();
    AccountRequestOperator::queryConnectUserExtInfoForUid(
        QueryConnectUserExtInfoParams(me.uid, *uid, me.token),
        [uid, success](std::shared_ptr<UserExtInfoModel> model) {
            // The reply does not carry the other user's uid, so the requested one is stored on the
            // model before it is converted.
            model->forUid = uid;
            auto info = std::make_shared<UserExtInfo>(*model);
            if (success) onMain([success, info] { success(info); });
        },
        [failure](const foundation::Error& error) {
            if (failure) onMain([failure, error] { failure(error); });
        });
}

void ZVUserInfoManager::setCacheUserInfo(const UserPtr& userInfo) {
    // Ignores null records, records without a uid and the signed-in user. try_emplace leaves an
    // existing entry in place, so this only fills gaps, while checkForUpdateUserInfo overwrites.
    if (!userInfo || !userInfo->uid || isMyInfo(userInfo->uid)) return;
    std::lock_guard lock(mutex_);
    dicUserInfo_.try_emplace(*userInfo->uid, userInfo);
}

void ZVUserInfoManager::checkForUpdateUserInfo(const UserPtr& userInfo) {
    if (!userInfo || !userInfo->uid) return;
    UserPtr old = cachedUserInfo(*userInfo->uid);
    if (old && !isMyInfo(userInfo->uid)) {
        // Drops the decoded avatar held by the record that is about to be replaced, whether or not
        // anything changed.
        old->cacheAvatarImage.reset();
        if (needUpdateUserInfo(old, userInfo))
            zvbus::broadcast<ZVUserInfoManagerDelegate>(
                [&](ZVUserInfoManagerDelegate& d) { d.onUserInfoUpdate(userInfo); });
    }
    std::lock_guard lock(mutex_);
    // The write happens for every record with a uid, the signed-in user's included; only the
    // change check above skips that user.
    dicUserInfo_[*userInfo->uid] = userInfo;
}

// False for missing records, missing uids or differing uids. Otherwise it is true when the
// nickname or the avatar URL differs; for example, a cached "A" and a fresh "B" give true.
bool ZVUserInfoManager::needUpdateUserInfo(const UserPtr& cached, const UserPtr& fresh) {
    if (!cached || !fresh || !cached->uid || !fresh->uid || *cached->uid != *fresh->uid)
        return false;
    return !sameText(cached->nickName, fresh->nickName) ||
           !sameText(cached->avatarUrl, fresh->avatarUrl);
}
