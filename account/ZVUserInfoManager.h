#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "account/UserInfo.h"
#include "app/ZVExtension.h"
#include "net/ZVRequestExecutor.h"

class UserExtInfo;
class UserInfoExt;

// Observers of other users' records on the observer bus.
class ZVUserInfoManagerDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVUserInfoManagerDelegate";
    // A fresh record of a known user differs in nickname or avatar.
    virtual void onUserInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) = 0;
};

// Other users' records by uid, kept in memory, fetched on demand. The store
// is reached from the main queue and from the messaging core's work queue,
// so every access to it is serialised. Callers receive the stored objects
// themselves.
class ZVUserInfoManager {
  public:
    using Failure = ZVFailure;
    using UserPtr = std::shared_ptr<UserInfo>;

    static ZVUserInfoManager& sharedInstance();
    // Tests: forgets the instance and its store.
    static void resetSharedInstanceForTesting();

    // My own id answers with the signed-in record, a stored id with its
    // record, both at once; otherwise the server is asked. No id: "uid is nil".
    void getMemCachedUserInfo(ZVNumberField uid, std::function<void(UserPtr)> success,
                              Failure failure);
    // Always asks the server; the fresh record is stored (see
    // checkForUpdateUserInfo) before success.
    void queryUserInfoByUid(ZVNumberField uid,
                            std::function<void(UserPtr, std::shared_ptr<UserInfoExt>)> success,
                            Failure failure);
    // The signed-in user's relation to another user; nothing is stored.
    void queryConnectUserExtInfoForUid(ZVNumberField uid,
                                       std::function<void(std::shared_ptr<UserExtInfo>)> success,
                                       Failure failure);
    // Stores a record only when no entry exists for its uid (and it is not mine).
    void setCacheUserInfo(const UserPtr& userInfo);
    // Stores a fresh record; for a known user other than me whose nickname or
    // avatar changed, tells the observers.
    void checkForUpdateUserInfo(const UserPtr& userInfo);
    static bool needUpdateUserInfo(const UserPtr& cached, const UserPtr& fresh);
    bool isMyInfo(ZVNumberField uid) const;

    // The stored record for uid, if any.
    UserPtr cachedUserInfo(long long uid) const;

  private:
    ZVUserInfoManager() = default;

    mutable std::mutex mutex_;
    std::map<long long, UserPtr> dicUserInfo_;
};
