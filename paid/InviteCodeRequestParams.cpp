/*
 * Builds the signed parameter sets of the invite-code requests, each at version "1.0". Every
 * required value must be non-null, or no dictionary is made. otherUid and context are added only
 * when they are set.
 */
#include "paid/InviteCodeRequestParams.h"

#include <cstdint>

CreateInviteCodesRequestParams::CreateInviteCodesRequestParams(ZVParamValue uid, ZVParamValue num,
                                                               unsigned long codeType,
                                                               ZVParamValue token) {
    // A codeType of 0 is treated like a missing argument, and no dictionary is built.
    if (codeType == 0) return;
    build({{"uid", uid},
           {"num", num},
           {"codeType", static_cast<std::int32_t>(codeType)},
           {"token", token}},
          "1.0");
}

JoinByInviteCodesRequestParams::JoinByInviteCodesRequestParams(ZVParamValue uid,
                                                               ZVParamValue otherUid,
                                                               ZVParamValue code,
                                                               ZVParamValue token) {
    // otherUid is optional: a null one just leaves that key out, and the dictionary is still
    // built.
    build({{"uid", uid}, {"code", code}, {"token", token}}, {{"otherUid", otherUid}}, "1.0");
}

GetInviteCodeBatchsRequestParams::GetInviteCodeBatchsRequestParams(ZVParamValue uid, long long size,
                                                                   ZVParamValue context,
                                                                   ZVParamValue token) {
    // size is a plain number, so it can never be null and never blocks the build; a null context
    // only drops its key.
    build({{"uid", uid}, {"size", size}, {"token", token}}, {{"context", context}}, "1.0");
}

GetInviteCodeListRequestParams::GetInviteCodeListRequestParams(ZVParamValue uid,
                                                               ZVParamValue token) {
    build({{"uid", uid}, {"token", token}}, "1.0");
}
