/*
 * Implements the account singleton. It restores the archived user at start-up, runs sign-in,
 * registration, refresh and sign-out through the account request operator, and writes the record
 * to an owner-only archive. The sign-in flag and record sit under one mutex so other threads can
 * read them. A separate sign-in scope hands out tickets, which let asynchronous replies check that
 * the user who started them is still current. Every sign-in passes through
 * updateCurrentUserForLogin, which sets the record, begins or renews the sign-in, saves,
 * broadcasts onLogin and logs in the messaging managers. Sign-out passes through setLogoutStatus,
 * which clears the token, ends the sign-in, saves and logs those managers out.
 */
#include "account/AccountManager.h"

#include "account/AccountRequestOperator.h"
#include "account/AccountRequestParams.h"
#include "account/ZVSharedInstance.h"
#include "app/ZVConfig.h"
#include "app/ZVDevice.h"
#include "app/ZVDirectoryManager.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/ZVPostModel.h"
#include "messaging/ZVMessageManager.h"
#include "net/ZVReplyEnvelope.h"
#include "net/ZVRequestHooks.h"
#include "paid/ZVMembership.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/analytics/Analytics.h"

namespace {

// The archive's root class name. load treats any other root as no stored user, and save writes an
// empty name when there is no record.
const char* const kArchiveClass = "UserInfo";

ZVSharedInstance<AccountManager>& shared() {
    // The holder is allocated once and never deleted, so it is not destroyed at program exit.
    static auto* instance = new ZVSharedInstance<AccountManager>();
    return *instance;
}

// A missing value and an empty string both count as empty.
bool isEmpty(const ZVTextField& text) {
    return !text || text->empty();
}

void onMain(std::function<void()> task) {
    foundation::DispatchQueue::main().async(std::move(task));
}

void broadcast(const std::function<void(AccountManagerDelegate&)>& call) {
    zvbus::broadcast<AccountManagerDelegate>(call);
}

}  // namespace

AccountManager& AccountManager::sharedAccountManager() {
    // On first use, the manager is constructed and then load restores the archived user.
    return shared().get([] { return new AccountManager(); }, [](AccountManager& m) { m.load(); });
}

void AccountManager::resetSharedAccountManagerForTesting() {
    shared().reset();
}

AccountManager::AccountManager() {
    // The hooks reach the manager through sharedAccountManager when they run, not through this.
    // Each account check captures the ticket at the moment the hook is asked, so an error for a
    // request made under an earlier sign-in cannot sign out the current user.
    ZVRequestHooks::setAccountInvalidCheck([]() -> ZVRequestHooks::AccountCheck {
        return [ticket = sharedAccountManager().signInTicket()](long code) {
            return sharedAccountManager().checkIsErrorCodeForAccountInvalid(code, ticket);
        };
    });
    ZVDirectoryManager::sharedDirectoryManager().setCurrentUserIdProvider(
        []() -> std::optional<std::int64_t> { return sharedAccountManager().currentUserid(); });
}

bool AccountManager::isLogined() const {
    std::lock_guard lock(mutex_);
    return isLogined_;
}

std::shared_ptr<UserInfo> AccountManager::myInfo() const {
    std::lock_guard lock(mutex_);
    return myInfo_;
}

ZVNumberField AccountManager::currentUserid() const {
    std::lock_guard lock(mutex_);
    // Signed out gives 0, not none. Signed in without a record, or with a record that has no uid,
    // gives none.
    if (!isLogined_) return 0;
    return myInfo_ ? myInfo_->uid : std::nullopt;
}

AccountManager::Credentials AccountManager::credentials() const {
    std::lock_guard lock(mutex_);
    // Uid and token are read under one lock, so the pair always comes from the same record.
    if (!myInfo_) return {};
    return {myInfo_->uid, myInfo_->token};
}

std::optional<AccountManager::Credentials> AccountManager::signedInCredentials() const {
    Credentials c = credentials();
    // After a sign-out only the token is cleared, so a uid alone does not count as signed in.
    if (!c.uid || isEmpty(c.token)) return std::nullopt;
    return c;
}

AccountManager::SignInTicket AccountManager::signInTicket() const {
    return signIn_.ticket();
}

AccountManager::Credentials AccountManager::SignIn::credentials() const {
    std::lock_guard lock(mutex_);
    return credentials_;
}

