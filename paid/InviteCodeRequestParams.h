#pragma once

#include <optional>
#include <string>

#include "net/ZVParams.h"
#include "paid/PaidRequestParams.h"

// Signed parameter sets of the invite-code requests.

class CreateInviteCodesRequestParams : public PaidRequestParams {
  public:
    CreateInviteCodesRequestParams(ZVParamValue uid, ZVParamValue num, unsigned long codeType,
                                   ZVParamValue token);
};

class JoinByInviteCodesRequestParams : public PaidRequestParams {
  public:
    JoinByInviteCodesRequestParams(ZVParamValue uid, ZVParamValue otherUid, ZVParamValue code,
                                   ZVParamValue token);
};

class GetInviteCodeBatchsRequestParams : public PaidRequestParams {
  public:
    GetInviteCodeBatchsRequestParams(ZVParamValue uid, long long size, ZVParamValue context,
                                     ZVParamValue token);
};

class GetInviteCodeListRequestParams : public PaidRequestParams {
  public:
    GetInviteCodeListRequestParams(ZVParamValue uid, ZVParamValue token);
};
