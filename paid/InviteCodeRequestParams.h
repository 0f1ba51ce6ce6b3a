/*
 * Declares the invite-code parameter sets: creating codes, joining by a code, paging through code
 * batches, and listing codes. Each derives from ZVRequestParams, whose getParams() gives the
 * signed dictionary, or none when a required argument was missing.
 */
#pragma once

#include <optional>
#include <string>

#include "net/ZVRequestParams.h"

// Signed parameter sets of the invite-code requests.

class CreateInviteCodesRequestParams : public ZVRequestParams {
  public:
    // A codeType of 0 yields a set without a dictionary.
    CreateInviteCodesRequestParams(ZVParamValue uid, ZVParamValue num, unsigned long codeType,
                                   ZVParamValue token);
};

class JoinByInviteCodesRequestParams : public ZVRequestParams {
  public:
    JoinByInviteCodesRequestParams(ZVParamValue uid, ZVParamValue otherUid, ZVParamValue code,
                                   ZVParamValue token);
};

class GetInviteCodeBatchsRequestParams : public ZVRequestParams {
  public:
    // Unlike the other arguments, size cannot be missing.
    GetInviteCodeBatchsRequestParams(ZVParamValue uid, long long size, ZVParamValue context,
                                     ZVParamValue token);
};

class GetInviteCodeListRequestParams : public ZVRequestParams {
  public:
    GetInviteCodeListRequestParams(ZVParamValue uid, ZVParamValue token);
};