void AccountManager::SignIn::renew(ZVTextField token) {
    std::lock_guard lock(mutex_);
    credentials_.token = std::move(token);
}

std::optional<AccountManager::Credentials> AccountManager::credentialsFor(
    const SignInTicket& ticket) const {
    // ifCurrent yields the sign-in only while the ticket's sign-in is current. Its credentials may
    // carry a token renewed after the ticket was taken.
    if (auto current = signIn_.ifCurrent(ticket)) return current->credentials();
    return std::nullopt;
}

bool AccountManager::isSameSignIn(const SignInTicket& ticket) const {
    return signIn_.isSameSignIn(ticket);
}

std::optional<AccountManager::Credentials> AccountManager::signerFor(
    const SignInTicket& ticket) const {
    // A ticket taken while signed in must still match its own sign-in. A ticket taken while signed
    // out falls back to the record's pair, as long as nobody has signed in since.
    if (ticket.startedSignedIn()) return credentialsFor(ticket);
    if (!signIn_.isSameSignIn(ticket)) return std::nullopt;
    return credentials();
}

void AccountManager::beginSignIn(const UserInfo& info) {
    auto current = signIn_.current();
    // For the same uid the existing sign-in is kept, so outstanding tickets stay valid and pick up
    // the new token. A different uid begins a new sign-in named by the uid's text ("0" when there
    // is none), which ends the old one.
    if (current && current->credentials().uid == info.uid) {
        current->renew(info.token);
        return;
    }
    signIn_.begin(std::to_string(info.uid.value_or(0)),
                  std::make_shared<SignIn>(Credentials{info.uid, info.token}));
}

void AccountManager::updateMyInfo(const std::function<void(UserInfo&)>& change) {
    std::lock_guard lock(mutex_);
    // change runs while mutex_ is held, so it must not call anything that locks mutex_ again, such
    // as myInfo or isLogined.
    if (myInfo_) change(*myInfo_);
}

void AccountManager::setMyAuthenticationAuditStatus(long long status) {
    updateMyInfo([status](UserInfo& info) { info.authenticationAuditStatus = status; });
}

void AccountManager::load() {
    const std::string path = ZVDirectoryManager::sharedDirectoryManager().getDefaultUserInfoPath();
    // With no archive file, the manager stays signed out with no record.
    if (!foundation::FileManager::fileExists(path)) return;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(path);
    // A damaged archive, or one written without a user, reads as no archive.
    if (!root || root->className() != kArchiveClass) return;
    auto info = UserInfo::initWithCoder(*root);
    {
        std::lock_guard lock(mutex_);
        myInfo_ = info;
        // A record without a uid or token is still kept as myInfo, but isLogined_ stays false.
        if (!info->uid || isEmpty(info->token)) return;
        const double now = foundation::nowSeconds();
        // Signed in only while the stored local expiry is later than now. For example, expiry 1000
        // counts as valid at now 999.5 but not at now 1000.
        isLogined_ =
            info->localTokenExpireTime && now < static_cast<double>(*info->localTokenExpireTime);
    }
    // Only a still-valid token starts a sign-in. With an expired one there is no current sign-in,
    // so tickets taken now count as signed out.
    if (isLogined()) beginSignIn(*info);
    // The refresh goes out whatever the token's age; a valid sign-in opens
    // the per-user state without an onLogin broadcast.
    onMain([this] {
        // This runs on the main queue after load returns. It refreshes with whatever uid and token
        // the record holds, even expired ones, and passes no callbacks.
        getUserInfoByToken(nullptr, nullptr);
        auto info = myInfo();
        if (isLogined() && info && !isEmpty(info->leancloudClientId)) doSomethingAfterLogin(info);
    });
}

void AccountManager::save() {
    foundation::ArchiveObject root(kArchiveClass);
    // myInfo() is read before the lock is taken; the encoding then holds mutex_ so no other thread
    // changes fields mid-write.
    if (auto info = myInfo()) {
        std::lock_guard lock(mutex_);
        info->encodeWithCoder(root);
    } else {
        // An empty class name makes load reject the file on the next start.
        root = foundation::ArchiveObject("");  // holds no user
    }
    // It holds the sign-in token.
    foundation::FileManager::writeAtomically(
        ZVDirectoryManager::sharedDirectoryManager().getDefaultUserInfoPath(),
        foundation::KeyedArchiver::archivedData(root), foundation::FileAccess::OwnerOnly);
}

