/*
 * Builds the sign-in and account requests. signInCall makes POSTs with successGuard set. The
 * sign-up, sign-in and token-refresh replies go through mapAccount, which insists on a positive
 * uid and a non-blank token before it yields an AccountModel. It then fills in the token expiry,
 * message user id, default channel and, for a refresh, the greeting voice. userQueryInfoExt and
 * setOnlineStatus build their parameters only when the executor asks for them: the first checks
 * uid and token, and the second reads the signed-in credentials from AccountManager at that
 * moment.
 */
#include "account/AccountRequestOperator.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <limits>

#include "account/AccountManager.h"
#include "account/AccountModel.h"
#include "account/UserExtInfo.h"
#include "net/ZVJsonMapper.h"
#include "net/ZVParamHelp.h"
#include "net/ZVReplyEnvelope.h"
#include "paid/ZVMembership.h"
#include "people/AccountExtModel.h"
#include "platform/foundation/Value.h"

namespace {

using json = nlohmann::json;
using AccountPtr = AccountRequestOperator::AccountPtr;

const char* const kParseFailure = "用户信息解析失败";

// The sign-in family: success guard on, account check off.
ZVRequestDescription signInCall(std::string path, const ZVRequestParams& params) {
    // getParams is called here, so the parameters are fixed when the description is made.
    ZVRequestDescription d(ZVHttpMethod::POST, std::move(path), params.getParams());
    d.successGuard = true;
    return d;
}

bool present(const foundation::Value& v) {
    // A missing key and an explicit JSON null both count as absent.
    return v.exists() && !v.isNull();
}

// A positive integer that fits a signed 64-bit number, given as a JSON
// integer or, as the record mapper also reads it, as a text of decimal digits.
// A fraction, a sign, other text or a huge number names nobody.
bool isUserId(const json* value) {
    if (!value) return false;
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        // A text uid must be all digits, so "-3", "1.5" and "" are rejected; "042" parses as 42
        // and is accepted.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
        std::int64_t uid = 0;
        const char* end = text.data() + text.size();
        // from_chars reports out of range for digit strings beyond the signed 64-bit maximum, such
        // as twenty 9s, and the uid > 0 test rejects "0".
        const auto [stop, error] = std::from_chars(text.data(), end, uid);
        return error == std::errc() && stop == end && uid > 0;
    }
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>() - 1 <
               static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // A signed integer must be above 0. Floating JSON such as 1.0 is not an integer and is
    // rejected.
    return value->is_number_integer() && value->get<std::int64_t>() > 0;
}

// Non-blank text, as the JSON gives it: a number or a flag is no token.
bool isToken(const json* value) {
    if (!value || !value->is_string()) return false;
    const auto& text = value->get_ref<const std::string&>();
    // Text made only of spaces, tabs or line breaks is blank: "  " is no token.
    return text.find_first_not_of(" \t\r\n") != std::string::npos;
}

// The account record of a sign-up, sign-in or refresh reply. It becomes the
// signed-in user, so a reply that names no user or brings no token is a
// failure rather than a sign-in as nobody.
ZVMapped<AccountPtr> mapAccount(const json& data, bool withHelloVoice) {
    if (data.is_null()) return ZVReplyEnvelope::localError(kParseFailure);
    foundation::Value source(data);
    // A null pointer here means the reply has no "accountInfo" key.
    const json* accountInfo = source["accountInfo"].json();
    auto model = accountInfo ? AccountModel::initWithDictionary(*accountInfo) : nullptr;
    if (!model) return ZVReplyEnvelope::localError(kParseFailure);
    // The uid is tested on the raw reply rather than on the model's field, so the record mapper's
    // reading of the value cannot let a zero, signed or fractional uid through.
    if (!isUserId(source["accountInfo"]["uid"].json()) ||
        !isToken(source["tokenInfo"]["token"].json()))
        return ZVReplyEnvelope::localError(kParseFailure);
    // setTokenInfo reads the token and its lifetime and turns the lifetime into an absolute expiry
    // counted from now.
    model->setTokenInfo(*source["tokenInfo"].json());
    // The message user id and default channel come from the top level of data and overwrite what
    // the account record gave, with none when the top level lacks them.
    model->leancloudClientId = ZVJsonMapper::text(source["leancloudClientId"]);
    model->defaultChannelId = ZVJsonMapper::number(source["defaultChannelId"]);
    // Only the token refresh asks for the greeting voice, and an explicit null "helloVoice" is
    // skipped.
    if (withHelloVoice && present(source["helloVoice"]))
        model->setHelloVoice(*source["helloVoice"].json());
    return model;
}

ZVReplyMapping<AccountPtr> accountMapping(bool withHelloVoice) {
    return [withHelloVoice](const json& data, const json&) {
        return mapAccount(data, withHelloVoice);
    };
}

}  // namespace

void AccountRequestOperator::accountRegister(
    const AccountRegisterRequestParams& params,
    std::function<void(AccountPtr, std::shared_ptr<ZVMembership>)> success, Failure failure) {
    ZVReplyMapping<AccountPtr, std::shared_ptr<ZVMembership>> mapping =
        [](const json& data, const json&) -> ZVMapped<AccountPtr, std::shared_ptr<ZVMembership>> {
        // Sign-up reuses the account checks, and any error they give is returned unchanged.
        auto account = mapAccount(data, false);
        if (const auto* error = account.error()) return *error;
        std::shared_ptr<ZVMembership> membership;
        foundation::Value info = foundation::Value(data)["membershipInfo"];
        // The membership stays a null pointer when "membershipInfo" is absent or null; that is no
        // error.
        if (present(info)) membership = ZVMembership::initWithDictionary(*info.json());
        return {std::get<0>(*account.values()), membership};
    };
    ZVRequestExecutor::send<AccountPtr, std::shared_ptr<ZVMembership>>(
        signInCall("/register", params), mapping, std::move(success), std::move(failure));
}

