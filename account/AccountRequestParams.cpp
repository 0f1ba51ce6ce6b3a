/*
 * Builds the parameter set of each account request: every constructor hands the inherited build a
 * list of key/value pairs and a version string. The keys follow the server's names, not the
 * argument names, so myUid goes out as "uid" and forUid as "otherUid". Registration, login,
 * password reset and the token lookup are built with version "2.0"; every other set uses "1.0".
 */
#include "account/AccountRequestParams.h"

namespace {
// The two version strings given to build; which one a constructor passes is the only thing that
// sets its request's version.
const char* const kVersion1 = "1.0";
const char* const kVersion2 = "2.0";
}  // namespace

AccountRegisterRequestParams::AccountRegisterRequestParams(ZVParamValue mobile,
                                                           ZVParamValue password,
                                                           ZVParamValue code) {
    build({{"mobile", mobile}, {"password", password}, {"code", code}}, kVersion2);
}

// Delegates to the three-argument form, so both produce the same keys and version; the unnamed
// fourth argument is dropped.
AccountRegisterRequestParams::AccountRegisterRequestParams(ZVParamValue mobile,
                                                           ZVParamValue password, ZVParamValue code,
                                                           ZVParamValue)
    : AccountRegisterRequestParams(std::move(mobile), std::move(password), std::move(code)) {}

AccountLoginRequestParams::AccountLoginRequestParams(ZVParamValue mobile, ZVParamValue password) {
    build({{"mobile", mobile}, {"password", password}}, kVersion2);
}

AccountChangeInfoRequestParams::AccountChangeInfoRequestParams(ZVParamValue uid,
                                                               ZVParamValue accountJson,
                                                               ZVParamValue token) {
    // The account changes travel as one value under "accountJson", next to the uid and token.
    build({{"uid", uid}, {"accountJson", accountJson}, {"token", token}}, kVersion1);
}

AccountResetPasswordRequestParams::AccountResetPasswordRequestParams(ZVParamValue mobile,
                                                                     ZVParamValue password,
                                                                     ZVParamValue code) {
    build({{"mobile", mobile}, {"password", password}, {"code", code}}, kVersion2);
}

AccountLogoutRequestParams::AccountLogoutRequestParams(ZVParamValue uid, ZVParamValue token,
                                                       ZVParamValue deviceToken) {
    build({{"uid", uid}, {"token", token}, {"deviceToken", deviceToken}}, kVersion1);
}

AccountGetUserInfoByTokenRequestParams::AccountGetUserInfoByTokenRequestParams(ZVParamValue uid,
                                                                               ZVParamValue token) {
    // The only token-carrying set built with version "2.0"; the other uid-and-token sets use
    // "1.0".
    build({{"uid", uid}, {"token", token}}, kVersion2);
}

RegisterDeviceTokenRequestParams::RegisterDeviceTokenRequestParams(ZVParamValue uid,
                                                                   ZVParamValue deviceToken,
                                                                   ZVParamValue token) {
    build({{"uid", uid}, {"deviceToken", deviceToken}, {"token", token}}, kVersion1);
}

QueryConnectUserExtInfoParams::QueryConnectUserExtInfoParams(ZVParamValue myUid,
                                                             ZVParamValue forUid,
                                                             ZVParamValue token) {
    // The caller's uid goes out as "uid" and the other user's as "otherUid".
    build({{"uid", myUid}, {"otherUid", forUid}, {"token", token}}, kVersion1);
}

AuthenticationForUserParams::AuthenticationForUserParams(ZVParamValue myUid, ZVParamValue token,
                                                         ZVParamValue photoUrl) {
    build({{"uid", myUid}, {"token", token}, {"photoUrl", photoUrl}}, kVersion1);
}

SaveHelloVoiceParams::SaveHelloVoiceParams(ZVParamValue myUid, ZVParamValue token,
                                           ZVParamValue helloVoiceUrl,
                                           long long durationMilliSeconds) {
    // The duration is a plain long long placed straight into the list, so the pair's value type
    // must accept a number as well as a ZVParamValue.
    build({{"uid", myUid},
           {"token", token},
           {"resourceUrl", helloVoiceUrl},
           {"resourceDuration", durationMilliSeconds}},
          kVersion1);
}

DeleteHelloVoiceParams::DeleteHelloVoiceParams(ZVParamValue myUid, ZVParamValue token) {
    build({{"uid", myUid}, {"token", token}}, kVersion1);
}

MakeWithdrawParams::MakeWithdrawParams(ZVParamValue myUid, ZVParamValue token,
                                       long long sprockCount) {
    // The count is passed as a number, in the same way as the duration above.
    build({{"uid", myUid}, {"token", token}, {"txSq", sprockCount}}, kVersion1);
}

QueryWealthDetailParams::QueryWealthDetailParams(ZVParamValue myUid, ZVParamValue token) {
    build({{"uid", myUid}, {"token", token}}, kVersion1);
}
