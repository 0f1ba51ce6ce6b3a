#include "paid/InviteCodeRequestParams.h"

#include <cstdint>

CreateInviteCodesRequestParams::CreateInviteCodesRequestParams(ZVParamValue uid, ZVParamValue num,
                                                               unsigned long codeType,
                                                               ZVParamValue token) {
    if (uid.isNull() || num.isNull() || token.isNull() || codeType == 0) return;
    fill({{"uid", uid},
          {"num", num},
          {"codeType", static_cast<std::int32_t>(codeType)},
          {"token", token}});
}

JoinByInviteCodesRequestParams::JoinByInviteCodesRequestParams(ZVParamValue uid,
                                                               ZVParamValue otherUid,
                                                               ZVParamValue code,
                                                               ZVParamValue token) {
    if (uid.isNull() || code.isNull() || token.isNull()) return;
    ZVParams entries{{"uid", uid}, {"code", code}, {"token", token}};
    if (!otherUid.isNull()) entries["otherUid"] = otherUid;
    fill(std::move(entries));
}

GetInviteCodeBatchsRequestParams::GetInviteCodeBatchsRequestParams(ZVParamValue uid, long long size,
                                                                   ZVParamValue context,
                                                                   ZVParamValue token) {
    if (uid.isNull() || token.isNull()) return;
    ZVParams entries{{"uid", uid}, {"size", size}, {"token", token}};
    if (!context.isNull()) entries["context"] = context;
    fill(std::move(entries));
}

GetInviteCodeListRequestParams::GetInviteCodeListRequestParams(ZVParamValue uid,
                                                               ZVParamValue token) {
    if (uid.isNull() || token.isNull()) return;
    fill({{"uid", uid}, {"token", token}});
}
