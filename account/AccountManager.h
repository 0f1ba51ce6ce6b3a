#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "account/UserInfo.h"
#include "app/ZVExtension.h"
#include "net/ZVParams.h"
#include "net/ZVRequestExecutor.h"
#include "net/ZVSignInScope.h"

class ZVMembership;

// Observers of the signed-in account on the observer bus; every method is
// optional and called on the main queue.
class AccountManagerDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "AccountManagerDelegate";

    // At every sign-in completion, after the archive is written and before
    // the message user id is handed on.
    virtual void onLogin(const std::shared_ptr<UserInfo>& userInfo) {}
    // After a local sign-out, once the per-user state is closed.
    virtual void onLogout() {}
    // After a sign-in or refresh whose record has userStatus 0.
    virtual void needAddUserInfo() {}
    // After a successful profile change.
    virtual void userInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) {}
};

// The signed-in account: whether a user is signed in, the current user's
// record and its archive "MyUserInfo.data", the sign-in flows and sign-out.
// Its state lives on the main queue; the uid and token are also handed to
// request preparation on other threads through credentials(). Every callback
// runs on the main queue.
class AccountManager {
  public:
    using Failure = ZVFailure;
    using UserCallback = std::function<void(std::shared_ptr<UserInfo>)>;

    // Made on the first call: restores the archived sign-in (load).
    static AccountManager& sharedAccountManager();
    // Tests: forgets the instance, so the next call makes a new one from the
    // archive of the current home.
    static void resetSharedAccountManagerForTesting();

    // The password is the Base64 cipher text of SecurityUtil.
    void loginWithMobile(ZVParamValue mobile, ZVParamValue password, UserCallback success,
                         Failure failure);
    void registerWithMobile(
        ZVParamValue mobile, ZVParamValue password, ZVParamValue code, ZVParamValue inviteCode,
        std::function<void(std::shared_ptr<UserInfo>, std::shared_ptr<ZVMembership>)> success,
        Failure failure);
    void registerWithMobile(
        ZVParamValue mobile, ZVParamValue password, ZVParamValue code,
        std::function<void(std::shared_ptr<UserInfo>, std::shared_ptr<ZVMembership>)> success,
        Failure failure);
    void resetPasswordWithMobile(ZVParamValue mobile, ZVParamValue password, ZVParamValue code,
                                 std::function<void()> success, Failure failure);
    // Refreshes the record with the stored uid and token, whatever their age.
    void getUserInfoByToken(UserCallback success, Failure failure);
    // Signs out locally at once (done() runs before this returns) and tells
    // the server without waiting, once the user's gathered likes have gone
    // out as that user and been answered; failure is never called.
    void logout(std::function<void()> done, Failure failure);
    // Server statuses -1003 and -1004 end the sign-in; answers whether it did.
    bool checkIsErrorCodeForAccountInvalid(long code);

    // Profile operations. Arguments left empty stay unchanged. Signed out,
    // the change fails at once with "未登录".
    void changeUserInfo(std::optional<std::string> nickName, std::optional<long long> sex,
                        std::optional<std::string> province, std::optional<std::string> city,
                        std::optional<std::string> avatarData, std::optional<std::string> sign,
                        std::optional<long long> birthday, std::function<void()> success,
                        Failure failure);
    // The identity photo at a local path; "文件不存在" (-2) at once when missing.
    void authentication(const std::string& path, std::function<void()> success, Failure failure);
    // success receives the uploaded voice's URL.
    void saveHelloVoice(const std::string& path, long long durationMilliSeconds,
                        std::function<void(std::string)> success, Failure failure);
    void deleteHelloVoice(std::function<void()> success, Failure failure);

    bool isLogined() const;
    std::shared_ptr<UserInfo> myInfo() const;
    // Changes the in-memory record only (an identity check the server took
    // is waiting: 1); nothing when there is no record.
    void setMyAuthenticationAuditStatus(long long status);
    // The uid while signed in (none if the record has none), 0 otherwise.
    ZVNumberField currentUserid() const;
    // The uid and token of myInfo as one consistent pair, for any thread.
    struct Credentials {
        ZVNumberField uid;
        ZVTextField token;
    };
    Credentials credentials() const;
    // The pair only while both are present: after a sign-out the record
    // keeps the last uid with no token, which names no signed-in user.
    std::optional<Credentials> signedInCredentials() const;

    // One user's sign-in, from sign-in to sign-out or another user's
    // sign-in. A token refresh for the same user renews its token in place,
    // so work started before the refresh goes out with the fresh one.
    class SignIn {
      public:
        explicit SignIn(Credentials credentials) : credentials_(std::move(credentials)) {}
        Credentials credentials() const;
        void renew(ZVTextField token);

      private:
        mutable std::mutex mutex_;
        Credentials credentials_;
    };
    // The sign-in an asynchronous operation starts in: its result applies to
    // that user only (see ZVSignInScope). A refresh of the same user keeps
    // the sign-in; a sign-out or another user's sign-in ends it.
    using SignInTicket = ZVSignInScope<SignIn>::Ticket;
    SignInTicket signInTicket() const;
    // The ticket's uid and token while its sign-in is the current one.
    std::optional<Credentials> credentialsFor(const SignInTicket& ticket) const;
    // Whether the ticket's sign-in is still the current one, or, for a ticket
    // taken signed out, whether nobody has signed in since.
    bool isSameSignIn(const SignInTicket& ticket) const;
    // What work of the ticket's sign-in is sent with: its uid and token while
    // that sign-in lasts; for work started signed out, the record's pair while
    // no one has signed in since. None once a sign-out or another sign-in has
    // ended it, so the work never goes out as the next user.
    std::optional<Credentials> signerFor(const SignInTicket& ticket) const;
    // checkIsErrorCodeForAccountInvalid for a reply to a request made in the
    // ticket's sign-in: a status for a user who is no longer signed in ends
    // nothing.
    bool checkIsErrorCodeForAccountInvalid(long code, const SignInTicket& ticket);

    // Steps of the flows, callable by themselves.
    void updateCurrentUserForLogin(const std::shared_ptr<UserInfo>& userInfo);
    void doSomethingAfterLogin(const std::shared_ptr<UserInfo>& userInfo);
    void doSomethingAfterLogout();
    void setLogoutStatus(bool notify);
    void needAddUserInfo();
    void registerDeviceToken();
    void save();
    void load();

  private:
    AccountManager();
    // Runs change on myInfo under the lock that guards it against readers on
    // other threads; nothing when there is no record.
    void updateMyInfo(const std::function<void(UserInfo&)>& change);
    // What a failed refresh or profile change hands to the invalid-account
    // check: server statuses only, never transport codes.
    void checkAccountAfterFailure(const foundation::Error& error, const SignInTicket& ticket);
    // Starts the sign-in of info's uid and token, or renews the token of the
    // current sign-in when it is the same user's.
    void beginSignIn(const UserInfo& info);

    mutable std::mutex mutex_;
    bool isLogined_ = false;
    std::shared_ptr<UserInfo> myInfo_;
    ZVSignInScope<SignIn> signIn_;
};
