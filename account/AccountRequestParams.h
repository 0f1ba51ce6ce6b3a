#pragma once

#include "net/ZVRequestParams.h"

// The signed parameter sets of the account operations, one class per
// operation. Object arguments are ZVParamValue (null: missing, which leaves
// the object without a dictionary); the password is the Base64 cipher text.

class AccountRegisterRequestParams : public ZVRequestParams {
  public:
    AccountRegisterRequestParams(ZVParamValue mobile, ZVParamValue password, ZVParamValue code);
    // The invite code is neither sent nor needed: the same set as above.
    AccountRegisterRequestParams(ZVParamValue mobile, ZVParamValue password, ZVParamValue code,
                                 ZVParamValue inviteCode);
};

class AccountLoginRequestParams : public ZVRequestParams {
  public:
    AccountLoginRequestParams(ZVParamValue mobile, ZVParamValue password);
};

class AccountChangeInfoRequestParams : public ZVRequestParams {
  public:
    AccountChangeInfoRequestParams(ZVParamValue uid, ZVParamValue accountJson, ZVParamValue token);
};

class AccountResetPasswordRequestParams : public ZVRequestParams {
  public:
    AccountResetPasswordRequestParams(ZVParamValue mobile, ZVParamValue password,
                                      ZVParamValue code);
};

class AccountLogoutRequestParams : public ZVRequestParams {
  public:
    AccountLogoutRequestParams(ZVParamValue uid, ZVParamValue token, ZVParamValue deviceToken);
};

class AccountGetUserInfoByTokenRequestParams : public ZVRequestParams {
  public:
    AccountGetUserInfoByTokenRequestParams(ZVParamValue uid, ZVParamValue token);
};

class RegisterDeviceTokenRequestParams : public ZVRequestParams {
  public:
    RegisterDeviceTokenRequestParams(ZVParamValue uid, ZVParamValue deviceToken,
                                     ZVParamValue token);
};

class QueryConnectUserExtInfoParams : public ZVRequestParams {
  public:
    // "uid", "otherUid", "token".
    QueryConnectUserExtInfoParams(ZVParamValue myUid, ZVParamValue forUid, ZVParamValue token);
};

class AuthenticationForUserParams : public ZVRequestParams {
  public:
    AuthenticationForUserParams(ZVParamValue myUid, ZVParamValue token, ZVParamValue photoUrl);
};

class SaveHelloVoiceParams : public ZVRequestParams {
  public:
    // "resourceUrl" and "resourceDuration" (milliseconds).
    SaveHelloVoiceParams(ZVParamValue myUid, ZVParamValue token, ZVParamValue helloVoiceUrl,
                         long long durationMilliSeconds);
};

class DeleteHelloVoiceParams : public ZVRequestParams {
  public:
    DeleteHelloVoiceParams(ZVParamValue myUid, ZVParamValue token);
};

class MakeWithdrawParams : public ZVRequestParams {
  public:
    // "txSq": the amount of Sprock to withdraw.
    MakeWithdrawParams(ZVParamValue myUid, ZVParamValue token, long long sprockCount);
};

class QueryWealthDetailParams : public ZVRequestParams {
  public:
    QueryWealthDetailParams(ZVParamValue myUid, ZVParamValue token);
};