void AccountManager::updateCurrentUserForLogin(const std::shared_ptr<UserInfo>& userInfo) {
    {
        std::lock_guard lock(mutex_);
        // The flag and the record change together under the lock, before the sign-in and the
        // archive are updated.
        isLogined_ = true;
        myInfo_ = userInfo;
    }
    beginSignIn(*userInfo);
    save();
    broadcast([&](AccountManagerDelegate& d) { d.onLogin(userInfo); });
    doSomethingAfterLogin(userInfo);
}

void AccountManager::doSomethingAfterLogin(const std::shared_ptr<UserInfo>& userInfo) {
    // Both managers receive the record's message client id as it stands, which may be empty.
    ZVMessageManager::sharedInstance().loginByMessageUserId(userInfo->leancloudClientId);
    ZVPostChannelManager::sharedInstance().loginByMessageUserId(userInfo->leancloudClientId);
}

void AccountManager::doSomethingAfterLogout() {
    ZVMessageManager::sharedInstance().logout();
    ZVPostChannelManager::sharedInstance().logout();
}

void AccountManager::needAddUserInfo() {
    onMain([] { broadcast([](AccountManagerDelegate& d) { d.needAddUserInfo(); }); });
}

void AccountManager::loginWithMobile(ZVParamValue mobile, ZVParamValue password,
                                     UserCallback success, Failure failure) {
    AccountRequestOperator::accountLogin(
        AccountLoginRequestParams(std::move(mobile), std::move(password)),
        [this, success](std::shared_ptr<AccountModel> model) {
            onMain([this, success, model] {
                // The record is built and installed on the main queue. success sees the new record
                // before needAddUserInfo is broadcast and before the device token is registered
                // with the new credentials.
                auto info = std::make_shared<UserInfo>(*model);
                updateCurrentUserForLogin(info);
                if (success) success(info);
                if (info->userStatus == 0) needAddUserInfo();
                registerDeviceToken();
            });
        },
        [failure](const foundation::Error& error) {
            if (failure) onMain([failure, error] { failure(error); });
        });
}

void AccountManager::registerWithMobile(
    ZVParamValue mobile, ZVParamValue password, ZVParamValue code, ZVParamValue inviteCode,
    std::function<void(std::shared_ptr<UserInfo>, std::shared_ptr<ZVMembership>)> success,
    Failure failure) {
    AccountRequestOperator::accountRegister(
        AccountRegisterRequestParams(std::move(mobile), std::move(password), std::move(code),
                                     std::move(inviteCode)),
        [this, success](std::shared_ptr<AccountModel> model,
                        std::shared_ptr<ZVMembership> membership) {
            // The analytics event is sent before the hop to the main queue. Unlike login,
            // registration does not check userStatus.
            kits::Analytics::shared().event("Registed");
            onMain([this, success, model, membership] {
                auto info = std::make_shared<UserInfo>(*model);
                updateCurrentUserForLogin(info);
                if (success) success(info, membership);
                registerDeviceToken();
            });
        },
        [failure](const foundation::Error& error) {
            if (failure) onMain([failure, error] { failure(error); });
        });
}

void AccountManager::registerWithMobile(
    ZVParamValue mobile, ZVParamValue password, ZVParamValue code,
    std::function<void(std::shared_ptr<UserInfo>, std::shared_ptr<ZVMembership>)> success,
    Failure failure) {
    // The variant without an invite code passes a default-constructed parameter value.
    registerWithMobile(std::move(mobile), std::move(password), std::move(code), ZVParamValue(),
                       std::move(success), std::move(failure));
}

void AccountManager::resetPasswordWithMobile(ZVParamValue mobile, ZVParamValue password,
                                             ZVParamValue code, std::function<void()> success,
                                             Failure failure) {
    AccountRequestOperator::accountResetPassword(
        AccountResetPasswordRequestParams(std::move(mobile), std::move(password), std::move(code)),
        [success] {
            if (success) onMain(success);
        },
        [failure](const foundation::Error& error) {
            if (failure) onMain([failure, error] { failure(error); });
        });
}