void AccountRequestOperator::accountLogin(const AccountLoginRequestParams& params,
                                          std::function<void(AccountPtr)> success,
                                          Failure failure) {
    ZVRequestExecutor::send<AccountPtr>(signInCall("/login", params), accountMapping(false),
                                        std::move(success), std::move(failure));
}

void AccountRequestOperator::accountChangeInfo(const AccountChangeInfoRequestParams& params,
                                               Done success, Failure failure) {
    auto d = signInCall("/account", params);
    // The method changes after signInCall, so the PUT keeps its success guard.
    d.method = ZVHttpMethod::PUT;
    ZVRequestExecutor::send(std::move(d), std::move(success), std::move(failure));
}

void AccountRequestOperator::accountResetPassword(const AccountResetPasswordRequestParams& params,
                                                  Done success, Failure failure) {
    ZVRequestExecutor::send(signInCall("/account/resetPass", params), std::move(success),
                            std::move(failure));
}

void AccountRequestOperator::accountGetUserInfoByToken(
    const AccountGetUserInfoByTokenRequestParams& params, std::function<void(AccountPtr)> success,
    Failure failure) {
    ZVRequestExecutor::send<AccountPtr>(signInCall("/account/getUserInfoByToken", params),
                                        accountMapping(true), std::move(success),
                                        std::move(failure));
}

void AccountRequestOperator::accountLogout(const AccountLogoutRequestParams& params, Done success,
                                           Failure failure) {
    ZVRequestExecutor::send(signInCall("/logout", params), std::move(success), std::move(failure));
}

void AccountRequestOperator::userQueryInfoExt(
    ZVParamValue uid, ZVParamValue token,
    std::function<void(AccountPtr, std::shared_ptr<AccountExtModel>)> success, Failure failure) {
    // integerValue is written into the path now, before buildParameters checks uid for null, so a
    // null uid still yields a path, but the request then fails with "参数错误".
    ZVRequestDescription d(ZVHttpMethod::GET, "/user/" + std::to_string(uid.integerValue()));
    d.successGuard = true;
    d.buildParameters = [uid, token]() -> std::variant<ZVParamsPtr, foundation::Error> {
        if (uid.isNull() || token.isNull()) return ZVReplyEnvelope::localError("参数错误");
        // The uid travels only in the path; the parameters carry just token and version.
        return std::make_shared<ZVParams>(ZVParams{{"token", token}, {"version", "2.0"}});
    };
    ZVReplyMapping<AccountPtr, std::shared_ptr<AccountExtModel>> mapping =
        [](const json& data,
           const json&) -> ZVMapped<AccountPtr, std::shared_ptr<AccountExtModel>> {
        if (data.is_null()) return ZVReplyEnvelope::localError(kParseFailure);
        foundation::Value source(data);
        const json* user = source["user"].json();
        auto account = user ? AccountModel::initWithDictionary(*user) : nullptr;
        if (!account) return ZVReplyEnvelope::localError(kParseFailure);
        // As in mapAccount, the top-level default channel replaces the one in the "user" record.
        account->defaultChannelId = ZVJsonMapper::number(source["defaultChannelId"]);
        // The extension model is built from the whole data object, not from "user".
        return {account, AccountExtModel::initWithDictionary(data)};
    };
    ZVRequestExecutor::send<AccountPtr, std::shared_ptr<AccountExtModel>>(
        std::move(d), mapping, std::move(success), std::move(failure));
}

void AccountRequestOperator::registerDeviceToken(const RegisterDeviceTokenRequestParams& params,
                                                 Done success, Failure failure) {
    ZVRequestExecutor::send(signInCall("/account/registerDeviceToken", params), std::move(success),
                            std::move(failure));
}

void AccountRequestOperator::queryConnectUserExtInfoForUid(
    const QueryConnectUserExtInfoParams& params,
    std::function<void(std::shared_ptr<UserExtInfoModel>)> success, Failure failure) {
    ZVReplyMapping<std::shared_ptr<UserExtInfoModel>> mapping = [](const json& data, const json&) {
        return ZVMapped<std::shared_ptr<UserExtInfoModel>>(
            UserExtInfoModel::initWithDictionary(data));
    };
    ZVRequestExecutor::send<std::shared_ptr<UserExtInfoModel>>(
        ZVRequestDescription::accountChecked(ZVHttpMethod::POST, "/conversation/extInfo",
                                             params.getParams()),
        mapping, std::move(success), std::move(failure));
}

void AccountRequestOperator::setOnlineStatus(bool status, Done success, Failure failure) {
    // The sign-in check runs at call time, so a signed-out caller gets "未登录" synchronously and
    // nothing is sent.
    if (!AccountManager::sharedAccountManager().isLogined()) {
        if (failure) failure(ZVReplyEnvelope::localError("未登录"));
        return;
    }
    auto d =
        ZVRequestDescription::accountChecked(ZVHttpMethod::POST, "/api/setOnlineStatus", nullptr);
    d.buildParameters = [status]() -> std::variant<ZVParamsPtr, foundation::Error> {
        // The credentials are read when the parameters are built, not when setOnlineStatus was
        // called, so they reflect the account signed in at that moment.
        auto credentials = AccountManager::sharedAccountManager().credentials();
        return ZVParamHelp::getParamForRequiredVariableDict(
            {{"status", status}, {"uid", credentials.uid}, {"token", credentials.token}}, {}, true);
    };
    ZVRequestExecutor::send(std::move(d), std::move(success), std::move(failure));
}
