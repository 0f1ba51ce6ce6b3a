#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountRequestParams.h"
#include "net/ZVParams.h"
#include "net/ZVRequestExecutor.h"

class AccountModel;
class AccountExtModel;
class UserExtInfoModel;
class ZVAlbumPhotoModel;
class ZVMembership;
class ZVTagModel;
class ZVWealthModel;

// The account's operations on the API server, one class method each, all
// through ZVRequestExecutor. Every call returns at once; replies reach the
// callbacks (either may be empty) on the main queue. Object arguments are
// ZVParamValue, null meaning absent.
class AccountRequestOperator {
  public:
    using Done = std::function<void()>;
    using Failure = ZVFailure;
    using AccountPtr = std::shared_ptr<AccountModel>;
    using TagList = std::vector<std::shared_ptr<ZVTagModel>>;
    using AlbumList = std::vector<std::shared_ptr<ZVAlbumPhotoModel>>;

    // Sign-in and account.
    static void accountRegister(
        const AccountRegisterRequestParams& params,
        std::function<void(AccountPtr, std::shared_ptr<ZVMembership>)> success, Failure failure);
    static void accountLogin(const AccountLoginRequestParams& params,
                             std::function<void(AccountPtr)> success, Failure failure);
    static void accountChangeInfo(const AccountChangeInfoRequestParams& params, Done success,
                                  Failure failure);
    static void accountResetPassword(const AccountResetPasswordRequestParams& params, Done success,
                                     Failure failure);
    // Token refresh; the account record also carries the greeting voice.
    static void accountGetUserInfoByToken(const AccountGetUserInfoByTokenRequestParams& params,
                                          std::function<void(AccountPtr)> success, Failure failure);
    static void accountLogout(const AccountLogoutRequestParams& params, Done success,
                              Failure failure);
    // Another user's public profile: GET "/user/<uid>" with only "token" and
    // "version"; "参数错误" (on the main queue) when either is absent.
    static void userQueryInfoExt(
        ZVParamValue uid, ZVParamValue token,
        std::function<void(AccountPtr, std::shared_ptr<AccountExtModel>)> success, Failure failure);
    static void registerDeviceToken(const RegisterDeviceTokenRequestParams& params, Done success,
                                    Failure failure);
    static void queryConnectUserExtInfoForUid(
        const QueryConnectUserExtInfoParams& params,
        std::function<void(std::shared_ptr<UserExtInfoModel>)> success, Failure failure);
    // "未登录" at once, on the caller's thread, while signed out.
    static void setOnlineStatus(bool status, Done success, Failure failure);

    // Profile extras: tags, identity photo, greeting voice, album, reports.
    static void queryAllSystemTagsForUid(
        ZVParamValue uid, long long type,
        std::function<void(std::map<std::string, TagList>)> success, Failure failure);
    static void getUserTagsForUid(ZVParamValue uid, std::function<void(TagList)> success,
                                  Failure failure);
    static void saveUserTagWithUid(ZVParamValue uid, ZVParamValue token, ZVParamValue tags,
                                   ZVParamValue types, Done success, Failure failure);
    static void authenticationForUser(const AuthenticationForUserParams& params, Done success,
                                      Failure failure);
    static void saveHelloVoice(const SaveHelloVoiceParams& params, Done success, Failure failure);
    static void deleteHelloVoice(const DeleteHelloVoiceParams& params, Done success,
                                 Failure failure);
    // Uploads the photos' registered files, then sends their URLs; success
    // receives the reply's "data" unchanged.
    static void addPersonalAlbumPhotosForUid(ZVParamValue uid, ZVParamValue token,
                                             const AlbumList& albumPhotos,
                                             std::function<void(const nlohmann::json&)> success,
                                             Failure failure);
    static void getPersonalAlbumPhoto(ZVParamValue uid, std::function<void(AlbumList)> success,
                                      Failure failure);
    static void deletePersonalAlbumPhotoForUid(ZVParamValue uid, ZVParamValue token,
                                               ZVParamValue photoId, Done success, Failure failure);
    // A null reason is left out of the request.
    static void reportWithUid(ZVParamValue uid, ZVParamValue token, long long reportType,
                              ZVParamValue reason, ZVParamValue relatiedId, ZVParamValue content,
                              Done success, Failure failure);
    static void rejectAllCallWithUid(ZVParamValue uid, ZVParamValue token, ZVParamValue otherUid,
                                     Done success, Failure failure);

    // Wallet.
    static void makeWithdraw(const MakeWithdrawParams& params, Done success, Failure failure);
    // Success receives "data" unchanged (the amount in yuan).
    static void sprockExchangeToRMB(long long sprockCount,
                                    std::function<void(const nlohmann::json&)> success,
                                    Failure failure);
    static void queryWealthDetail(const QueryWealthDetailParams& params,
                                  std::function<void(std::shared_ptr<ZVWealthModel>)> success,
                                  Failure failure);
    static void bindAlipayAccount(ZVParamValue alipayAccount, ZVParamValue alipayName,
                                  ZVParamValue uid, ZVParamValue token, ZVParamValue code,
                                  Done success, Failure failure);
    // Success receives "alipayAccount" and "alipayName", each none when absent.
    static void boundAlipayAccountInfoForUid(
        ZVParamValue uid, ZVParamValue token,
        std::function<void(std::optional<std::string>, std::optional<std::string>)> success,
        Failure failure);
};