void AccountManager::getUserInfoByToken(UserCallback success, Failure failure) {
    // Credentials and ticket are taken together, so the reply can be checked against the sign-in
    // that sent the request.
    Credentials c = credentials();
    const auto ticket = signInTicket();
    AccountRequestOperator::accountGetUserInfoByToken(
        AccountGetUserInfoByTokenRequestParams(c.uid, c.token),
        [this, success, failure, ticket, c](std::shared_ptr<AccountModel> model) {
            // A refresh that another sign-in overtook must not sign its user
            // back in over the current one.
            if (!signIn_.isSameSignIn(ticket)) {
                if (failure) onMain([failure] { failure(ZVReplyEnvelope::localError("未登录")); });
                return;
            }
            // Saving a record without this user's uid and a token would
            // replace the stored sign-in for good: keep it and fail instead.
            if (!model->uid || model->uid != c.uid || isEmpty(model->token)) {
                if (failure)
                    onMain([failure] { failure(ZVReplyEnvelope::localError("用户信息解析失败")); });
                return;
            }
            // A refresh that passed the checks is the same uid, so beginSignIn only renews the
            // token and outstanding tickets stay valid.
            auto info = std::make_shared<UserInfo>(*model);
            updateCurrentUserForLogin(info);
            if (info->userStatus == 0) needAddUserInfo();
            registerDeviceToken();
            if (success) onMain([success, info] { success(info); });
        },
        [this, failure, ticket](const foundation::Error& error) {
            checkAccountAfterFailure(error, ticket);
            if (failure) onMain([failure, error] { failure(error); });
        });
}

void AccountManager::checkAccountAfterFailure(const foundation::Error& error,
                                              const SignInTicket& ticket) {
    // Only errors the envelope marks as server errors are checked, so a transport code that
    // happens to be -1003 or -1004 signs nobody out.
    if (ZVReplyEnvelope::isServerError(error))
        checkIsErrorCodeForAccountInvalid(error.code, ticket);
}

void AccountManager::logout(std::function<void()> done, Failure) {
    // The last registered device token is forgotten so the next sign-in registers it again, while
    // the current token still goes with the logout request.
    std::string deviceToken = ZVDevice::sharedInstance().deviceToken().value_or("");
    ZVConfig::sharedConfig().setLastRegisterDeviceToken(std::nullopt);
    // The pair is captured before setLogoutStatus clears the token. That clearing happens
    // synchronously below, while the request waits for the likes.
    Credentials c = credentials();
    // The user's gathered likes go out first, as that user; the sign-out
    // request follows once they are answered, so the server still takes
    // their token.
    ZVPostModel::commitGatheredLikes(
        [params = AccountLogoutRequestParams(c.uid, c.token, deviceToken)] {
            AccountRequestOperator::accountLogout(
                params, [] {}, [](const foundation::Error&) {});
        });
    setLogoutStatus(true);
    if (done) done();
}

void AccountManager::setLogoutStatus(bool notify) {
    {
        std::lock_guard lock(mutex_);
        isLogined_ = false;
        // Only the token is cleared; the uid and profile stay in the record and in the archive.
        if (myInfo_) myInfo_->token.reset();
    }
    // Ending the sign-in ends its tickets, so late replies to its requests fail as not signed in.
    signIn_.end();
    save();
    // With notify false nothing is broadcast, but the messaging managers still log out.
    if (notify) onMain([] { broadcast([](AccountManagerDelegate& d) { d.onLogout(); }); });
    doSomethingAfterLogout();
}

bool AccountManager::checkIsErrorCodeForAccountInvalid(long code) {
    // This overload does not compare tickets. Any code other than these two leaves the sign-in
    // alone and returns false.
    if (code != -1003 && code != -1004) return false;
    setLogoutStatus(true);
    return true;
}

bool AccountManager::checkIsErrorCodeForAccountInvalid(long code, const SignInTicket& ticket) {
    // A code for a request from an earlier sign-in is ignored and reported as false.
    if (!signIn_.isSameSignIn(ticket)) return false;
    return checkIsErrorCodeForAccountInvalid(code);
}

void AccountManager::registerDeviceToken() {
    auto token = ZVDevice::sharedInstance().deviceToken();
    // Skips when there is no device token, or when it equals the last token the server accepted.
    if (isEmpty(token)) return;
    auto last = ZVConfig::sharedConfig().lastRegisterDeviceToken();
    if (!isEmpty(last) && *last == *token) return;
    Credentials c = credentials();
    AccountRequestOperator::registerDeviceToken(
        RegisterDeviceTokenRequestParams(c.uid, *token, c.token),
        [token] { ZVConfig::sharedConfig().setLastRegisterDeviceToken(token); },
        [](const foundation::Error&) {});
}
